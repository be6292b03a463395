/*
 * Tests the logger. It covers the entry forms and their CR LF ends, the switches appendlog, nolog,
 * mainlog and safelog, where the log file goes, level filtering and a program's start-up log.
 * CommandLine points the global Parameters at a test's own arguments and puts the old pointer back
 * when it goes out of scope. Each LoggerTest gets a fresh folder named after the test, with a
 * program path inside it, so with no name given the log is the program's name with .log beside it.
 * Files are read after the logger's scope has closed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "InstallFolders.h"
#include "Logger.h"
#include "Parameters.h"
#include "Toolbox.h"

namespace fs = std::filesystem;

namespace {
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Points the global parameters at a command line for the lifetime of the object.
class CommandLine {
public:
    // The previous pointer is restored in the destructor, so these objects must be destroyed in
    // the reverse order of their making. Own is public so tests can see which switches the logger
    // removed.
    explicit CommandLine(std::vector<std::string> args) : Own(std::move(args)), Previous(Parameters) { Parameters = &Own; }
    ~CommandLine() { Parameters = Previous; }
    TParameters Own;

private:
    TParameters* Previous;
};

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing the folder first keeps logs from an earlier run out of the comparison.
        Dir = fs::current_path() / ("logger_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Exe = (Dir / "game.exe").string();
    }
    fs::path Dir;
    std::string Exe;
};
}  // namespace

TEST_F(LoggerTest, DefaultNameEntryFormsAndCrLf) {
    CommandLine cmd({Exe});
    {
        TLogger log("", false);
        ASSERT_TRUE(log.Enabled());
        log.Status("m", "S");
        log.Warning("m", "W");
        log.Error("m", "E");
        log.Debug("m", "D");
        log.Trace("t");
        log.Trace(42);
        log.Banner("x", "A");
        log.WriteLine("raw");
    }
    // Status uses (), Warning [], Error {} and Debug <>, each with the second argument inside and
    // the first after. A banner is framed by two dash lines.
    EXPECT_EQ(ReadFile(Dir / "game.log"),
              "(S) m\r\n[W] m\r\n{E} m\r\n<D> m\r\n< Trace > t\r\n< Trace > 42\r\n-----\r\n<A> x\r\n-----\r\nraw\r\n");
}

TEST_F(LoggerTest, EachRunEmptiesTheLogUnlessAppendlog) {
    {
        CommandLine cmd({Exe});
        TLogger log("", false);
        log.WriteLine("first");
    }
    {
        // The switch matches in any case and with / as well as -. Being used, it is removed,
        // leaving only the program path.
        CommandLine cmd({Exe, "/APPENDlog"});
        TLogger log("", false);
        log.WriteLine("second");
        EXPECT_EQ(cmd.Own.Count(), 1);  // the game's logger removes the switches it used
    }
    EXPECT_EQ(ReadFile(Dir / "game.log"), "first\r\nsecond\r\n");
    {
        CommandLine cmd({Exe});
        TLogger log("", false);
        log.WriteLine("third");
    }
    // Without appendlog, each run empties the log first.
    EXPECT_EQ(ReadFile(Dir / "game.log"), "third\r\n");
}

TEST_F(LoggerTest, NologWritesNothingAndLeavesOtherSwitches) {
    CommandLine cmd({Exe, "-nolog", "-appendlog"});
    {
        TLogger log("", false);
        EXPECT_FALSE(log.Enabled());
        log.Status("m", "s");
        log.Banner("m", "s");
    }
    EXPECT_FALSE(fs::exists(Dir / "game.log"));
    // Only -nolog is taken out; -appendlog stays because no log was opened.
    EXPECT_EQ(cmd.Own.Items(), (std::vector<std::string>{Exe, "-appendlog"}));
}

TEST_F(LoggerTest, MainlogAndSafelog) {
    const std::string named = (Dir / "named.log").string();
    {
        CommandLine cmd({Exe, "-mainlog", named});
        TLogger log("", false);
        log.WriteLine("x");
        // mainlog names the file, and the switch and its value stay in the parameters.
        EXPECT_EQ(cmd.Own.Count(), 3);  // mainlog and its value stay
    }
    EXPECT_EQ(ReadFile(named), "x\r\n");
    {
        CommandLine cmd({Exe, "-safelog", "-mainlog", named});
        TLogger log("", false);
        log.WriteLine("y");
    }
    // With safelog, the log is run.log beside the program and the mainlog file is left alone.
    EXPECT_EQ(ReadFile(Dir / "run.log"), "y\r\n");
    EXPECT_EQ(ReadFile(named), "x\r\n");
}

TEST_F(LoggerTest, Version111LooksUpFullSwitchesAndRemovesNothing) {
    const std::string named = (Dir / "tool.log").string();
    CommandLine cmd({Exe, "-APPENDLOG", "/mainlog", named});
    {
        TLogger log("", false, TLoggerVersion::V111);
        log.WriteLine("a");
    }
    {
        TLogger log("", false, TLoggerVersion::V111);
        log.WriteLine("b");
    }
    EXPECT_EQ(ReadFile(named), "a\r\nb\r\n");
    // In V111 mode, switches are found in any case and with either prefix, and none are removed,
    // so both runs append to tool.log.
    EXPECT_EQ(cmd.Own.Count(), 4);
}

// The log goes beside the program, unless the program is installed (its
// shared data lies in ../share/pebblewick) or cannot write there: then into
// the working folder. With neither writable, logging is off.
TEST_F(LoggerTest, LogBesideTheProgramOrInTheWorkingFolder) {
    const struct {
        const char* What;
        const char* ProgramFolder;  // under Dir; "missing" is never made
        bool Installed;
        const char* WorkingFolder;  // under Dir; "" for none set
        const char* Expected;       // the log's folder under Dir; "" for logging off
    } cases[] = {
        {"built", "bin", false, "work", "bin"},
        {"installed", "bin", true, "work", "work"},
        {"program folder missing", "missing", false, "work", "work"},
        {"nothing writable", "missing", false, "gone", ""},
    };
    // Each case builds the folder tree from scratch.
    for (const auto& c : cases) {
        fs::remove_all(Dir);
        fs::create_directories(Dir / "work");
        if (std::string(c.ProgramFolder) != "missing") fs::create_directories(Dir / c.ProgramFolder);
        if (c.Installed) fs::create_directories(Dir / "share" / "pebblewick");
        // LogWorkingFolder is given with a trailing slash. It is cleared after each case so later
        // tests fall back to the default.
        const std::string working = (Dir / c.WorkingFolder).string() + "/";
        LogWorkingFolder = working;
        // The program path has no extension, yet the log is still named game.log.
        const std::string program = (Dir / c.ProgramFolder / "game").string();
        {
            CommandLine cmd({program});
            TLogger log("", false);
            EXPECT_EQ(log.Enabled(), *c.Expected != 0) << c.What;
            log.Status("m", "s");  // no effect, no crash when off
            if (*c.Expected) EXPECT_EQ(log.FileName(), (Dir / c.Expected / "game.log").string()) << c.What;
        }
        if (*c.Expected) EXPECT_EQ(ReadFile(Dir / c.Expected / "game.log"), "(s) m\r\n") << c.What;
        if (c.Installed) EXPECT_FALSE(fs::exists(Dir / "bin" / "game.log")) << c.What;
        LogWorkingFolder.clear();
    }
}

TEST(LoggerLevels, SetLevelsChoosesWhatIsWritten) {
    TLogCapture cap;
    // The letters choose which kinds are written: here only status and warning, while banners are
    // written regardless. Captured lines carry no CR LF.
    Log->SetLevels("ws");
    Log->Status("s", "x");
    Log->Warning("w", "x");
    Log->Error("e", "x");
    Log->Debug("d", "x");
    Log->Banner("b", "x");
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"(x) s", "[x] w", "-----", "<x> b", "-----"}));
}

// The programs' start-up spine: start lines, "uses" lines in order, end line.
TEST(ProgramSpine, BoxpressLogsItsUnitsInOrder) {
    // PW_BIN_DIR must name the folder of the built programs. Boxpress is run with -mainlog so its
    // log lands in the current folder.
    const char* bin = std::getenv("PW_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const fs::path log = fs::current_path() / "boxpress_spine.log";
    fs::remove(log);
    const std::string cmd = std::string("\"") + bin + "/Boxpress\" -mainlog \"" + log.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log));
    for (std::string l; std::getline(in, l);) {
        ASSERT_FALSE(l.empty());
        // Every line must end in CR before the LF that getline removes.
        ASSERT_EQ(l.back(), '\r');
        l.pop_back();
        lines.push_back(l);
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("(..system..) Starting Application. ", 0), 0u);
    // After the start line comes a line showing each entry form.
    EXPECT_EQ(lines[1], "(..system..) (Status) [Warning] {Error} <Debug>");
    const std::vector<std::string> uses = {"Logger, version 1.11",       "QVToolbox, version 3.28",
                                           "VEV4LowLevelUnit, version 1.07", "VEV4MidLevelUnit, version 1.08",
                                           "CompressorUnit, version 1.20", "MyZStreamUnit, version 1.01",
                                           "RLEUnit, version 1.25",        "HuffmanUnit, version 1.03",
                                           "CodingUnit, version 1.07"};
    std::vector<std::string> got;
    for (const auto& l : lines)
        if (l.rfind("(uses) ", 0) == 0) got.push_back(l.substr(7));
    EXPECT_EQ(got, uses);
    EXPECT_EQ(lines.back().rfind("(..system..) Terminating Application. ", 0), 0u);
}
