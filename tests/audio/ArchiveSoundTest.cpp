// Sounds inside a mounted VEV4 archive: stored entries are read in place from
// the archive file, compressed ones are inflated once into the object's buffer.
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioTestSupport.h"
#include "Compressor.h"
#include "Logger.h"
#include "Music.h"
#include "QVStream.h"
#include "VEV4HighLevel.h"
#include "Wave.h"

namespace {

class TArchiveSoundTest : public TMixerTest {
protected:
    // The archive is built before Volumes mounts it. Mode 0 entries are stored and mode 1 entries
    // are compressed, and Unmount comes before Volumes mounts the same file.
    void SetUp() override {
        TMixerTest::SetUp();
        std::filesystem::remove("sounds.vev4");
        CompressorUnitStart();
        VEV4HighLevelUnitStart();
        QVStreamUnitStart();
        StreamOpener->CacheEnabled = false;
        {
            TMAD4MidLevel arc(TMAD4Flavour::Repack);
            arc.Mount("sounds.vev4", false);
            arc.CompressionMode = 0;
            Add(arc, "Sounds\\stored.wav", MakeDcWav(44100, 500, 900));
            Add(arc, "Music\\stored.mp3", ToneMp3());
            arc.CompressionMode = 1;
            Add(arc, "Sounds\\packed.wav", MakeDcWav(44100, 5000, 600));
            // zlib only, so the entry is compressed even though MP3 data hardly shrinks.
            Add(arc, "Music\\packed.mp3", ToneMp3(), MakeMethod(0, 0, 1));
            Add(arc, "Music\\tune.mod", MakeMod());
            arc.Unmount();
        }
        Volumes->Mount("sounds.vev4", 100, true);
    }
    // The units end in the reverse of the order SetUp started them.
    void TearDown() override {
        QVStreamUnitEnd();
        VEV4HighLevelUnitEnd();
        CompressorUnitEnd();
        TMixerTest::TearDown();
    }
    // 0xFFFFFFFF is the method passed when a caller names none. ASSERT_GE inside this void helper
    // only returns from the helper, so SetUp goes on after a failed Add.
    static void Add(TMAD4MidLevel& arc, const std::string& name, const TBytes& bytes, uint32_t method = 0xFFFFFFFF) {
        TMemoryStream s(bytes.data(), bytes.size());
        ASSERT_GE(arc.Add(name, s, method), 0);
    }
};

}  // namespace

// A stored entry has a position inside the archive file, and the wave plays from there without its
// own buffer (BufferSize -1). The first mixed sample is the 900 the entry holds.
TEST_F(TArchiveSoundTest, StoredWaveIsReadFromTheArchiveFileInPlace) {
    const TQVFileInfo info = StreamOpener->GetFileInfo("Sounds\\stored.wav");
    ASSERT_FALSE(info.Compressed);
    ASSERT_GT(info.Position, 0);
    TLogCapture cap;
    TWave wave("Sounds\\stored.wav", false, 1);
    ASSERT_NE(wave.fWave, 0u);
    EXPECT_EQ(wave.BufferSize, -1);
    EXPECT_TRUE(cap.Contains("<WaveUnit, TWave.Create> Not compressed"));
    wave.Play();
    EXPECT_EQ(MixFrames(1)[0], 900);
}

// The inflated copy has exactly the size of the original WAV, and the mix shows its value of 600.
TEST_F(TArchiveSoundTest, CompressedWaveIsInflatedIntoItsBuffer) {
    TLogCapture cap;
    TWave wave("sounds\\PACKED.wav", false, 1);  // archive names ignore letter case
    ASSERT_NE(wave.fWave, 0u);
    EXPECT_TRUE(cap.Contains("<WaveUnit, TWave.Create> Compressed"));
    EXPECT_EQ(wave.BufferSize, static_cast<int32_t>(MakeDcWav(44100, 5000, 600).size()));
    wave.Play();
    EXPECT_EQ(MixFrames(1)[0], 600);
}

// Each track must be loud while playing and silent after Stop. Only the stored MP3 plays without a
// buffer; the compressed one keeps the whole inflated MP3.
TEST_F(TArchiveSoundTest, StoredAndCompressedMp3AndModulePlay) {
    ASSERT_TRUE(StreamOpener->GetFileInfo("Music\\packed.mp3").Compressed);
    TMusic stored("Music\\stored.mp3");
    TMusic packed("Music\\packed.mp3");
    TMusic module("Music\\tune.mod");
    ASSERT_NE(stored.fMusic, 0u);
    ASSERT_NE(packed.fMusic, 0u);
    ASSERT_NE(module.fMusic, 0u);
    EXPECT_EQ(stored.BufferSize, -1);
    EXPECT_EQ(packed.BufferSize, static_cast<int32_t>(ToneMp3().size()));
    for (TMusic* m : {&stored, &packed, &module}) {
        m->Play();
        EXPECT_GT(Rms(MixFrames(8192)), 500.0);
        m->Stop();
        EXPECT_EQ(Rms(MixFrames(64)), 0.0);
    }
}
