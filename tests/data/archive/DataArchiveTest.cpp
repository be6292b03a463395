/*
 * Checks the built data archive against what the game loads from it. The fixture skips when the
 * archive file is absent; otherwise it starts the volume and stream units, mounts the archive and
 * requires controls.ini, then ends the units after each test. The tests start the audio layer and
 * load the effects, songs and play lists named in controls.ini, or load a map, and check counts
 * and names. The last test mounts the standalone game binary itself, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Compressor.h"
#include "IniFile.h"
#include "MusicCollection.h"
#include "Playlist.h"
#include "QVAudio.h"
#include "QVStream.h"
#include "TileMap.h"
#include "VEV4HighLevel.h"
#include "WaveCollection.h"

namespace {

std::string ArchivePath() { return std::string(std::getenv("PW_BIN_DIR")) + "/Pebblewick.vev4"; }

// The data archive mounted as the game mounts it, with the audio layer started.
class DataArchive : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails when no archive has been built.
        if (!std::filesystem::exists(ArchivePath())) GTEST_SKIP() << "no data archive built";
        VEV4HighLevelUnitStart();
        QVStreamUnitStart();
        StreamOpener->CacheEnabled = false;
        Volumes->Mount(ArchivePath(), 100, true);
        ASSERT_TRUE(Volumes->IsExists("controls.ini"));
    }
    void TearDown() override {
        // When Volumes is null, nothing is ended.
        if (!Volumes) return;
        QVStreamUnitEnd();
        VEV4HighLevelUnitEnd();
    }
};

}  // namespace

TEST_F(DataArchive, EveryEffectLoadsInTheSoundLayer) {
    QVAudioStart();
    Init_Audio();
    ASSERT_TRUE(AudioReady);
    TWaveCollection waves;
    waves.Load("controls.ini", "Waves");
    // These eleven names must match both the collection's count and what Find resolves.
    const char* names[] = {"EatSand",   "DiamondPickup", "DiamondDown", "BoulderDown", "Explosion", "BalloonUp",
                           "Pushing",   "TunnelStart",   "TunnelItem",  "TunnelEnd",   "ExitOpen"};
    EXPECT_EQ(waves.Count(), 11);
    for (int i = 0; i < waves.Count(); ++i)
        EXPECT_NE(waves.Item(i)->Wave->fWave, 0u) << waves.Item(i)->Name;
    int found = 0;
    for (const char* n : names) found += waves.Find(n) != nullptr;
    EXPECT_EQ(found, 11) << "effect names differ from the ones the rules play";
    waves.Clear();
    QVAudioEnd();
}

TEST_F(DataArchive, EverySongAndPlayListLoads) {
    QVAudioStart();
    Init_Audio();
    ASSERT_TRUE(AudioReady);
    TMusicCollection music;
    music.Load("controls.ini", "Music");
    ASSERT_EQ(music.Count(), 8);
    for (int i = 0; i < music.Count(); ++i) EXPECT_NE(music.Item(i)->Music->fMusic, 0u) << music.Item(i)->Name;

    TPlayLists lists;
    lists.Load("controls.ini", "PlayLists");
    // The expected song count for each play list; every song it names must also resolve in the
    // music collection.
    const struct {
        const char* name;
        int songs;
    } expected[] = {{"List", 1}, {"InGame", 5}, {"MapEnd", 1}, {"GameEnd", 1}};
    for (const auto& e : expected) {
        TPlayList* list = lists.Find(e.name);
        ASSERT_NE(list, nullptr) << e.name;
        EXPECT_EQ(list->Count(), e.songs) << e.name;
        for (const std::string& song : list->Songs) EXPECT_NE(music.Find(song), nullptr) << e.name << ": " << song;
    }
    music.Clear();
    QVAudioEnd();
}

TEST_F(DataArchive, OutroStageIsTwentyByThirteen) {
    TXMap stage;
    ASSERT_TRUE(stage.Load("outro.mpt"));
    EXPECT_EQ(stage.Width(), 20);
    EXPECT_EQ(stage.Height(), 13);
}

TEST(DataArchiveAppended, TheGameWithItsArchiveAppendedMounts) {
    const std::string standalone = std::string(std::getenv("PW_BIN_DIR")) + "/Pebblewick-standalone";
    if (!std::filesystem::exists(standalone)) GTEST_SKIP() << "no standalone game built";
    TMAD4HighLevel volumes;
    // The archive here is appended to the game binary, yet it mounts the same way as the separate
    // file.
    volumes.Mount(standalone, 100, true);
    EXPECT_TRUE(volumes.IsExists("controls.ini"));
    EXPECT_TRUE(volumes.IsExists("outro.mpt"));
}
