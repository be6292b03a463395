// The map state as a value: the same start and keys give the same state and
// hash, a copy taken mid-run plays on exactly like the original, and the
// start's random draws follow the C library's rand() for a seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "MapRunner.h"
#include "MapState.h"

namespace {

// A map where much happens: falling, rolling, a balloon, barrels, a tunnel
// and a door that opens once the diamonds are taken.
const char* const Busy[MAP_ROWS] = {
    " @ $ @  0    ",
    " #  &&      !",
    "      ###    ",
    "  $ .....    ",
    " <<*   ...$  ",
    "#############",
};

std::unique_ptr<TLevel> BusyLevel() {
    auto facts = std::make_shared<TBlockFacts>();
    TPictureFacts strip;
    strip.Width = 8 * CELL_SIZE;
    for (const char* name : {"$1", "$2", "!", "!1", "!2", "X", "<", "<2", "01"}) facts->Add(name, strip);
    TPictureFacts single;
    single.Width = CELL_SIZE;
    for (const char* name : {"@1", "&1", ".1", "#"}) facts->Add(name, single);
    facts->CountVariants();
    auto level = std::make_unique<TLevel>();
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            char c = y == MAP_ROWS ? '%' : ' ';
            if (y < 6 && x < static_cast<int>(std::char_traits<char>::length(Busy[y]))) c = Busy[y][x];
            level->Stored[y][x] = static_cast<uint8_t>(c);
        }
    level->SetFacts(facts);
    return level;
}

const std::string Script = "L...RRRRRDRRR..LLLUU....RRRRRRRR..........";

TMapState Play(const TLevel& level, unsigned seed, const std::string& keys) {
    TMapState s;
    s.Start(level, seed);
    for (char c : keys) s.Step(KeysOf(c));
    return s;
}

TEST(MapState, SameStartAndKeysGiveTheSameStateAndHash) {
    auto level = BusyLevel();
    TMapState a = Play(*level, 7, Script), b = Play(*level, 7, Script);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_EQ(a.Serialize(), b.Serialize());
    // Another key on the way, or another seed (other door frames), shows.
    TMapState c = Play(*level, 7, "R" + Script.substr(1));
    EXPECT_FALSE(a == c);
    EXPECT_NE(a.Hash(), c.Hash());
    TMapState d = Play(*level, 8, Script);
    EXPECT_NE(a.Hash(), d.Hash());
}

// The hash is part of replay files: it must come out the same on every run,
// build and machine. A change of the state's layout changes this value and
// makes old replays report a mismatch.
TEST(MapState, HashIsStable) {
    auto level = BusyLevel();
    EXPECT_EQ(HashText(Play(*level, 7, Script).Hash()), "4d78fb71c93deb58");
}

TEST(MapState, CopyTakenMidRunPlaysOnLikeTheOriginal) {
    auto level = BusyLevel();
    TMapState original;
    original.Start(*level, 3);
    std::vector<TMapState> snapshots;
    for (size_t i = 0; i < Script.size(); i++) {
        snapshots.push_back(original);
        original.Step(KeysOf(Script[i]));
    }
    // From every snapshot the rest of the script ends where the original did.
    for (size_t i = 0; i < snapshots.size(); i += 5) {
        TMapState copy = snapshots[i];
        for (size_t k = i; k < Script.size(); k++) copy.Step(KeysOf(Script[k]));
        EXPECT_TRUE(copy == original) << "from tick " << i;
        EXPECT_EQ(copy.Hash(), original.Hash()) << "from tick " << i;
    }
    // A snapshot is small: 2,000 of them stay far below 10 MB.
    EXPECT_LT(sizeof(TMapState) * 2000, 5u * 1000 * 1000);
}

TEST(MapState, StepReportsCompletionDeathAndEffects) {
    auto level = BusyLevel();
    TMapState s;
    s.Start(*level, 1);
    TStepResult r = s.Step(KeysOf('L'));
    EXPECT_TRUE(r.Played(TEffect::TunnelStart));
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(s.Ticks, 1u);
    EXPECT_EQ(s.Frames, 1u + FRAMES_PER_TICK);
    EXPECT_EQ(s.Facing, TFacing::Hidden);
}

TEST(SeededRandom, RepeatsTheCLibrarySequence) {
    for (unsigned seed : {0u, 1u, 7u, 20240u, 4294967295u}) {
        std::srand(seed);
        TSeededRandom r(seed);
        for (int i = 0; i < 500; i++) ASSERT_EQ(r.NextRaw(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}

TEST(MapState, HashTextRoundTrips) {
    uint64_t h = 0;
    EXPECT_EQ(HashText(0x00ab00cd12345678ULL), "00ab00cd12345678");
    ASSERT_TRUE(ParseHashText("00AB00cd12345678", h));
    EXPECT_EQ(h, 0x00ab00cd12345678ULL);
    for (const char* bad : {"", "12345678901234567", "xyz", "12 34"}) EXPECT_FALSE(ParseHashText(bad, h)) << bad;
}

}  // namespace
