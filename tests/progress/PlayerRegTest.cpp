/*
 * Tests for TPlayerReg, which keeps players, level packs and each pair's map states in one
 * registry file and writes that file after every call that changes it. Each test builds a registry
 * on a file under the test folder, acts on it, then checks the result either through a second
 * TPlayerReg opened on the same file or through a bare TPlayerRegistry loaded from disk, so only
 * what was actually saved counts. The tests also cover taking over an older VEV4 file, setting
 * aside a damaged file, a failed final replace step, and the global unit that owns PlayerReg.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "Logger.h"
#include "PlayerReg.h"
#include "ProgressTestSupport.h"

namespace {

// The progress block of a pair as stored in the file's last record.
TBytes StoredBlock(const std::string& fileName, const std::string& player, const std::string& pack) {
    // A fresh TPlayerRegistry reads only what is on disk; an empty block is returned both when the
    // file fails to load and when the pair has no data record.
    TPlayerRegistry reg;
    if (!reg.Load(fileName)) return {};
    // FindData works on IDs, so both names are first turned into IDs.
    TProgressData* d = reg.FindData(reg.GetPlayerID(player), reg.GetLevelPackID(pack));
    return d ? d->Data.Bytes() : TBytes{};
}

}  // namespace

using PlayerReg_ = TProgressTest;

TEST_F(PlayerReg_, AFreshPairReadsLockedAndLogsTheMiss) {
    TPlayerReg reg(Path("Pebblewick.vmu"));
    EXPECT_TRUE(reg.Verbose);
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    TLogCapture cap;
    // A pair with no data record reads as 0, the locked state, and produces two log lines: one
    // from the registry and one from TPlayerReg.
    EXPECT_EQ(reg.GetMapState("first.pw", "Anna", 3), 0);
    EXPECT_TRUE(cap.Contains("[PlayerRegistryUnit, TPlayerRegistry.ReadData] Data record not found. (Anna, first.pw)"));
    EXPECT_TRUE(cap.Contains(
        "{PWPlayerRegistryUnit, TPlayerReg.GetMapState} PlayerRegistry read error! (PL: Anna, LP: first.pw MapNo: 3"));
    // Unknown players and packs read as locked too.
    EXPECT_EQ(reg.GetMapState("first.pw", "Nobody", 0), 0);
    EXPECT_EQ(reg.GetMapState("none.pw", "Anna", 0), 0);
}

TEST_F(PlayerReg_, MapStatesAreStoredOneBytePerMapAndSurviveARestart) {
    const std::string file = Path("Pebblewick.vmu");
    {
        TPlayerReg reg(file);
        reg.AddPlayer("Anna");
        reg.AddLevelPack("first.pw");
        EXPECT_TRUE(reg.SetMapState("first.pw", "Anna", MapCompleted, 5));
        // Setting map 5 alone stores six bytes: maps 0 to 4 are filled with 0 (locked) and map 5
        // holds 2 (completed).
        EXPECT_EQ(StoredBlock(file, "Anna", "first.pw"), (TBytes{0, 0, 0, 0, 0, 2}));
    }
    TPlayerReg again(file);
    for (int map = 0; map < 5; ++map) EXPECT_EQ(again.GetMapState("first.pw", "Anna", map), MapLocked) << map;
    EXPECT_EQ(again.GetMapState("first.pw", "Anna", 5), MapCompleted);
    // A map past the end of the stored block reads as locked rather than failing.
    EXPECT_EQ(again.GetMapState("first.pw", "Anna", 6), MapLocked);  // past the stored bytes

    again.SetMapState("first.pw", "Anna", MapOpen, 6);
    again.SetMapState("first.pw", "Anna", MapOpen, 2);
    // Map 6 grows the block by one byte, while map 2 is overwritten in place, giving
    // {0,0,1,0,0,2,1} with 1 meaning open.
    EXPECT_EQ(StoredBlock(file, "Anna", "first.pw"), (TBytes{0, 0, 1, 0, 0, 2, 1}));
}

TEST_F(PlayerReg_, EveryChangeIsSavedAtOnce) {
    const std::string file = Path("Pebblewick.vmu");
    struct TStep {
        const char* Name;
        std::function<void(TPlayerReg&)> Change;
        std::function<bool(TPlayerRegistry&)> Visible;
    } steps[] = {
        {"AddPlayer", [](TPlayerReg& r) { r.AddPlayer("Anna"); },
         [](TPlayerRegistry& r) { return r.GetPlayerID("Anna") == 0; }},
        {"AddLevelPack", [](TPlayerReg& r) { r.AddLevelPack("first.pw"); },
         [](TPlayerRegistry& r) { return r.GetLevelPackID("first.pw") == 1; }},
        {"SetMapState", [](TPlayerReg& r) { r.SetMapState("first.pw", "Anna", MapOpen, 0); },
         [](TPlayerRegistry& r) { return r.Datas.size() == 1 && r.Datas[0]->Data.Bytes() == TBytes{1}; }},
        {"RenamePlayer", [](TPlayerReg& r) { r.RenamePlayer(0, "Anne"); },
         [](TPlayerRegistry& r) { return r.GetPlayerID("Anne") == 0; }},
        {"DeleteLevelPack", [](TPlayerReg& r) { r.DeleteLevelPack("first.pw"); },
         [](TPlayerRegistry& r) { return r.LevelPacks.empty(); }},
        {"DeletePlayer", [](TPlayerReg& r) { r.DeletePlayer("Anne"); },
         [](TPlayerRegistry& r) { return r.PlayerCount() == 0 && r.Datas.size() == 1; }},
    };
    // One registry is kept through all the steps, and after each step a separate copy is loaded
    // from the file. IDs come from one shared counter, so Anna gets 0 and first.pw gets 1, and
    // after both deletions the single data record is still counted.
    TPlayerReg reg(file);
    for (const auto& step : steps) {
        step.Change(reg);
        TPlayerRegistry onDisk;
        ASSERT_TRUE(onDisk.Load(file)) << step.Name;
        EXPECT_TRUE(step.Visible(onDisk)) << step.Name;
    }
}

TEST_F(PlayerReg_, TheFileIsSavedEvenWhenTheOperationFails) {
    const std::string file = Path("Pebblewick.vmu");
    TPlayerReg reg(file);
    reg.AddPlayer("Anna");
    // The file is removed so that the file existing afterwards shows the failing call still saved.
    fs::remove(file);
    // Anna already exists, and a name differing only in letter case is refused.
    EXPECT_FALSE(reg.AddPlayer("ANNA"));
    EXPECT_TRUE(fs::exists(file));
    fs::remove(file);
    EXPECT_FALSE(reg.SetMapState("none.pw", "Anna", MapOpen, 0));
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PlayerReg_, RenameKeepsTheProgress) {
    const std::string file = Path("Pebblewick.vmu");
    {
        TPlayerReg reg(file);
        reg.AddPlayer("Anna");
        reg.AddLevelPack("first.pw");
        reg.SetMapState("first.pw", "Anna", MapCompleted, 1);
        ASSERT_TRUE(reg.RenamePlayer(0, "Anne"));
    }
    TPlayerReg reg(file);
    EXPECT_EQ(reg.GetPlayerID("Anne"), 0);
    EXPECT_EQ(reg.GetMapState("first.pw", "Anne", 1), MapCompleted);
}

TEST_F(PlayerReg_, DeleteAndAddAgainGivesANewIDAndNoOldProgress) {
    const std::string file = Path("Pebblewick.vmu");
    {
        TPlayerReg reg(file);
        reg.AddPlayer("Anna");
        reg.AddLevelPack("first.pw");
        reg.SetMapState("first.pw", "Anna", MapCompleted, 0);
        ASSERT_TRUE(reg.DeletePlayer("Anna"));
    }
    TPlayerReg reg(file);
    ASSERT_TRUE(reg.AddPlayer("Anna"));
    // IDs are not reused: after 0 for Anna and 1 for first.pw, the re-added Anna gets 2.
    EXPECT_EQ(reg.GetPlayerID("Anna"), 2);
    TLogCapture cap;
    EXPECT_EQ(reg.GetMapState("first.pw", "Anna", 0), MapLocked);
    // The old progress stays with the deleted ID and is not found for the new one.
    EXPECT_TRUE(cap.ContainsPart("Data record not found. (Anna, first.pw)"));
}

TEST_F(PlayerReg_, AnOlderVEV4FileIsTakenOverAndRewrittenAsPREG) {
    const std::string file = Path("Pebblewick.vmu");
    // The datas.dat record links player 0 to pack 1 with a two-byte block whose first byte, 2,
    // reads back as completed for map 0.
    WriteVEV4Registry(file, {{"nextid.dat", TBytesBuilder().I32(2).Out},
                             {"players.dat", TBytesBuilder().U16(1).I32(0).Text("Anna").Text("").Out},
                             {"levelpacks.dat", TBytesBuilder().U16(1).I32(1).Text("first.pw").Out},
                             {"datas.dat", TBytesBuilder().U16(1).I32(0).I32(1).I32(2).Bytes({2, 1}).Out}},
                      {"datas.dat"});
    {
        TPlayerReg reg(file);
        EXPECT_EQ(reg.GetMapState("first.pw", "Anna", 0), MapCompleted);
        reg.SetMapState("first.pw", "Anna", MapCompleted, 1);
    }
    // The change made on the VEV4 file forces a save, and the saved file starts with the PREG
    // magic.
    const TBytes bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PREG");
    TPlayerReg reg(file);
    EXPECT_EQ(reg.GetMapState("first.pw", "Anna", 0), MapCompleted);
    EXPECT_EQ(reg.GetMapState("first.pw", "Anna", 1), MapCompleted);
    // The ID counter is carried over from nextid.dat.
    EXPECT_EQ(reg.NextID, 2);
}

TEST_F(PlayerReg_, ADamagedFileStartsEmptyAndIsNotOverwritten) {
    const std::string file = Path("Pebblewick.vmu");
    // This file ends partway through its player records, so loading fails.
    const TBytes damaged = TBytesBuilder().Raw("PREG").I32(3).U16(2).I32(0).Text("Anna").Out;
    WriteFileBytes(file, damaged);
    TLogCapture cap;
    TPlayerReg reg(file);
    EXPECT_EQ(reg.PlayerCount(), 0);
    EXPECT_TRUE(cap.ContainsPart("{PlayerRegistryUnit, TPlayerRegistry.Load} Damaged registry file! ("));
    // The first save moves the damaged bytes unchanged to a ".bad" file and then writes the new
    // registry in its place.
    reg.AddPlayer("Bob");
    EXPECT_EQ(ReadFileBytes(file + ".bad"), damaged);
    TPlayerRegistry onDisk;
    ASSERT_TRUE(onDisk.Load(file));
    EXPECT_EQ(onDisk.GetPlayerID("Bob"), 0);
}

// A crash between writing the new file and putting it in place.
class TCrashingPlayerReg : public TPlayerReg {
public:
    using TPlayerReg::TPlayerReg;

protected:
    // Reporting failure here means the newly written content never takes the place of the existing
    // file.
    bool ReplaceSavedFile(const std::string&, const std::string&) override { return false; }
};

TEST_F(PlayerReg_, ACrashWhileSavingKeepsTheLastGoodProgress) {
    const std::string file = Path("Pebblewick.vmu");
    {
        TPlayerReg reg(file);
        reg.AddPlayer("Anna");
        reg.AddLevelPack("first.pw");
        reg.SetMapState("first.pw", "Anna", MapOpen, 0);
    }
    const TBytes good = ReadFileBytes(file);
    {
        TCrashingPlayerReg crashing(file);
        crashing.SetMapState("first.pw", "Anna", MapCompleted, 0);
    }
    // The file is byte for byte the one saved before the failed replace.
    EXPECT_EQ(ReadFileBytes(file), good);
    TPlayerReg reg(file);
    EXPECT_EQ(reg.GetMapState("first.pw", "Anna", 0), MapOpen);
}

TEST_F(PlayerReg_, TheUnitKeepsPebblewickVmuInTheCurrentFolder) {
    const fs::path previous = fs::current_path();
    // The unit uses a relative file name, so switching the working folder makes the file land
    // inside the test folder; the previous folder is restored before the check.
    fs::current_path(Folder);
    ASSERT_EQ(PlayerRegFileName, "Pebblewick.vmu");
    // Start creates the global PlayerReg on PlayerRegFileName, and End destroys it and sets the
    // pointer back to null.
    PlayerRegistryUnitStart();
    ASSERT_NE(PlayerReg, nullptr);
    EXPECT_TRUE(PlayerReg->Verbose);
    PlayerReg->AddPlayer("Anna");
    PlayerRegistryUnitEnd();
    EXPECT_EQ(PlayerReg, nullptr);
    fs::current_path(previous);
    EXPECT_TRUE(fs::exists(Folder / "Pebblewick.vmu"));

    // Tests (and only tests) point it elsewhere.
    PlayerRegFileName = Path("elsewhere.vmu");
    PlayerRegistryUnitStart();
    PlayerReg->AddLevelPack("first.pw");
    PlayerRegistryUnitEnd();
    // The default name is put back so that later tests, which assert it, still see Pebblewick.vmu.
    PlayerRegFileName = "Pebblewick.vmu";
    EXPECT_TRUE(fs::exists(Path("elsewhere.vmu")));
}
