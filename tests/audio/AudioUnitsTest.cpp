// The audio layer start and stop, and sound effects and music tracks loaded
// through the stream opener.
#include <gtest/gtest.h>

#include <zlib.h>

#include <SDL.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "Logger.h"
#include "Music.h"
#include "QVAudio.h"
#include "QVStream.h"
#include "Wave.h"

// ---------------------------------------------------------------- Init_Audio / Finalize

TEST(QVAudio, DummyDeviceStartsAndFinalizeReleasesIt) {
    // QVAudioStart alone leaves audio not ready. Init_Audio then starts the layer, and Finalize
    // stops it again before QVAudioEnd.
    TLogCapture cap;
    QVAudioStart();
    EXPECT_FALSE(AudioReady);
    Init_Audio();  // SDL_AUDIODRIVER=dummy: a device without sound card
    EXPECT_TRUE(cap.Contains("(QVAudio, Init_Audio) Audio: sound layer V1.0 loaded."));
    ASSERT_TRUE(cap.Contains("(QVAudio, Init_Audio) Audio: Device initialized.")) << SL_ErrorText();
    EXPECT_TRUE(AudioReady);
    EXPECT_TRUE(SL_IsStarted());
    QVAudio::Finalize();
    EXPECT_TRUE(cap.Contains("(QVAudio, Finalize) Audio: Shutdown..."));
    EXPECT_FALSE(AudioReady);
    EXPECT_FALSE(SL_IsStarted());
    QVAudioEnd();
}

TEST(QVAudio, NoUsableDeviceLeavesTheGameSilent) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    // Forcing an unknown driver makes Init_Audio fail. The old value is put back right after, as
    // an empty string if it was unset.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TLogCapture cap;
    QVAudioStart();
    Init_Audio();
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_FALSE(AudioReady);
    EXPECT_TRUE(cap.Contains("{QVAudio, Init_Audio} Audio: Can't initialize device!"));
    // Loads then fail and playing does nothing.
    QVStreamUnitStart();
    WriteBytes("silent.wav", MakeDcWav(44100, 10, 100));
    {
        // Without a device, loading fails, fWave stays 0 and Play does nothing.
        TWave wave("silent.wav", false, 1);
        EXPECT_EQ(wave.fWave, 0u);
        wave.Play();
    }
    QVStreamUnitEnd();
    EXPECT_TRUE(cap.Contains("{WaveUnit, TWave.Create} Audio: Loading silent.wav failed"));
    cap.Clear();
    QVAudio::Finalize();
    EXPECT_TRUE(cap.Lines().empty());  // nothing to release, nothing logged
    QVAudioEnd();
}

// Clearing AudioReady by hand leaves the layer started. QVAudioEnd must still stop it, and it does
// so without the Shutdown line that Finalize logs.
TEST(QVAudio, UnitEndClosesADeviceThatTestModeLeftOpen) {
    TLogCapture cap;
    QVAudioStart();
    Init_Audio();
    ASSERT_TRUE(AudioReady);
    AudioReady = false;  // what the game's test mode does after start-up
    cap.Clear();
    QVAudioEnd();
    EXPECT_FALSE(cap.ContainsPart("Shutdown"));
    EXPECT_FALSE(SL_IsStarted());
}

// ---------------------------------------------------------------- TWave / TMusic

