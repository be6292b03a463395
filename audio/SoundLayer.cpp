/*
 * Implements the sound layer on top of SDL audio. One global TLayer holds decoded samples with
 * their playback channels, and tracks (MP3 streams and modules) that wrap a TAudioSource, all
 * keyed by handles from one counter. SL_Init opens the device, and its callback runs SL_Mix on
 * SDL's audio thread. SL_Mix sums every playing channel and track into a float buffer under
 * Layer.Lock and squeezes the result into 16 bits through SL_Limit. The calls that touch samples,
 * channels or tracks take the same lock; decoding, preparing a module and destroying objects
 * happen outside it. Failures are recorded per thread for SL_ErrorGetCode and SL_ErrorText.
 */
#include "SoundLayer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "SoundDecoders.h"

namespace {

constexpr uint32_t LayerVersion = 0x01000000;  // 1.0
constexpr int DeviceBufferFrames = 1024;       // about 23 ms at 44100 Hz
constexpr int MinFrequency = 100, MaxFrequency = 384000;
constexpr int MaxChannelsPerSample = 65535;

// One playback of a sample.
struct TChannel {
    HCHANNEL Handle = 0;
    uint64_t Serial = 0;  // creation/start order: lowest = has played longest
    double Pos = 0.0;     // in source frames
    double Step = 1.0;    // source frames per output frame
    float Volume = 1.0f, Pan = 0.0f;
    bool Loop = false;
    bool Playing = false;
    bool Done = false;    // ended or stopped: removed at the next change of the sample's channels
};

struct TSample {
    TPcmData Pcm;
    // These playback defaults are copied into a channel when it is reset, so changing them affects
    // only channels reset afterwards.
    TSLSampleInfo Info;
    std::vector<TChannel> Channels;
};

// A stream or music: a source pulled by the mixer.
struct TTrack {
    std::unique_ptr<TAudioSource> Source;
    float Volume = 1.0f;
    bool Playing = false;
    bool RestartPending = false;  // the mixer rewinds before it renders again
    bool Ended = false;
    bool IsStream = false;
};

struct TLayer {
    std::mutex Lock;  // guards everything below except Error
    bool Started = false;
    bool DeviceOpen = false;
    // True when SL_Init started SDL's audio subsystem itself, so that SL_Free quits only what this
    // layer started.
    bool AudioSubsystemOurs = false;
    int Rate = 44100;
    // Samples, channels and tracks all draw from this counter, so handles of different kinds do
    // not collide until the counter wraps.
    uint32_t NextHandle = 1;
    uint64_t NextSerial = 1;
    std::unordered_map<HSAMPLE, std::unique_ptr<TSample>> Samples;
    std::unordered_map<HCHANNEL, HSAMPLE> ChannelOwner;
    std::unordered_map<uint32_t, std::unique_ptr<TTrack>> Tracks;
    // Kept across calls, so once they have grown to the largest buffer asked for, the audio
    // callback does not allocate.
    std::vector<float> Mix, Render;  // scratch buffers of the mixer
};

TLayer Layer;
// Error state is per thread, so a failure on another thread does not overwrite the game thread's
// last error.
thread_local TSLError LastError = TSLError::Ok;
thread_local std::string LastErrorText;

// Returns false so that callers can write return Fail(...).
bool Fail(TSLError code, const std::string& text = "") {
    LastError = code;
    LastErrorText = text;
    return false;
}
void Ok() {
    LastError = TSLError::Ok;
    LastErrorText.clear();
}

// On wrap NextHandle skips 0, which the API returns for failure; after 4294967295 the next handle
// is 1.
uint32_t NewHandle() {  // caller holds the lock
    uint32_t h = Layer.NextHandle++;
    if (Layer.NextHandle == 0) Layer.NextHandle = 1;
    return h;
}

// A NaN value becomes lo, so a NaN volume gives silence.
float Clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(hi, std::max(lo, v)); }

void ClampInfo(TSLSampleInfo& info) {
    info.Frequency = std::min(MaxFrequency, std::max(MinFrequency, info.Frequency));
    info.Volume = Clamp(info.Volume, 0.0f, 1.0f);
    info.Pan = Clamp(info.Pan, -1.0f, 1.0f);
    // For example, a Max of 0 becomes 1 and a frequency of 50 becomes 100.
    info.Max = std::min(MaxChannelsPerSample, std::max(1, info.Max));
}

