// The mapcheck program, run as map authors run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MapcheckRun.h"
#include "PackFixture.h"
#include "Toolbox.h"

namespace {

// Every test gets a fresh pack with two maps. Map 1 has the player at column 1 of row 1, a diamond
// beside him and a door at column 4, all on a brick floor. Map 2 has a boulder at (5,0), the
// player two rows below it at (5,2) and brick under the player.
class MapcheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pack = OwnFile("check.pw");
        WritePack(Pack,
                  {{"001.mpp", MapText({"", " *$ !", "####################"}, "Walk")},
                   {"002.mpp", MapText({"     @", "", "     *", "     #"}, "Crush")},
                   {"info", InfoText()}});
    }
    // mapcheck's arguments with PACK standing for the pack file.
    TRun Run(std::string args) {
        // Only the first "PACK" is replaced; 4 is the length of that word.
        size_t at = args.find("PACK");
        if (at != std::string::npos) args.replace(at, 4, Pack);
        return Mapcheck(args);
    }
    std::string Pack;
};

TEST_F(MapcheckTest, CompletedMapExitsWithZero) {
    // The script has one key per tick. R at tick 1 takes the diamond and opens the door, R at tick
    // 2 reaches column 3, nine idle ticks let the door open, and R at tick 12 enters it.
    TRun r = Run("PACK 1 RR.........R");
    EXPECT_EQ(r.Code, 0);
    ASSERT_FALSE(r.Lines.empty());
    EXPECT_EQ(r.Lines[0], "completed at tick 12");
}

TEST_F(MapcheckTest, DeathStopsThePlay) {
    TRun r = Run("--grid --sounds PACK 2 .....");
    EXPECT_EQ(r.Code, 1);
    // The output is one result line, the two sound lines, twelve grid rows and three state lines,
    // with nothing after the death at tick 2 although the script has five keys.
    ASSERT_EQ(r.Lines.size(), 1u + 2u + 12u + 3u);
    EXPECT_EQ(r.Lines[0], "died at tick 2");
    EXPECT_EQ(r.Lines[1], "tick 0 ExitOpen");  // no diamonds: the door opens at the start
    EXPECT_EQ(r.Lines[2], "tick 2 Explosion");
    // A grid row has 20 two-digit groups. blank4 covers columns 0 to 3 and rest covers columns 7
    // to 19, so the three groups in between are columns 4, 5 and 6 around the player's column.
    const std::string blank4 = "20 20 20 20 ", rest = " 20 20 20 20 20 20 20 20 20 20 20 20 20";
    EXPECT_EQ(r.Lines[3], "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
    EXPECT_EQ(r.Lines[4], blank4 + "20 D8 20" + rest);  // the boulder's cell
    EXPECT_EQ(r.Lines[5], blank4 + "D9 D8 D9" + rest);  // centred on the player
    EXPECT_EQ(r.Lines[6], blank4 + "20 D9 20" + rest);  // the brick below
    EXPECT_EQ(r.Lines[15], "player 5 2");
    EXPECT_EQ(r.Lines[16], "diamonds 0");
    EXPECT_EQ(r.Lines[17], "death 1");
}

TEST_F(MapcheckTest, TicksRunOutWithoutCompletion) {
    // The limit given by --ticks is what gets reported, not the length of the one-key script.
    TRun r = Run("--ticks 5 --sounds PACK 1 R");
    EXPECT_EQ(r.Code, 1);
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(r.Lines[0], "not completed after 5 ticks");
    EXPECT_EQ(r.Lines[1], "tick 1 DiamondPickup");
    EXPECT_EQ(r.Lines[2], "tick 1 ExitOpen");
}

TEST_F(MapcheckTest, ScriptFromAFile) {
    TMemoryStream s;
    s.WriteString("RR.....\r\n.....R\n");
    s.SaveToFile(OwnFile("walk.txt"));
    // A leading "@" reads the script from a file. The CR and LF are not counted: the 7 + 6 keys
    // hold one more idle tick than the inline script, so the map completes at tick 13 instead of
    // 12.
    TRun r = Run("PACK 1 @" + OwnFile("walk.txt"));
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Lines.at(0), "completed at tick 13");
}

TEST_F(MapcheckTest, SameSeedSameRun) {
    TRun a = Run("--seed 7 --grid --sounds PACK 1 RR.........R");
    TRun b = Run("--seed 7 --grid --sounds PACK 1 RR.........R");
    EXPECT_EQ(a.Out, b.Out);
}

TEST_F(MapcheckTest, BadArgumentsExitWithTwo) {
    // Each of these argument sets must exit with code 2 and print nothing on standard output.
    for (const char* args : {"", "PACK 1", "PACK 0 R", "PACK 3 R", "PACK x R", "PACK 1 RX",
                             "missing.pw 1 R", "--seed PACK 1 R", "--ticks -3 PACK 1 R", "--bogus PACK 1 R",
                             "PACK 1 @nofile.txt"}) {
        TRun r = Mapcheck(args);
        EXPECT_EQ(r.Code, 2) << args;
        EXPECT_TRUE(r.Out.empty()) << args;
    }
    TMemoryStream junk;
    junk.WriteString("not a pack");
    junk.SaveToFile(OwnFile("junk.pw"));
    EXPECT_EQ(Run(OwnFile("junk.pw") + " 1 R").Code, 2);
}

}  // namespace
