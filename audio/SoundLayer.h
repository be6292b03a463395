// Our own sound layer: the small sound library the game's audio units play
// through. One SDL 1.2 audio device, one callback that mixes every playing
// channel into signed 16-bit stereo at the device rate.
//
// Everything is addressed by 32-bit handles (0 = none / failure):
//   samples  - PCM decoded from a WAV file (8/16-bit, mono/stereo, any rate),
//              loaded from a file region or a memory block; each play takes a
//              new channel of the sample, at most Max at once; when all are busy
//              the channel that has played longest is taken over (SL_SAMPLE_OVER_POS);
//   channels - one playback of a sample;
//   streams  - an MP3 decoded on the fly by libmpg123 from a file region or a
//              memory block (the memory must stay valid until SL_StreamFree);
//   musics   - a tracker module (MOD, XM, S3M, IT, MO3, ...) rendered by
//              libopenmpt from its own copy of the data.
// Streams and musics are channels themselves: SL_ChannelPlay/Stop/SetVolume
// take their handles.
//
// Threads: the game thread calls everything here; the device callback mixes on
// SDL's audio thread. Both share one lock. The game thread holds it only for
// short state changes (never while decoding or reading files); the callback
// holds it for the mixing of one device buffer, so a game-thread call waits at
// most one buffer. Loading and decoding happen outside the lock.
#pragma once

#include <cstdint>
#include <string>

using HSAMPLE = uint32_t;
using HCHANNEL = uint32_t;
using HSTREAM = uint32_t;
using HMUSIC = uint32_t;

// Flags of loads (same values as the library the game was first written for).
constexpr uint32_t SL_SAMPLE_LOOP = 0x4;         // samples, streams and musics loop
constexpr uint32_t SL_MUSIC_RAMPS = 0x400;       // accepted for musics (libopenmpt always ramps)
constexpr uint32_t SL_SAMPLE_OVER_POS = 0x20000; // take over the channel that has played longest

// Why the last call failed (SL_ErrorGetCode), for the log and for tests.
enum class TSLError {
    Ok = 0,
    NotStarted,  // SL_Init has not succeeded
    Already,     // SL_Init called twice
    Device,      // the audio device could not be opened
    FileOpen,    // the file (region) could not be read
    Format,      // the data is not a supported/valid WAV, module or MP3
    Handle,      // unknown handle
    Param,       // an argument is out of range
    NoChannel    // all channels of a sample are busy and take-over is off
};

// Which output Init uses.
enum class TSLDevice {
    Default,  // SDL's audio device (the driver SDL picks, or SDL_AUDIODRIVER)
    NoSound   // no device: nothing is heard, SL_Mix is called by the owner (tests, benchmarks)
};

// A sample's default attributes, given to each new channel of it.
struct TSLSampleInfo {
    int Frequency = 44100;  // playback rate in Hz (initially the file's rate)
    float Volume = 1.0f;    // 0..1
    float Pan = 0.0f;       // -1 (left) .. 1 (right)
    uint32_t Flags = 0;     // SL_SAMPLE_LOOP, SL_SAMPLE_OVER_POS
    int Max = 1;            // simultaneous channels
    // Read-only facts of the decoded data (ignored by SL_SampleSetInfo).
    int OriginalRate = 0;
    int Channels = 0;       // 1 or 2
    uint32_t Frames = 0;    // length in sample frames
};

// The version of the layer: high 16 bits major.minor in hex (0x0100 = 1.0).
uint32_t SL_GetVersion();

// Starts the layer at the given output rate. Default opens the SDL audio device
// (initialising SDL's audio subsystem if needed); fails (false, TSLError::Device)
// when there is no usable device. NoSound never fails.
bool SL_Init(int frequency, TSLDevice device = TSLDevice::Default);
// Closes the device and frees every sample, channel, stream and music.
void SL_Free();
bool SL_IsStarted();
int SL_OutputRate();
TSLError SL_ErrorGetCode();
// A short text for the last failure ("" when none).
std::string SL_ErrorText();

// Samples. offset/length select a region of the file (length < 0: to the end of
// the file; 0 is an empty region and fails); max is clamped to 1..65535.
HSAMPLE SL_SampleLoadFile(const std::string& fileName, int64_t offset, int64_t length, int max, uint32_t flags);
HSAMPLE SL_SampleLoadMemory(const void* data, int64_t length, int max, uint32_t flags);
bool SL_SampleFree(HSAMPLE sample);
bool SL_SampleGetInfo(HSAMPLE sample, TSLSampleInfo& info);
// Changes Frequency, Volume, Pan, Flags and Max; channels started later use them.
bool SL_SampleSetInfo(HSAMPLE sample, const TSLSampleInfo& info);
// A new (not yet playing) channel of the sample with its default attributes, or,
// when Max channels exist already, the oldest one taken over and reset
// (SL_SAMPLE_OVER_POS; without it the result is 0). onlyNew: never take over.
HCHANNEL SL_SampleGetChannel(HSAMPLE sample, bool onlyNew);
// Number of channels of the sample that exist (playing or ready to play).
int SL_SampleChannelCount(HSAMPLE sample);

// Streams (MP3 through libmpg123). length < 0: to the end of the file.
HSTREAM SL_StreamCreateFile(const std::string& fileName, int64_t offset, int64_t length, uint32_t flags);
HSTREAM SL_StreamCreateMemory(const void* data, int64_t length, uint32_t flags);
bool SL_StreamFree(HSTREAM stream);

// Musics (tracker modules through libopenmpt); the data is copied.
HMUSIC SL_MusicLoad(const void* data, int64_t length, uint32_t flags);
bool SL_MusicFree(HMUSIC music);

// Channels: sample channels, streams and musics.
// Play: restart true (or a finished channel) starts from the beginning.
bool SL_ChannelPlay(HCHANNEL channel, bool restart);
bool SL_ChannelStop(HCHANNEL channel);
bool SL_ChannelIsPlaying(HCHANNEL channel);
// Volume 0..1 (clamped).
bool SL_ChannelSetVolume(HCHANNEL channel, float volume);
bool SL_ChannelGetVolume(HCHANNEL channel, float& volume);

// Mixes frames stereo frames (interleaved left/right) of everything playing into
// out, overwriting it. The device callback calls this; with TSLDevice::NoSound
// the owner does. Writes silence when the layer is not started.
void SL_Mix(int16_t* out, int frames);
// One mixed value as a 16-bit sample: unchanged up to 24000, softly limited
// above, never reaching full scale (so nothing clips at full volumes).
int16_t SL_Limit(float v);
