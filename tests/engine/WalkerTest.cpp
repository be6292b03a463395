// The greedy walker on small maps: it takes the nearest diamond first, keeps
// out from under what could come down on it, rides tunnels and pushes only at
// the levels that allow it, gives up when it has no way on; and mapcheck
// --greedy as map authors run it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "MapRunner.h"
#include "MapcheckRun.h"
#include "PackFixture.h"
#include "Walker.h"

namespace {

// Plays keys from the start: 'C' completed, 'D' died, '-' neither.
char Outcome(const TLevel& level, const std::string& keys) {
    TMapState s = StartOf(level);
    for (char k : keys) {
        TStepResult r = s.Step(KeysOf(k));
        if (r.Completed) return 'C';
        if (r.Died) return 'D';
    }
    return '-';
}

// Two diamonds either side, the nearer one to the left.
const std::vector<std::string> TwoWays = {
    "%%%%%%%%%%%",
    "%$ *   $ !%",
    "%%%%%%%%%%%",
};

// A boulder falls down a shaft onto the sand in the corridor: a player who
// walks straight on is under it as it comes down.
const std::vector<std::string> Shaft = {
    "%%%%%%%%%%%",
    "%%%%% %%%%%",
    "%%%%% %%%%%",
    "%%%%%@%%%%%",
    "%%%%% %%%%%",
    "%%%%% %%%%%",
    "%%%%% %%%%%",
    "%*   .  $!%",
    "%%%%%%%%%%%",
};

// The diamond lies in a pit under the sand a boulder rests on: whoever takes
// it is buried there.
const std::vector<std::string> Pit = {
    "%%%%%%%",
    "%  @  %",
    "%* . !%",
    "%%%$%%%",
    "%%%%%%%",
};

// A one-way tunnel leads to the diamond and the door.
const std::vector<std::string> Tunnel = {
    "%%%%%%%%%%",
    "%* >>  $!%",
    "%%%%%%%%%%",
};

// A boulder blocks the corridor until it is pushed into the hole beyond.
const std::vector<std::string> Plug = {
    "%%%%%%%%%%",
    "%* @  $ !%",
    "%%%% %%%%%",
    "%%%%%%%%%%",
};

TEST(Walker, TakesTheNearestDiamondFirstThenTheExit) {
    auto level = MakeLevel(TwoWays);
    TWalkResult r = WalkMap(StartOf(*level), TWalkerSkill::Walk);
    ASSERT_EQ(r.Outcome, TWalkOutcome::Completed) << r.Script;
    // Two steps left to the nearer diamond, then right past the start to the
    // other one and into the door.
    EXPECT_EQ(r.Script.substr(0, 3), "LLR");
    EXPECT_EQ(r.Script.find('L', 2), std::string::npos) << r.Script;
    EXPECT_EQ(Outcome(*level, r.Script), 'C');
    EXPECT_EQ(r.Ticks, static_cast<int>(r.Script.size()));
    EXPECT_TRUE(r.Why.empty());
}

TEST(Walker, KeepsOutFromUnderWhatCouldComeDown) {
    struct TCase {
        const char* Name;
        const std::vector<std::string>* Rows;
        const char* Headlong;  // walking straight at the diamond: fatal
        TWalkOutcome Expected;
    };
    const TCase cases[] = {
        {"falling boulder", &Shaft, "RRRRRRRRR", TWalkOutcome::Completed},
        {"buried in a pit", &Pit, "RRD.....", TWalkOutcome::Stuck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto level = MakeLevel(*c.Rows);
        ASSERT_EQ(Outcome(*level, c.Headlong), 'D');
        TWalkResult r = WalkMap(StartOf(*level), TWalkerSkill::Push);
        EXPECT_EQ(r.Outcome, c.Expected) << r.Script;
        EXPECT_EQ(Outcome(*level, r.Script), c.Expected == TWalkOutcome::Completed ? 'C' : '-') << r.Script;
    }
}

TEST(Walker, EachLevelAddsItsSkill) {
    struct TCase {
        const char* Name;
        const std::vector<std::string>* Rows;
        TWalkerSkill Skill;
        TWalkOutcome Expected;
    };
    const TCase cases[] = {
        {"tunnel, walking", &Tunnel, TWalkerSkill::Walk, TWalkOutcome::Stuck},
        {"tunnel, riding", &Tunnel, TWalkerSkill::Tunnels, TWalkOutcome::Completed},
        {"tunnel, pushing", &Tunnel, TWalkerSkill::Push, TWalkOutcome::Completed},
        {"plug, walking", &Plug, TWalkerSkill::Walk, TWalkOutcome::Stuck},
        {"plug, riding", &Plug, TWalkerSkill::Tunnels, TWalkOutcome::Stuck},
        {"plug, pushing", &Plug, TWalkerSkill::Push, TWalkOutcome::Completed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto level = MakeLevel(*c.Rows);
        TWalkResult r = WalkMap(StartOf(*level), c.Skill);
        EXPECT_EQ(r.Outcome, c.Expected) << r.Script;
        if (c.Expected == TWalkOutcome::Stuck) {
            // It gives up as soon as the board stands still, not at the tick limit.
            EXPECT_EQ(r.Why, "no way to a diamond");
            EXPECT_LT(r.Ticks, 10);
        } else {
            EXPECT_EQ(Outcome(*level, r.Script), 'C') << r.Script;
        }
    }
}

TEST(Walker, SkillNamesReadBack) {
    for (TWalkerSkill s : WalkerSkills) {
        TWalkerSkill back = TWalkerSkill::Walk;
        EXPECT_TRUE(ParseWalkerSkill(WalkerSkillName(s), back));
        EXPECT_EQ(back, s);
    }
    TWalkerSkill unchanged = TWalkerSkill::Tunnels;
    for (const char* bad : {"", "Push", "run", "push "}) EXPECT_FALSE(ParseWalkerSkill(bad, unchanged)) << bad;
    EXPECT_EQ(unchanged, TWalkerSkill::Tunnels);
}

class MapcheckGreedyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pack = OwnFile("greedy.pw");
        WritePack(Pack, {{"001.mpp", MapText(TwoWays, "Two Ways")},
                         {"002.mpp", MapText(Tunnel, "Tunnel")},
                         {"info", InfoText()}});
    }
    std::string Pack;
};

TEST_F(MapcheckGreedyTest, PrintsTheWalkersScriptAndItsPlay) {
    // --greedy has every skill; a level by name; the play's own lines follow.
    TRun all = Mapcheck({"--greedy", Pack, "2"});
    EXPECT_EQ(all.Code, 0) << all.Out;
    ASSERT_EQ(all.Lines.size(), 2u) << all.Out;
    ASSERT_EQ(all.Lines[0].substr(0, 8), "script: ");
    EXPECT_EQ(all.Lines[1].substr(0, 18), "completed at tick ");
    // The script printed plays the same way as any script.
    TRun replay = Mapcheck({Pack, "2", all.Lines[0].substr(8)});
    EXPECT_EQ(replay.Lines.at(0), all.Lines[1]);

    TRun walk = Mapcheck({"--greedy=walk", "--grid", Pack, "2"});
    EXPECT_EQ(walk.Code, 1);
    ASSERT_GE(walk.Lines.size(), 3u) << walk.Out;
    EXPECT_EQ(walk.Lines[1].rfind("not completed after ", 0), 0u) << walk.Lines[1];
    EXPECT_EQ(walk.Lines[2], "stopped: no way to a diamond");
    EXPECT_EQ(walk.Lines.size(), 3u + 12u + 3u);  // the grid, player, diamonds and death lines

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--greedy=fly", Pack, "1"}, {"--greedy", "--stored", Pack, "1"},
          {"--greedy", Pack, "1", "RR"}, {"--greedy=", Pack, "1"}}) {
        TRun r = Mapcheck(bad);
        EXPECT_EQ(r.Code, 2) << bad[0] << " " << r.Out;
    }
}

}  // namespace
