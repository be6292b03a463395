// The game application's pieces that work without a screen: the configuration
// file, the command line, the prompt's colour cycle, the level pack list, the
// options menu's values and the test key script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../PackFixture.h"
#include "Compressor.h"
#include "Huffman.h"
#include "Logger.h"
#include "Menu.h"
#include "PWConfig.h"
#include "PWGame.h"
#include "PWKeyScript.h"
#include "PWMain.h"
#include "PWOptions.h"
#include "Parameters.h"
#include "PlayerReg.h"
#include "QVStream.h"
#include "SetupCommand.h"
#include "Toolbox.h"
#include "Stream.h"
#include "VEV4HighLevel.h"

namespace {
// The temporary stream is destroyed at the end of this statement, so the bytes are flushed and the
// file closed before the test goes on to construct a TConfig that reads it. Binary mode keeps
// every byte as given, including zero bytes.
void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so a missing config compares unequal to any
// eight-byte expectation instead of failing some other way.
std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies each float's four bytes in host order, a first and b second. This builds the eight-byte
// music-then-sound layout that the config file is checked against and that damaged files are cut
// from.
std::string FloatBytes(float a, float b) {
    std::string s(8, '\0');
    std::memcpy(&s[0], &a, 4);
    std::memcpy(&s[4], &b, 4);
    return s;
}

// Starts the stream and compression units and ends them in reverse order around each test. It also
// deletes any config file left by an earlier test, so every test begins with no file.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        MyZStreamUnitStart();
        HuffmanUnitStart();
        CompressorUnitStart();
        VEV4HighLevelUnitStart();
        QVStreamUnitStart();
        std::remove(ConfigFileName);
    }
    void TearDown() override {
        QVStreamUnitEnd();
        VEV4HighLevelUnitEnd();
        CompressorUnitEnd();
        HuffmanUnitEnd();
        MyZStreamUnitEnd();
    }
};
}  // namespace

TEST_F(ConfigTest, MissingFileMeansFullVolumeAndTheFileIsWrittenAtTheEnd) {
    {
        TConfig config;
        EXPECT_EQ(config.MusicVolume, 1.0f);
        EXPECT_EQ(config.SoundVolume, 1.0f);
        config.MusicVolume = 0.7f;
    }
    // Music first, then sound: 8 bytes of little-endian singles.
    EXPECT_EQ(ReadBytes(ConfigFileName), FloatBytes(0.7f, 1.0f));
    // Nothing may be left under the ".tmp" name once the write is done.
    EXPECT_FALSE(std::filesystem::exists(std::string(ConfigFileName) + ".tmp"));
    TConfig again;
    EXPECT_EQ(again.MusicVolume, 0.7f);
    EXPECT_EQ(again.SoundVolume, 1.0f);
}

// Each case holds at least one unusable value. The second value of the NaN case, 0.4, is valid on
// its own, yet both volumes still come back as 1.0, so one bad field discards the whole file.
TEST_F(ConfigTest, DamagedFilesGiveFullVolume) {
    const float nan = std::nanf("");
    const struct {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"short", FloatBytes(0.3f, 0.4f).substr(0, 6)},
        {"not a number", FloatBytes(nan, 0.4f)},
        {"infinite", FloatBytes(0.3f, INFINITY)},
    };
    // Every case overwrites the same file, and a fresh TConfig reads it each time.
    for (const auto& c : cases) {
        WriteBytes(ConfigFileName, c.Bytes);
        TConfig config;
        EXPECT_EQ(config.MusicVolume, 1.0f) << c.What;
        EXPECT_EQ(config.SoundVolume, 1.0f) << c.What;
    }
}

// Bytes past the first eight are ignored, and values outside 0 to 1 are loaded unchanged rather
// than rejected.
TEST_F(ConfigTest, VolumesOutsideTheRangeAreKeptAsStored) {
    // The audio collections clamp them when they are applied.
    WriteBytes(ConfigFileName, FloatBytes(1.5f, -0.25f) + "extra");
    TConfig config;
    EXPECT_EQ(config.MusicVolume, 1.5f);
    EXPECT_EQ(config.SoundVolume, -0.25f);
}