// Drops the finished channels of a sample (caller holds the lock).
void Prune(TSample& s) {
    // Finished channels stay listed until the sample's next SL_SampleGetChannel, which calls this;
    // after that their handles no longer resolve.
    auto& ch = s.Channels;
    for (auto it = ch.begin(); it != ch.end();) {
        if (it->Done) {
            Layer.ChannelOwner.erase(it->Handle);
            it = ch.erase(it);
        } else {
            ++it;
        }
    }
}

// Resets a channel to the start with the sample's current defaults.
void ResetChannel(TChannel& c, const TSample& s) {
    // A fresh serial makes a channel that was taken over count as the newest, so the next takeover
    // picks a different one.
    c.Serial = Layer.NextSerial++;
    c.Pos = 0.0;
    // For example, a 22050 Hz sample at a 44100 Hz output rate steps 0.5 source frames per output
    // frame.
    c.Step = static_cast<double>(s.Info.Frequency) / Layer.Rate;
    c.Volume = s.Info.Volume;
    c.Pan = s.Info.Pan;
    c.Loop = (s.Info.Flags & SL_SAMPLE_LOOP) != 0;
    // A reset leaves the channel stopped; SL_ChannelPlay starts it.
    c.Playing = false;
    c.Done = false;
}

// Two lookups: the owner map gives the sample, then that sample's channel list is searched. A
// handle whose channel was pruned, or whose sample was freed, gives nullptr.
TChannel* FindChannel(HCHANNEL h, TSample** owner = nullptr) {
    auto o = Layer.ChannelOwner.find(h);
    if (o == Layer.ChannelOwner.end()) return nullptr;
    auto s = Layer.Samples.find(o->second);
    if (s == Layer.Samples.end()) return nullptr;
    for (auto& c : s->second->Channels)
        if (c.Handle == h) {
            if (owner) *owner = s->second.get();
            return &c;
        }
    return nullptr;
}

TTrack* FindTrack(uint32_t h) {
    auto t = Layer.Tracks.find(h);
    return t == Layer.Tracks.end() ? nullptr : t->second.get();
}

// Left and right gains of a pan position: the far side is turned down.
void PanGains(float volume, float pan, float& left, float& right) {
    // Linear pan: the centre gives both sides full volume; at volume 1, pan 0.5 gives left 0.5 and
    // right 1.
    left = volume * (pan > 0.0f ? 1.0f - pan : 1.0f);
    right = volume * (pan < 0.0f ? 1.0f + pan : 1.0f);
}

void MixChannel(TChannel& c, const TSample& s, float* mix, int frames) {
    float gl, gr;
    PanGains(c.Volume, c.Pan, gl, gr);
    const int16_t* pcm = s.Pcm.Frames.data();
    const uint32_t count = s.Pcm.FrameCount();
    const bool stereo = s.Pcm.Channels == 2;
    for (int i = 0; i < frames; ++i) {
        // Pos can pass the end by less than one Step. A looping channel wraps by the remainder, so
        // with 100 frames, Pos 100.5 continues at 0.5.
        if (c.Pos >= count) {
            if (!c.Loop) {
                c.Playing = false;
                // Done lets Prune drop the channel; the frames already mixed into this buffer
                // stay.
                c.Done = true;
                return;
            }
            c.Pos = std::fmod(c.Pos, static_cast<double>(count));
        }
        const uint32_t i0 = static_cast<uint32_t>(c.Pos);
        uint32_t i1 = i0 + 1;
        // The interpolation partner of the last frame is frame 0 when looping, else the last frame
        // itself.
        if (i1 >= count) i1 = c.Loop ? 0 : i0;
        const float f = static_cast<float>(c.Pos - i0);
        float l, r;
        if (stereo) {
            l = pcm[2 * i0] + (pcm[2 * i1] - pcm[2 * i0]) * f;
            r = pcm[2 * i0 + 1] + (pcm[2 * i1 + 1] - pcm[2 * i0 + 1]) * f;
        } else {
            l = r = pcm[i0] + (pcm[i1] - pcm[i0]) * f;
        }
        // Sample values are on the 16-bit scale, so mix holds int16-range floats until SL_Limit.
        mix[2 * i] += l * gl;
        mix[2 * i + 1] += r * gr;
        c.Pos += c.Step;
    }
}

