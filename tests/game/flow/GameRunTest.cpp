// The real game, run headless from start to end on the shipped data archive
// and a fixture pack, driven by a key script (PEBBLEWICK_KEYSCRIPT) at full
// speed (PEBBLEWICK_NOPACING). Each test works in its own scratch folder.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../PackFixture.h"
#include "Logger.h"
#include "Parameters.h"
#include "PlayerReg.h"
#include "Replay.h"

namespace {
namespace fs = std::filesystem;

// Five maps on the floor row: the hero, a diamond, the exit. Holding Right
// takes the diamond and, once the door is open, walks out. Map 4 is mirrored
// (hold Left), so only that map is solved by Left.
void WriteFixturePack(const std::string& fileName) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int n = 1; n <= 5; n++) {
        std::vector<std::string> rows(11, "");
        rows.push_back(n == 4 ? "!$*" : "*$!");
        entries.push_back({"00" + std::to_string(n) + ".mpp", MapText(rows, "Walk " + std::to_string(n))});
    }
    entries.push_back({"info", InfoText("Flow Pack", "Flow Tester")});
    WritePack(fileName, entries);
}

// A second pack of three maps: map 1 is solved by Right, map 2 only by Left.
void WriteSecondPack(const std::string& fileName) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int n = 1; n <= 3; n++) {
        std::vector<std::string> rows(11, "");
        rows.push_back(n == 2 ? "!$*" : "*$!");
        entries.push_back({"00" + std::to_string(n) + ".mpp", MapText(rows, "Second " + std::to_string(n))});
    }
    entries.push_back({"info", InfoText("Second Pack", "Flow Tester")});
    WritePack(fileName, entries);
}

// A screen saved by the key script's "shot": tells whether a rectangle
// (inclusive corners) holds anything but black.
struct TShot {
    explicit TShot(const std::string& fileName) : Surface(SDL_LoadBMP(fileName.c_str())) {}
    ~TShot() {
        if (Surface) SDL_FreeSurface(Surface);
    }
    bool Lit(int x1, int y1, int x2, int y2) const {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                const uint8_t* p = static_cast<const uint8_t*>(Surface->pixels) + y * Surface->pitch +
                                   x * Surface->format->BytesPerPixel;
                uint32_t pixel = 0;
                std::memcpy(&pixel, p, Surface->format->BytesPerPixel);
                uint8_t r, g, b;
                SDL_GetRGB(pixel, Surface->format, &r, &g, &b);
                if (r > 16 || g > 16 || b > 16) return true;
            }
        return false;
    }
    SDL_Surface* Surface;
};

