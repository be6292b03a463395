// Packs saved by the editor, read by the game's own pack loader, and packs
// locked by the real Boxpress, refused by the editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "Blocks.h"
#include "Compressor.h"
#include "PWMaps.h"
#include "PackMessages.h"
#include "PackReader.h"
#include "PackRecovery.h"
#include "PackWriter.h"
#include "QVStream.h"
#include "VEV4HighLevel.h"

namespace fs = std::filesystem;

namespace {

class EditorCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        CompressorUnitStart();
        VEV4HighLevelUnitStart();
        QVStreamUnitStart();
    }
    void TearDown() override {
        QVStreamUnitEnd();
        VEV4HighLevelUnitEnd();
        CompressorUnitEnd();
    }
};

TMapPack SamplePack() {
    TMapPack pack = TMapPack::NewPack();
    pack.PackName = "Cross Pack";
    pack.PackAuthor = "Editor Tests";
    pack.MapList = {MakeMapItem("Alpha", "Ann"), MakeMapItem("Beta", "Bob"), MakeMapItem("Gamma", "Cy")};
    pack.Maps.resize(3);
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y) {
            pack.Maps[0].Set(x, y, static_cast<uint8_t>((x + y) % BlockCount));
            pack.Maps[1].Set(x, y, static_cast<uint8_t>((x * 7 + y * 3) % BlockCount));
        }
    pack.Maps[2].Set(0, 0, 5);
    // Notes entries lie between the maps and the info; the game reads past them.
    pack.Notes.resize(3);
    pack.Notes[0].Hint = "Alpha's hint";
    pack.Notes[2] = ParseMapNotes("solution=RRDD\r\npar=4\r\n");
    return pack;
}

// Runs a program with its arguments (no shell); its exit code, or -1.
int RunProgram(const std::string& program, const std::string& argument) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(EditorCrossCheck, GameLoaderReadsTheSavedPack) {
    const TMapPack pack = SamplePack();
    const std::string file = fs::absolute("cross.pw").string();
    SavePack(pack, file);

    TMaps maps;
    ASSERT_TRUE(maps.Load(file));
    EXPECT_EQ(maps.PackName, "  Cross Pack");  // the game takes the lines as they stand
    EXPECT_EQ(maps.PackAuthor, "  Editor Tests");
    ASSERT_EQ(maps.MapCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::string name, author;
        SplitMapItem(pack.MapList[static_cast<size_t>(i)], name, author);
        EXPECT_EQ(maps.MapName(i), name);
        EXPECT_EQ(maps.MapAuthor(i), author);
        const TXMap* map = maps.Map(i);
        ASSERT_NE(map, nullptr);
        for (int x = 0; x < MapColumns; ++x) {
            for (int y = 0; y < MapRows; ++y)
                ASSERT_EQ(map->GetStoredTile(x, y) & 0xFF, BlockCodes[pack.Maps[static_cast<size_t>(i)].Get(x, y)])
                    << x << "," << y;
            EXPECT_EQ(map->GetStoredTile(x, 12), static_cast<uint32_t>('%'));
        }
    }
}

#ifdef EDITOR_BOXPRESS_PATH
TEST(EditorAndBoxpress, LockedPackIsRefused) {
    const char* binDir = std::getenv("PW_BIN_DIR");
    const std::string boxpress = binDir && *binDir ? std::string(binDir) + "/Boxpress" : EDITOR_BOXPRESS_PATH;
    ASSERT_TRUE(fs::exists(boxpress)) << boxpress;
    const std::string file = fs::absolute("locked-by-boxpress.pw").string();
    fs::remove(file + ".bak");
    SavePack(SamplePack(), file);
    ASSERT_EQ(RunProgram(boxpress, file), 0);
    ASSERT_TRUE(fs::exists(file + ".bak"));

    TMapPack pack = TMapPack::NewPack();
    pack.Maps[0].Set(1, 1, 12);
    const TMapPack before = pack;
    const auto msg = OpenPackFile(file, pack);
    ASSERT_TRUE(msg.has_value());
    EXPECT_FALSE(msg->Success);
    EXPECT_EQ(msg->Text, PackMsg::Locked);
    EXPECT_EQ(pack.Maps, before.Maps);  // the maps in the editor stay
    EXPECT_EQ(pack.FileName, file);

    // The backup is the unlocked pack and still opens, notes and all.
    EXPECT_TRUE(OpenPackFile(file + ".bak", pack)->Success);
    EXPECT_EQ(pack.Notes, SamplePack().Notes);
}
#endif

// The shipped pack cut by 46 bytes in its trailer: the game's loader (and so
// mapcheck) and the editor refuse it; recovery gives back every map, notes and
// all, so that saving them writes the shipped file again byte for byte.
TEST_F(EditorCrossCheck, ACutShippedPackIsRefusedAndRecoveredWhole) {
    const char* binDir = std::getenv("PW_BIN_DIR");
    ASSERT_TRUE(binDir && fs::exists(std::string(binDir) + "/Main.pw"));
    TMemoryStream shipped;
    shipped.LoadFromFile(std::string(binDir) + "/Main.pw");
    const std::vector<uint8_t>& whole = shipped.Bytes();
    const std::string file = fs::absolute("cut-main.pw").string();
    {
        TMemoryStream cut(std::vector<uint8_t>(whole.begin(), whole.end() - 46));
        cut.SaveToFile(file);
    }
    TMaps maps;
    EXPECT_FALSE(maps.Load(file));
    TMapPack refused;
    EXPECT_FALSE(OpenPackFile(file, refused)->Success);

    TMaps intact;
    ASSERT_TRUE(intact.Load(std::string(binDir) + "/Main.pw"));
    const TPackRecovery r = RecoverPack(whole.data(), whole.size() - 46);
    EXPECT_EQ(r.MapsFound, intact.MapCount());
    EXPECT_EQ(BuildPackImage(r.Pack), whole);
}

// What the editor keeps without knowing it reaches the game unchanged: a
// cell code no block has, and an entry of another tool beside the maps.
TEST_F(EditorCrossCheck, UnknownCodesAndEntriesReachTheGame) {
    TMapPack pack = SamplePack();
    pack.Maps[2].Set(3, 4, CellOfCode('z'));
    pack.OtherEntries = {{"extra.txt", "notes of the author\r\n"}};
    const std::string file = fs::absolute("kept.pw").string();
    SavePack(pack, file);
    TMaps maps;
    ASSERT_TRUE(maps.Load(file));
    ASSERT_EQ(maps.MapCount(), 3);
    EXPECT_EQ(maps.Map(2)->GetStoredTile(3, 4) & 0xFF, static_cast<uint32_t>('z'));
}
