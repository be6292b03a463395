// The sound layer driven directly: WAV decoding, sample channels with their
// limit and take-over, gains, resampling, modules and MP3 streams.
#include <gtest/gtest.h>

#include <cstring>

#include "AudioTestSupport.h"
#include "SoundDecoders.h"

// ---------------------------------------------------------------- WAV decoding

TEST(WavDecode, ReadsEightAndSixteenBitMonoAndStereo) {
    // Each case builds a 22050 Hz WAV from Values and expects Expected back. In every case
    // Expected equals Values. The 8-bit cases use multiples of 256, such as 100 * 256 = 25600 and
    // 127 * 256 = 32512, so nothing is lost.
    struct TCase {
        int Bits, Channels;
        std::vector<int16_t> Values;
        std::vector<int16_t> Expected;
    } cases[] = {
        {8, 1, {0, 256 * 100, -256 * 100}, {0, 25600, -25600}},
        {16, 1, {1, -2, 32767}, {1, -2, 32767}},
        {16, 2, {100, -100, 200, -200}, {100, -100, 200, -200}},
        {8, 2, {-32768, 256 * 127}, {-32768, 32512}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.Bits) + " channels " + std::to_string(c.Channels));
        TBytes wav = MakeWav(22050, c.Channels, c.Bits, c.Values);
        TPcmData pcm;
        std::string why;
        ASSERT_TRUE(DecodeWav(wav.data(), wav.size(), pcm, why)) << why;
        EXPECT_EQ(pcm.Rate, 22050);
        EXPECT_EQ(pcm.Channels, c.Channels);
        EXPECT_EQ(pcm.Frames, c.Expected);
    }
}

TEST(WavDecode, SkipsUnknownChunksAndReadsExtensiblePcm) {
    // Offset 36 is where the 16-byte body of the canonical fmt chunk ends and the data chunk
    // header begins, so the LIST chunk lands between them.
    TBytes wav = MakeWav(8000, 1, 16, {7, 8, 9});
    // An extra chunk of odd length (padded) between "fmt " and "data".
    TBytes extra;
    PutTag(extra, "LIST");
    // The chunk claims 3 bytes but carries 4. A RIFF chunk of odd length is followed by one pad
    // byte, which the decoder must skip to find data.
    Put32(extra, 3);
    extra.insert(extra.end(), {1, 2, 3, 0});
    wav.insert(wav.begin() + 36, extra.begin(), extra.end());
    TPcmData pcm;
    std::string why;
    ASSERT_TRUE(DecodeWav(wav.data(), wav.size(), pcm, why)) << why;
    EXPECT_EQ(pcm.Frames, (std::vector<int16_t>{7, 8, 9}));

    // WAVE_FORMAT_EXTENSIBLE whose sub-format is PCM.
    TBytes ext = MakeWav(8000, 1, 16, {5, 6});
    // A 40-byte fmt chunk with tag 0xFFFE, one channel, 8000 Hz, 16000 bytes per second, block
    // align 2 and 16 bits, followed by a 22-byte extension: 16 valid bits, a channel mask and the
    // sub-format GUID.
    TBytes fmt;
    PutTag(fmt, "fmt ");
    Put32(fmt, 40);
    Put16(fmt, 0xFFFE);
    Put16(fmt, 1);
    Put32(fmt, 8000);
    Put32(fmt, 16000);
    Put16(fmt, 2);
    Put16(fmt, 16);
    Put16(fmt, 22);
    Put16(fmt, 16);
    Put32(fmt, 4);
    Put16(fmt, 1);  // sub-format GUID starts with the format tag
    // Pads to the 8-byte header plus the declared 40 bytes, leaving the rest of the GUID zero.
    fmt.resize(8 + 40, 0);
    // Bytes 12 to 36 are the canonical fmt chunk, header and 16-byte body; they are replaced by
    // the extensible one.
    ext.erase(ext.begin() + 12, ext.begin() + 36);
    ext.insert(ext.begin() + 12, fmt.begin(), fmt.end());
    ASSERT_TRUE(DecodeWav(ext.data(), ext.size(), pcm, why)) << why;
    EXPECT_EQ(pcm.Frames, (std::vector<int16_t>{5, 6}));
}