std::string ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// mapcheck plays the run kept in file on a map of flow.pw to the end: exit
// code 0 and the completion at the given tick.
void ExpectMapcheckCompletes(int mapNumber, const std::string& file, int ticks) {
    const std::string check = std::string(std::getenv("PW_BIN_DIR")) + "/mapcheck flow.pw " +
                              std::to_string(mapNumber) + " @" + file + " > check.txt";
    EXPECT_EQ(std::system(check.c_str()), 0);
    EXPECT_EQ(ReadText("check.txt"), "completed at tick " + std::to_string(ticks) + "\n");
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct TRun {
    int ExitCode = -1;
    std::vector<std::string> Log;
    bool Logged(const std::string& line) const {
        for (const auto& l : Log)
            if (l == line) return true;
        return false;
    }
    bool LoggedPart(const std::string& part) const {
        for (const auto& l : Log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::current_path().string() + "/";
        const char* bin = std::getenv("PW_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        Game = std::string(bin) + "/Pebblewick";
        ASSERT_TRUE(fs::exists(Game)) << Game;
        ASSERT_TRUE(fs::exists(std::string(bin) + "/Pebblewick.vev4")) << "the data archive is missing";
        for (const char* f : {"Pebblewick.vmu", "Pebblewick.history", "Pebblewick.cfg", "run.log"}) fs::remove(f);
        WriteFixturePack("flow.pw");
    }

    // Runs the game in the scratch folder with the key script; its log goes to
    // run.log there. env: more NAME=value words for the game's environment.
    // Paced: the game keeps its real frame pace instead of running flat out.
    TRun Run(const std::string& script, const std::string& args = "", const std::string& env = "", bool paced = false) {
        std::ofstream("keys.txt", std::ios::binary) << script;
        fs::remove("run.log");
        const std::string command = "cd '" + Folder + "' && " + env + " PEBBLEWICK_KEYSCRIPT='" + Folder + "keys.txt' " +
                                    (paced ? "" : "PEBBLEWICK_NOPACING=1 ") +
                                    "timeout 300 '" + Game + "' -mainlog '" + Folder + "run.log' " + args +
                                    " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        TRun run;
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Log = Lines(ReadText("run.log"));
        return run;
    }

    uint8_t MapState(const std::string& player, int index, const std::string& pack = "flow.pw") {
        TLogCapture quiet;
        TPlayerReg reg("Pebblewick.vmu");
        return reg.GetMapState(pack, player, index);
    }

    std::string Folder, Game;
};

// The start of every normal run: past the title, a new player "Alice", who is
// then chosen, and the only pack.
const char* const NewAliceAndPack =
    "wait 3\npress SPACE\nwait 5\n"
    "press RETURN\nwait 5\ntype Alice\npress RETURN\nwait 5\n"
    "press RETURN\nwait 5\n"
    "press RETURN\nwait 10\n";

// Escape on the map selection and yes to its question: the game ends.
const std::string LeaveGame = "press ESCAPE\nwait 5\npress RETURN\n";

// Walks out of the map (Right or Left held long enough), then Space ends the
// "Map Completed!" show.
std::string Solve(const char* key) {
    return std::string("down ") + key + "\nwait 150\nup " + key + "\nwait 30\npress SPACE\nwait 30\n";
}
}  // namespace

TEST_F(GameRunTest, PlayerPackAndProgressAcrossTwoRuns) {
    // First run: complete map 1, then quit from the map selection.
    TRun first = Run(std::string(NewAliceAndPack) + "press RETURN\nwait 10\n" + Solve("RIGHT") + LeaveGame);
    ASSERT_EQ(first.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);  // completed
    for (int i = 1; i <= 3; i++) EXPECT_EQ(MapState("Alice", i), 1) << i;  // three open maps ahead
    EXPECT_EQ(MapState("Alice", 4), 0);

    // The log: the start lines, the units in start order, and the end line.
    ASSERT_GT(first.Log.size(), 45u);
    EXPECT_EQ(first.Log[0].rfind("(..system..) Starting Application. ", 0), 0u) << first.Log[0];
    EXPECT_EQ(first.Log[1], "(..system..) (Status) [Warning] {Error} <Debug>");
    const std::vector<std::string> units = {
        "Logger, version 1.13a", "QVToolbox, version 3.39", "QuickSortUnit, version 1.01", "Lists, version 3.10",
        "VEV4LowLevelUnit, version 1.10a", "MyZStreamUnit, version 1.02", "RLEUnit, version 1.25a",
        "HuffmanUnit, version 1.03a", "CodingUnit, version 1.07a", "CompressorUnit, version 1.21a",
        "VEV4MidLevelUnit, version 1.10a", "VEV4HighLevelUnit, version 1.05", "QVStream, version 2.06",
        "RawPictureReaderFASTUnit, version 1.01a", "FastPaletteUnit, version 1.03", "RawPictureUnit, version 1.26b",
        "ImageUnit, version 1.09", "QV_SDL, version 1.2.0b", "QVINIFile, version 2.13", "QVFonts, version 2.38",
        "FontCollectionUnit, version 1.05", "Code1732Unit, version 1.04", "QVAudio, version 1.0.0",
        "WaveUnit, version 1.01a", "WaveCollectionUnit, version 1.54a", "MusicUnit, version 1.02",
        "MusicCollectionUnit, version 1.56a", "MaskUnit, version 1.00", "ImageCollectionUnit, version 2.09b",
        "PlaylistUnit, version 1.00a", "StackUnit, version 1.02", "QVMouse, version 1.01",
        "SetupCommandUnit, version 1.07", "VisualComponentUnit, version 1.06", "vcc_EditBox, version 3.05a",
        "vcc_ListBox, version 3.03a", "SpriteUnit, version 3.15a", "TileMapUnit, version 1.04",
        "XMapUnit, version 1.89", "vcc_Menu, version 2.11c", "PlayerRegistryUnit, version 3.03"};
    std::vector<std::string> uses;
    for (const auto& l : first.Log)
        if (l.rfind("(uses) ", 0) == 0) uses.push_back(l.substr(7));
    EXPECT_EQ(uses, units);
    EXPECT_EQ(first.Log[2], "(uses) Logger, version 1.13a");
    EXPECT_EQ(first.Log.back().rfind("(..system..) Terminating Application. ", 0), 0u) << first.Log.back();
    EXPECT_TRUE(first.Logged("<PWMainUnit, TMain.Create> Pebblewick V1.06 Build 0002 (2018.12.17)"));

    // Second run: Alice is listed, map 1 is completed and map 4 can be chosen
    // (the cursor starts on map 2, the first unfinished one).
    TRun second = Run(
        "wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\npress RETURN\nwait 10\n"
        "press DOWN\nwait 20\npress DOWN\nwait 20\npress RETURN\nwait 10\n" +
        Solve("LEFT") + LeaveGame);
    ASSERT_EQ(second.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);
    EXPECT_EQ(MapState("Alice", 3), 2);
    EXPECT_EQ(MapState("Alice", 1), 1);
    EXPECT_EQ(MapState("Alice", 4), 1);  // opened: three unfinished maps ahead again
    // Beside the registry: the pack played last and the maps started.
    const std::string history = ReadText("Pebblewick.history");
    EXPECT_NE(history.find("[Alice]\nLastPack=flow.pw\nTried=1,4 flow.pw\n"), std::string::npos) << history;
}

TEST_F(GameRunTest, LeavingTheMapWithF10RecordsNothing) {
    TRun run = Run(std::string(NewAliceAndPack) + "press RETURN\nwait 10\npress F10\nwait 10\n" + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 1);
}

TEST_F(GameRunTest, OptionsSetTheMusicVolumeWrittenAtTheEnd) {
    // F12 on the player selection; Return on the music item keeps the screen
    // open, Left three times goes from 100% to 70%, Escape leaves it.
    TRun run = Run(
        "wait 3\npress SPACE\nwait 5\npress F12\nwait 5\npress DOWN\nwait 3\npress RETURN\nwait 3\n"
        "press LEFT\nwait 3\npress LEFT\nwait 3\npress LEFT\nwait 3\npress ESCAPE\nwait 5\npress ESCAPE\n");
    ASSERT_EQ(run.ExitCode, 0);
    const std::string cfg = ReadText("Pebblewick.cfg");
    ASSERT_EQ(cfg.size(), 8u);
    float music, sound;
    std::memcpy(&music, cfg.data(), 4);
    std::memcpy(&sound, cfg.data() + 4, 4);
    EXPECT_EQ(music, 0.7f);
    EXPECT_EQ(sound, 1.0f);
}

TEST_F(GameRunTest, ClosingTheWindowEndsWithCode2AndStillShutsDown) {
    {
        std::ofstream cfg("Pebblewick.cfg", std::ios::binary);
        const float volumes[2] = {0.5f, 0.25f};
        cfg.write(reinterpret_cast<const char*>(volumes), sizeof volumes);
    }
    TRun run = Run("wait 3\npress SPACE\nwait 5\nquit\n");
    EXPECT_EQ(run.ExitCode, 2);
    ASSERT_FALSE(run.Log.empty());
    EXPECT_EQ(run.Log.back().rfind("(..system..) Terminating Application. ", 0), 0u);
    EXPECT_TRUE(run.Logged("(QVAudio, Finalize) Audio: Shutdown..."));
    EXPECT_EQ(ReadText("Pebblewick.cfg").size(), 8u);  // written again, not lost
}

TEST_F(GameRunTest, TestMapStartsStraightIntoTheMapAndExits) {
    TCoder1732 coder;
    const std::string code = coder.Encode(TestMapCheck * 1024 + 3);
    // No Space: the play of map 4 (solved by Left) starts at once.
    TRun run = Run(Solve("LEFT"), "-testmap " + code + " flow.pw");
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Logged("(PWGameUnit, TGame.PlayTestMap) Test map 4 of flow.pw"));
    EXPECT_FALSE(fs::exists("Pebblewick.vmu"));  // nothing recorded, no registry written
    // Test mode leaves the audio device to the unit's end without its log line.
    EXPECT_FALSE(run.Logged("(QVAudio, Finalize) Audio: Shutdown..."));
    EXPECT_EQ(run.Log.back().rfind("(..system..) Terminating Application. ", 0), 0u);
}

TEST_F(GameRunTest, BadTestMapRequestsGiveANormalStart) {
    TCoder1732 coder;
    const std::string otherCheck = coder.Encode(((TestMapCheck + 1) & 127) * 1024 + 3);
    const std::string normalStart = "wait 3\npress SPACE\nwait 5\npress ESCAPE\n";
    for (const std::string& args : {"-testmap " + otherCheck + " flow.pw", "-testmap " + coder.Encode(TestMapCheck * 1024 + 3),
                                   std::string("/testmap XYZ12345 flow.pw")}) {
        TRun run = Run(normalStart, args);
        EXPECT_EQ(run.ExitCode, 0) << args;
        EXPECT_FALSE(run.LoggedPart("TGame.PlayTestMap")) << args;
    }
}

TEST_F(GameRunTest, UnplayablePackIsReportedAndTheSelectionComesBack) {
    // "bad.pw" sorts before "flow.pw": choosing it shows the message, Return
    // brings the list back, Down and Return choose the good pack.
    std::ofstream("bad.pw", std::ios::binary) << "not an archive";
    TRun run = Run(
        "wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\ntype Bob\npress RETURN\nwait 5\npress RETURN\nwait 5\n"
        "press RETURN\nwait 10\nshot packerror.bmp\npress RETURN\nwait 5\npress DOWN\nwait 5\npress RETURN\nwait 10\n"
        "press RETURN\nwait 10\npress F10\nwait 10\n" + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LoggedPart("(bad.pw)"));
    EXPECT_EQ(MapState("Bob", 0), 1);  // the good pack was chosen and its map selection shown
    TLogCapture quiet;
    TPlayerReg reg("Pebblewick.vmu");
    EXPECT_EQ(reg.FindLevelPack("bad.pw"), nullptr);  // a pack that cannot be played is not recorded
    EXPECT_NE(reg.FindLevelPack("flow.pw"), nullptr);
}

// The data archive: Pebblewick.vev4 beside the executable comes first, else
// the archive appended to the executable; without either the game still runs
// (without pictures and fonts) and ends normally.
TEST_F(GameRunTest, DataArchiveBesideOrAppendedToTheExecutable) {
    const std::string archive = fs::path(Game).parent_path().string() + "/Pebblewick.vev4";
    const struct {
        const char* What;
        bool Appended, Beside;
        const char* Mounted;  // the file mounted, in the folder
    } cases[] = {
        {"appended", true, false, "Pebblewick"},
        {"beside wins", true, true, "Pebblewick.vev4"},
        {"none", false, false, "Pebblewick"},
    };
    for (const auto& c : cases) {
        const std::string dir = Folder + "exe/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            std::ofstream exe(dir + "Pebblewick", std::ios::binary);
            exe << std::ifstream(Game, std::ios::binary).rdbuf();
            if (c.Appended) exe << std::ifstream(archive, std::ios::binary).rdbuf();
        }
        fs::permissions(dir + "Pebblewick", fs::perms::owner_all);
        if (c.Beside) fs::copy_file(archive, dir + "Pebblewick.vev4");
        const std::string saved = Game;
        Game = dir + "Pebblewick";
        TRun run = Run("wait 3\npress SPACE\nwait 5\npress ESCAPE\n");
        Game = saved;
        EXPECT_EQ(run.ExitCode, 0) << c.What;
        EXPECT_TRUE(run.Logged("<VEV4LowLevelUnit, TMAD4LowLevel.Mount> Mounting file: " + dir + c.Mounted)) << c.What;
        const bool none = !c.Appended && !c.Beside;
        EXPECT_EQ(run.LoggedPart("Not a VEV4 file!"), none) << c.What;
        EXPECT_EQ(run.LoggedPart("failed: controls.ini"), none) << c.What;
        fs::remove_all(dir);
    }
}

