// The solver on small maps: it finds short solutions that replay, says why a
// map cannot be solved, and keeps to its limits; mapcheck --solve as authors run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BlockFacts.h"
#include "LevelFixture.h"
#include "MapRunner.h"
#include "MapcheckRun.h"
#include "MapState.h"
#include "PackFixture.h"
#include "Solver.h"
#include "TileMap.h"

namespace {

// Plays a script from the level's start; true when its last tick completes the map.
bool Completes(const TLevel& level, const std::string& script) {
    TMapState s;
    s.Start(level, 1);
    for (size_t i = 0; i < script.size(); i++) {
        TStepResult step = s.Step(KeysOf(script[i]));
        if (step.Completed) return i + 1 == script.size();
        if (step.Died) return false;
    }
    return false;
}

TSolverResult Solve(const TLevel& level, TSolverLimits limits = {}, const std::atomic<bool>* cancel = nullptr) {
    TMapState start;
    start.Start(level, 1);
    if (limits.Seconds == 60) limits.Seconds = 20;
    return SolveMap(start, limits, {}, cancel);
}

// A boulder hangs over the straight way to the diamond: digging under it
// kills, so the way round through the sand is the only one.
const std::vector<std::string> Detour = {
    "%%%%%%%%%%%%%%%%%%%%",
    "%*...@.....%%%%%%%%%",
    "%....#.$...%%%%%%%%%",
    "%........!.%%%%%%%%%",
    "%%%%%%%%%%%%%%%%%%%%",
};

}  // namespace

TEST(SolverTest, FindsAShortSolutionThatReplays) {
    auto level = MakeLevel(Detour);
    TSolverResult r = Solve(*level);
    ASSERT_EQ(r.Outcome, TSolverOutcome::Solved) << OutcomeText(r);
    EXPECT_TRUE(Completes(*level, r.Solution)) << r.Solution;
    EXPECT_EQ(r.Ticks, static_cast<int>(r.Solution.size()));
    // Six steps to the diamond and two to the door is the shortest walk; the
    // search may wander a little but not far.
    EXPECT_LE(r.Ticks, 16);
    // Both threads and one thread find a solution.
    TSolverLimits one;
    one.Threads = 1;
    EXPECT_EQ(Solve(*level, one).Outcome, TSolverOutcome::Solved);
}