TEST(WavDecode, RejectsDamagedOrUnsupportedFilesWithoutReadingPastTheEnd) {
    const TBytes good = MakeWav(44100, 1, 16, {1, 2, 3, 4});
    // Copies the good file and overwrites bytes at one offset, so each case damages one header
    // field. Offset 16 is the fmt length, 20 the format tag, 22 the channel count, 24 the rate, 34
    // the bit depth and 40 the data length.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        TBytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct TCase {
        const char* Name;
        TBytes Bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", with(0, {'J', 'U', 'N', 'K'})},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '})},
        {"cut inside fmt", TBytes(good.begin(), good.begin() + 24)},
        {"no data chunk", TBytes(good.begin(), good.begin() + 36)},
        {"compressed format", with(20, {2, 0})},
        {"24-bit", with(34, {24, 0})},
        {"three channels", with(22, {3, 0})},
        {"rate 0", with(24, {0, 0, 0, 0})},
        {"empty data", with(40, {0, 0, 0, 0})},
        {"huge fmt length", with(16, {0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // An exact-size heap copy lets the sanitizer build catch any read past the end.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.Bytes.size() + 1]);
        // Skipped for the empty case, because memcpy with a null source is undefined even for size
        // 0.
        if (!c.Bytes.empty()) std::memcpy(exact.get(), c.Bytes.data(), c.Bytes.size());
        TPcmData pcm;
        std::string why;
        EXPECT_FALSE(DecodeWav(exact.get(), c.Bytes.size(), pcm, why));
        // Every rejection must also give a reason.
        EXPECT_FALSE(why.empty());
    }
    // A data chunk that claims more than the file holds is cut to what is there.
    TBytes longData = with(40, {0xFF, 0xFF, 0, 0});
    TPcmData pcm;
    std::string why;
    ASSERT_TRUE(DecodeWav(longData.data(), longData.size(), pcm, why)) << why;
    EXPECT_EQ(pcm.Frames, (std::vector<int16_t>{1, 2, 3, 4}));
}

// ---------------------------------------------------------------- layer state

TEST(SoundLayer, LoadsFailUntilStarted) {
    // Stops the layer first, so the loads below run against a stopped layer.
    SL_Free();
    const TBytes wav = MakeDcWav(44100, 10, 1000);
    EXPECT_EQ(SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, 0), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::NotStarted);
    const TBytes mod = MakeMod();
    EXPECT_EQ(SL_MusicLoad(mod.data(), static_cast<int64_t>(mod.size()), SL_SAMPLE_LOOP), 0u);
    // Mixing while stopped writes silence.
    auto out = MixFrames(16);
    EXPECT_EQ(Rms(out), 0.0);
}

// Already from SL_Init shows that the fixture has started the layer. Unknown handles and a null
// buffer give 0 or false.
TEST_F(TMixerTest, SecondInitAndBadArgumentsAreRefused) {
    EXPECT_FALSE(SL_Init(44100, TSLDevice::NoSound));
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::Already);
    EXPECT_EQ(SL_SampleLoadMemory(nullptr, 10, 1, 0), 0u);
    EXPECT_EQ(SL_SampleGetChannel(12345, false), 0u);
    EXPECT_FALSE(SL_ChannelPlay(12345, false));
    EXPECT_FALSE(SL_StreamFree(12345));
}

// ---------------------------------------------------------------- samples