TEST_F(GameRunTest, ErasingAPlayerAsksFirst) {
    // Ann and Bob are made; Delete on Ann, then "No, just kidding." keeps her,
    // so does Escape; Delete on "-- New player --" does nothing; Delete and
    // "Yes, blow it away!" erases her, and what the game remembered of her.
    std::ofstream("Pebblewick.history", std::ios::binary) << "[Ann]\nLastPack=flow.pw\n[Bob]\nLastPack=flow.pw\n";
    TRun run = Run(
        "wait 3\npress SPACE\nwait 5\n"
        "press RETURN\nwait 5\ntype Ann\npress RETURN\nwait 5\n"
        "press DOWN\nwait 20\npress RETURN\nwait 5\ntype Bob\npress RETURN\nwait 5\n"
        "press DELETE\nwait 5\npress RETURN\nwait 5\n"
        "press DELETE\nwait 5\npress ESCAPE\nwait 5\n"
        "press DOWN\nwait 20\npress DOWN\nwait 20\npress DELETE\nwait 5\n"
        "press DELETE\nwait 5\nshot erase.bmp\npress DOWN\nwait 20\npress RETURN\nwait 5\n"
        "press ESCAPE\n");
    ASSERT_EQ(run.ExitCode, 0);
    TLogCapture quiet;
    TPlayerReg reg("Pebblewick.vmu");
    EXPECT_EQ(reg.PlayerCount(), 1);
    EXPECT_EQ(reg.FindPlayer("Ann"), nullptr);
    EXPECT_NE(reg.FindPlayer("Bob"), nullptr);
    const std::string history = ReadText("Pebblewick.history");
    EXPECT_EQ(history.find("[Ann]"), std::string::npos) << history;
    EXPECT_NE(history.find("[Bob]"), std::string::npos) << history;
}

