// The solver on small maps: it finds short solutions that replay, says why a
// map cannot be solved, and keeps to its limits; mapcheck --solve as authors run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "MapcheckRun.h"
#include "MapState.h"
#include "PackFixture.h"
#include "Solver.h"
#include "TileMap.h"

namespace {

// A level from rows of map characters (missing cells blank, the floor steel),
// without pictures: doors open at once.
std::unique_ptr<TLevel> MakeLevel(const std::vector<std::string>& rows) {
    TXMap map;
    map.SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            char c = y == MAP_ROWS ? '%' : ' ';
            if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())) c = rows[y][x];
            map.SetStoredTile(x, y, static_cast<uint8_t>(c));
        }
    auto level = std::make_unique<TLevel>();
    level->SetCells(map);
    level->SetFacts(nullptr);
    return level;
}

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
    }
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
    TRun replay = Mapcheck(pack + " 1 \"" + script + "\"");
    EXPECT_EQ(replay.Code, 0);
    EXPECT_EQ(replay.Out, solved.Out.substr(status));

    TRun sealed = Mapcheck(pack + " 2 --solve --limit 20");
    EXPECT_EQ(sealed.Code, 1);
    EXPECT_EQ(sealed.Out.rfind("no solution found (", 0), 0u) << sealed.Out;

    for (const char* bad : {" 1 --solve --limit x", " 1 --solve --max-ticks 0", " 1 RR --solve", " 3 --solve"})
        EXPECT_EQ(Mapcheck(pack + bad).Code, 2) << bad;
}