TEST_F(TMixerTest, SamplePlayedTwiceWithLimitOneRestartsOnOneChannel) {
    // A ramp, so the output tells where in the sample the channel is.
    std::vector<int16_t> ramp(4000);
    // Sample i holds i * 8, so frame 10 reads 80 while the channel is at the start.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 8);
    const TBytes wav = MakeWav(44100, 1, 16, ramp);
    // A limit of one channel. SL_SAMPLE_OVER_POS lets a new request take over the busy one.
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, SL_SAMPLE_OVER_POS);
    ASSERT_NE(s, 0u);

    HCHANNEL first = SL_SampleGetChannel(s, false);
    ASSERT_TRUE(SL_ChannelPlay(first, false));
    auto a = MixFrames(1000);
    // MixFrames returns interleaved stereo, so index 2 * 10 is the left value of frame 10.
    EXPECT_EQ(a[2 * 10], 80);

    HCHANNEL second = SL_SampleGetChannel(s, false);
    EXPECT_EQ(second, first);  // the one channel was taken over
    ASSERT_TRUE(SL_ChannelPlay(second, false));
    // Still one channel, so the second play replaced the first rather than adding a voice.
    EXPECT_EQ(SL_SampleChannelCount(s), 1);
    auto b = MixFrames(1000);
    EXPECT_EQ(b[2 * 10], 80);  // from the start again, and not doubled
}

// c1 started 100 frames before c2. With both busy, take-over returns c1 first and then c2, since
// c1 has just been taken over.
TEST_F(TMixerTest, TakeOverPicksTheChannelThatHasPlayedLongest) {
    const TBytes wav = MakeDcWav(44100, 44100, 1000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 2, SL_SAMPLE_OVER_POS);
    HCHANNEL c1 = SL_SampleGetChannel(s, false);
    SL_ChannelPlay(c1, false);
    MixFrames(100);
    HCHANNEL c2 = SL_SampleGetChannel(s, false);
    SL_ChannelPlay(c2, false);
    EXPECT_NE(c1, c2);
    // Each DC channel adds 1000, so two give 2000.
    EXPECT_EQ(MixFrames(1)[0], 2000);  // two channels at once
    EXPECT_EQ(SL_SampleGetChannel(s, false), c1);
    EXPECT_EQ(SL_SampleGetChannel(s, false), c2);
    // Without take-over a full sample gives no channel.
    TSLSampleInfo info;
    ASSERT_TRUE(SL_SampleGetInfo(s, info));
    // Clearing the flags drops SL_SAMPLE_OVER_POS, so a sample at its limit of 2 refuses another
    // channel.
    info.Flags = 0;
    ASSERT_TRUE(SL_SampleSetInfo(s, info));
    EXPECT_EQ(SL_SampleGetChannel(s, false), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::NoChannel);
}

TEST_F(TMixerTest, FinishedChannelsEndAndFreeTheirPlace) {
    // 100 frames of 3000: frame 99 is the last one played and frame 100 is silent.
    const TBytes wav = MakeDcWav(44100, 100, 3000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, 0);
    HCHANNEL c = SL_SampleGetChannel(s, false);
    SL_ChannelPlay(c, false);
    auto out = MixFrames(200);
    EXPECT_EQ(out[2 * 99], 3000);
    EXPECT_EQ(out[2 * 100], 0);  // nothing after the end
    EXPECT_FALSE(SL_ChannelIsPlaying(c));
    // The ended channel no longer counts towards the limit of one.
    EXPECT_NE(SL_SampleGetChannel(s, false), 0u);  // no take-over needed
}

TEST_F(TMixerTest, LoopedSampleKeepsPlaying) {
    const TBytes wav = MakeDcWav(44100, 100, 3000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, SL_SAMPLE_LOOP);
    HCHANNEL c = SL_SampleGetChannel(s, false);
    SL_ChannelPlay(c, false);
    auto out = MixFrames(1000);
    // With SL_SAMPLE_LOOP, the 100-frame sample wraps ten times in 1000 frames and still sounds at
    // frame 999.
    EXPECT_EQ(out[2 * 999], 3000);
    EXPECT_TRUE(SL_ChannelIsPlaying(c));
    SL_ChannelStop(c);
    // After the stop, the channel adds nothing.
    EXPECT_EQ(Rms(MixFrames(100)), 0.0);
}