namespace {

// compressBound gives room for the worst case. compress2 at level 9 then sets size to the real
// length, and out is cut to that length.
TBytes Deflate(const TBytes& in) {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    TBytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// The layer without a device plus the global stream opener; files lie in the
// test's scratch folder, where the opener finds them first.
class TAudioUnitsTest : public TMixerTest {
protected:
    // The mixer starts before the stream opener and stops after it.
    void SetUp() override {
        TMixerTest::SetUp();
        QVStreamUnitStart();
    }
    void TearDown() override {
        QVStreamUnitEnd();
        TMixerTest::TearDown();
    }
};

}  // namespace

// A plain file plays from the file itself, with no buffer and a BufferSize of -1.
TEST_F(TAudioUnitsTest, WaveFromAPlainFileIsReadInPlace) {
    WriteBytes("plain.wav", MakeDcWav(44100, 1000, 5000));
    TLogCapture cap;
    auto wave = std::make_unique<TWave>("plain.wav", false, 1);
    ASSERT_NE(wave->fWave, 0u);
    EXPECT_EQ(wave->BufferSize, -1);
    EXPECT_TRUE(wave->Buffer.empty());
    EXPECT_TRUE(cap.Contains("<WaveUnit, TWave.Create> Not compressed"));
    EXPECT_TRUE(cap.Contains("<WaveUnit, TWave.Create> Audio: Loading plain.wav was successful. (fWave=" +
                             std::to_string(wave->fWave) + ")"));
    wave->Play();
    // A mono 5000 at full volume and centre pan comes out as 5000 on the left.
    EXPECT_EQ(MixFrames(1)[0], 5000);
    // Pan 1 sends everything right, so the left is 0 and the right is 5000 x 0.5 = 2500.
    wave->SetVolume(0.5f);
    wave->SetPan(1.0f);
    wave->Play();  // limit 1: takes over the channel with the new defaults
    auto out = MixFrames(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2500);
    wave.reset();
    EXPECT_TRUE(cap.Contains("(WaveUnit, TWave.Destroy) Audio: Wave freed."));
}

// A .ZL file holds zlib data. It is inflated into a buffer of exactly the WAV's size.
TEST_F(TAudioUnitsTest, CompressedWaveIsInflatedOnceIntoItsBuffer) {
    const TBytes wav = MakeDcWav(44100, 1000, 700);
    WriteBytes("packed.ZL", Deflate(wav));
    TLogCapture cap;
    TWave wave("packed.ZL", false, 2);
    ASSERT_NE(wave.fWave, 0u);
    EXPECT_TRUE(cap.Contains("<WaveUnit, TWave.Create> Compressed"));
    EXPECT_EQ(wave.BufferSize, static_cast<int32_t>(wav.size()));
    // With a limit of 2, both plays sound and add up: 700 + 700 = 1400.
    wave.Play();
    wave.Play();
    EXPECT_EQ(MixFrames(1)[0], 1400);  // limit 2: both play
}

// A missing file, a RIFF header cut off after seven bytes, and bytes that are not a zlib stream
// all fail the same way. The failed wave still accepts Play and SetVolume, and the mixer stays
// silent.
TEST_F(TAudioUnitsTest, WaveThatCannotBeLoadedLogsAndStaysSilent) {
    WriteBytes("broken.wav", TBytes{'R', 'I', 'F', 'F', 1, 2, 3});
    WriteBytes("broken.ZL", TBytes{1, 2, 3, 4, 5});
    for (const std::string name : {"missing.wav", "broken.wav", "broken.ZL"}) {
        SCOPED_TRACE(name);
        TLogCapture cap;
        TWave wave(name, false, 1);
        EXPECT_EQ(wave.fWave, 0u);
        EXPECT_TRUE(cap.Contains("{WaveUnit, TWave.Create} Audio: Loading " + name + " failed"));
        wave.Play();
        wave.SetVolume(1.0f);
        EXPECT_EQ(Rms(MixFrames(16)), 0.0);
    }
}

// A module is loaded whole into a buffer of its own size, not as a stream. SetVolume clamps to
// 0..1, as 1.5 and -0.5 show.
TEST_F(TAudioUnitsTest, ModuleMusicPlaysStopsAndClampsItsVolume) {
    WriteBytes("tune.mod", MakeMod());
    TLogCapture cap;
    auto music = std::make_unique<TMusic>("tune.mod");
    ASSERT_NE(music->fMusic, 0u);
    EXPECT_FALSE(music->IsStream);
    EXPECT_EQ(music->BufferSize, static_cast<int32_t>(MakeMod().size()));
    EXPECT_TRUE(cap.Contains("(MusicUnit, TMusic.Create) Audio: Loading tune.mod was successful. (fMusic=" +
                             std::to_string(music->fMusic) + ")"));
    music->Play();
    EXPECT_TRUE(cap.Contains("(MusicUnit, TMusic.Play) Audio: Music started."));
    EXPECT_GT(Rms(MixFrames(4096)), 500.0);
    float v = -1;
    music->SetVolume(1.5f);
    ASSERT_TRUE(SL_ChannelGetVolume(music->fMusic, v));
    EXPECT_EQ(v, 1.0f);
    music->SetVolume(-0.5f);
    SL_ChannelGetVolume(music->fMusic, v);
    EXPECT_EQ(v, 0.0f);
    music->Stop();
    EXPECT_TRUE(cap.Contains("(MusicUnit, TMusic.Stop) Audio: Music stopped."));
    music.reset();
    EXPECT_TRUE(cap.Contains("(MusicUnit, TMusic.Destroy) Audio: Music freed."));
}

// The extension decides: .Mp3 counts as MP3 in any case and becomes a stream read from the file.
TEST_F(TAudioUnitsTest, Mp3NamesBecomeStreamsInAnyLetterCase) {
    WriteBytes("tone.Mp3", ToneMp3());
    TMusic plain("tone.Mp3");
    ASSERT_NE(plain.fMusic, 0u);
    EXPECT_TRUE(plain.IsStream);
    EXPECT_EQ(plain.BufferSize, -1);  // read from the file in place
    plain.Play();
    EXPECT_GT(Rms(MixFrames(8192)), 3000.0);
    plain.Stop();
}

// 3000 bytes of x under both extensions, and the missing files, all fail and log. Play on a failed
// track never logs a start.
TEST_F(TAudioUnitsTest, MusicThatCannotBeLoadedLogsAndStaysSilent) {
    WriteBytes("bad.mp3", TBytes(3000, 'x'));
    WriteBytes("bad.xm", TBytes(3000, 'x'));
    for (const std::string name : {"bad.mp3", "bad.xm", "missing.mp3", "missing.mo3"}) {
        SCOPED_TRACE(name);
        TLogCapture cap;
        TMusic music(name);
        EXPECT_EQ(music.fMusic, 0u);
        EXPECT_TRUE(cap.Contains("{MusicUnit, TMusic.Create} Audio: Loading " + name + " failed"));
        music.Play();
        music.SetVolume(1.0f);
        EXPECT_FALSE(cap.ContainsPart("Music started"));
    }
}

// ---------------------------------------------------------------- the device thread

TEST(QVAudio, GameThreadCallsWhileTheDeviceMixes) {
    // With the dummy driver SDL's own thread calls the mixer while this thread
    // loads, plays, changes and frees; nothing may crash or deadlock.
    QVAudioStart();
    // The dummy driver's thread mixes while this loop loads, plays, changes and frees a sample, a
    // module and a stream, twenty rounds in all.
    Init_Audio();
    ASSERT_TRUE(AudioReady) << SL_ErrorText();
    const TBytes wav = MakeDcWav(44100, 4410, 1000);
    const TBytes mod = MakeMod();
    const TBytes mp3 = ToneMp3();
    for (int round = 0; round < 20; ++round) {
        HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 3, SL_SAMPLE_OVER_POS);
        HMUSIC m = SL_MusicLoad(mod.data(), static_cast<int64_t>(mod.size()), SL_SAMPLE_LOOP);
        HSTREAM t = SL_StreamCreateMemory(mp3.data(), static_cast<int64_t>(mp3.size()), SL_SAMPLE_LOOP);
        ASSERT_TRUE(s && m && t);
        SL_ChannelPlay(m, true);
        SL_ChannelPlay(t, true);
        for (int i = 0; i < 10; ++i) {
            // Each pass takes a channel of the sample and plays it, while the module's volume
            // steps from 0 to 0.9.
            SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
            SL_ChannelSetVolume(m, 0.1f * i);
            SDL_Delay(1);
        }
        // The module is played again with restart set while it runs. Everything is then freed
        // while the device may still be mixing.
        SL_ChannelPlay(m, true);  // restart while playing
        SL_SampleFree(s);
        SL_MusicFree(m);
        SL_StreamFree(t);
    }
    QVAudio::Finalize();
    QVAudioEnd();
}