// The menu shows volumes as tenths: 0.7 gives option "7" and 0.04 gives "0". The config unit is
// started after the setup command unit and ended before it.
TEST(Options, MenuShowsTheConfiguredVolumes) {
    SetupCommandUnitStart();
    ConfigUnitStart();  // no file here: full volume
    Config->MusicVolume = 0.7f;
    Config->SoundVolume = 0.04f;  // rounds to 0%
    {
        TOptions options;
        EXPECT_EQ(options.Menu->GetOptionValue("MV"), "7");
        EXPECT_EQ(options.Menu->GetOptionValue("SV"), "0");
        ASSERT_GE(options.Menu->Items.size(), 4u);
        EXPECT_EQ(options.Menu->Items[0].Caption, "OPTIONS");
        EXPECT_EQ(options.Menu->Items[1].ItemID, "B");
    }
    // 1.7 would be option "17", which does not exist, so the music item keeps its first option,
    // "0", while sound still shows "0" from 0.04.
    Config->MusicVolume = 1.7f;  // no option has the value 17: the first option stays
    {
        TOptions options;
        EXPECT_EQ(options.Menu->GetOptionValue("MV"), "0");
        EXPECT_EQ(options.Menu->GetOptionValue("SV"), "0");
    }
    Config->FileName = "options-test.cfg";  // keep the scratch folder's file alone
    ConfigUnitEnd();
    SetupCommandUnitEnd();
}

// The prompt's font repeats every 128 frames: each frame c and c+128 must agree. Only fonts 7 and
// 4 occur, and 104 and 127 fall in font-4 stretches while 112 does not.
TEST(MainTest, PressSpaceCyclesIn128Frames) {
    int font4 = 0;
    for (int c = 0; c < 128; c++) {
        const char f = PressSpaceFont(c);
        EXPECT_TRUE(f == 7 || f == 4);
        if (f == 4) font4++;
        EXPECT_EQ(f, PressSpaceFont(c + 128));
    }
    EXPECT_EQ(font4, 16);  // two stretches of 8 frames
    EXPECT_EQ(PressSpaceFont(104), 4);
    EXPECT_EQ(PressSpaceFont(112), 7);
    EXPECT_EQ(PressSpaceFont(127), 4);
    // The caption joins the game's name, version, a four-digit build number and the date in
    // parentheses.
    EXPECT_EQ(CaptionText(GameVersion, GameBuild, GameDate), "Pebblewick V1.06 Build 0002 (2018.12.17)");
}

// Parses a command line as the game does at start; what is left of the
// arguments afterwards goes to left, the line as one text to shown.
TCommandLine ParseArgs(const std::vector<std::string>& args, std::vector<std::string>& left, std::string& shown) {
    // The global Parameters is swapped for the test's list only while ParseGameCommandLine runs,
    // then restored. The list is read afterwards, so left shows which words parsing took out.
    TParameters* saved = Parameters;
    TParameters params(args);
    Parameters = &params;
    const TCommandLine got = ParseGameCommandLine();
    Parameters = saved;
    left = params.Items();
    shown.clear();
    for (const auto& a : args) shown += a + " ";
    return got;
}