TEST_F(TMixerTest, VolumeAndPanChangeWhatTheMixerWrites) {
    const TBytes wav = MakeDcWav(44100, 1000, 10000);
    // Each case stops its channel, so the limit of 4 with take-over always has a channel to give.
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 4, SL_SAMPLE_OVER_POS);
    // Volume scales both sides, and pan lowers only the opposite side by its size. For example,
    // volume 0.5 and pan -0.5 give 10000 * 0.5 = 5000 on the left and 5000 * (1 - 0.5) = 2500 on
    // the right.
    struct TCase {
        float Volume, Pan;
        int Left, Right;
    } cases[] = {
        {1.0f, 0.0f, 10000, 10000}, {0.5f, 0.0f, 5000, 5000}, {1.0f, -1.0f, 10000, 0},
        {1.0f, 1.0f, 0, 10000},     {1.0f, 0.5f, 5000, 10000}, {0.5f, -0.5f, 5000, 2500},
        {2.0f, 0.0f, 10000, 10000},  // clamped to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.Volume) + " pan " + std::to_string(c.Pan));
        TSLSampleInfo info;
        ASSERT_TRUE(SL_SampleGetInfo(s, info));
        info.Volume = c.Volume;
        info.Pan = c.Pan;
        ASSERT_TRUE(SL_SampleSetInfo(s, info));
        HCHANNEL ch = SL_SampleGetChannel(s, false);
        SL_ChannelPlay(ch, false);
        auto out = MixFrames(10);
        // Indices 10 and 11 are the left and right values of frame 5.
        EXPECT_EQ(out[10], c.Left);
        EXPECT_EQ(out[11], c.Right);
        SL_ChannelStop(ch);
    }
}

TEST_F(TMixerTest, SampleRateIsResampledToTheOutputRate) {
    const TBytes wav = MakeDcWav(22050, 100, 2000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, 0);
    TSLSampleInfo info;
    ASSERT_TRUE(SL_SampleGetInfo(s, info));
    // Info reports the file's own rate and frame count.
    EXPECT_EQ(info.Frequency, 22050);
    EXPECT_EQ(info.Frames, 100u);
    SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
    auto out = MixFrames(300);
    EXPECT_EQ(out[2 * 199], 2000);  // 100 frames at half the rate last 200 output frames
    EXPECT_EQ(out[2 * 200], 0);
    // A new default rate applies to the next playback.
    info.Frequency = 88200;
    SL_SampleSetInfo(s, info);
    SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
    out = MixFrames(100);
    // At 88200 Hz, the 100 frames last 50 output frames at 44100.
    EXPECT_EQ(out[2 * 49], 2000);
    EXPECT_EQ(out[2 * 50], 0);
}

// Loud mixes are squeezed below full scale, never cut off flat or wrapped.
TEST_F(TMixerTest, LoudChannelsAreLimitedNeverClipped) {
    // Three channels of 30000 sum to 90000. The limiter must bring this just under full scale
    // instead of wrapping.
    const TBytes wav = MakeDcWav(44100, 100, 30000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 3, 0);
    for (int i = 0; i < 3; ++i) SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
    auto out = MixFrames(4);
    EXPECT_GT(out[0], 31000);
    EXPECT_LT(out[0], 32767);

    // A full-scale effect over music: nothing reaches full scale.
    const TBytes mod = MakeMod();
    HMUSIC m = SL_MusicLoad(mod.data(), static_cast<int64_t>(mod.size()), SL_SAMPLE_LOOP);
    std::vector<int16_t> boom(4410);
    // A square wave that flips between the extremes every 20 samples, for a tenth of a second.
    for (size_t i = 0; i < boom.size(); ++i) boom[i] = (i / 20) % 2 ? 32767 : -32768;
    const TBytes loud = MakeWav(44100, 1, 16, boom);
    HSAMPLE b = SL_SampleLoadMemory(loud.data(), static_cast<int64_t>(loud.size()), 1, 0);
    SL_ChannelPlay(m, true);
    SL_ChannelPlay(SL_SampleGetChannel(b, false), false);
    int clipped = 0;
    // Counts the output values at or beyond ±32767 over the whole burst.
    for (int16_t v : MixFrames(4410)) clipped += (v >= 32767 || v <= -32767) ? 1 : 0;
    EXPECT_EQ(clipped, 0);
}