void MixTrack(TTrack& t, float* mix, std::vector<float>& render, int frames) {
    // The rewind asked for by SL_ChannelPlay happens here, between renders, rather than while the
    // source is rendering.
    if (t.RestartPending) {
        t.Source->Rewind();
        t.RestartPending = false;
    }
    if (render.size() < static_cast<size_t>(frames) * 2) render.resize(static_cast<size_t>(frames) * 2);
    const int n = t.Source->Render(render.data(), frames);
    // Sources give -1..1 floats; scaling by 32767 puts them on the same scale as the samples.
    const float g = t.Volume * 32767.0f;
    for (int i = 0; i < 2 * n; ++i) mix[i] += render[i] * g;
    // A short render marks the track ended; playing it again then rewinds it first.
    if (n < frames) {
        t.Playing = false;
        t.Ended = true;
    }
}

// SDL passes a length in bytes, and each stereo S16 frame is 4 bytes, so 4096 bytes are 1024
// frames.
void DeviceCallback(void*, Uint8* stream, int len) { SL_Mix(reinterpret_cast<int16_t*>(stream), len / 4); }

bool CheckStarted() {
    if (!Layer.Started) return Fail(TSLError::NotStarted, "sound layer not started");
    return true;
}

uint32_t AddTrack(std::unique_ptr<TAudioSource> source, bool isStream) {
    auto track = std::make_unique<TTrack>();
    track->Source = std::move(source);
    track->IsStream = isStream;
    std::lock_guard<std::mutex> g(Layer.Lock);
    // SL_Free may have run while the source was built outside the lock; the source is then dropped
    // together with track.
    if (!Layer.Started) return 0;  // freed meanwhile
    uint32_t h = NewHandle();
    Layer.Tracks[h] = std::move(track);
    Ok();
    return h;
}

bool FreeTrack(uint32_t h, bool isStream) {
    std::unique_ptr<TTrack> gone;  // destroyed after the lock is released
    {
        std::lock_guard<std::mutex> g(Layer.Lock);
        auto t = Layer.Tracks.find(h);
        // An unknown handle fails here, as does a stream handle freed as music or the reverse.
        if (t == Layer.Tracks.end() || t->second->IsStream != isStream) return Fail(TSLError::Handle);
        gone = std::move(t->second);
        Layer.Tracks.erase(t);
    }
    Ok();
    return true;
}

}  // namespace

uint32_t SL_GetVersion() { return LayerVersion; }

bool SL_Init(int frequency, TSLDevice device) {
    if (Layer.Started) return Fail(TSLError::Already, "already started");
    // A second start fails until SL_Free has run.
    if (frequency < 8000 || frequency > 192000) return Fail(TSLError::Param, "bad output rate");
    Layer.Rate = frequency;
    if (device == TSLDevice::Default) {
        bool ours = false;
        // If SDL audio was already started elsewhere, this layer leaves it running on shutdown.
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(TSLError::Device, SDL_GetError());
            ours = true;
        }
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = DeviceBufferFrames;
        want.callback = DeviceCallback;
        // No "obtained" spec: SDL converts our S16 stereo to whatever the device wants.
        if (SDL_OpenAudio(&want, nullptr) != 0) {
            std::string why = SDL_GetError();
            if (ours) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Fail(TSLError::Device, why);
        }
        Layer.DeviceOpen = true;
        Layer.AudioSubsystemOurs = ours;
    }
    {
        std::lock_guard<std::mutex> g(Layer.Lock);
        Layer.Started = true;
    }
    // The device starts paused and is unpaused only after Started is set. With any other device
    // value nothing is opened, and mixing happens only when SL_Mix is called directly.
    if (Layer.DeviceOpen) SDL_PauseAudio(0);
    Ok();
    return true;
}

void SL_Free() {
    // Close the device first (this waits for a running callback), without the lock.
    if (Layer.DeviceOpen) {
        SDL_CloseAudio();
        if (Layer.AudioSubsystemOurs) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Layer.DeviceOpen = Layer.AudioSubsystemOurs = false;
    }
    // The maps are swapped out under the lock, and their contents are destroyed after it is
    // released, when this function returns.
    std::unordered_map<HSAMPLE, std::unique_ptr<TSample>> samples;
    std::unordered_map<uint32_t, std::unique_ptr<TTrack>> tracks;
    {
        std::lock_guard<std::mutex> g(Layer.Lock);
        Layer.Started = false;
        samples.swap(Layer.Samples);
        tracks.swap(Layer.Tracks);
        Layer.ChannelOwner.clear();
    }
    Ok();
}

bool SL_IsStarted() {
    std::lock_guard<std::mutex> g(Layer.Lock);
    return Layer.Started;
}