TEST_F(GameRunTest, NameStoredWithBlanksKeepsItsProgress) {
    {
        TLogCapture quiet;
        TPlayerReg reg("Pebblewick.vmu");
        ASSERT_TRUE(reg.AddPlayer("  Dee "));
    }
    // Shown as "Dee"; choosing her records the opened maps under her name.
    TRun run = Run("wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\npress RETURN\nwait 10\n" + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("  Dee ", 0), 1);
    EXPECT_EQ(MapState("  Dee ", 2), 1);
}

TEST_F(GameRunTest, ChangingToAnUnplayablePackKeepsTheOldOne) {
    // In the map selection F2, then the damaged pack: the message, Return, and
    // Escape on the list go back to the old pack, whose map 1 is then played.
    std::ofstream("bad.pw", std::ios::binary) << "not an archive";
    TRun run = Run(
        "wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\ntype Bob\npress RETURN\nwait 5\npress RETURN\nwait 5\n"
        "press DOWN\nwait 20\npress RETURN\nwait 10\n"
        "press F2\nwait 5\npress RETURN\nwait 5\npress RETURN\nwait 5\npress ESCAPE\nwait 10\n"
        "press RETURN\nwait 10\n" + Solve("RIGHT") + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    int loads = 0;
    for (const auto& l : run.Log)
        if (l.find("Loading map file (flow.pw)") != std::string::npos) loads++;
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(MapState("Bob", 0), 2);
}

TEST_F(GameRunTest, F1ChangesThePlayerAndEscapeKeepsTheOldOne) {
    // Alice completes map 1; F1 and Escape keep her, so map 2 is hers too;
    // F1, a new player Bob, chosen: his own progress starts and map 1 is his.
    TRun run = Run(std::string(NewAliceAndPack) + "press RETURN\nwait 10\n" + Solve("RIGHT") +
                   "press F1\nwait 5\npress ESCAPE\nwait 10\n"
                   "press DOWN\nwait 20\npress RETURN\nwait 10\n" + Solve("RIGHT") +
                   "press F1\nwait 5\npress DOWN\nwait 20\npress RETURN\nwait 5\ntype Bob\npress RETURN\nwait 5\n"
                   "press DOWN\nwait 20\npress RETURN\nwait 10\nshot bob.bmp\n"
                   "press RETURN\nwait 10\n" + Solve("RIGHT") + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);
    EXPECT_EQ(MapState("Alice", 1), 2);
    EXPECT_EQ(MapState("Alice", 2), 1);
    EXPECT_EQ(MapState("Bob", 0), 2);
    for (int i = 1; i <= 3; i++) EXPECT_EQ(MapState("Bob", i), 1) << i;  // his own three open maps
    EXPECT_EQ(MapState("Bob", 4), 0);
    TShot bob("bob.bmp");
    ASSERT_NE(bob.Surface, nullptr);
    EXPECT_TRUE(bob.Lit(88, 50, 200, 66));  // the new player's name in the header
}

TEST_F(GameRunTest, ErasingTheCurrentPlayerAndEscapeEndsTheGame) {
    // F1, Delete on Alice (the current player), "Yes", then Escape: there is no
    // player to go back to, so the game ends instead of playing on for nobody.
    TRun run = Run(std::string(NewAliceAndPack) + "press F1\nwait 5\npress DELETE\nwait 5\n"
                   "press DOWN\nwait 20\npress RETURN\nwait 5\npress ESCAPE\nwait 30\n");
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LoggedPart("Current player was erased, leaving. (Alice)"));
    EXPECT_TRUE(run.LoggedPart("Terminating Application."));
    TLogCapture quiet;
    TPlayerReg reg("Pebblewick.vmu");
    EXPECT_EQ(reg.FindPlayer("Alice"), nullptr);
}