TEST(SoundLimitTest, QuietPassesLoudBendsBelowFullScale) {
    struct Case {
        float In;
        int Low, High;
    };
    const Case cases[] = {{0.0f, 0, 0},         {1234.4f, 1234, 1234},     {-3000.0f, -3000, -3000},
                          {24000.0f, 24000, 24000}, {32767.0f, 30000, 31000}, {-32768.0f, -31000, -30000},
                          {1e9f, 31990, 32000},  {-1e9f, -32000, -31990},  {NAN, 0, 0}};
    for (const Case& c : cases) {
        const int v = SL_Limit(c.In);
        EXPECT_GE(v, c.Low) << c.In;
        EXPECT_LE(v, c.High) << c.In;
    }
    // Louder in, never quieter out.
    for (float v = 23000.0f; v < 60000.0f; v += 500.0f) EXPECT_LE(SL_Limit(v), SL_Limit(v + 500.0f)) << v;
}

TEST_F(TMixerTest, SampleLoadsFromAFileRegion) {
    const TBytes wav = MakeDcWav(44100, 50, 1234);
    // 100 bytes of 0xAA before the WAV and 64 bytes of 0xBB after it, so only the right offset and
    // length find the file.
    TBytes file(100, 0xAA);
    file.insert(file.end(), wav.begin(), wav.end());
    file.insert(file.end(), 64, 0xBB);
    WriteBytes("region.bin", file);
    HSAMPLE s = SL_SampleLoadFile("region.bin", 100, static_cast<int64_t>(wav.size()), 1, 0);
    ASSERT_NE(s, 0u) << SL_ErrorText();
    SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
    EXPECT_EQ(MixFrames(1)[0], 1234);
    // A region outside the file, a wrong offset and a missing file fail.
    EXPECT_EQ(SL_SampleLoadFile("region.bin", 100, static_cast<int64_t>(file.size()), 1, 0), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::FileOpen);
    EXPECT_EQ(SL_SampleLoadFile("region.bin", 0, static_cast<int64_t>(wav.size()), 1, 0), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::Format);
    // A missing file and an empty name also give no sample.
    EXPECT_EQ(SL_SampleLoadFile("no-such-file.wav", 0, -1, 1, 0), 0u);
    EXPECT_EQ(SL_SampleLoadFile("", 0, -1, 1, 0), 0u);
}

TEST_F(TMixerTest, FreeingASampleStopsItsChannels) {
    const TBytes wav = MakeDcWav(44100, 1000, 1000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, 0);
    HCHANNEL c = SL_SampleGetChannel(s, false);
    SL_ChannelPlay(c, false);
    // Freeing stops the playing channel at once. Its handle then refuses to play, and a second
    // free of the sample fails.
    EXPECT_TRUE(SL_SampleFree(s));
    EXPECT_EQ(Rms(MixFrames(10)), 0.0);
    EXPECT_FALSE(SL_ChannelPlay(c, true));
    EXPECT_FALSE(SL_SampleFree(s));
}

// ---------------------------------------------------------------- modules

