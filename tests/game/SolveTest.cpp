// The solver on small maps: it finds short solutions that replay, says why a
// map cannot be solved, and keeps to its limits; mapcheck --solve as authors run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BlockFacts.h"
#include "LevelFixture.h"
#include "MapRunner.h"
#include "MapcheckRun.h"
#include "MapState.h"
#include "MapPack.h"
#include "PackFixture.h"
#include "SolveCommand.h"
#include "StartProof.h"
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

// Door pictures of eight frames: the door takes ticks to open once the last
// diamond is taken, how many depends on the frame its picture starts at.
std::shared_ptr<const TBlockFacts> EightFrameDoors() {
    auto facts = std::make_shared<TBlockFacts>();
    TPictureFacts strip;
    strip.Width = 8 * CELL_SIZE;
    for (const char* name : {"!", "!1", "!2"}) facts->Add(name, strip);
    facts->CountVariants();
    return facts;
}

// A pack in memory holding one map drawn with those doors.
struct TOneMapPack {
    TPack Pack;
    explicit TOneMapPack(const std::vector<std::string>& rows) {
        auto facts = EightFrameDoors();
        Pack.SetFacts(facts);
        Pack.AddLevel(MakeLevel(rows, facts));
    }
    // Whether the script completes the map from the start of a seed.
    bool CompletesWithSeed(const std::string& script, unsigned seed) {
        TMapRunner runner(Pack);
        return runner.Run(0, script, 0, seed).Completed;
    }
    // The seed of 0..15 whose door opens first for a player walking right.
    unsigned EarlySeed() {
        for (std::string run = "R"; run.size() < 100; run += 'R')
            for (unsigned seed = 0; seed < ProofSeeds; seed++)
                if (CompletesWithSeed(run, seed)) return seed;
        return 1;
    }
};

// The last diamond lies far enough from the door that its opening time shows.
const std::vector<std::string> Corridor = {"%%%%%%%%%%%%%%%%%%%%", "%*...$......$.....!%", "%%%%%%%%%%%%%%%%%%%%"};

// A barrel falls down the shaft over the cell before the door and blows up
// whoever waits there too long.
const std::vector<std::string> BarrelShaft = {
    "%%%%%%%%", "%%%&%%%%", "%%% %%%%", "%%% %%%%", "%%% %%%%", "%%% %%%%",
    "%%% %%%%", "%%% %%%%", "%%% %%%%", "%*$ !%%%", "%%%%%%%%",
};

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
        const char* Reason;
    } cases[] = {
        {"no player", {"%%%%%%", "% $ !%", "%%%%%%"}, "no player"},
        {"no exit", {"%%%%%%", "%*$  %", "%%%%%%"}, "no exit"},
        {"walled-in exit", {"%%%%%%%%", "%*$ %!%%", "%%%%%%%%"}, "the exit cannot be reached"},
        // Tunnels lead one way: these lead away from the door.
        {"exit behind a tunnel", {"%%%%%%%%", "%*$<<!%%", "%%%%%%%%"}, "the exit cannot be reached"},
        {"diamond out of reach", {"%%%%%%%%", "%* !%$%%", "%%%%%%%%"}, "1 diamond sealed in (5, 1)"},
        // Nothing can blast brick on a map without barrels.
        {"diamonds behind brick", {"%%%%%%%%", "%*.!#$#%", "%...#$#%", "%%%%###%", "%%%%%%%%"},
         "2 diamonds sealed in (5, 1), (5, 2)"},
        {"five sealed diamonds", {"%%%%%%%%%%", "%*.!%$$$$%", "%...%$%%%%", "%%%%%%%%%%"},
         "5 diamonds sealed in (5, 1), (6, 1), (7, 1), (8, 1) and 1 more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto level = MakeLevel(c.Rows);
        TSolverResult r = Solve(*level);
        EXPECT_EQ(r.Outcome, TSolverOutcome::Impossible) << OutcomeText(r);
        EXPECT_EQ(OutcomeText(r), c.Reason);
        EXPECT_TRUE(r.Solution.empty());
        // Told from the start, without a search.
        EXPECT_EQ(r.Stats.Explored, 0u);
    }
    // More diamonds needed than the map holds (a state no map starts with).
    auto level = MakeLevel({"%%%%%%", "%*$ !%", "%%%%%%"});
    TMapState start;
    start.Start(*level, 1);
    start.DiamondsLeft++;
    EXPECT_EQ(ImpossibleAtStart(start), "more diamonds needed than the map holds");
}

