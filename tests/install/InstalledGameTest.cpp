// The game as a user gets it: installed with cmake --install into an empty
// prefix, started from "/" with its home in a scratch folder, driven by a key
// script (PEBBLEWICK_KEYSCRIPT) at full speed (PEBBLEWICK_NOPACING).
#include <sstream>

#include "InstallFixture.h"
#include "Logger.h"
#include "PlayerReg.h"

using namespace install_test;

namespace {

// The keys of a solution ("DDRRR ..."), one move a tick: each key is held
// for exactly 7 frames, which the play loop reads at exactly one tick, and
// then let go for 7 frames, one idle tick, whatever the phase of the ticks.
std::string KeysOfSolution(const std::string& solution) {
    std::string keys;
    for (const char c : solution) {
        const char* key = c == 'U' ? "UP" : c == 'D' ? "DOWN" : c == 'L' ? "LEFT" : c == 'R' ? "RIGHT" : nullptr;
        if (key) keys += std::string("down ") + key + "\nwait 7\nup " + key + "\nwait 7\n";
    }
    return keys;
}

}  // namespace

TEST(InstalledGame, NewPlayerPlaysTheShippedMainPackFromTheUserDataFolder) {
    const std::string scratch = fs::current_path().string() + "/";
    const std::string prefix = scratch + "prefix", home = scratch + "home", data = scratch + "data";
    InstallInto(prefix);
    ASSERT_TRUE(fs::exists(prefix + "/share/pebblewick/Main.pw"));
    // One shipped pack, so the pack list holds it alone whatever its order.
    for (const auto& entry : fs::directory_iterator(prefix + "/share/pebblewick"))
        if (entry.path().extension() == ".pw" && entry.path().filename() != "Main.pw") fs::remove(entry.path());
    fs::remove_all(home);
    fs::remove_all(data);
    fs::create_directories(home);

    // The first map's solution, as the installed mkpack reads it from the source.
    std::string solution;
    ASSERT_EQ(RunProgram({prefix + "/bin/mkpack", "--script", std::string(std::getenv("PW_SOURCE_DIR")) + "/data/maps/main.txt",
                   "1"},
                  scratch, {}, &solution),
              0);
    ASSERT_FALSE(solution.empty());

    // Past the title, a new player "Alice", who is chosen, the pack, its
    // first map played to the end, then Escape and Return leave the map selection.
    std::ofstream(scratch + "keys.txt", std::ios::binary)
        << "wait 3\npress SPACE\nwait 5\n"
           "press RETURN\nwait 5\ntype Alice\npress RETURN\nwait 5\n"
           "press RETURN\nwait 5\n"
           "press RETURN\nwait 10\n"
           "press RETURN\nwait 10\n"
        << KeysOfSolution(solution) << "wait 30\npress SPACE\nwait 30\npress ESCAPE\nwait 10\npress RETURN\n";

    const TTree before = TreeOf(prefix);
    const bool rootHadRegistry = fs::exists("/Pebblewick.vmu"), rootHadLog = fs::exists("/Pebblewick.log");
    const int code = RunProgram({prefix + "/bin/Pebblewick"}, "/",
                         {"HOME=" + home, "XDG_DATA_HOME=" + data, "PEBBLEWICK_KEYSCRIPT=" + scratch + "keys.txt",
                          "PEBBLEWICK_NOPACING=1"});
    EXPECT_EQ(code, 0);

    const std::string folder = data + "/pebblewick/";
    const std::string log = ReadText(folder + "Pebblewick.log");
    EXPECT_NE(log.find("Working folder: " + folder), std::string::npos) << log;
    EXPECT_NE(log.find("Mounting file: " + prefix + "/share/pebblewick/Pebblewick.vev4"), std::string::npos);
    EXPECT_NE(log.find("Terminating Application."), std::string::npos);
    EXPECT_TRUE(fs::exists(folder + "Pebblewick.cfg"));
    ASSERT_TRUE(fs::exists(folder + "Pebblewick.vmu"));
    {
        TLogCapture quiet;
        TPlayerReg reg(folder + "Pebblewick.vmu");
        EXPECT_TRUE(reg.FindPlayer("Alice"));
        EXPECT_EQ(reg.GetMapState("Main.pw", "Alice", 0), 2);  // the pack by its file name, map 1 completed
        EXPECT_EQ(reg.GetMapState("Main.pw", "Alice", 1), 1);
    }
    // The shipped pack is read where it lies, never copied.
    EXPECT_FALSE(fs::exists(folder + "Main.pw"));
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_EQ(Changes(before, TreeOf(prefix)), std::vector<std::string>{});
    EXPECT_EQ(fs::exists("/Pebblewick.vmu"), rootHadRegistry);
    EXPECT_EQ(fs::exists("/Pebblewick.log"), rootHadLog);
}
