// The shipped map packs as the build makes them: each pack holds enough maps
// that use the board and take a while to solve, no map repeats another, the
// editor opens each pack and the game loads it, and every map's stored
// solution completes it from every start through the rules engine and the
// play loop's frame sequence (counted without drawing), while standing still
// completes none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "MapNotes.h"
#include "MapPack.h"
#include "MapRunner.h"
#include "MapSource.h"
#include "MapStats.h"
#include "PackReader.h"
#include "QVStream.h"
#include "StartProof.h"
#include "Stream.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"

namespace {

struct TPackCase {
    const char* Source;  // under data/maps/
    const char* Pack;    // what the build makes of it, in bin/
    size_t MinMaps;
    double MinMedianOpenCells;
    double MinMedianSolutionTicks;
    double MaxSharedCells;  // the most any map of the pack may share with another map
    // The pack's one tour of laps, wherever it stands: the only map whose
    // length may come from walking, so it is the longest of the pack and
    // takes at least MinTourTicks; no puzzle grows past it into a second tour.
    const char* TourMap;  // nullptr: the pack has none
    int MinTourTicks;
};

const TPackCase PackCases[] = {
    {"main.txt", "Main.pw", 30, 150, 150, 0.60, "The Long Way Back", 540},
    {"hard.txt", "Hard.pw", 20, 150, 0, 0.60, nullptr, 0},  // short puzzles: no floor on their length
};

// The case's source names it in test output.
void PrintTo(const TPackCase& c, std::ostream* out) { *out << c.Source; }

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

    // Parses the source; the pack is the one the build made of it.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadMapSource(SourcePath(GetParam().Source), Source, error)) << GetParam().Source << ": " << error;
        PackFile = std::string(std::getenv("PW_BIN_DIR")) + "/" + GetParam().Pack;
        ASSERT_TRUE(FileExists(PackFile)) << PackFile;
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
        EXPECT_FALSE(m.Idea.empty());
        EXPECT_TRUE(IsValidHint(m.Idea));
        EXPECT_TRUE(HintFits(m.Idea)) << "the game cuts the hint: " << m.Idea;
        EXPECT_FALSE(m.Solution.empty());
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

// Past the first teaching maps the maps use the board and solving them takes
// a while; the pack's one tour is its longest map, whatever its place in the
// order, so the length of every other map comes from its puzzle.
TEST_P(MapPacksTest, MapsUseTheBoardAndTakeTime) {
    std::vector<int> open, ticks;
    for (const auto& m : Source.Maps) {
        TMapStats s = MeasureMap(m);
        open.push_back(s.OpenCells);
        ticks.push_back(s.SolutionTicks);
    }
    EXPECT_GE(Median(open), GetParam().MinMedianOpenCells);
    EXPECT_GE(Median(ticks), GetParam().MinMedianSolutionTicks);
    if (!GetParam().TourMap) return;
    const auto tour = std::find_if(Source.Maps.begin(), Source.Maps.end(),
                                   [&](const TSourceMap& m) { return m.Name == GetParam().TourMap; });
    ASSERT_NE(tour, Source.Maps.end()) << GetParam().TourMap;
    const int tourTicks = ticks[static_cast<size_t>(tour - Source.Maps.begin())];
    EXPECT_GE(tourTicks, GetParam().MinTourTicks);
    for (size_t i = 0; i < ticks.size(); i++)
        if (Source.Maps[i].Name != GetParam().TourMap)
            EXPECT_LT(ticks[i], tourTicks) << "map " << i + 1 << " \"" << Source.Maps[i].Name << "\" is longer than the tour";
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
    // Beside each map its notes: the idea as hint, the solution, its length as par.
    ASSERT_EQ(read.Notes.size(), Source.Maps.size());
    for (size_t i = 0; i < Source.Maps.size(); i++) {
        SCOPED_TRACE(Source.Maps[i].Name);
        const TMapNotes& notes = read.Notes[i];
        EXPECT_EQ(notes.Hint, Source.Maps[i].Idea);
        EXPECT_EQ(notes.Solution, Source.Maps[i].Solution);
        EXPECT_EQ(notes.Par, static_cast<int>(notes.Solution.size()));
        EXPECT_EQ(notes.MovingStart, Source.Maps[i].MovingStart);
        EXPECT_TRUE(notes.Other.empty());
    }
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

// Each stored solution as it is, from every start that matters: seeds 0 to
// 15 and every phase the door's animation can start in (its opening time
// varies with it).
TEST_P(MapPacksTest, EveryStoredSolutionCompletesItsMapFromEveryStart) {
    TMapPack stored;
    ASSERT_TRUE(OpenPackFile(PackFile, stored).has_value());
    TPack maps;
    ASSERT_TRUE(maps.Load(PackFile));
    ASSERT_EQ(stored.Notes.size(), static_cast<size_t>(maps.MapCount()));
    for (int i = 0; i < maps.MapCount(); i++) {
        const auto& m = Source.Maps[i];
        const std::string& solution = stored.Notes[i].Solution;
        ASSERT_FALSE(solution.empty()) << "map " << i + 1 << " \"" << m.Name << "\"";
        const TStartProof proof = ProveFromEveryStart(StartsThatMatter(maps, i), solution);
        EXPECT_TRUE(proof.Holds && proof.Held == 0)
            << "map " << i + 1 << " \"" << m.Name << "\": "
            << (proof.Holds ? "the last key must be held " + std::to_string(proof.Held) + " ticks longer"
                            : proof.Failure);
        EXPECT_GE(proof.Seeds, 16);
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

// No map is a copy or a stitch of another map of either pack, nor has its name.
TEST(MapPacksDistinctTest, NoMapRepeatsAnother) {
    std::vector<TSourcePack> packs(std::size(PackCases));
    std::vector<TPackedMap> maps;
    std::vector<double> limits;
    for (size_t p = 0; p < packs.size(); p++) {
        std::string error;
        ASSERT_TRUE(LoadMapSource(SourcePath(PackCases[p].Source), packs[p], error)) << error;
        for (size_t m = 0; m < packs[p].Maps.size(); m++) {
            maps.push_back({PackCases[p].Source, static_cast<int>(m + 1), &packs[p].Maps[m]});
            limits.push_back(PackCases[p].MaxSharedCells);
        }
    }
    for (size_t i = 0; i < maps.size(); i++)
        for (size_t j = i + 1; j < maps.size(); j++) {
            SCOPED_TRACE(maps[i].Pack + " map " + std::to_string(maps[i].Number) + " and " + maps[j].Pack + " map " +
                         std::to_string(maps[j].Number));
            EXPECT_LE(SharedCellShare(*maps[i].Map, *maps[j].Map), std::min(limits[i], limits[j]));
            EXPECT_NE(maps[i].Map->Name, maps[j].Map->Name);
        }
}

INSTANTIATE_TEST_SUITE_P(Shipped, MapPacksTest, ::testing::ValuesIn(PackCases),
                         [](const auto& info) {
                             std::string n = info.param.Source;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
