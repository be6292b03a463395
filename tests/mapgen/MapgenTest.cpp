// The map generator: what it writes is a pack of maps that start quietly,
// that the walker cannot finish and whose stored solutions complete from
// every start; the same seed writes the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "Generator.h"
#include "Layout.h"
#include "MapNotes.h"
#include "MapcheckRun.h"
#include "Walker.h"

namespace {

std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small, quick search: one easy map from a seed whose short search finds one.
const std::vector<std::string> QuickRun = {"--seed", "1", "--count", "1", "--difficulty", "easy", "--boards", "30"};

}  // namespace

TEST(MapgenLayout, BoardsAreWholeAndKeepTheBorder) {
    for (uint64_t seed = 1; seed <= 30; seed++) {
        TGenRandom r(seed);
        TBoard b = BuildBoard(r, AllMechanisms);
        for (int m = 0; m < 20; m++) MutateBoard(b, r, AllMechanisms);
        // changes along a way through, even from cells at the border
        for (int m = 0; m < 20; m++) MutateNear(b, r, AllMechanisms, r.Between(0, 19), r.Between(0, 11));
        ASSERT_EQ(b.size(), 12u);
        for (int y = 0; y < 12; y++) {
            ASSERT_EQ(b[y].size(), 20u);
            EXPECT_EQ(b[y][0], '%');
            EXPECT_EQ(b[y][19], '%');
        }
        EXPECT_EQ(b[0], std::string(20, '%'));
        EXPECT_EQ(b[11], std::string(20, '%'));
        EXPECT_EQ(CountOf(b, '*'), 1) << "seed " << seed;
        EXPECT_GE(CountOf(b, '!'), 1) << "seed " << seed;
    }
}

// A steel divide crossed only by tunnels that lead one way keeps the player
// on the side they leave from and the exit on the side they lead to, and no
// change of the board opens a way back through the steel.
TEST(MapgenLayout, OneWayDividesStayClosed) {
    int oneWay = 0;
    for (uint64_t seed = 1; seed <= 40; seed++) {
        TGenRandom r(seed);
        TBoard b = BuildBoard(r, AllMechanisms);
        std::vector<int> divides;
        std::string ways;
        for (int x = 1; x < 19; x++) {
            int closed = 0;
            for (int y = 1; y < 11; y++) closed += b[y][x] == '%' || b[y][x] == '<' || b[y][x] == '>';
            if (closed < 10) continue;
            divides.push_back(x);
            for (int y = 1; y < 11; y++)
                if (b[y][x] == '<' || b[y][x] == '>') ways += b[y][x];
        }
        if (divides.empty() || ways.find_first_not_of(ways[0]) != std::string::npos) continue;
        oneWay++;
        const bool east = ways[0] == '>';
        for (int m = 0; m < 30; m++) {
            MutateBoard(b, r, AllMechanisms);
            MutateNear(b, r, AllMechanisms, divides[0] + r.Between(-1, 1), r.Between(1, 10));
        }
        int px = -1, ex = -1;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 20; x++) {
                if (b[y][x] == '*') px = x;
                if (b[y][x] == '!') ex = x;
            }
        EXPECT_EQ(px < divides.front(), east) << "seed " << seed;
        EXPECT_EQ(ex > divides.back(), east) << "seed " << seed;
        for (int x : divides)
            for (int y = 1; y < 11; y++)
                EXPECT_TRUE(b[y][x] == '%' || b[y][x] == '<' || b[y][x] == '>') << "seed " << seed << " at " << x << "," << y;
    }
    EXPECT_GT(oneWay, 0);
}

TEST(MapgenLayout, MechanismsLimitTheObjects) {
    for (uint64_t seed = 1; seed <= 20; seed++) {
        TGenRandom r(seed);
        TBoard b = BuildBoard(r, MechBoulders);
        for (int m = 0; m < 10; m++) MutateBoard(b, r, MechBoulders);
        for (int m = 0; m < 10; m++) MutateNear(b, r, MechBoulders, r.Between(1, 18), r.Between(1, 10));
        EXPECT_EQ(CountOf(b, '0') + CountOf(b, '&') + CountOf(b, '<') + CountOf(b, '>'), 0) << "seed " << seed;
    }
}

TEST(MapgenOptions, NamesParse) {
    struct Case {
        const char* text;
        bool ok;
        unsigned bits;
    } cases[] = {
        {"boulders", true, MechBoulders},
        {"tunnels,balloons", true, MechTunnels | MechBalloons},
        {"boulders,balloons,barrels,tunnels,pushing", true, AllMechanisms},
        {"", false, 0},
        {"boulders,", false, 0},
        {"rocks", false, 0},
    };
    for (const auto& c : cases) {
        unsigned bits = 0;
        EXPECT_EQ(ParseMechanisms(c.text, bits), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bits, c.bits) << c.text;
        }
    }
    TDifficulty d;
    EXPECT_TRUE(ParseDifficulty("hard", d));
    EXPECT_EQ(d, TDifficulty::Hard);
    EXPECT_FALSE(ParseDifficulty("Hard", d));
    EXPECT_EQ(MechanismNames(MechBalloons | MechPushing), "balloons,pushing");
}

TEST(MapgenTool, BadArgumentsAreRefused) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"--count", "0", "out.pw"},
             {"--difficulty", "extreme", "out.pw"},
             {"--mechanisms", "lava", "out.pw"},
             {"--seed", "x", "out.pw"},
             {"a.pw", "b.pw"},
         })
        EXPECT_EQ(RunTool("mapgen", args).Code, 2) << (args.empty() ? "" : args[0]);
}

// One run of the tool proves everything its maps promise; a second run with
// the same seed writes the same bytes.
TEST(MapgenTool, AGeneratedMapIsProvedAndTheSameSeedGivesTheSamePack) {
    std::vector<std::string> args = QuickRun;
    args.push_back("first.pw");
    TRun first = RunTool("mapgen", args);
    ASSERT_EQ(first.Code, 0) << first.Out;
    ASSERT_NE(first.Out.find("greedy fails"), std::string::npos) << first.Out;

    // The stored solution completes from every start seed 0..15.
    for (int seed = 0; seed < 16; seed++) {
        TRun run = RunTool("mapcheck", {"--seed", std::to_string(seed), "first.pw", "1", "--stored"});
        EXPECT_EQ(run.Code, 0) << "seed " << seed << ": " << run.Out;
    }
    // And from every phase the door's picture can start in.
    TRun every = RunTool("mapcheck", {"first.pw", "1", "--stored", "--every-seed"});
    EXPECT_EQ(every.Code, 0) << every.Out;
    // The walker with tunnels and pushing does not finish it.
    TRun greedy = RunTool("mapcheck", {"first.pw", "1", "--greedy"});
    EXPECT_EQ(greedy.Code, 1) << greedy.Out;

    args.back() = "second.pw";
    TRun second = RunTool("mapgen", args);
    ASSERT_EQ(second.Code, 0) << second.Out;
    EXPECT_EQ(ReadBytes("first.pw"), ReadBytes("second.pw"));
}