TEST_F(GameRunTest, F2ChangesToAnotherPackThatStartsOnItsFirstOpenMap) {
    // On flow.pw the cursor is left on map 2 (played, left with F10); after F2
    // and the second pack, Return plays that pack's map 1, solved by Right.
    WriteSecondPack("second.pw");
    TRun run = Run(std::string(NewAliceAndPack) + "press DOWN\nwait 20\npress RETURN\nwait 10\npress F10\nwait 10\n"
                   "press F2\nwait 5\npress DOWN\nwait 20\npress RETURN\nwait 10\n"
                   "press RETURN\nwait 10\n" + Solve("RIGHT") + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LoggedPart("Loading map file (second.pw)"));
    EXPECT_EQ(MapState("Alice", 0, "second.pw"), 2);
    EXPECT_EQ(MapState("Alice", 1, "second.pw"), 1);
    EXPECT_EQ(MapState("Alice", 1), 1);  // the old pack: nothing completed
    TLogCapture quiet;
    TPlayerReg reg("Pebblewick.vmu");
    EXPECT_NE(reg.FindLevelPack("second.pw"), nullptr);
}

TEST_F(GameRunTest, CompletingEveryMapOpensTheOutro) {
    // All five maps (map 4 by Left), Down to "Congratulations", Return; Space
    // held runs through the scene to the closing message, a fresh Space
    // leaves it and the map selection comes back.
    std::string script = NewAliceAndPack;
    for (int n = 1; n <= 5; n++)
        script += std::string(n > 1 ? "press DOWN\nwait 20\n" : "") + "press RETURN\nwait 10\n" +
                  Solve(n == 4 ? "LEFT" : "RIGHT");
    script +=
        "press DOWN\nwait 20\nshot congratulations.bmp\npress RETURN\nwait 5\n"
        "down SPACE\nwait 150\nup SPACE\nwait 5\nshot closing.bmp\npress SPACE\nwait 10\nshot back.bmp\n" +
        LeaveGame;
    TRun run = Run(script);
    ASSERT_EQ(run.ExitCode, 0);
    for (int i = 0; i < 5; i++) EXPECT_EQ(MapState("Alice", i), 2) << i;
    EXPECT_TRUE(run.LoggedPart("FileName=outro.mpt"));

    // The selection on the last item: its author line (under the list, from
    // y 414) fits on the screen.
    TShot congratulations("congratulations.bmp");
    ASSERT_NE(congratulations.Surface, nullptr);
    EXPECT_TRUE(congratulations.Lit(0, 414, 639, 443));
    EXPECT_FALSE(congratulations.Lit(0, 414, 7, 443)) << "the author line runs off the left edge";
    EXPECT_FALSE(congratulations.Lit(632, 414, 639, 443)) << "the author line runs off the right edge";
    // The closing message on a cleared screen (no logo at the top).
    TShot closing("closing.bmp");
    ASSERT_NE(closing.Surface, nullptr);
    EXPECT_TRUE(closing.Lit(160, 180, 480, 200));
    EXPECT_FALSE(closing.Lit(0, 0, 639, 40));
    // Back on the map selection, with its logo.
    TShot back("back.bmp");
    ASSERT_NE(back.Surface, nullptr);
    EXPECT_TRUE(back.Lit(240, 7, 400, 40));
}