// What is out of reach for good and what only looks so: objects can be
// pushed or fall, and brick gives way where a barrel can blow it up.
TEST(SolverTest, ReachableCellsStopAtWhatNeverGivesWay) {
    struct TCase {
        const char* What;
        std::vector<std::string> Rows;
        std::vector<std::string> Reached;  // 'x' where the player can go
    } cases[] = {
        {"steel and brick", {"%%%%%%%%", "%*.@#$ %", "%%%%%%%%"}, {"", " xxx"}},
        {"a barrel opens brick", {"%%%%%%%%", "%*.&#$ %", "%%%%%%%%"}, {"", " xxxxxx"}},
        {"one-way tunnels", {"%%%%%%%%%", "%*.>> .<%", "%%%%%%%%%"}, {"", " xxxxxx"}},
        {"against a tunnel", {"%%%%%%%%%", "%*.<< . %", "%%%%%%%%%"}, {"", " xx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto level = MakeLevel(c.Rows);
        TMapState start;
        start.Start(*level, 1);
        const TReachableCells reach = ReachableCells(start);
        for (int y = 0; y < MAP_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++) {
                const bool expected = y < static_cast<int>(c.Reached.size()) &&
                                      x < static_cast<int>(c.Reached[y].size()) && c.Reached[y][x] == 'x';
                EXPECT_EQ(reach.Cells[y][x], expected) << x << ", " << y;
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

// The pack's doors are drawn with the game's own pictures (the data archive
// beside mapcheck).
TEST(SolverTest, MapcheckSolvePrintsAScriptThatMapcheckCompletesFromEverySeed) {
    std::string pack = OwnFile("solve.pw");
    WritePack(pack, {{"001.mpp", MapText(Corridor, "Corridor")},
                     {"002.mpp", MapText({"%%%%%%%%", "%*$ %!%%", "%%%%%%%%"}, "Sealed")},
                     {"info", InfoText()}});

    TRun solved = Mapcheck(pack + " 1 --solve --limit 20");
    EXPECT_EQ(solved.Code, 0) << solved.Out;
    ASSERT_EQ(solved.Out.rfind("solution: ", 0), 0u) << solved.Out;
    size_t status = solved.Out.find("completed at tick ");
    ASSERT_NE(status, std::string::npos) << solved.Out;
    std::string script = solved.Out.substr(10, status - 10);
    ASSERT_GE(solved.Lines.size(), 3u);
    EXPECT_EQ(solved.Lines.back().rfind("completes from every start (16 seeds", 0), 0u) << solved.Out;
    TRun replay = Mapcheck({pack, "1", script});
    EXPECT_EQ(replay.Code, 0);
    EXPECT_EQ(replay.Lines.at(0), solved.Lines.at(solved.Lines.size() - 2));
    for (int seed = 0; seed < 16; seed++)
        EXPECT_EQ(Mapcheck({"--seed", std::to_string(seed), pack, "1", script}).Code, 0) << "seed " << seed;

    TRun sealed = Mapcheck(pack + " 2 --solve --limit 20");
    EXPECT_EQ(sealed.Code, 1);
    EXPECT_EQ(sealed.Out.rfind("no solution found (the exit cannot be reached)\n", 0), 0u) << sealed.Out;

    for (const char* bad : {" 1 --solve --limit x", " 1 --solve --max-ticks 0", " 1 RR --solve", " 3 --solve",
                            " 1 --solve --every-seed", " 1 RR --every-seed --grid", " 1 RR --every-seed --ticks 9"})
        EXPECT_EQ(Mapcheck(pack + bad).Code, 2) << bad;
}

// mapcheck --every-seed: a script that holds as it is, one that holds with
// the last key held longer (printed), and one that cannot be made to.
TEST(SolverTest, MapcheckEverySeedSaysHowAScriptHolds) {
    std::string pack = OwnFile("every.pw");
    WritePack(pack, {{"001.mpp", MapText(Corridor, "Corridor")},
                     {"002.mpp", MapText(BarrelShaft, "Shaft")},
                     {"info", InfoText()}});
    const std::string walk(17, 'R');  // into the door at the first tick it could be open
    TRun late = Mapcheck({pack, "1", walk, "--every-seed"});
    EXPECT_EQ(late.Code, 1) << late.Out;
    ASSERT_EQ(late.Lines.size(), 3u) << late.Out;
    EXPECT_EQ(late.Lines[0].rfind("not completed from every start (16 seeds", 0), 0u) << late.Out;
    EXPECT_NE(late.Lines[0].find("need the last key held up to "), std::string::npos) << late.Out;
    ASSERT_EQ(late.Lines[1].rfind("solution: " + walk, 0), 0u) << late.Out;
    const std::string longer = late.Lines[1].substr(10);
    EXPECT_GT(longer.size(), walk.size());
    EXPECT_EQ(late.Lines[2].rfind("completes from every start (16 seeds", 0), 0u) << late.Out;

    TRun holds = Mapcheck({pack, "1", longer, "--every-seed"});
    EXPECT_EQ(holds.Code, 0) << holds.Out;
    EXPECT_EQ(holds.Lines, std::vector<std::string>{"completed" + late.Lines[2].substr(9)});
    for (int seed = 0; seed < 16; seed++)
        EXPECT_EQ(Mapcheck({"--seed", std::to_string(seed), pack, "1", longer}).Code, 0) << "seed " << seed;

    TRun dies = Mapcheck({pack, "2", "RRR", "--every-seed"});
    EXPECT_EQ(dies.Code, 1) << dies.Out;
    ASSERT_EQ(dies.Lines.size(), 1u) << dies.Out;
    EXPECT_NE(dies.Lines[0].find(": died at tick "), std::string::npos) << dies.Out;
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
    EXPECT_EQ(rows[2].rfind("| 2 | Sealed | the exit cannot be reached | ", 0), 0u) << rows[2];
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

// Every phase the door's picture can start in is among the starts played.
TEST(StartProofTest, TheStartsCoverEveryDoorPhase) {
    TOneMapPack map(Corridor);
    const std::vector<TProofStart> starts = StartsThatMatter(map.Pack, 0);
    ASSERT_GE(starts.size(), ProofSeeds);
    std::set<uint16_t> phases;
    for (const TProofStart& s : starts) phases.insert(s.State.Clocks[1][18]);
    EXPECT_EQ(phases.size(), 8u);
    for (unsigned seed = 0; seed < ProofSeeds; seed++) {
        TMapState s;
        s.Start(map.Pack.Level(0), seed);
        EXPECT_EQ(starts[seed].State, s) << seed;
        EXPECT_EQ(starts[seed].Name, "seed " + std::to_string(seed));
    }
    // A start of the door phases is a real start in all but the door's clock.
    const TMapState& phase = starts.back().State;
    TMapState seed1 = starts[1].State;
    seed1.Clocks[1][18] = phase.Clocks[1][18];
    EXPECT_EQ(phase, seed1);
}

// A run that reaches the door just in time from one start is held at the
// door until it completes from every start; one that dies there is not.
TEST(StartProofTest, TheLastKeyIsHeldUntilEveryStartCompletes) {
    TOneMapPack map(Corridor);
    const std::vector<TProofStart> starts = StartsThatMatter(map.Pack, 0);
    // The shortest run that completes from some seed: the door is early there.
    std::string run;
    int completing = 0;
    while (completing == 0 && run.size() < 100) {
        run += 'R';
        for (unsigned seed = 0; seed < ProofSeeds; seed++) completing += map.CompletesWithSeed(run, seed);
    }
    ASSERT_GT(completing, 0);
    ASSERT_LT(completing, static_cast<int>(ProofSeeds)) << "the door should open later from some seeds";

    const TStartProof proof = ProveFromEveryStart(starts, run);
    ASSERT_TRUE(proof.Holds) << proof.Failure;
    EXPECT_GT(proof.Held, 0);
    EXPECT_EQ(proof.Keys, run + std::string(static_cast<size_t>(proof.Held), 'R'));
    EXPECT_GT(proof.Late, 0);
    for (unsigned seed = 0; seed < ProofSeeds; seed++) EXPECT_TRUE(map.CompletesWithSeed(proof.Keys, seed)) << seed;
    // Held no longer than needed, and a script that holds already stays as it is.
    EXPECT_EQ(ProveFromEveryStart(starts, proof.Keys.substr(0, proof.Keys.size() - 1)).Held, 1);
    const TStartProof again = ProveFromEveryStart(starts, proof.Keys);
    EXPECT_TRUE(again.Holds);
    EXPECT_EQ(again.Held, 0);
    EXPECT_EQ(again.Keys, proof.Keys);
    EXPECT_EQ(ProofText(again), "from every start (16 seeds, " + std::to_string(again.Starts - 16) +
                                    " door phases), by tick " + std::to_string(again.LatestTick));

    // Waiting under the falling barrel kills from the starts where the door is late.
    TOneMapPack shaft(BarrelShaft);
    const TStartProof dies = ProveFromEveryStart(StartsThatMatter(shaft.Pack, 0), "RRR");
    EXPECT_FALSE(dies.Holds);
    EXPECT_NE(dies.Failure.find(": died at tick "), std::string::npos) << dies.Failure;
}

// The solver's solutions, found from a start whose door opens early,
// complete from every seed: the door waited for where it is late, or the way
// found anew where waiting does not help.
TEST(StartProofTest, SolutionsCompleteFromEverySeed) {
    for (const auto* rows : {&Corridor, &BarrelShaft}) {
        TOneMapPack map(*rows);
        TSolverLimits limits;
        limits.Seconds = 20;
        const TSolverResult r = SolveInPack(map.Pack, 0, map.EarlySeed(), limits);
        ASSERT_EQ(r.Outcome, TSolverOutcome::Solved) << OutcomeText(r);
        for (unsigned seed = 0; seed < ProofSeeds; seed++)
            EXPECT_TRUE(map.CompletesWithSeed(r.Solution, seed)) << r.Solution << ", seed " << seed;
        EXPECT_EQ(r.Proof.rfind("from every start (16 seeds", 0), 0u) << r.Proof;
    }
}