// FullScreen is taken in any letter case but not with a dash. Both -testmap and /TESTMAP are
// accepted. A test map needs its code, a matching check value and a pack file; otherwise the index
// stays -1.
TEST(MainTest, CommandLine) {
    TCoder1732 coder;
    const std::string map3 = coder.Encode(TestMapCheck * 1024 + 3);
    // The check value plus one, masked to 127, stays in the same seven-bit range but never equals
    // TestMapCheck, so only the check is wrong while map index 3 is kept.
    const std::string otherCheck = coder.Encode(((TestMapCheck + 1) & 127) * 1024 + 3);
    const struct {
        std::vector<std::string> Args;
        bool FullScreen;
        int MapIndex;
        std::string Pack;
    } cases[] = {
        {{"game"}, false, -1, ""},
        {{"game", "fullSCREEN"}, true, -1, ""},
        {{"game", "-FullScreen"}, false, -1, ""},
        {{"game", "-testmap", map3, "pack.pw"}, false, 3, "pack.pw"},
        {{"game", "/TESTMAP", map3, "pack.pw", "FullScreen"}, true, 3, "pack.pw"},
        {{"game", "-testmap", map3}, false, -1, ""},
        {{"game", "-testmap", otherCheck, "pack.pw"}, false, -1, "pack.pw"},
        {{"game", "-testmap", "1234567", "pack.pw"}, false, -1, "pack.pw"},
        {{"game", "-testmap", "XYZ12345", "pack.pw"}, false, -1, "pack.pw"},
    };
    for (const auto& c : cases) {
        // Captures the log of each parse separately, per loop pass.
        TLogCapture cap;
        std::vector<std::string> left;
        std::string args;
        const TCommandLine got = ParseArgs(c.Args, left, args);
        EXPECT_EQ(got.TestMapIndex, c.MapIndex) << args;
        EXPECT_EQ(got.FullScreen, c.FullScreen) << args;
        // The pack name is only compared when a test map was accepted; for rejected requests it is
        // not checked.
        if (c.MapIndex >= 0) {
            EXPECT_EQ(got.TestPackFile, c.Pack) << args;
        }
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& a) { return UpperCase(a) == "FULLSCREEN"; }),
                  0)
            << args;  // taken out of the list
    }
}

// Scales 1 and 4 are accepted. For 5, 0 and "2x" the switch is removed but its value stays in the
// list, and the warning is logged. A bare -scale, or one followed by another switch, takes no
// value and leaves "-testmap X p.pw" in place.
TEST(MainTest, ScaleSwitch) {
    const struct {
        std::vector<std::string> Args;
        int Scale;
        bool Logged;
        std::vector<std::string> Left;  // the arguments after parsing
    } cases[] = {
        {{"game"}, 0, false, {"game"}},
        {{"game", "-scale", "1"}, 1, false, {"game"}},
        {{"game", "/SCALE", "4", "FullScreen"}, 4, false, {"game"}},
        {{"game", "-Scale", "5"}, 0, true, {"game", "5"}},
        {{"game", "-scale", "0"}, 0, true, {"game", "0"}},
        {{"game", "-scale", "2x"}, 0, true, {"game", "2x"}},
        {{"game", "-scale"}, 0, true, {"game"}},
        {{"game", "-scale", "-testmap", "X", "p.pw"}, 0, true, {"game", "-testmap", "X", "p.pw"}},
    };
    for (const auto& c : cases) {
        TLogCapture cap;
        std::vector<std::string> left;
        std::string args;
        const TCommandLine got = ParseArgs(c.Args, left, args);
        EXPECT_EQ(got.Scale, c.Scale) << args;
        EXPECT_EQ(cap.ContainsPart("Window scale ignored"), c.Logged) << args;
        EXPECT_EQ(left, c.Left) << args;
    }
}

TEST(GameTest, LevelPackListTakesPwFilesOfTheFolderOnly) {
    namespace fs = std::filesystem;
    // The folder named "dir.pw", the ".pwx" and ".txt" files and the file named only ".pw" must
    // all be left out. Only "A.PW" and "b.pw" remain, extension matched in any case.
    fs::create_directories("packs/dir.pw");
    for (const char* name : {"packs/b.pw", "packs/A.PW", "packs/c.pwx", "packs/notes.txt", "packs/.pw"})
        WriteBytes(name, "x");
    EXPECT_EQ(LevelPackFiles("packs"), (std::vector<std::string>{"A.PW", "b.pw"}));
    EXPECT_TRUE(LevelPackFiles("no-such-folder").empty());
}