// Read without the lock; only SL_Init writes it.
int SL_OutputRate() { return Layer.Rate; }
TSLError SL_ErrorGetCode() { return LastError; }
std::string SL_ErrorText() { return LastErrorText; }

// ---------------------------------------------------------------- samples

namespace {

// Decoding happens before the lock is taken, so a large WAV does not hold up the mixer.
HSAMPLE AddSample(const uint8_t* data, size_t size, int max, uint32_t flags) {
    auto sample = std::make_unique<TSample>();
    std::string why;
    if (!DecodeWav(data, size, sample->Pcm, why)) {
        Fail(TSLError::Format, why);
        return 0;
    }
    sample->Info.Frequency = sample->Pcm.Rate;
    // Only the loop and takeover flags are kept; other bits are dropped.
    sample->Info.Flags = flags & (SL_SAMPLE_LOOP | SL_SAMPLE_OVER_POS);
    sample->Info.Max = max;
    ClampInfo(sample->Info);
    std::lock_guard<std::mutex> g(Layer.Lock);
    // Checked again under the lock, because SL_Free may have run during decoding.
    if (!Layer.Started) {
        Fail(TSLError::NotStarted);
        return 0;
    }
    HSAMPLE h = NewHandle();
    Layer.Samples[h] = std::move(sample);
    Ok();
    return h;
}

}  // namespace

HSAMPLE SL_SampleLoadFile(const std::string& fileName, int64_t offset, int64_t length, int max, uint32_t flags) {
    if (!CheckStarted()) return 0;
    auto region = TByteRegion::FromFile(fileName, offset, length);
    std::vector<uint8_t> bytes;
    if (!region || !region->ReadAll(bytes)) {
        Fail(TSLError::FileOpen, "cannot read " + fileName);
        return 0;
    }
    return AddSample(bytes.data(), bytes.size(), max, flags);
}

HSAMPLE SL_SampleLoadMemory(const void* data, int64_t length, int max, uint32_t flags) {
    if (!CheckStarted()) return 0;
    if (data == nullptr || length <= 0) {
        Fail(TSLError::Param, "no data");
        return 0;
    }
    return AddSample(static_cast<const uint8_t*>(data), static_cast<size_t>(length), max, flags);
}

bool SL_SampleFree(HSAMPLE sample) {
    std::unique_ptr<TSample> gone;
    {
        std::lock_guard<std::mutex> g(Layer.Lock);
        auto s = Layer.Samples.find(sample);
        if (s == Layer.Samples.end()) return Fail(TSLError::Handle);
        // The sample's channels go with it: their owner entries are removed so their handles stop
        // resolving, and the sample itself is destroyed after the lock is released.
        for (auto& c : s->second->Channels) Layer.ChannelOwner.erase(c.Handle);
        gone = std::move(s->second);
        Layer.Samples.erase(s);
    }
    Ok();
    return true;
}

bool SL_SampleGetInfo(HSAMPLE sample, TSLSampleInfo& info) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    auto s = Layer.Samples.find(sample);
    if (s == Layer.Samples.end()) return Fail(TSLError::Handle);
    info = s->second->Info;
    // These properties come from the PCM data rather than Info, so SL_SampleSetInfo cannot change
    // them.
    info.OriginalRate = s->second->Pcm.Rate;
    info.Channels = s->second->Pcm.Channels;
    info.Frames = s->second->Pcm.FrameCount();
    Ok();
    return true;
}

bool SL_SampleSetInfo(HSAMPLE sample, const TSLSampleInfo& info) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    auto s = Layer.Samples.find(sample);
    if (s == Layer.Samples.end()) return Fail(TSLError::Handle);
    TSLSampleInfo& i = s->second->Info;
    i.Frequency = info.Frequency;
    i.Volume = info.Volume;
    i.Pan = info.Pan;
    i.Flags = info.Flags & (SL_SAMPLE_LOOP | SL_SAMPLE_OVER_POS);
    i.Max = info.Max;
    ClampInfo(i);
    Ok();
    return true;
}