TEST_F(TMixerTest, ModuleRendersLoopsAndFollowsItsVolume) {
    const TBytes mod = MakeMod();
    HMUSIC m = SL_MusicLoad(mod.data(), static_cast<int64_t>(mod.size()), SL_MUSIC_RAMPS | SL_SAMPLE_LOOP);
    ASSERT_NE(m, 0u) << SL_ErrorText();
    EXPECT_EQ(Rms(MixFrames(1024)), 0.0);  // loaded, not yet playing
    ASSERT_TRUE(SL_ChannelPlay(m, true));
    EXPECT_GT(Rms(MixFrames(4096)), 500.0);
    // One pattern of 64 rows lasts about 7.7 s; after 10 s the loop is still playing.
    for (int i = 0; i < 10 * 44100 / 4096; ++i) MixFrames(4096);
    EXPECT_GT(Rms(MixFrames(4096)), 500.0);
    EXPECT_TRUE(SL_ChannelIsPlaying(m));
    // Volume 0 silences the module while it keeps playing. Restoring volume 1 before the stop
    // means the silence after SL_ChannelStop comes from the stop alone.
    SL_ChannelSetVolume(m, 0.0f);
    EXPECT_EQ(Rms(MixFrames(1024)), 0.0);
    SL_ChannelSetVolume(m, 1.0f);
    SL_ChannelStop(m);
    EXPECT_EQ(Rms(MixFrames(1024)), 0.0);
    EXPECT_TRUE(SL_MusicFree(m));
}

TEST_F(TMixerTest, DamagedModulesFailToLoad) {
    // Three inputs must fail: plain text, the module cut to its first 600 bytes, and the full
    // module passed with a length of 0.
    const std::string text = "This is plain text and certainly not a tracker module of any kind.";
    TBytes mod = MakeMod();
    TBytes cut(mod.begin(), mod.begin() + 600);
    EXPECT_EQ(SL_MusicLoad(text.data(), static_cast<int64_t>(text.size()), SL_SAMPLE_LOOP), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::Format);
    EXPECT_EQ(SL_MusicLoad(cut.data(), static_cast<int64_t>(cut.size()), SL_SAMPLE_LOOP), 0u);
    EXPECT_EQ(SL_MusicLoad(mod.data(), 0, SL_SAMPLE_LOOP), 0u);
}

// ---------------------------------------------------------------- MP3 streams

TEST_F(TMixerTest, Mp3StreamFromMemoryRendersAndLoops) {
    const TBytes mp3 = ToneMp3();
    // Under 1000 bytes is taken to mean the fixture is missing.
    ASSERT_GT(mp3.size(), 1000u) << "fixture tone.mp3 missing";
    HSTREAM h = SL_StreamCreateMemory(mp3.data(), static_cast<int64_t>(mp3.size()), SL_SAMPLE_LOOP);
    ASSERT_NE(h, 0u) << SL_ErrorText();
    ASSERT_TRUE(SL_ChannelPlay(h, true));
    // 11025 frames are a quarter second at 44100 Hz.
    const double first = Rms(MixFrames(11025));
    EXPECT_GT(first, 3000.0);  // a sine of amplitude 12000 has an RMS of about 8500
    // The tone lasts half a second; two seconds later it still plays.
    for (int i = 0; i < 8; ++i) MixFrames(11025);
    EXPECT_GT(Rms(MixFrames(11025)), 3000.0);
    SL_ChannelSetVolume(h, 0.5f);
    const double half = Rms(MixFrames(4410));
    EXPECT_GT(half, 1500.0);
    // Half volume ideally halves the RMS; the bounds 1500 and 0.7 * first accept a drop near that.
    EXPECT_LT(half, 0.7 * first);
    EXPECT_TRUE(SL_StreamFree(h));
}

