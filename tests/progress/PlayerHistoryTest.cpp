// Each player's last pack and the maps started, kept beside the registry.
#include <gtest/gtest.h>

#include "Logger.h"
#include "PlayerHistory.h"
#include "ProgressTestSupport.h"

namespace {
std::string ReadText(const std::string& name) {
    const TBytes b = ReadFileBytes(name);
    return std::string(b.begin(), b.end());
}
}  // namespace

using PlayerHistory_ = TProgressTest;

// What is set is saved at once and read back by a fresh history; names of
// players and packs are matched ignoring letter case and blanks around them,
// as the registry matches them.
TEST_F(PlayerHistory_, LastPackAndTriedMapsSurviveAReload) {
    const std::string file = Path("Pebblewick.history");
    {
        TPlayerHistory h(file);
        ASSERT_TRUE(h.Load());  // no file yet
        h.SetLastPack("Ann", "Hard.pw");
        h.SetLastPack(" ann ", "Main.pw");
        h.SetLastPack("Bob", "My Pack.pw");
        for (int map : {4, 0, 1, 4}) h.SetTried("Ann", "Main.pw", map);
        h.SetTried("ANN", "My Pack.pw", 2);
        h.SetTried("Ann", "Main.pw", -1);                            // not a map
        h.SetTried("Ann", "Main.pw", TPlayerHistory::MaxMapNumber);  // beyond the last map kept
    }
    EXPECT_EQ(ReadText(file),
              "# Pebblewick: each player's last level pack and the maps started\n"
              "\n[Ann]\nLastPack=Main.pw\nTried=1,2,5 Main.pw\nTried=3 My Pack.pw\n"
              "\n[Bob]\nLastPack=My Pack.pw\n");
    TPlayerHistory h(file);
    ASSERT_TRUE(h.Load());
    EXPECT_EQ(h.LastPack("ANN"), "Main.pw");
    EXPECT_EQ(h.LastPack("Bob"), "My Pack.pw");
    EXPECT_EQ(h.LastPack("Cid"), "");
    struct Case {
        const char* Player;
        const char* Pack;
        int Map;
        bool Tried;
    } cases[] = {{"Ann", "Main.pw", 0, true},      {"Ann", "main.PW", 4, true},    {"Ann", "Main.pw", 2, false},
                 {"Ann", "My Pack.pw", 2, true},   {"Ann", "Hard.pw", 0, false},   {"Bob", "Main.pw", 0, false},
                 {"Cid", "Main.pw", 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(h.Tried(c.Player, c.Pack, c.Map), c.Tried) << c.Player << " " << c.Pack << " " << c.Map;

    // An erased player's record goes with him; the others stay.
    h.ForgetPlayer("ann");
    TPlayerHistory after(file);
    ASSERT_TRUE(after.Load());
    EXPECT_EQ(after.LastPack("Ann"), "");
    EXPECT_FALSE(after.Tried("Ann", "Main.pw", 0));
    EXPECT_EQ(after.LastPack("Bob"), "My Pack.pw");
}

// Damaged lines are logged and left out, unknown ones kept, repeated ones
// merged; what is written back reads the same.
TEST_F(PlayerHistory_, DamagedAndUnknownLines) {
    TLogCapture cap;
    TPlayerHistory h("h.history");
    h.Parse("stray=1\r\n"
            "[Ann]\r\n"
            "LastPack=Hard.pw\r\n"
            "Tried=3,x,0,99999,2 Main.pw\r\n"
            "tried=1 main.pw\r\n"
            "Tried=7\r\n"
            "Tried=a,b Hard.pw\r\n"
            "no equals sign\r\n"
            "Colour=Blue\r\n"
            "lastpack=Main.pw\r\n"
            "[  ]\r\n"
            "Lost=1\r\n"
            "[ann]\r\n"
            "Tried=9 Main.pw\r\n");
    EXPECT_EQ(h.Text(),
              "# Pebblewick: each player's last level pack and the maps started\n"
              "\n[Ann]\nLastPack=Main.pw\nTried=1,2,3,9 Main.pw\nColour=Blue\n");
    for (const char* part : {"line 1 belongs to no player", "line 6 is not a list", "line 7 is not a list",
                             "line 8 is not Name=Value", "line 11 names no player", "line 12 belongs to no player"})
        EXPECT_TRUE(cap.ContainsPart(part)) << part;
    TPlayerHistory again;
    again.Parse(h.Text());
    EXPECT_EQ(again.Text(), h.Text());
    EXPECT_EQ(ParseMapNumbers(" 4 ,, 1024,1025,-1,07"), (std::vector<int>{4, 1024, 7}));
}

// A file too large to be a history is not used and never overwritten.
TEST_F(PlayerHistory_, AnUnusableFileIsKept) {
    const std::string file = Path("Pebblewick.history");
    const std::string big = "[Ann]\nLastPack=Main.pw\n" + std::string(TPlayerHistory::MaxFileSize, '#');
    WriteFileBytes(file, TBytes(big.begin(), big.end()));
    TLogCapture cap;
    TPlayerHistory h(file);
    EXPECT_FALSE(h.Load());
    EXPECT_TRUE(cap.ContainsPart("larger than"));
    EXPECT_EQ(h.LastPack("Ann"), "");
    h.SetLastPack("Ann", "Hard.pw");
    h.SetTried("Ann", "Hard.pw", 0);
    EXPECT_EQ(ReadText(file), big);
}

TEST(PlayerHistoryFileName, BesideTheRegistry) {
    EXPECT_EQ(PlayerHistoryFileName("Pebblewick.vmu"), "Pebblewick.history");
    EXPECT_EQ(PlayerHistoryFileName("/home/a/.local/share/pebblewick/Pebblewick.vmu"),
              "/home/a/.local/share/pebblewick/Pebblewick.history");
    EXPECT_EQ(PlayerHistoryFileName("dir.d/registry"), "dir.d/registry.history");
    EXPECT_EQ(PlayerHistoryFileName(".vmu"), ".vmu.history");
}