TEST_F(GameRunTest, ANewcomerFindsTheMainPackFirstAndAReturningPlayerHisLastPack) {
    // "flow.pw" and "Hard.pw" sort before "Main.pw", but a player without any
    // progress starts on the main pack; later the list is alphabetical and
    // the pack played last is selected, also when F2 opens the list.
    std::vector<std::pair<std::string, std::string>> main;
    std::vector<std::string> rows(11, "");
    rows.push_back("*$!");
    main.push_back({"001.mpp", MapText(rows, "Trail 1")});
    main.push_back({"info", InfoText("Pebblewick Trails", "Trail Maker")});
    WritePack("Main.pw", main);
    WriteSecondPack("Hard.pw");
    TRun first = Run(std::string(NewAliceAndPack) + "shot mapselect.bmp\n" + LeaveGame);
    ASSERT_EQ(first.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0, "Main.pw"), 1);
    EXPECT_EQ(MapState("Alice", 0), 0);  // flow.pw untouched

    // Back on the main pack; F2 and Up (from Main.pw to Hard.pw) changes.
    const std::string toPackList = "wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\n";
    TRun second = Run(toPackList + "shot packs.bmp\npress RETURN\nwait 10\n"
                      "press F2\nwait 5\npress UP\nwait 20\npress RETURN\nwait 10\n" + LeaveGame);
    ASSERT_EQ(second.ExitCode, 0);
    EXPECT_TRUE(second.LoggedPart("Loading map file (Main.pw)"));
    EXPECT_TRUE(second.LoggedPart("Loading map file (Hard.pw)"));
    EXPECT_FALSE(second.LoggedPart("Loading map file (flow.pw)"));
    EXPECT_EQ(MapState("Alice", 0), 0);
    // Each row shows the pack's file name and author on its right.
    TShot packs("packs.bmp");
    ASSERT_NE(packs.Surface, nullptr);
    for (int row = 0; row < 3; row++) EXPECT_TRUE(packs.Lit(400, 94 + 40 * row, 567, 125 + 40 * row)) << row;

    TRun third = Run(toPackList + "press RETURN\nwait 10\n" + LeaveGame);
    ASSERT_EQ(third.ExitCode, 0);
    EXPECT_TRUE(third.LoggedPart("Loading map file (Hard.pw)"));
    EXPECT_FALSE(third.LoggedPart("Loading map file (Main.pw)"));
    // The registry keeps its layout: the pack played last lives beside it.
    EXPECT_NE(ReadText("Pebblewick.history").find("LastPack=Hard.pw"), std::string::npos);
}

TEST_F(GameRunTest, AFolderWithoutPacksSaysSo) {
    // Started where there are no packs and no players, the game works in the
    // player's data folder: a fresh one here, with no packs either. The game
    // is a copy with its data inside and no packs beside it.
    fs::remove("flow.pw");
    fs::remove_all("xdg");
    fs::remove_all("alone");
    fs::create_directories("alone");
    fs::copy_file(std::string(std::getenv("PW_BIN_DIR")) + "/Pebblewick-standalone", "alone/Pebblewick");
    fs::permissions("alone/Pebblewick", fs::perms::owner_all);
    Game = Folder + "alone/Pebblewick";
    TRun run = Run(
        "wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\ntype Bob\npress RETURN\nwait 5\npress RETURN\nwait 5\n"
        "shot " + Folder + "nopacks.bmp\npress RETURN\nwait 5\npress ESCAPE\n",
        "", "XDG_DATA_HOME='" + Folder + "xdg'");
    ASSERT_EQ(run.ExitCode, 0);
    const std::string folder = Folder + "xdg/pebblewick";
    EXPECT_TRUE(run.LoggedPart("No map packs (*.pw) in " + folder)) << folder;
    TShot shot("nopacks.bmp");
    ASSERT_NE(shot.Surface, nullptr);
    EXPECT_TRUE(shot.Lit(0, 240, 639, 256));
}

