// Where the game works: the folder it was started in when that holds its
// files, otherwise the player's data folder; and the packs it offers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "Logger.h"
#include "PWFolders.h"

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object.
class TEnvironment {
public:
    TEnvironment(const char* name, const std::optional<std::string>& value) : Name(name) {
        if (const char* old = std::getenv(name)) Old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~TEnvironment() {
        if (Old) ::setenv(Name, Old->c_str(), 1);
        else ::unsetenv(Name);
    }

private:
    const char* Name;
    std::optional<std::string> Old;
};

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        Home = fs::current_path();
        Dir = Home / "folders";
        fs::remove_all(Dir);
        fs::create_directories(Dir / "start");
        fs::current_path(Dir / "start");
    }
    void TearDown() override {
        fs::current_path(Home);
        ShippedPackFolder.clear();
        StartFolder.clear();
    }
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
    std::string Abs(const std::string& name) const { return (Dir / name).string(); }

    fs::path Home, Dir;
};

}  // namespace

TEST_F(FoldersTest, ChoosingTheWorkingFolder) {
    const struct {
        const char* What;
        const char* StartHolds;  // a file made in the start folder ("" none; ending in "/" a folder)
        std::optional<std::string> Xdg, HomeVar;  // under Dir when relative to it, see below
        const char* Expected;  // the folder chosen, under Dir ("" stays; "!" stays with a problem)
    } cases[] = {
        {"registry", "Pebblewick.vmu", "xdg", "home", ""},
        {"a pack", "Own.pw", "xdg", "home", ""},
        {"a folder named like a pack", "Dir.pw/", "xdg", "home", "xdg/pebblewick/"},
        {"XDG_DATA_HOME", "", "xdg", "home", "xdg/pebblewick/"},
        {"relative XDG_DATA_HOME is ignored", "", "@relative", "home", "home/.local/share/pebblewick/"},
        {"no XDG_DATA_HOME", "", std::nullopt, "home", "home/.local/share/pebblewick/"},
        {"HOME is a file", "", std::nullopt, "homefile/sub", "!"},
    };
    for (const auto& c : cases) {
        fs::current_path(Home);
        fs::remove_all(Dir);
        fs::create_directories(Dir / "start");
        Touch(Dir / "homefile");
        fs::current_path(Dir / "start");
        const std::string holds = c.StartHolds;
        if (!holds.empty() && holds.back() == '/') fs::create_directories(holds);
        else if (!holds.empty()) Touch(holds);
        auto value = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v) return std::nullopt;
            return (*v)[0] == '@' ? v->substr(1) : Abs(*v);
        };
        TEnvironment xdg("XDG_DATA_HOME", value(c.Xdg));
        TEnvironment home("HOME", value(c.HomeVar));

        const TWorkingFolder choice = ChooseWorkingFolder("/shipped/");
        const std::string expected = c.Expected;
        if (expected.empty() || expected == "!") {
            EXPECT_EQ(choice.Folder, "") << c.What;
            EXPECT_EQ(choice.Problem.empty(), expected.empty()) << c.What << ": " << choice.Problem;
        } else {
            EXPECT_EQ(choice.Folder, Abs(expected)) << c.What;
            EXPECT_TRUE(fs::is_directory(choice.Folder)) << c.What;  // made
            EXPECT_EQ(choice.Problem, "") << c.What;
        }
        // The shipped packs are offered unless the start folder holds the game's files.
        EXPECT_EQ(choice.ShippedPacks, expected.empty() ? "" : "/shipped/") << c.What;
        EXPECT_FALSE(fs::exists(Dir / "start" / "relative")) << c.What;
    }
}

// The packs offered beside the player's own: the installed game's shared
// folder, else those beside a game that is not installed.
TEST_F(FoldersTest, ShippedPacksOfAnInstalledGameAndOfABuiltOne) {
    const struct {
        const char* What;
        std::vector<std::string> Files;  // made under Dir; ending in "/" a folder
        const char* Expected;            // under Dir, "" none
    } cases[] = {
        {"installed", {"usr/bin/Pebblewick", "usr/share/pebblewick/Main.pw", "usr/bin/Other.pw"}, "usr/share/pebblewick/"},
        {"built, packs beside", {"build/bin/Pebblewick", "build/bin/Main.pw"}, "build/bin/"},
        {"built, no packs", {"build/bin/Pebblewick"}, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(Dir / "usr");
        fs::remove_all(Dir / "build");
        for (const std::string& f : c.Files) {
            fs::create_directories((Dir / f).parent_path());
            Touch(Dir / f);
        }
        const std::string program = (Dir / c.Files[0]).parent_path().string() + "/";
        const std::string expected = c.Expected;
        EXPECT_EQ(ShippedPacksFolder(program), expected.empty() ? "" : Abs(expected)) << c.What;
    }
}

TEST_F(FoldersTest, EnteringTheFolderAndPathsFromTheStart) {
    fs::create_directories(Dir / "work");
    {
        TLogCapture log;
        EnterWorkingFolder({Abs("work") + "/", "/shipped/", ""});
        EXPECT_TRUE(log.Contains("(PWFoldersUnit, EnterWorkingFolder) Working folder: " + Abs("work") + "/"));
    }
    EXPECT_EQ(fs::current_path(), Dir / "work");
    EXPECT_EQ(ShippedPackFolder, "/shipped/");
    EXPECT_EQ(StartPath("test.pw"), Abs("start") + "/test.pw");
    EXPECT_EQ(StartPath("/abs/test.pw"), "/abs/test.pw");

    // A folder that cannot be entered, or no folder at all: the game stays
    // where it is and says why.
    fs::current_path(Dir / "start");
    TLogCapture log;
    EnterWorkingFolder({Abs("missing") + "/", "", ""});
    EnterWorkingFolder({"", "", "No home folder (HOME is not set)"});
    EXPECT_EQ(fs::current_path(), Dir / "start");
    EXPECT_EQ(StartPath("test.pw"), "test.pw");
    EXPECT_TRUE(log.ContainsPart("{PWFoldersUnit, EnterWorkingFolder} Cannot enter the folder " + Abs("missing")));
    EXPECT_TRUE(log.Contains("{PWFoldersUnit, EnterWorkingFolder} No home folder (HOME is not set); "
                             "the game keeps its files in the current folder."));
}

TEST_F(FoldersTest, PackListJoinsTheWorkingFolderAndTheShippedPacks) {
    fs::create_directories(Dir / "shipped");
    for (const char* own : {"Main.pw", "mine.pw", "notes.txt"}) Touch(own);
    fs::create_directories("Folder.pw");
    for (const char* shipped : {"Main.pw", "Hard.pw"}) Touch(Dir / "shipped" / shipped);

    EXPECT_EQ(LevelPackList(), (std::vector<std::string>{"Main.pw", "mine.pw"}));  // no shipped folder
    ShippedPackFolder = Abs("shipped") + "/";
    EXPECT_EQ(LevelPackList(), (std::vector<std::string>{"Hard.pw", "Main.pw", "mine.pw"}));
    // The player's own pack of a shipped name comes first.
    EXPECT_EQ(LevelPackPath("Main.pw"), "Main.pw");
    EXPECT_EQ(LevelPackPath("Hard.pw"), Abs("shipped") + "/Hard.pw");
    EXPECT_EQ(LevelPackPath("gone.pw"), "gone.pw");
}