TEST_F(TMixerTest, Mp3StreamWithoutLoopEndsAndRestartsOnPlay) {
    const TBytes mp3 = ToneMp3();
    HSTREAM h = SL_StreamCreateMemory(mp3.data(), static_cast<int64_t>(mp3.size()), 0);
    ASSERT_NE(h, 0u) << SL_ErrorText();
    SL_ChannelPlay(h, true);
    // One second of mixing outlasts the half-second tone, so the stream ends without a loop.
    MixFrames(44100);
    EXPECT_FALSE(SL_ChannelIsPlaying(h));
    EXPECT_EQ(Rms(MixFrames(4410)), 0.0);
    // Playing the ended stream again makes it sound once more.
    SL_ChannelPlay(h, true);
    EXPECT_GT(Rms(MixFrames(4410)), 3000.0);
}

TEST_F(TMixerTest, Mp3StreamReadsAFileRegionInPlace) {
    const TBytes mp3 = ToneMp3();
    // 333 bytes of 0x55 before the MP3 and 500 zero bytes after it. The stream reads only the
    // region at offset 333.
    TBytes file(333, 0x55);
    file.insert(file.end(), mp3.begin(), mp3.end());
    file.insert(file.end(), 500, 0x00);
    WriteBytes("music-region.bin", file);
    HSTREAM h = SL_StreamCreateFile("music-region.bin", 333, static_cast<int64_t>(mp3.size()), SL_SAMPLE_LOOP);
    ASSERT_NE(h, 0u) << SL_ErrorText();
    SL_ChannelPlay(h, true);
    EXPECT_GT(Rms(MixFrames(11025)), 3000.0);
    // A whole-file length read from offset 333 runs past the end and fails with FileOpen.
    EXPECT_EQ(SL_StreamCreateFile("music-region.bin", 333, static_cast<int64_t>(file.size()), 0), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::FileOpen);
}

TEST_F(TMixerTest, DataThatIsNotMpegAudioFailsAsAStream) {
    // Neither 4000 bytes of 'x' nor a WAV file is accepted as MPEG audio.
    const std::string text(4000, 'x');
    EXPECT_EQ(SL_StreamCreateMemory(text.data(), static_cast<int64_t>(text.size()), SL_SAMPLE_LOOP), 0u);
    EXPECT_EQ(SL_ErrorGetCode(), TSLError::Format);
    const TBytes wav = MakeDcWav(44100, 1000, 1000);
    EXPECT_EQ(SL_StreamCreateMemory(wav.data(), static_cast<int64_t>(wav.size()), SL_SAMPLE_LOOP), 0u);
    // A stream cut short after its first frames still plays what is there, then loops.
    const TBytes mp3 = ToneMp3();
    // Only the first third of the MP3 bytes is passed in.
    HSTREAM h = SL_StreamCreateMemory(mp3.data(), static_cast<int64_t>(mp3.size() / 3), SL_SAMPLE_LOOP);
    ASSERT_NE(h, 0u);
    SL_ChannelPlay(h, true);
    for (int i = 0; i < 10; ++i) MixFrames(4410);
    EXPECT_TRUE(SL_ChannelIsPlaying(h));
}

TEST_F(TMixerTest, MixesEffectsAndMusicTogether) {
    const TBytes mod = MakeMod();
    HMUSIC m = SL_MusicLoad(mod.data(), static_cast<int64_t>(mod.size()), SL_SAMPLE_LOOP);
    const TBytes wav = MakeDcWav(44100, 44100, 4000);
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 1, 0);
    // The module renders 2048 frames, then is stopped and played again so the same frames render
    // once more, this time with the 4000 DC effect added.
    SL_ChannelPlay(m, true);
    auto music = MixFrames(2048);
    SL_ChannelStop(m);
    SL_ChannelPlay(m, true);
    SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
    auto both = MixFrames(2048);
    // Rendering restarts from the same point, so the difference is the effect alone.
    int differing = 0;
    // Counts the samples where music plus effect differs from the music alone by anything other
    // than 4000.
    for (size_t i = 0; i < music.size(); ++i) differing += (both[i] - music[i] == 4000) ? 0 : 1;
    EXPECT_LT(differing, 20);  // only where the sum is clipped
}