// Each pack with the name and author of its info; a file that is no pack is
// listed without them. A newcomer's list starts with the main pack.
TEST(GameTest, LevelPackEntriesCarryTheInfoAndPutTheMainPackFirst) {
    namespace fs = std::filesystem;
    // Clearing the folder first keeps files from an earlier run out of the list.
    fs::remove_all("entries");
    fs::create_directories("entries");
    // The blanks around the info's name and author are trimmed: " Hard Trails " is listed as "Hard
    // Trails".
    WritePack("entries/Hard.pw", {{"info", InfoText(" Hard Trails ", " Rock ")}});
    WritePack("entries/main.PW", {{"info", InfoText("Pebblewick Trails", "Team")}});
    WritePack("entries/noinfo.pw", {{"001.mpp", MapText({})}});
    // A file that is not a readable pack is still listed, with an empty name and author.
    WriteBytes("entries/a-damaged.pw", "VEV4 but nothing more");
    TLogCapture cap;
    const struct {
        bool MainFirst;
        std::vector<std::string> Files;
    } cases[] = {
        {false, {"a-damaged.pw", "Hard.pw", "main.PW", "noinfo.pw"}},
        {true, {"main.PW", "a-damaged.pw", "Hard.pw", "noinfo.pw"}},
    };
    for (const auto& c : cases) {
        const std::vector<TLevelPackEntry> entries = LevelPackEntries("entries", c.MainFirst);
        std::vector<std::string> files;
        for (const auto& e : entries) files.push_back(e.File);
        EXPECT_EQ(files, c.Files) << c.MainFirst;
        for (const auto& e : entries) {
            const bool hard = e.File == "Hard.pw", main = e.File == "main.PW";
            EXPECT_EQ(e.Name, hard ? "Hard Trails" : main ? "Pebblewick Trails" : "") << e.File;
            EXPECT_EQ(e.Author, hard ? "Rock" : main ? "Team" : "") << e.File;
        }
    }
    EXPECT_TRUE(cap.ContainsPart("Map pack without info entry! (entries/noinfo.pw)"));
}

// The pack list starts on the pack played last (letter case aside); when that
// one is gone or unknown, on the main pack, else on the first.
TEST(GameTest, ThePackListStartsOnThePackPlayedLast) {
    // Builds entries carrying only file names; the name and author stay empty.
    const auto entries = [](std::vector<std::string> files) {
        std::vector<TLevelPackEntry> list;
        for (const std::string& f : files) list.push_back({f, "", ""});
        return list;
    };
    const struct {
        std::vector<std::string> Files;
        const char* Last;
        int Selected;
    } cases[] = {
        {{"flow.pw", "Hard.pw", "Main.pw"}, "Main.pw", 2}, {{"flow.pw", "Hard.pw", "Main.pw"}, "hard.PW", 1},
        {{"flow.pw", "Hard.pw", "Main.pw"}, "Gone.pw", 2}, {{"flow.pw", "Hard.pw", "main.pw"}, "", 2},
        {{"flow.pw", "Hard.pw"}, "Gone.pw", 0},            {{}, "Main.pw", 0},
    };
    // "hard.PW" selects Hard.pw at index 1, and "Gone.pw" falls back to Main.pw at 2. An empty
    // last pack finds "main.pw" at 2. Without a main pack the result is 0, and an empty list also
    // gives 0.
    for (const auto& c : cases) EXPECT_EQ(PreselectedPack(entries(c.Files), c.Last), c.Selected) << c.Last;
}