TEST_F(GameRunTest, ANameThatExistsIsRefusedAndAnotherCanBeTyped) {
    // Ann is made; "ANN" again is refused with a message and the entry stays
    // open, so "Bob" can be typed at once.
    TRun run = Run(
        "wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\ntype Ann\npress RETURN\nwait 5\n"
        "press DOWN\nwait 20\npress RETURN\nwait 5\ntype ANN\npress RETURN\nwait 5\nshot taken.bmp\n"
        "type Bob\npress RETURN\nwait 5\npress ESCAPE\n");
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LoggedPart("Player name taken: ANN"));
    TLogCapture quiet;
    TPlayerReg reg("Pebblewick.vmu");
    EXPECT_EQ(reg.PlayerCount(), 2);
    EXPECT_NE(reg.FindPlayer("Bob"), nullptr);
    TShot shot("taken.bmp");
    ASSERT_NE(shot.Surface, nullptr);
    EXPECT_TRUE(shot.Lit(0, 290, 639, 317));  // the message under the entry
}

TEST_F(GameRunTest, HowToPlayFromTheTitleThePlayersAndTheMaps) {
    // H and back on each of the three screens; the flow goes on as before.
    TRun run = Run(
        "wait 3\npress h\nwait 5\nshot help-title.bmp\npress ESCAPE\nwait 5\npress SPACE\nwait 5\n"
        "press h\nwait 5\nshot help-players.bmp\npress SPACE\nwait 5\n"
        "press RETURN\nwait 5\ntype Alice\npress RETURN\nwait 5\npress RETURN\nwait 5\npress RETURN\nwait 10\n"
        "press h\nwait 5\nshot help-maps.bmp\npress RETURN\nwait 5\npress ESCAPE\nwait 5\nshot leave.bmp\n"
        "press ESCAPE\nwait 5\npress RETURN\nwait 10\npress F10\nwait 10\n" + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 1);  // Return after the question played map 1
    for (const char* name : {"help-title.bmp", "help-players.bmp", "help-maps.bmp"}) {
        TShot shot(name);
        ASSERT_NE(shot.Surface, nullptr) << name;
        EXPECT_TRUE(shot.Lit(200, 6, 440, 33)) << name;   // the title
        EXPECT_TRUE(shot.Lit(12, 236, 43, 267)) << name;  // the hero, first of the block pictures
    }
    TShot leave("leave.bmp");
    ASSERT_NE(leave.Surface, nullptr);
    EXPECT_TRUE(leave.Lit(21, 206, 618, 265));
}

// One-frame taps (down and up before the next frame) alone play the map:
// each counts for the next tick. With the classic sampling they are lost.
TEST_F(GameRunTest, QuickTapsCompleteAMapUnlessClassic) {
    std::string taps;
    for (int i = 0; i < 8; i++) taps += "press RIGHT 0\nwait 12\n";
    const std::string script = std::string(NewAliceAndPack) + "press RETURN\nwait 10\n" + taps +
                               "wait 30\npress SPACE\nwait 30\n" + LeaveGame;
    TRun buffered = Run(script);
    ASSERT_EQ(buffered.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);

    fs::remove("Pebblewick.vmu");
    std::ofstream("Pebblewick.settings", std::ios::binary) << "KeyTaps=Classic\r\n";
    TRun classic = Run(script + "wait 10\npress F10\nwait 10\n" + LeaveGame);
    EXPECT_EQ(MapState("Alice", 0), 1);
    fs::remove("Pebblewick.settings");
}

// A game controller alone chooses the map and plays it: A (Return) on the
// map selection, the stick to the right, B (Escape) to leave.
TEST_F(GameRunTest, GameControllerPlaysAMap) {
    TRun run = Run(std::string(NewAliceAndPack) +
                   "joypress A\nwait 10\njoyaxis 0 32000\nwait 100\njoyaxis 0 0\nwait 10\n"
                   "joyhat RIGHT\nwait 50\njoyhat CENTERED\nwait 400\njoypress B\nwait 5\njoypress A\n");
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);
}

// Keys chosen in the settings file play the map; the arrows no longer do.
TEST_F(GameRunTest, RemappedKeysFromTheSettingsFile) {
    std::ofstream("Pebblewick.settings", std::ios::binary) << "# mine\r\nKey.Right=l\r\nKey.Left=RIGHT\r\n";
    TRun run = Run(std::string(NewAliceAndPack) + "press RETURN\nwait 10\n" + Solve("l") + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);
    EXPECT_EQ(ReadText("Pebblewick.settings"), "# mine\r\nKey.Right=l\r\nKey.Left=RIGHT\r\n");  // nothing changed, not rewritten
    fs::remove("Pebblewick.settings");
}

