// Replay files: written and read back, refused when damaged, stored under a
// safe path; and mapcheck replaying them (hash checked) and a pack's stored
// solutions.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "MapcheckRun.h"
#include "PackFixture.h"
#include "Replay.h"
#include "Stream.h"


namespace {

// Every header field is set, and the player name holds '#', '=' and blanks, the characters of the
// header syntax itself. The 170 keys cycle through "UDLR.", so the three wrapped key lines differ
// from each other.
TReplay Sample() {
    TReplay r;
    r.Pack = "Main.pw";
    r.Map = 3;
    r.Player = "Anna # = x";
    r.Ticks = 170;
    r.Date = "2026-12-15 09:12:44";
    r.HasHash = true;
    r.Hash = 0x0123456789abcdefULL;
    r.HasSeed = true;
    r.Seed = 42;
    for (int i = 0; i < 170; i++) r.Keys += "UDLR."[i % 5];
    return r;
}

TEST(Replay, FormatsWrappedLinesAndReadsThemBack) {
    const TReplay r = Sample();
    const std::string text = FormatReplay(r);
    // "# pack=Main.pw\r\n" is 16 characters, so the 17th being '#' shows the pack line comes first
    // and another header line follows it directly.
    EXPECT_EQ(text.substr(0, 17), "# pack=Main.pw\r\n#");
    // The hash is written as 16 lowercase hexadecimal digits, zero-padded.
    EXPECT_NE(text.find("# hash=0123456789abcdef\r\n"), std::string::npos);
    // 170 keys: lines of 80, 80 and 10.
    EXPECT_NE(text.find("\r\n" + r.Keys.substr(80, 80) + "\r\n" + r.Keys.substr(160) + "\r\n"), std::string::npos);
    TReplay back;
    std::string error;
    // ParseReplay returns false and fills error on damaged text; here it must succeed on
    // FormatReplay's own output.
    ASSERT_TRUE(ParseReplay(text, back, error)) << error;
    EXPECT_EQ(back.Pack, r.Pack);
    EXPECT_EQ(back.Map, 3);
    EXPECT_EQ(back.Player, r.Player);
    EXPECT_EQ(back.Ticks, 170);
    EXPECT_EQ(back.Date, r.Date);
    EXPECT_TRUE(back.HasHash);
    EXPECT_EQ(back.Hash, r.Hash);
    EXPECT_EQ(back.Seed, 42u);
    EXPECT_EQ(back.Keys, r.Keys);
    // Bare line feeds, blanks in key lines, unknown keys and comments are fine.
    ASSERT_TRUE(ParseReplay("#pack=A.pw\n# best=yes\n# just a comment\nRR ..\n\nLL\n", back, error)) << error;
    // The blank inside "RR .." and the empty line are dropped, so the key lines join to "RR..LL".
    EXPECT_EQ(back.Keys, "RR..LL");
    EXPECT_FALSE(back.HasHash);
    // Other keeps only the unknown "name=value" header line, verbatim. The plain comment line is
    // not kept, and "#pack=" without a blank still counts as the pack header.
    EXPECT_EQ(back.Other, std::vector<std::string>{"# best=yes"});
}

TEST(Replay, DamagedTextIsRefusedWithItsLine) {
    struct TCase {
        std::string text, message;
    };
    // Each case pairs damaged text with a fragment its error must contain; line numbers count from
    // 1. Seventeen hex digits do not fit in 64 bits and are refused like non-hex text. The last
    // two cases go one key past MaxReplayTicks and one byte past MaxReplayBytes.
    const TCase cases[] = {
        {"# pack=A\nRRX\n", "line 2: a key line may hold only U, D, L, R and '.', not 'X'"},
        {"# hash=nothex\nRR\n", "line 1: the hash is no hexadecimal number"},
        {"# hash=11112222333344445\n", "line 1: the hash is no hexadecimal number"},
        {"# seed=-4\n", "line 1: the seed is no number"},
        {std::string(MaxReplayTicks + 1, 'R'), "more than"},
        {std::string(MaxReplayBytes + 1, ' '), "larger than"},
    };
    for (const auto& c : cases) {
        TReplay r;
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, r, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Replay, PathsStayInTheirFolderWhateverThePlayerIsCalled) {
    // An empty base folder gives a relative path. The pack's folder and its ".pw" extension, in
    // either case, are dropped, and the map number is padded to three digits.
    EXPECT_EQ(ReplayPath("", "Main.pw", 3, "Anna"), "Replays/Main/003-Anna.pwr");
    EXPECT_EQ(ReplayPath("/games/", "/home/x/Hard.PW", 12, "bob_1"), "/games/Replays/Hard/012-bob_1.pwr");
    // Names with parent steps, both separators, dot names, empty, blanks, percent codes and UTF-8
    // bytes, plus two 300-character names that differ only in their last character.
    const std::string names[] = {"../../etc/passwd", "a/b\\c", "..", ".", "", "a b", "a_b", "a%20b", "\xC3\xA9l\xC3\xA8ve",
                                 std::string(300, 'x'), std::string(299, 'x') + "y"};
    std::vector<std::string> safe;
    for (const auto& n : names) {
        std::string s = FileSafeName(n);
        EXPECT_EQ(s.find('/'), std::string::npos) << n;
        EXPECT_EQ(s.find('\\'), std::string::npos) << n;
        EXPECT_NE(s[0], '.') << n;
        EXPECT_LE(s.size(), 80u) << n;
        EXPECT_FALSE(s.empty());
        // Each result is compared with all earlier ones, so "a b" and "a_b", and the two long
        // names sharing 299 characters, must still come out different.
        for (const auto& other : safe) EXPECT_NE(s, other) << n;  // no two names meet
        safe.push_back(s);
    }
}

TEST(Replay, WritingReplacesTheFileWhole) {
    const std::string file = OwnFile("dir/sub/run.pwr");
    TReplay r = Sample();
    std::string error;
    ASSERT_TRUE(WriteReplayFile(file, r, error)) << error;
    // The second write is shorter. Reading back exactly "RRRR" shows the old 170-key tail did not
    // survive, and no ".tmp" file is left beside the replay.
    r.Keys = "RRRR";
    r.Ticks = 4;
    ASSERT_TRUE(WriteReplayFile(file, r, error)) << error;
    TReplay back;
    ASSERT_TRUE(ReadReplayFile(file, back, error)) << error;
    EXPECT_EQ(back.Keys, "RRRR");
    EXPECT_FALSE(FileExists(file + ".tmp"));
    EXPECT_FALSE(ReadReplayFile(OwnFile("missing.pwr"), back, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

class MapcheckReplayTest : public ::testing::Test {
protected:
    // Two maps with the same rows. Only map 1 has a notes file, whose solution "RR..... .....R"
    // holds a blank and plays 2+5+5+1 = 13 ticks.
    void SetUp() override {
        Pack = OwnFile("replay.pw");
        WritePack(Pack, {{"001.mpp", MapText({"", " *$ !", "####################"}, "Walk")},
                         {"001.txt", "hint=take it\r\nsolution=RR..... .....R\r\npar=13\r\n"},
                         {"002.mpp", MapText({"", " *$ !", "####################"}, "NoNotes")},
                         {"info", InfoText()}});
    }
    // Every call writes the same file, replacing the previous replay. The header must bring its
    // own CR LF line ends.
    std::string WriteReplay(const std::string& header, const std::string& keys) {
        std::string file = OwnFile("run.pwr");
        TMemoryStream s;
        s.WriteString(header + keys + "\r\n");
        s.SaveToFile(file);
        return file;
    }
    std::string Pack;
};

TEST_F(MapcheckReplayTest, ReplayWithTheRightHashPassesAndAWrongOneIsReported) {
    // A first run tells the hash of the final state.
    TRun first = Mapcheck({Pack, "1", "@" + WriteReplay("# pack=replay.pw\r\n# map=1\r\n", "RR.........R")});
    ASSERT_EQ(first.Code, 0);
    ASSERT_EQ(first.Lines.at(0), "completed at tick 12");
    // A hash header of 0 that does not match makes the exit code 1. The second line gives the
    // expected value zero-padded, then the actual hash.
    TRun withHash = Mapcheck({"--grid", Pack, "1", "@" + WriteReplay("# hash=0\r\n", "RR.........R")});
    EXPECT_EQ(withHash.Code, 1);
    ASSERT_GE(withHash.Lines.size(), 2u);
    EXPECT_EQ(withHash.Lines[0], "completed at tick 12");
    ASSERT_EQ(withHash.Lines[1].rfind("hash mismatch: expected 0000000000000000, got ", 0), 0u) << withHash.Lines[1];
    // The actual hash is the last 16 characters of the mismatch line.
    const std::string hash = withHash.Lines[1].substr(withHash.Lines[1].size() - 16);
    EXPECT_EQ(withHash.Lines.size(), 2u + 15u);  // the grid follows as usual
    TRun good = Mapcheck({Pack, "1", "@" + WriteReplay("# hash=" + hash + "\r\n", "RR.........R")});
    EXPECT_EQ(good.Code, 0);
    EXPECT_EQ(good.Lines, std::vector<std::string>{"completed at tick 12"});
    // The seed of the header is the run's seed, unless --seed says otherwise.
    TRun seeded = Mapcheck({Pack, "1", "@" + WriteReplay("# seed=1\r\n# hash=" + hash + "\r\n", "RR.........R")});
    EXPECT_EQ(seeded.Code, 0);
}

TEST_F(MapcheckReplayTest, StoredSolutionIsPlayed) {
    TRun r = Mapcheck({"--sounds", Pack, "1", "--stored"});
    EXPECT_EQ(r.Code, 0);
    ASSERT_FALSE(r.Lines.empty());
    EXPECT_EQ(r.Lines[0], "completed at tick 13");
    // Map 2 has no stored solution, so mapcheck exits with 2 and prints nothing on standard
    // output.
    TRun none = Mapcheck({Pack, "2", "--stored"});
    EXPECT_EQ(none.Code, 2);
    EXPECT_TRUE(none.Lines.empty());
    // A key script together with --stored is refused with code 2, and so is a replay whose key
    // line holds 'Q'.
    EXPECT_EQ(Mapcheck({Pack, "1", "R", "--stored"}).Code, 2);
    EXPECT_EQ(Mapcheck({Pack, "1", "@" + WriteReplay("# pack=x\r\n", "RRQ")}).Code, 2);
}

}  // namespace