TEST(GameTest, ProgressNamesAndTitles) {
    std::remove("names.vmu");
    // HasProgress and PlayerNameTaken read the global registry, so it points at this scratch
    // registry until it is restored below.
    TPlayerReg* saved = PlayerReg;
    TLogCapture quiet;
    TPlayerReg reg("names.vmu");
    PlayerReg = &reg;
    ASSERT_TRUE(reg.AddPlayer(" Ann  "));
    ASSERT_TRUE(reg.AddPlayer("Bob"));
    reg.AddLevelPack("p.pw");
    // A player counts as having progress only after a map state is stored for him.
    EXPECT_FALSE(HasProgress("Bob"));
    reg.SetMapState("p.pw", "Bob", MapOpen, 0);
    EXPECT_TRUE(HasProgress("Bob"));
    EXPECT_FALSE(HasProgress(" Ann  "));
    EXPECT_FALSE(HasProgress("Nobody"));
    // Taken: any letter case, blanks around the stored name ignored.
    for (const char* name : {"ann", "ANN", "Bob"}) EXPECT_TRUE(PlayerNameTaken(name)) << name;
    for (const char* name : {"Anna", "Bo"}) EXPECT_FALSE(PlayerNameTaken(name)) << name;
    PlayerReg = saved;
    // The erase question shows the stored name with its blanks trimmed.
    EXPECT_EQ(ErasePlayerTitle(" Ann  "), "Really erase player Ann?");
    EXPECT_EQ(NoPacksText("/home/me/games"), "No map packs (*.pw) in /home/me/games");
}

TEST(KeyScriptTest, CommandsBecomeSteps) {
    TKeyScript script;
    std::string error;
    // The comment line and the CRLF ending are skipped. "press return 4" holds Return for four
    // ticks, and "type aB" gives each letter a down, a one-tick wait, an up and a one-tick wait.
    ASSERT_TRUE(script.Parse("# start\r\nwait 3\npress return 4\ntype aB\nshot x.bmp\nquit\n", error)) << error;
    using K = TKeyScriptStep;
    const std::vector<std::pair<K::TKind, int>> want = {
        {K::Wait, 3}, {K::Down, 13}, {K::Wait, 4}, {K::Up, 13},  {K::Down, 'a'}, {K::Wait, 1}, {K::Up, 'a'},
        {K::Wait, 1}, {K::Down, 'b'}, {K::Wait, 1}, {K::Up, 'b'}, {K::Wait, 1},  {K::Shot, 0}, {K::Quit, 0}};
    ASSERT_EQ(script.Steps.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(script.Steps[i].Kind, want[i].first) << i;
        EXPECT_EQ(script.Steps[i].Value, want[i].second) << i;
    }
    EXPECT_TRUE(script.Steps[8].Shift);  // the capital B
    EXPECT_EQ(script.Steps[12].File, "x.bmp");

    TKeyScript pad;
    // joypress holds the button two ticks. DPRIGHT names button 14, joyhat takes a name or a
    // number, and joyaxis keeps the axis in Value and the position in Value2.
    ASSERT_TRUE(pad.Parse("joypress a\njoydown DPRIGHT\njoyup 14\njoyhat up\njoyhat 9\njoyaxis 1 -32768\n", error))
        << error;
    const std::vector<std::pair<K::TKind, int>> padWant = {
        {K::JoyDown, 0}, {K::Wait, 2}, {K::JoyUp, 0}, {K::JoyDown, 14}, {K::JoyUp, 14}, {K::JoyHat, 1}, {K::JoyHat, 9},
        {K::JoyAxis, 1}};
    ASSERT_EQ(pad.Steps.size(), padWant.size());
    for (size_t i = 0; i < padWant.size(); i++) {
        EXPECT_EQ(pad.Steps[i].Kind, padWant[i].first) << i;
        EXPECT_EQ(pad.Steps[i].Value, padWant[i].second) << i;
    }
    EXPECT_EQ(pad.Steps.back().Value2, -32768);

    for (const char* bad : {"jump 3", "press NOSUCHKEY", "wait -1", "wait", "shot", "joypress Z", "joyhat sideways",
                            "joyaxis 0 40000", "joyaxis 0", "joydown 1.5"}) {
        TKeyScript s;
        EXPECT_FALSE(s.Parse(std::string("wait 1\n") + bad, error)) << bad;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}