// A completed map leaves the run as played, at the game's real frame pace, in
// Replays/<pack>/<NNN>-<player>.pwr; the engine plays it to the same completion
// tick and state hash. A slower run later does not replace the best one.
TEST_F(GameRunTest, ACompletedMapKeepsThePlayersBestRunAsAReplay) {
    fs::remove_all("Replays");
    // A restart first: the kept run starts at the last start.
    TRun first = Run(std::string(NewAliceAndPack) + "press RETURN\nwait 10\ndown LEFT\nwait 30\nup LEFT\n" +
                         "press ESCAPE\nwait 10\n" + Solve("RIGHT") + LeaveGame,
                     "", "", true);
    ASSERT_EQ(first.ExitCode, 0);
    ASSERT_EQ(MapState("Alice", 0), 2);
    const std::string file = "Replays/flow/001-Alice.pwr";
    TReplay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(file, replay, error)) << error;
    EXPECT_EQ(replay.Pack, "flow.pw");
    EXPECT_EQ(replay.Map, 1);
    EXPECT_EQ(replay.Player, "Alice");
    EXPECT_EQ(replay.Ticks, static_cast<int>(replay.Keys.size()));
    EXPECT_EQ(replay.Keys.find('L'), std::string::npos);
    ASSERT_TRUE(replay.HasHash && replay.HasSeed);
    // mapcheck plays the file (its seed, its keys) to the same tick and the
    // same final state (a different one would be a hash mismatch).
    ExpectMapcheckCompletes(1, file, replay.Ticks);
    const std::string best = ReadText(file);
    TRun slower = Run(std::string("wait 3\npress SPACE\nwait 5\npress RETURN\nwait 5\npress RETURN\nwait 10\n") +
                      "press RETURN\nwait 10\nwait 60\n" + Solve("RIGHT") + LeaveGame);
    ASSERT_EQ(slower.ExitCode, 0);
    EXPECT_EQ(ReadText(file), best);
}

// A boulder kills the hero who waits at the start; Backspace held while he
// explodes runs play back to the start (the "Rewind" label shows), and the
// run that then walks out is the one kept: mapcheck completes it.
TEST_F(GameRunTest, ARewoundDeathLeavesAReplayThatCompletes) {
    fs::remove_all("Replays");
    std::vector<std::string> rows(11, "");
    rows[9] = "@";
    rows.push_back("*$!");
    WritePack("flow.pw", {{"001.mpp", MapText(rows, "Look Up")}, {"info", InfoText("Flow Pack", "Flow Tester")}});
    TRun run = Run(std::string(NewAliceAndPack) + "press RETURN\nwait 40\ndown BACKSPACE\nwait 20\nshot " + Folder +
                   "rewind.bmp\nwait 100\nup BACKSPACE\n" + Solve("RIGHT") + LeaveGame);
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(MapState("Alice", 0), 2);
    TShot shot("rewind.bmp");
    ASSERT_NE(shot.Surface, nullptr);
    EXPECT_TRUE(shot.Lit(0, 0, 150, 40));  // the label left of the title
    TReplay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile("Replays/flow/001-Alice.pwr", replay, error)) << error;
    EXPECT_EQ(replay.Keys[0], 'R');
    ExpectMapcheckCompletes(1, "Replays/flow/001-Alice.pwr", replay.Ticks);
}

// A test map with -record FILE (before or after the test-map arguments)
// writes the completed run there; mapcheck plays it to the same end. Left
// with F10, nothing is written.
TEST_F(GameRunTest, TestMapRecordsTheCompletedRun) {
    TCoder1732 coder;
    const std::string code = coder.Encode(TestMapCheck * 1024 + 3);
    fs::remove_all("Replays");
    for (const std::string& args : {"-testmap " + code + " flow.pw -record run4.pwr",
                                    "-record run4.pwr -testmap " + code + " flow.pw"}) {
        SCOPED_TRACE(args);
        fs::remove("run4.pwr");
        TRun run = Run(Solve("LEFT"), args);
        ASSERT_EQ(run.ExitCode, 0);
        EXPECT_TRUE(run.Logged("(PWGameUnit, TGame.PlayTestMap) Test map 4 of flow.pw"));
        TReplay replay;
        std::string error;
        ASSERT_TRUE(ReadReplayFile("run4.pwr", replay, error)) << error;
        EXPECT_EQ(replay.Pack, "flow.pw");
        EXPECT_EQ(replay.Map, 4);
        ExpectMapcheckCompletes(4, "run4.pwr", replay.Ticks);
        EXPECT_FALSE(fs::exists("Replays"));  // no player, no best run
    }
    fs::remove("run4.pwr");
    TRun left = Run("wait 20\npress F10\nwait 10\n", "-testmap " + code + " flow.pw -record run4.pwr");
    ASSERT_EQ(left.ExitCode, 0);
    EXPECT_FALSE(fs::exists("run4.pwr"));
}
