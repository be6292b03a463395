// The puzzle measures on small maps: which wrong moves along a solution are
// fatal and how that was settled, which decisions are far, the share of
// straight runs, and whether a board moves by itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "MapMeasures.h"
#include "MapRunner.h"

namespace {

// The diamond under the tunnel's mouth must be taken before the ride east:
// riding on first leaves it behind for good.
const std::vector<std::string> Ferry = {
    "%%%%%%%%%%%%",
    "%*  >>  $!%%",
    "%%% %%%%%%%%",
    "%%%$%%%%%%%%",
    "%%%%%%%%%%%%",
};
const char* const FerrySolution = "RRDDUURRRRRRR";

// Over the boulder, not through it: pushed east it ends in the shaft's foot
// (or at its head) and bars the way down for good.
const std::vector<std::string> Ledge = {
    "%    %%%%",
    "%*$@  %%%",
    "%%%%% %%%",
    "%%%%% %%%",
    "%!    %%%",
    "%%%%%%%%%",
};
const char* const LedgeSolution = "RURRDRDDDLLLL";

// Open ground: every wrong step can be taken back.
const std::vector<std::string> Field = {
    "%%%%%%%%%%",
    "%*  $   !%",
    "%       %%",
    "%%%%%%%%%%",
};
const char* const FieldSolution = "RRRRRRR";

struct TFatal {
    int Tick;
    char Key;
    bool ByRule;  // settled by a dead-state rule, not by the solver
};

TEST(Decisions, FindsTheFatalWrongMovesAndHowTheyAreSettled) {
    struct TCase {
        const char* Name;
        const std::vector<std::string>* Rows;
        const char* Solution;
        std::vector<TFatal> Fatal;
    };
    const TCase cases[] = {
        {"ferry", &Ferry, FerrySolution, {{3, 'R', true}}},
        {"ledge", &Ledge, LedgeSolution, {{2, 'R', false}}},
        {"field", &Field, FieldSolution, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto level = MakeLevel(*c.Rows);
        const TMapState start = StartOf(*level);
        ASSERT_EQ(PlayedTicks(start, c.Solution), static_cast<int>(std::string(c.Solution).size()));
        const TDecisionReport r = FindDecisions(start, c.Solution);
        EXPECT_GT(r.Tried, 0);
        EXPECT_EQ(r.Unproven, 0);
        ASSERT_EQ(r.Fatal.size(), c.Fatal.size());
        ASSERT_EQ(r.Count(), static_cast<int>(c.Fatal.size()));
        for (size_t i = 0; i < c.Fatal.size(); i++) {
            EXPECT_EQ(r.Fatal[i].Tick, c.Fatal[i].Tick);
            EXPECT_EQ(r.Fatal[i].Key, c.Fatal[i].Key);
            EXPECT_EQ(r.Fatal[i].Why == "no way on", !c.Fatal[i].ByRule) << r.Fatal[i].Why;
            EXPECT_EQ(r.Decisions[i].Tick, c.Fatal[i].Tick);
        }
    }
}

TEST(Decisions, FarOnesShowTheirCostLater) {
    // The ride is over within a few ticks; the player shut out above the
    // shaft still walks about for a while before every line of play ends.
    auto ferry = MakeLevel(Ferry), ledge = MakeLevel(Ledge);
    TDecisionLimits limits;
    const TDecisionReport rode = FindDecisions(StartOf(*ferry), FerrySolution, limits);
    const TDecisionReport pushed = FindDecisions(StartOf(*ledge), LedgeSolution, limits);
    ASSERT_EQ(rode.Count(), 1);
    ASSERT_EQ(pushed.Count(), 1);
    const int near = rode.Fatal[0].Depth, far = pushed.Fatal[0].Depth;
    EXPECT_LT(near, far);
    limits.FarTicks = (near + far) / 2;
    EXPECT_EQ(FindDecisions(StartOf(*ferry), FerrySolution, limits).FarCount(), 0);
    EXPECT_EQ(FindDecisions(StartOf(*ledge), LedgeSolution, limits).FarCount(), 1);
    // Without the states to prove it, the push stays unproven, not fatal.
    limits.ProofStates = 1;
    const TDecisionReport unsure = FindDecisions(StartOf(*ledge), LedgeSolution, limits);
    EXPECT_EQ(unsure.Count(), 0);
    EXPECT_GE(unsure.Unproven, 1);
}

TEST(Decisions, ARunOfTheSameFatalKeyCountsOnce) {
    // Waiting at the mouth of a tunnel west, riding it is fatal at every
    // tick until the player walks on: one decision, four fatal moves.
    const std::vector<std::string> mouth = {
        "%%%%%%%%%%",
        "% <<*  $!%",
        "%%%%%%%%%%",
    };
    auto level = MakeLevel(mouth);
    const std::string solution = "...RRRRR";
    ASSERT_EQ(PlayedTicks(StartOf(*level), solution), 8);
    const TDecisionReport r = FindDecisions(StartOf(*level), solution);
    EXPECT_EQ(r.Count(), 1);
    ASSERT_EQ(r.Fatal.size(), 4u);
    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(r.Fatal[t].Tick, t + 1);
        EXPECT_EQ(r.Fatal[t].Key, 'L');
    }
}

TEST(StraightRuns, ShareOfTicksInRunsOfSixOrMore) {
    struct TCase {
        const char* Script;
        double Share;
    };
    const TCase cases[] = {
        {"", 0},
        {"RRRRR", 0},
        {"RRRRRR", 1},
        {"......", 0},
        {"RRRRRRLLLLLL", 1},
        {"RRRRRRU", 6.0 / 7},
        {"RRRURRRDDDDDDDD.", 8.0 / 16},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(StraightRunShare(c.Script), c.Share) << c.Script;
}

TEST(MovingStart, TheFirstTickTheBoardChangesByItself) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Rows;
        int Tick;
    };
    const TCase cases[] = {
        {"still", {"%%%%%%", "%*@$!%", "%%%%%%"}, 0},
        {"boulder rolls off brick", {"%%%%%%", "%*@ !%", "%$# $%", "%%%%%%"}, 1},
        {"balloon rises", {"%%%%%%%", "%* $ !%", "%   0 %", "%%%%%%%"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto level = MakeLevel(c.Rows);
        EXPECT_EQ(FirstMovingTick(*level), c.Tick);
    }
}

}  // namespace
