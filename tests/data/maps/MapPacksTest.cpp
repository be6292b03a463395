// The shipped map packs: every source builds a pack that the editor opens and
// the game loads, and every map's solution completes it through the rules
// engine and the play loop's frame sequence (the headless runner that
// mapcheck uses, which counts frames without drawing them), while standing
// still completes none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MapPack.h"
#include "MapRunner.h"
#include "MapSource.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "QVStream.h"
#include "Stream.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"

namespace {

struct TPackCase {
    const char* Source;  // under data/maps/
    size_t MinMaps;
};

const TPackCase PackCases[] = {{"main.txt", 20}, {"hard.txt", 8}};

std::string SourcePath(const char* name) { return std::string(std::getenv("PW_SOURCE_DIR")) + "/data/maps/" + name; }

// The module start-up that loading and playing a pack needs, with the game's
// own pictures (their animation facts) when its data archive has been built.
class MapPacksTest : public ::testing::TestWithParam<TPackCase> {
protected:
    static void SetUpTestSuite() {
        Units = new TEngineUnits();
        // As in the game: every pack's maps are read afresh, never from the cache.
        StreamOpener->CacheEnabled = false;
        std::string data = std::string(std::getenv("PW_BIN_DIR")) + "/Pebblewick.vev4";
        if (FileExists(data)) Volumes->Mount(data, 100, true);
    }
    static void TearDownTestSuite() {
        delete Units;
        Units = nullptr;
    }

    // Parses the source and writes its pack into the scratch folder.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadMapSource(SourcePath(GetParam().Source), Source, error)) << GetParam().Source << ": " << error;
        PackFile = std::string(GetParam().Source) + ".pw";
        SavePack(ToMapPack(Source), PackFile);
    }

    static TEngineUnits* Units;
    TSourcePack Source;
    std::string PackFile;
};

TEngineUnits* MapPacksTest::Units = nullptr;

TEST_P(MapPacksTest, SourceHoldsEnoughCompleteMaps) {
    EXPECT_GE(Source.Maps.size(), GetParam().MinMaps);
    EXPECT_FALSE(Source.Name.empty());
    EXPECT_FALSE(Source.Author.empty());
    for (const auto& m : Source.Maps) {
        SCOPED_TRACE(m.Name);
        EXPECT_FALSE(m.Name.empty());
        EXPECT_FALSE(m.Author.empty());
        ASSERT_EQ(m.Rows.size(), 12u);
        int players = 0;
        for (const auto& row : m.Rows) {
            EXPECT_EQ(row.size(), 20u);
            for (char c : row) players += c == '*';
        }
        EXPECT_EQ(players, 1);
    }
    // Names tell the maps apart in the map selection.
    for (size_t i = 0; i < Source.Maps.size(); i++)
        for (size_t j = i + 1; j < Source.Maps.size(); j++) EXPECT_NE(Source.Maps[i].Name, Source.Maps[j].Name);
}

TEST_P(MapPacksTest, EditorOpensThePackUnchanged) {
    TMapPack read;
    auto message = OpenPackFile(PackFile, read);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->Success);
    EXPECT_EQ(message->Text, "Map pack loaded successfully!");
    TMapPack expected = ToMapPack(Source);
    EXPECT_EQ(read.PackName, expected.PackName);
    EXPECT_EQ(read.PackAuthor, expected.PackAuthor);
    EXPECT_EQ(read.MapList, expected.MapList);
    EXPECT_TRUE(read.Maps == expected.Maps);
}

TEST_P(MapPacksTest, GameLoadsEveryMapAtFullSize) {
    TPack maps;
    ASSERT_TRUE(maps.Load(PackFile));
    EXPECT_EQ(maps.PackName, "  " + Source.Name);
    EXPECT_EQ(maps.PackAuthor, "  " + Source.Author);
    ASSERT_EQ(maps.MapCount(), static_cast<int>(Source.Maps.size()));
    for (int i = 0; i < maps.MapCount(); i++) {
        SCOPED_TRACE(Source.Maps[i].Name);
        const TLevel& level = maps.Level(i);
        EXPECT_EQ(level.Name, Source.Maps[i].Name);
        EXPECT_EQ(level.Author, Source.Maps[i].Author);
        for (int y = 0; y < 12; y++) EXPECT_EQ(std::string(level.Stored[y], level.Stored[y] + 20), Source.Maps[i].Rows[y]);
        for (int x = 0; x < 20; x++) EXPECT_EQ(level.Stored[12][x], '%');
    }
}

// Each solution, from three different random starts (the door's animation
// starts at a random frame, so its opening time varies).
TEST_P(MapPacksTest, EverySolutionCompletesItsMap) {
    TPack maps;
    ASSERT_TRUE(maps.Load(PackFile));
    for (int i = 0; i < maps.MapCount(); i++) {
        const auto& m = Source.Maps[i];
        for (unsigned seed : {1u, 7u, 20240u}) {
            TMapRunner runner(maps);
            TMapRunResult r = runner.Run(i, m.Solution, 0, seed);
            EXPECT_TRUE(r.Completed) << "map " << i + 1 << " \"" << m.Name << "\", seed " << seed
                                     << (r.Died ? ": died at tick " : ": not completed after ") << r.Ticks
                                     << " ticks\n"
                                     << FormatGrid(r);
        }
    }
}

TEST_P(MapPacksTest, StandingStillCompletesNoMap) {
    TPack maps;
    ASSERT_TRUE(maps.Load(PackFile));
    for (int i = 0; i < maps.MapCount(); i++) {
        TMapRunner runner(maps);
        TMapRunResult r = runner.Run(i, "", 400, 1);
        EXPECT_FALSE(r.Completed) << "map " << i + 1 << " \"" << Source.Maps[i].Name << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, MapPacksTest, ::testing::ValuesIn(PackCases),
                         [](const auto& info) {
                             std::string n = info.param.Source;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