HCHANNEL SL_SampleGetChannel(HSAMPLE sample, bool onlyNew) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    auto it = Layer.Samples.find(sample);
    if (it == Layer.Samples.end()) {
        Fail(TSLError::Handle);
        return 0;
    }
    TSample& s = *it->second;
    Prune(s);
    // Below Max a new channel is added, even while older ones are still playing.
    if (static_cast<int>(s.Channels.size()) < s.Info.Max) {
        TChannel c;
        c.Handle = NewHandle();
        ResetChannel(c, s);
        s.Channels.push_back(c);
        Layer.ChannelOwner[c.Handle] = sample;
        Ok();
        return c.Handle;
    }
    // At the limit, a takeover needs SL_SAMPLE_OVER_POS and onlyNew false. For example, with Max
    // 2, two channels and the flag set, the one with the lower Serial is returned, reset and
    // stopped until it is played.
    if (onlyNew || !(s.Info.Flags & SL_SAMPLE_OVER_POS)) {
        Fail(TSLError::NoChannel, "all channels of the sample are busy");
        return 0;
    }
    // Take over the channel that has played longest.
    auto oldest = std::min_element(s.Channels.begin(), s.Channels.end(),
                                   [](const TChannel& a, const TChannel& b) { return a.Serial < b.Serial; });
    ResetChannel(*oldest, s);
    Ok();
    return oldest->Handle;
}

int SL_SampleChannelCount(HSAMPLE sample) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    auto s = Layer.Samples.find(sample);
    if (s == Layer.Samples.end()) return 0;
    int n = 0;
    // Done channels that have not yet been pruned are not counted.
    for (auto& c : s->second->Channels) n += c.Done ? 0 : 1;
    return n;
}

// ---------------------------------------------------------------- streams and musics

HSTREAM SL_StreamCreateFile(const std::string& fileName, int64_t offset, int64_t length, uint32_t flags) {
    if (!CheckStarted()) return 0;
    auto region = TByteRegion::FromFile(fileName, offset, length);
    if (!region) {
        Fail(TSLError::FileOpen, "cannot read " + fileName);
        return 0;
    }
    std::string why;
    // The region moves into the source, which keeps reading it for as long as the stream lives.
    auto source = CreateMp3Source(std::move(region), Layer.Rate, (flags & SL_SAMPLE_LOOP) != 0, why);
    if (!source) {
        Fail(TSLError::Format, why);
        return 0;
    }
    return AddTrack(std::move(source), true);
}

HSTREAM SL_StreamCreateMemory(const void* data, int64_t length, uint32_t flags) {
    if (!CheckStarted()) return 0;
    if (data == nullptr || length <= 0) {
        Fail(TSLError::Param, "no data");
        return 0;
    }
    std::string why;
    // FromMemory keeps only the pointer, so data must stay valid until the stream is freed.
    auto source =
        CreateMp3Source(TByteRegion::FromMemory(data, length), Layer.Rate, (flags & SL_SAMPLE_LOOP) != 0, why);
    if (!source) {
        Fail(TSLError::Format, why);
        return 0;
    }
    return AddTrack(std::move(source), true);
}

bool SL_StreamFree(HSTREAM stream) { return FreeTrack(stream, true); }

HMUSIC SL_MusicLoad(const void* data, int64_t length, uint32_t flags) {
    if (!CheckStarted()) return 0;
    if (data == nullptr || length <= 0) {
        Fail(TSLError::Param, "no data");
        return 0;
    }
    std::string why;
    // The module bytes are copied, so data may be released once this returns.
    auto source =
        CreateModuleSource(data, static_cast<size_t>(length), Layer.Rate, (flags & SL_SAMPLE_LOOP) != 0, why);
    if (!source) {
        Fail(TSLError::Format, why);
        return 0;
    }
    return AddTrack(std::move(source), false);
}

bool SL_MusicFree(HMUSIC music) { return FreeTrack(music, false); }

// ---------------------------------------------------------------- channels

bool SL_ChannelPlay(HCHANNEL channel, bool restart) {
    // A track that has never played may still have to be opened properly
    // (modules are parsed then). That happens outside the lock, so the mixer
    // goes on meanwhile: it does not render a track that is not playing, and a
    // playing track was prepared when it started.
    TAudioSource* unprepared = nullptr;
    {
        std::lock_guard<std::mutex> g(Layer.Lock);
        // Only a track that is not yet playing is prepared here; a module's Prepare returns at
        // once if it already ran.
        if (TTrack* t = FindTrack(channel); t && !t->Playing) unprepared = t->Source.get();
    }
    if (unprepared) unprepared->Prepare();
    std::lock_guard<std::mutex> g(Layer.Lock);
    TSample* owner = nullptr;
    // A handle is tried as a sample channel first, then as a track.
    if (TChannel* c = FindChannel(channel, &owner)) {
        // A stopped or finished channel cannot be played again; a new one comes from
        // SL_SampleGetChannel.
        if (c->Done) return Fail(TSLError::Handle);
        if (restart) c->Pos = 0.0;
        c->Playing = true;
        Ok();
        return true;
    }
    if (TTrack* t = FindTrack(channel)) {
        // An ended track restarts from the beginning even without restart; a track that was merely
        // stopped resumes where it stopped.
        if (restart || t->Ended) t->RestartPending = true;
        t->Ended = false;
        t->Playing = true;
        Ok();
        return true;
    }
    return Fail(TSLError::Handle);
}