TEST(SolverTest, UnsolvableMapsEndWithTheReason) {
    struct TCase {
        const char* What;
        std::vector<std::string> Rows;
        TSolverOutcome Outcome;
        const char* Reason;
    } cases[] = {
        {"no player", {"%%%%%%", "% $ !%", "%%%%%%"}, TSolverOutcome::Impossible, "no player"},
        {"no exit", {"%%%%%%", "%*$  %", "%%%%%%"}, TSolverOutcome::Impossible, "no exit"},
        {"walled-in exit", {"%%%%%%%%", "%*$ %!%%", "%%%%%%%%"}, TSolverOutcome::Exhausted, nullptr},
        {"diamond out of reach", {"%%%%%%%%", "%* !%$%%", "%%%%%%%%"}, TSolverOutcome::Exhausted, nullptr},
        // Nothing can blast brick on a map without barrels.
        {"diamond behind brick", {"%%%%%%%%", "%*.!#$#%", "%...###%", "%%%%%%%%"}, TSolverOutcome::Exhausted, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto level = MakeLevel(c.Rows);
        TSolverResult r = Solve(*level);
        EXPECT_EQ(r.Outcome, c.Outcome) << OutcomeText(r);
        if (c.Reason) {
            EXPECT_EQ(OutcomeText(r), c.Reason);
        }
        EXPECT_TRUE(r.Solution.empty());
        // Told from the first state on, not found out by walking every sand cell.
        if (c.Outcome == TSolverOutcome::Exhausted) {
            EXPECT_LE(r.Stats.Explored, 1u);
        }
    }
}

TEST(SolverTest, SolvesWhatTheRulesOpenUp) {
    struct TCase {
        const char* What;
        std::vector<std::string> Rows;
    } cases[] = {
        // The pushed barrel falls down the shaft and blasts the brick in front
        // of the diamond.
        {"a barrel blasts brick", {"%%%%%%%%", "%*& %%%%", "%%% %%%%", "%%% #$!%", "%%%%%%%%"}},
        // Tunnels lead one way: the only way to the exit is east through the
        // lower one, back over the top.
        {"one-way tunnel", {"%%%%%%%%%%", "%!..<<...%", "%%%%%%%%.%", "%*$.>>...%", "%%%%%%%%%%"}},
        // The diamond drops out of the sand plug once it is dug, and the way
        // under it must be waited out.
        {"a falling diamond", {"%%%%%%%", "%%$%%%%", "%%.%%%%", "%*...!%", "%%%%%%%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto level = MakeLevel(c.Rows);
        for (bool loose : {true, false}) {
            TSolverLimits limits;
            limits.LooseSand = loose;
            TSolverResult r = Solve(*level, limits);
            ASSERT_EQ(r.Outcome, TSolverOutcome::Solved) << OutcomeText(r) << (loose ? " (loose sand)" : "");
            EXPECT_TRUE(Completes(*level, r.Solution)) << r.Solution;
        }
    }
}

TEST(SolverTest, WaitsForTheDoorBesideTheLastDiamond) {
    // Door pictures of eight frames: the door takes ticks to open once the
    // diamond is taken, and the player has nowhere to go meanwhile but back
    // and forth over cells already met.
    auto facts = std::make_shared<TBlockFacts>();
    TPictureFacts strip;
    strip.Width = 8 * CELL_SIZE;
    for (const char* name : {"!", "!1", "!2"}) facts->Add(name, strip);
    facts->CountVariants();
    auto level = MakeLevel({"%%%%%", "%*$!%", "%%%%%"}, facts);
    TSolverResult r = Solve(*level);
    ASSERT_EQ(r.Outcome, TSolverOutcome::Solved) << OutcomeText(r);
    EXPECT_TRUE(Completes(*level, r.Solution)) << r.Solution;
    EXPECT_GT(r.Ticks, 3);  // not straight through: the door was waited for
}

TEST(SolverTest, KeepsToItsLimits) {
    auto level = MakeLevel(Detour);
    TSolverLimits shortRun;
    shortRun.MaxTicks = 5;  // the diamond alone is six steps away
    EXPECT_EQ(Solve(*level, shortRun).Outcome, TSolverOutcome::Exhausted);

    TSolverLimits noTime;
    noTime.Seconds = 0;
    EXPECT_EQ(Solve(*level, noTime).Outcome, TSolverOutcome::TimeUp);

    TSolverLimits noMemory;
    noMemory.MemoryBytes = 1;
    EXPECT_EQ(Solve(*level, noMemory).Outcome, TSolverOutcome::MemoryFull);

    std::atomic<bool> cancel{true};
    EXPECT_EQ(Solve(*level, {}, &cancel).Outcome, TSolverOutcome::Cancelled);
}

TEST(SolverTest, MapcheckSolvePrintsAScriptThatMapcheckCompletes) {
    std::string pack = OwnFile("solve.pw");
    WritePack(pack, {{"001.mpp", MapText(Detour, "Detour")},
                     {"002.mpp", MapText({"%%%%%%%%", "%*$ %!%%", "%%%%%%%%"}, "Sealed")},
                     {"info", InfoText()}});

    TRun solved = Mapcheck(pack + " 1 --solve --limit 20");
    EXPECT_EQ(solved.Code, 0) << solved.Out;
    ASSERT_EQ(solved.Out.rfind("solution: ", 0), 0u) << solved.Out;
    size_t status = solved.Out.find("completed at tick ");
    ASSERT_NE(status, std::string::npos) << solved.Out;
    std::string script = solved.Out.substr(10, status - 10);
    TRun replay = Mapcheck({pack, "1", script});
    EXPECT_EQ(replay.Code, 0);
    EXPECT_EQ(replay.Out, solved.Out.substr(status));

    TRun sealed = Mapcheck(pack + " 2 --solve --limit 20");
    EXPECT_EQ(sealed.Code, 1);
    EXPECT_EQ(sealed.Out.rfind("no solution found (", 0), 0u) << sealed.Out;

    for (const char* bad : {" 1 --solve --limit x", " 1 --solve --max-ticks 0", " 1 RR --solve", " 3 --solve"})
        EXPECT_EQ(Mapcheck(pack + bad).Code, 2) << bad;
}

TEST(SolverTest, SolvetablePrintsARowPerMapAndTheCount) {
    std::string pack = OwnFile("table.pw");
    WritePack(pack, {{"001.mpp", MapText(Detour, "Detour")},
                     {"001.txt", "par=12\r\n"},
                     {"002.mpp", MapText({"%%%%%%%%", "%*$ %!%%", "%%%%%%%%"}, "Sealed")},
                     {"info", InfoText()}});

    TRun all = RunTool("solvetable", {"--limit", "20", pack});
    ASSERT_EQ(all.Code, 0) << all.Out;
    std::vector<std::string> rows;
    for (const auto& line : all.Lines)
        if (line.rfind("| ", 0) == 0 && line.find("---") == std::string::npos) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << all.Out;
    EXPECT_EQ(rows[0], "| # | Map | Result | Seconds | States | Ticks | Stored |");
    EXPECT_EQ(rows[1].rfind("| 1 | Detour | solved | ", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find(" | 12 |"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[2].rfind("| 2 | Sealed | every reachable state", 0), 0u) << rows[2];
    EXPECT_NE(rows[2].find(" | - | - |"), std::string::npos) << rows[2];
    EXPECT_NE(all.Out.find("1 of 2 maps solved."), std::string::npos) << all.Out;

    TRun second = RunTool("solvetable", {"--maps", "2", pack});
    EXPECT_NE(second.Out.find("0 of 1 maps solved."), std::string::npos) << second.Out;

    const std::vector<std::vector<std::string>> bad = {
        {}, {"--limit", "x", pack}, {"--limit", pack}, {"--maps", "3-1", pack}, {"--maps", "1,,2", pack},
        {"--frobnicate", pack}, {OwnFile("missing.pw")}};
    for (const auto& args : bad) {
        TRun r = RunTool("solvetable", args);
        EXPECT_EQ(r.Code, 2) << testing::PrintToString(args);
    }
}