bool SL_ChannelStop(HCHANNEL channel) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    if (TChannel* c = FindChannel(channel)) {
        // Stopping a channel ends it for good, while stopping a track only pauses it.
        c->Playing = false;
        c->Done = true;
        Ok();
        return true;
    }
    if (TTrack* t = FindTrack(channel)) {
        t->Playing = false;
        Ok();
        return true;
    }
    return Fail(TSLError::Handle);
}

bool SL_ChannelIsPlaying(HCHANNEL channel) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    // An unknown handle gives false without setting an error.
    if (TChannel* c = FindChannel(channel)) return c->Playing;
    if (TTrack* t = FindTrack(channel)) return t->Playing;
    return false;
}

bool SL_ChannelSetVolume(HCHANNEL channel, float volume) {
    // The value is clamped before the lookup, so 1.5 becomes 1 and NaN becomes 0.
    volume = Clamp(volume, 0.0f, 1.0f);
    std::lock_guard<std::mutex> g(Layer.Lock);
    if (TChannel* c = FindChannel(channel)) {
        c->Volume = volume;
        Ok();
        return true;
    }
    if (TTrack* t = FindTrack(channel)) {
        t->Volume = volume;
        Ok();
        return true;
    }
    return Fail(TSLError::Handle);
}

bool SL_ChannelGetVolume(HCHANNEL channel, float& volume) {
    std::lock_guard<std::mutex> g(Layer.Lock);
    if (TChannel* c = FindChannel(channel)) {
        volume = c->Volume;
        return true;
    }
    if (TTrack* t = FindTrack(channel)) {
        volume = t->Volume;
        return true;
    }
    return Fail(TSLError::Handle);
}

// ---------------------------------------------------------------- the mixer

void SL_Mix(int16_t* out, int frames) {
    // frames counts stereo frames, so out receives 2 * frames values.
    if (frames <= 0) return;
    std::lock_guard<std::mutex> g(Layer.Lock);
    if (!Layer.Started) {
        std::fill(out, out + 2 * frames, int16_t{0});
        return;
    }
    std::vector<float>& mix = Layer.Mix;
    if (mix.size() < static_cast<size_t>(frames) * 2) mix.resize(static_cast<size_t>(frames) * 2);
    // Only the first 2 * frames floats are cleared and used; the buffer may be larger from an
    // earlier call.
    std::fill(mix.begin(), mix.begin() + 2 * frames, 0.0f);
    for (auto& [h, s] : Layer.Samples)
        for (auto& c : s->Channels)
            if (c.Playing) MixChannel(c, *s, mix.data(), frames);
    for (auto& [h, t] : Layer.Tracks)
        if (t->Playing) MixTrack(*t, mix.data(), Layer.Render, frames);
    // Channels and tracks are summed without bounds in float, so limiting happens once, here.
    for (int i = 0; i < 2 * frames; ++i) out[i] = SL_Limit(mix[i]);
}

int16_t SL_Limit(float v) {
    // Below the knee the mix passes unchanged; above it the level bends
    // smoothly towards the ceiling, which it never reaches, so loud effects
    // over music are squeezed instead of cut off flat.
    constexpr float Knee = 24000.0f, Ceiling = 32000.0f, Room = Ceiling - Knee;
    if (std::isnan(v)) return 0;
    const float a = std::fabs(v);
    // lrintf rounds to the nearest integer; values up to the knee fit in int16 unchanged.
    if (a <= Knee) return static_cast<int16_t>(std::lrintf(v));
    // tanh stays below 1, so the result stays below 32000; an input of 32000 gives 24000 + 8000 *
    // tanh(1), about 30093.
    const float bent = Knee + Room * std::tanh((a - Knee) / Room);
    return static_cast<int16_t>(std::lrintf(v < 0.0f ? -bent : bent));
}
