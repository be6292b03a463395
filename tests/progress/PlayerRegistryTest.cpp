/*
 * Exercises the player registry through its public calls and its file format. Players and level
 * packs are added under names compared without regard to letter case, and both draw on one ID
 * counter. Progress blocks are written and read per player and pack, and Save and Load are checked
 * against a byte-exact PREG layout built with TBytesBuilder. Load is also tested on the VEV4
 * archive layout and on truncated, oversized and unknown files: each failure must leave the
 * registry empty and move the file to a free .bad name. Save is tested through its temporary file
 * and the overridable ReplaceSavedFile step.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Logger.h"
#include "PlayerRegistry.h"
#include "ProgressTestSupport.h"

namespace {

// Source tags carried by the registry's log lines. The tests wrap them in the bracket the log
// uses: round for verbose steps, square for refusals and warnings, and curly for file errors. A
// change to either the tag or the bracket breaks the match.
const std::string AddSrc = "PlayerRegistryUnit, TPlayerRegistry.AddPlayer";
const std::string WriteSrc = "PlayerRegistryUnit, TPlayerRegistry.WriteData";
const std::string ReadSrc = "PlayerRegistryUnit, TPlayerRegistry.ReadData";
const std::string LoadSrc = "PlayerRegistryUnit, TPlayerRegistry.Load";

// Returns a copy of the block stored for the named player and pack, looked up through their IDs.
// When FindData finds no record the result is empty, so an empty TBytes cannot tell a missing
// record from an empty one. Tests that need that difference check Datas directly.
TBytes BlockOf(TPlayerRegistry& reg, const std::string& player, const std::string& pack) {
    TProgressData* d = reg.FindData(reg.GetPlayerID(player), reg.GetLevelPackID(pack));
    return d ? d->Data.Bytes() : TBytes{};
}

// A small registry that uses every field: two players (one with an extra
// text), a pack, a progress block and a record of a deleted player.
void FillSample(TPlayerRegistry& reg) {
    // The trailing numbers are the IDs taken from the shared counter. The pack sits between the
    // players, so the file shows player IDs 0 and 2 with pack 1 between them.
    ASSERT_TRUE(reg.AddPlayer("Anna", "x"));     // 0
    ASSERT_TRUE(reg.AddLevelPack("first.pw"));   // 1
    ASSERT_TRUE(reg.AddPlayer("Bob"));           // 2
    ASSERT_TRUE(reg.AddPlayer("Gone"));          // 3
    // Only the first two states are nonzero, so the saved block is two bytes long even though four
    // were written.
    const uint8_t states[] = {2, 1, 0, 0};
    ASSERT_TRUE(reg.WriteData("Anna", "first.pw", 0, 4, states));
    const uint8_t one = 1;
    // Writing at position 2 pads the two positions before it, giving Gone the block 0, 0, 1.
    ASSERT_TRUE(reg.WriteData("Gone", "first.pw", 2, 1, &one));
    // Deleting the player removes only its player entry. The progress record under ID 3 stays and
    // is saved as the second record of SampleFile.
    ASSERT_TRUE(reg.DeletePlayer("Gone"));
}

// The sample above, byte by byte, as the file stores it.
TBytes SampleFile() {
    // The layout, traced from the builder, has these parts in order. First comes the tag, then
    // NextID 4 as I32, then a U16 player count followed by each player's ID, name and extra text.
    // Next comes a U16 pack count followed by each pack's ID and name. Last comes a U16 record
    // count followed by each record's player ID, pack ID, I32 block length and the block bytes.
    // Bob's empty extra text is still stored, as a text of length zero.
    return TBytesBuilder()
        .Raw("PREG")
        .I32(4)
        .U16(2)
        .I32(0).Text("Anna").Text("x")
        .I32(2).Text("Bob").Text("")
        .U16(1)
        .I32(1).Text("first.pw")
        .U16(2)
        .I32(0).I32(1).I32(2).Bytes({2, 1})  // trailing zeros dropped
        .I32(3).I32(1).I32(3).Bytes({0, 0, 1})
        .Out;
}

}  // namespace

using PlayerRegistry = TProgressTest;

// IDs are handed out in order of addition across both kinds, so a pack added between two players
// takes the ID in between. An unknown name yields -1.
TEST_F(PlayerRegistry, PlayersAndPacksShareOneIDCounter) {
    TPlayerRegistry reg;
    EXPECT_EQ(reg.NextID, 0);
    EXPECT_TRUE(reg.AddPlayer("Anna"));
    EXPECT_TRUE(reg.AddLevelPack("first.pw"));
    EXPECT_TRUE(reg.AddPlayer("Bob"));
    EXPECT_EQ(reg.GetPlayerID("Anna"), 0);
    EXPECT_EQ(reg.GetLevelPackID("first.pw"), 1);
    EXPECT_EQ(reg.GetPlayerID("Bob"), 2);
    EXPECT_EQ(reg.NextID, 3);
    EXPECT_EQ(reg.GetPlayerID("Nobody"), -1);
    EXPECT_EQ(reg.GetLevelPackID("none.pw"), -1);
}

// Verbose turns on the round-bracket trace, which quotes the extra text and leaves it empty when
// none is given. Refused duplicates are logged in square brackets.
TEST_F(PlayerRegistry, NamesAreUniqueIgnoringLetterCase) {
    TLogCapture cap;
    TPlayerRegistry reg;
    reg.Verbose = true;
    EXPECT_TRUE(reg.AddPlayer("Anna", "x"));
    EXPECT_FALSE(reg.AddPlayer("aNNA"));
    EXPECT_TRUE(reg.AddLevelPack("First.pw"));
    EXPECT_FALSE(reg.AddLevelPack("FIRST.PW"));
    EXPECT_EQ(reg.PlayerCount(), 1);
    EXPECT_EQ(reg.LevelPacks.size(), 1u);
    // FindPlayer returns the stored object itself, so the check compares pointers.
    EXPECT_EQ(reg.FindPlayer("anna"), reg.Players[0].get());
    EXPECT_EQ(reg.NextID, 2);  // refused additions use no ID

    EXPECT_TRUE(cap.Contains("(" + AddSrc + ") Addplayer('Anna','x')"));
    EXPECT_TRUE(cap.Contains("(" + AddSrc + ") Player added. ID=0"));
    EXPECT_TRUE(cap.Contains("(" + AddSrc + ") Addplayer('aNNA','')"));
    EXPECT_TRUE(cap.Contains("[" + AddSrc + "] AddPlayer failed."));
}

// With Verbose off, neither the refused duplicate nor a padded write leaves any log line. The
// ReadData warnings tested below appear even in this quiet mode.
TEST_F(PlayerRegistry, QuietUnlessVerbose) {
    TLogCapture cap;
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddPlayer("Anna");
    reg.AddLevelPack("p");
    const uint8_t b = 1;
    reg.WriteData("Anna", "p", 3, 1, &b);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(PlayerRegistry, WriteDataPadsWithZerosAndLogsEachStep) {
    TLogCapture cap;
    TPlayerRegistry reg;
    reg.Verbose = true;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    // Drops the lines logged by the two additions, so the expected list holds only the WriteData
    // trace.
    cap.Clear();
    const uint8_t bytes[] = {7, 8};
    ASSERT_TRUE(reg.WriteData("Anna", "first.pw", 10, 2, bytes));
    // Worked numbers: the current size is 0, so the padding is 10 - 0 = 10 zeros, and the size
    // after writing is 10 + 2 = 12.
    EXPECT_EQ(BlockOf(reg, "Anna", "first.pw"), (TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8}));
    const std::vector<std::string> expected = {
        "(" + WriteSrc + ") WriteData('Anna','first.pw',10,2)",
        "(" + WriteSrc + ") PlayerID=0",
        "(" + WriteSrc + ") LevelPackID=1",
        "(" + WriteSrc + ") No data record for this combination, creating a new one.",
        "(" + WriteSrc + ") Data current size: 0",
        "(" + WriteSrc + ") Padding with 10 bytes of zeroes.",
        "(" + WriteSrc + ") Writing data.",
        "(" + WriteSrc + ") Data size after writing: 12",
    };
    EXPECT_EQ(cap.Lines(), expected);

    // Overwriting inside the block neither pads nor grows it.
    const uint8_t nine = 9;
    // Names match ignoring case here too. Position 1 lies inside the 12-byte block, so the byte is
    // replaced in place and the existing record is reused.
    ASSERT_TRUE(reg.WriteData("ANNA", "FIRST.PW", 1, 1, &nine));
    EXPECT_EQ(BlockOf(reg, "Anna", "first.pw"), (TBytes{0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8}));
    EXPECT_EQ(reg.Datas.size(), 1u);
}

TEST_F(PlayerRegistry, SaveDropsTrailingZerosAndReadingRestoresThem) {
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    const uint8_t seven = 7, zero = 0;
    ASSERT_TRUE(reg.WriteData("Anna", "first.pw", 10, 1, &seven));
    // Saving drops the trailing zeros, so the 21-byte block is stored as 11 bytes ending with the
    // 7 at position 10.
    ASSERT_TRUE(reg.WriteData("Anna", "first.pw", 20, 1, &zero));  // block is 21 bytes now
    ASSERT_TRUE(reg.Save(Path("reg.vmu")));

    const TBytes file = ReadFileBytes(Path("reg.vmu"));
    // The record is the last thing in the file: player 0, pack 1, length 11, then the bytes.
    // Comparing the file's tail checks it without restating the header.
    const TBytes tail = TBytesBuilder().I32(0).I32(1).I32(11).Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}).Out;
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(TBytes(file.end() - tail.size(), file.end()), tail);

    TPlayerRegistry again;
    ASSERT_TRUE(again.Load(Path("reg.vmu")));
    uint8_t out[25];
    // 0xEE marks bytes the read failed to touch. Each of the 25 must come back 0 except position
    // 10.
    std::fill(std::begin(out), std::end(out), 0xEE);
    ASSERT_TRUE(again.ReadData("Anna", "first.pw", 0, 25, out));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(out[i], i == 10 ? 7 : 0) << "byte " << i;
    // Reading up to position 25 grows the stored block from the 11 loaded bytes to 25.
    EXPECT_EQ(BlockOf(again, "Anna", "first.pw").size(), 25u);
}

TEST_F(PlayerRegistry, ReadingPastTheStoredBytesGivesZerosAndGrowsTheBlock) {
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    const uint8_t five[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(reg.WriteData("Anna", "first.pw", 0, 5, five));
    uint8_t b = 0xEE;
    // Reading 1 byte at position 40 from a 5-byte block yields 0 and zero-pads the block to 41
    // bytes. The first five bytes stay as written, as the next read shows.
    ASSERT_TRUE(reg.ReadData("Anna", "first.pw", 40, 1, &b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(BlockOf(reg, "Anna", "first.pw").size(), 41u);
    uint8_t first[2];
    ASSERT_TRUE(reg.ReadData("Anna", "first.pw", 3, 2, first));
    EXPECT_EQ(first[0], 4);
    EXPECT_EQ(first[1], 5);
}

TEST_F(PlayerRegistry, ReadDataOfAMissingPartWarnsEvenWhenQuiet) {
    // Each case fails at a different lookup: an unknown player, an unknown pack, or two known
    // names with no record. The last holds for second.pw because only first.pw was written.
    struct TCase {
        std::string Player, Pack, Warning;
    } cases[] = {
        {"Nobody", "first.pw", "Player not found. (Nobody, first.pw)"},
        {"Anna", "none.pw", "LevelPack not found. (Anna, none.pw)"},
        {"Anna", "second.pw", "Data record not found. (Anna, second.pw)"},
    };
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    reg.AddLevelPack("second.pw");
    const uint8_t one = 1;
    reg.WriteData("Anna", "first.pw", 0, 1, &one);
    for (const auto& c : cases) {
        TLogCapture cap;
        uint8_t b = 0x55;
        EXPECT_FALSE(reg.ReadData(c.Player, c.Pack, 0, 1, &b)) << c.Warning;
        // The failed read leaves the output byte untouched, and ClearData refuses the same pair.
        EXPECT_EQ(b, 0x55);
        EXPECT_TRUE(cap.Contains("[" + ReadSrc + "] " + c.Warning)) << c.Warning;
        EXPECT_FALSE(reg.ClearData(c.Player, c.Pack));
    }
    EXPECT_EQ(reg.Datas.size(), 1u);  // reading never creates a record
}

TEST_F(PlayerRegistry, WriteDataNeedsAKnownPlayerAndPack) {
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    const uint8_t one = 1;
    // No record is created when either name is unknown, so Datas stays empty.
    EXPECT_FALSE(reg.WriteData("Nobody", "first.pw", 0, 1, &one));
    EXPECT_FALSE(reg.WriteData("Anna", "none.pw", 0, 1, &one));
    EXPECT_TRUE(reg.Datas.empty());
}

TEST_F(PlayerRegistry, PositionsAndCountsOutsideTheBlockRangeAreRefused) {
    TLogCapture cap;
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    uint8_t b = 1;
    // The cases are a negative position, a negative count, a position at INT32_MAX, and INT32_MAX
    // - 3 plus 5. In the last two the block would end past INT32_MAX. Each is refused by both
    // WriteData and ReadData before any record is created.
    const std::pair<int32_t, int32_t> bad[] = {{-1, 1}, {0, -1}, {INT32_MAX, 1}, {INT32_MAX - 3, 5}};
    for (auto [position, count] : bad) {
        EXPECT_FALSE(reg.WriteData("Anna", "first.pw", position, count, &b)) << position << "," << count;
        EXPECT_FALSE(reg.ReadData("Anna", "first.pw", position, count, &b)) << position << "," << count;
    }
    EXPECT_TRUE(reg.Datas.empty());
    // The refusal is logged without Verbose, in square brackets.
    EXPECT_TRUE(cap.Contains("[" + WriteSrc + "] Invalid position or count. (Anna, first.pw)"));
}

TEST_F(PlayerRegistry, ClearDataEmptiesTheBlock) {
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddLevelPack("first.pw");
    const uint8_t b[] = {2, 2, 2};
    reg.WriteData("Anna", "first.pw", 0, 3, b);
    // ClearData matches the player name ignoring case and empties the block, but it keeps the
    // record.
    EXPECT_TRUE(reg.ClearData("anna", "first.pw"));
    EXPECT_TRUE(BlockOf(reg, "Anna", "first.pw").empty());
    EXPECT_EQ(reg.Datas.size(), 1u);
}

TEST_F(PlayerRegistry, PlayerListOperations) {
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    reg.AddPlayer("Bob");
    std::string name = "unchanged";
    // 2 and -1 match neither of the two players. A failed lookup leaves name unchanged.
    EXPECT_FALSE(reg.GetPlayerName(2, name));
    EXPECT_FALSE(reg.GetPlayerName(-1, name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(reg.GetPlayerName(1, name));
    EXPECT_EQ(name, "Bob");

    EXPECT_FALSE(reg.RenamePlayer(2, "Carl"));
    EXPECT_FALSE(reg.RenamePlayer(1, "ANNA"));  // would make two players of one name
    EXPECT_TRUE(reg.RenamePlayer(1, "BOB"));    // its own name in other letters is fine
    EXPECT_TRUE(reg.RenamePlayer(1, "Carl"));
    EXPECT_EQ(reg.GetPlayerID("Carl"), 1);
    EXPECT_EQ(reg.GetPlayerID("Bob"), -1);

    // Bob was renamed, so the old name no longer matches. Deletion then matches "carl" ignoring
    // case.
    EXPECT_FALSE(reg.DeletePlayer("Bob"));
    EXPECT_TRUE(reg.DeletePlayer("carl"));
    EXPECT_EQ(reg.PlayerCount(), 1);
    EXPECT_TRUE(reg.AddPlayer("Carl"));
    EXPECT_EQ(reg.GetPlayerID("Carl"), 2);  // a new ID, never the old one

    reg.AddLevelPack("first.pw");
    EXPECT_FALSE(reg.DeleteLevelPack("second.pw"));
    // Packs are deleted by name ignoring case, just like players.
    EXPECT_TRUE(reg.DeleteLevelPack("FIRST.pw"));
    EXPECT_TRUE(reg.LevelPacks.empty());
}

TEST_F(PlayerRegistry, SaveWritesThePREGLayoutExactly) {
    TPlayerRegistry reg;
    FillSample(reg);
    ASSERT_TRUE(reg.Save(Path("reg.vmu")));
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu")), SampleFile());
    // Save writes through reg.vmu.tmp, which no longer exists once the save succeeds.
    EXPECT_FALSE(fs::exists(Path("reg.vmu.tmp")));

    // An empty registry is the bare frame.
    TPlayerRegistry empty;
    ASSERT_TRUE(empty.Save(Path("empty.vmu")));
    // With no players, packs or records, the file is the tag, NextID 0 and three zero counts.
    EXPECT_EQ(ReadFileBytes(Path("empty.vmu")), TBytesBuilder().Raw("PREG").I32(0).U16(0).U16(0).U16(0).Out);
}

TEST_F(PlayerRegistry, LoadReadsBackEverythingInOrder) {
    WriteFileBytes(Path("reg.vmu"), SampleFile());
    TPlayerRegistry reg;
    ASSERT_TRUE(reg.Load(Path("reg.vmu")));
    // NextID 4 is taken from the file as stored, since it already exceeds the highest ID in use,
    // 3.
    EXPECT_EQ(reg.NextID, 4);
    ASSERT_EQ(reg.PlayerCount(), 2);
    EXPECT_EQ(reg.Players[0]->Name, "Anna");
    EXPECT_EQ(reg.Players[0]->Extra, "x");
    EXPECT_EQ(reg.Players[1]->Name, "Bob");
    EXPECT_EQ(reg.Players[1]->ID, 2);
    ASSERT_EQ(reg.LevelPacks.size(), 1u);
    EXPECT_EQ(reg.LevelPacks[0]->ID, 1);
    ASSERT_EQ(reg.Datas.size(), 2u);
    EXPECT_EQ(reg.Datas[1]->PlayerID, 3);  // the deleted player's record stays
    EXPECT_EQ(reg.Datas[1]->Data.Bytes(), (TBytes{0, 0, 1}));
    EXPECT_EQ(BlockOf(reg, "Anna", "first.pw"), (TBytes{2, 1}));
    // A saved copy is the same file again.
    ASSERT_TRUE(reg.Save(Path("copy.vmu")));
    // Saving the loaded registry reproduces the same bytes, which shows that Load keeps the order
    // of players, packs and records.
    EXPECT_EQ(ReadFileBytes(Path("copy.vmu")), SampleFile());
}

TEST_F(PlayerRegistry, EmptyOrNegativeBlockLengthsReadAsEmptyBlocks) {
    // Record 1 has length 0 and record 2 has length -7, and neither is followed by bytes. The file
    // still loads, because no bytes are consumed for either block.
    WriteFileBytes(Path("reg.vmu"), TBytesBuilder()
                                        .Raw("PREG").I32(2)
                                        .U16(1).I32(0).Text("Anna").Text("")
                                        .U16(1).I32(1).Text("p")
                                        .U16(2).I32(0).I32(1).I32(0).I32(5).I32(1).I32(-7)
                                        .Out);
    TPlayerRegistry reg;
    // The file's NextID is 2, but record 2 names player ID 5, so after loading NextID must be 5 +
    // 1 = 6.
    ASSERT_TRUE(reg.Load(Path("reg.vmu")));
    ASSERT_EQ(reg.Datas.size(), 2u);
    EXPECT_EQ(reg.Datas[0]->Data.Size(), 0);
    EXPECT_EQ(reg.Datas[1]->Data.Size(), 0);
    EXPECT_EQ(reg.NextID, 6);  // kept above the IDs in use, see below
}

TEST_F(PlayerRegistry, NextIDIsKeptAboveEveryIDInTheFile) {
    // A next ID that is already in use would give a new player someone else's
    // progress (here the record of the deleted player 7).
    TLogCapture cap;
    // The file stores NextID 1, but its only record names player 7. Load raises the counter to 7 +
    // 1 = 8 and logs this in square brackets.
    WriteFileBytes(Path("reg.vmu"), TBytesBuilder()
                                        .Raw("PREG").I32(1)
                                        .U16(1).I32(0).Text("Anna").Text("")
                                        .U16(1).I32(1).Text("p")
                                        .U16(1).I32(7).I32(1).I32(1).Bytes({2})
                                        .Out);
    TPlayerRegistry reg;
    ASSERT_TRUE(reg.Load(Path("reg.vmu")));
    EXPECT_EQ(reg.NextID, 8);
    EXPECT_TRUE(cap.Contains("[" + LoadSrc + "] Next ID 1 is already in use, raised to 8."));
    reg.AddPlayer("Bob");
    uint8_t b;
    // Bob takes ID 8, not 1 or 7, so no record matches Bob and pack p and the read fails.
    EXPECT_FALSE(reg.ReadData("Bob", "p", 0, 1, &b));
}

TEST_F(PlayerRegistry, MissingFileReadsNothing) {
    TLogCapture cap;
    TPlayerRegistry reg;
    // A missing file is not treated as damage: nothing is logged and no file appears under that
    // name.
    EXPECT_FALSE(reg.Load(Path("none.vmu")));
    EXPECT_EQ(reg.PlayerCount(), 0);
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_FALSE(fs::exists(Path("none.vmu")));
}

TEST_F(PlayerRegistry, OlderVEV4LayoutIsReadAndTheNextSaveWritesPREG) {
    const TBytes players = TBytesBuilder().U16(2).I32(0).Text("Anna").Text("x").I32(3).Text("Bob").Text("").Out;
    const TBytes packs = TBytesBuilder().U16(1).I32(1).Text("first.pw").Out;
    const TBytes datas = TBytesBuilder().U16(1).I32(3).I32(1).I32(3).Bytes({2, 2, 1}).Out;
    // The archive holds one entry per list, each in the same encoding as the matching PREG
    // section, plus nextid.dat holding the counter as an I32.
    WriteVEV4Registry(Path("old.vmu"),
                      {{"nextid.dat", TBytesBuilder().I32(4).Out},
                       {"players.dat", players},
                       {"levelpacks.dat", packs},
                       {"datas.dat", datas}},
                      {"datas.dat", "players.dat"});
    // Only checks that the archive was written and is longer than four bytes.
    ASSERT_EQ(ReadFileBytes(Path("old.vmu")).size() > 4, true);

    TPlayerRegistry reg;
    ASSERT_TRUE(reg.Load(Path("old.vmu")));
    EXPECT_EQ(reg.NextID, 4);
    ASSERT_EQ(reg.PlayerCount(), 2);
    EXPECT_EQ(reg.Players[0]->Extra, "x");
    // Bob keeps his stored ID 3 in the older layout as well, and is found ignoring case.
    EXPECT_EQ(reg.GetPlayerID("bob"), 3);
    EXPECT_EQ(reg.GetLevelPackID("first.pw"), 1);
    EXPECT_EQ(BlockOf(reg, "Bob", "first.pw"), (TBytes{2, 2, 1}));

    // Saving over the archive writes the PREG layout. Reloading that file gives the same block and
    // NextID.
    ASSERT_TRUE(reg.Save(Path("old.vmu")));
    const TBytes saved = ReadFileBytes(Path("old.vmu"));
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "PREG");
    TPlayerRegistry again;
    ASSERT_TRUE(again.Load(Path("old.vmu")));
    EXPECT_EQ(BlockOf(again, "Bob", "first.pw"), (TBytes{2, 2, 1}));
    EXPECT_EQ(again.NextID, 4);
}

TEST_F(PlayerRegistry, VEV4EntriesThatAreMissingMeanEmptyLists) {
    // Only levelpacks.dat is present, holding pack p with ID 0. The missing entries load as empty
    // lists, and the missing counter loads as 0.
    WriteVEV4Registry(Path("old.vmu"), {{"levelpacks.dat", TBytesBuilder().U16(1).I32(0).Text("p").Out}});
    TPlayerRegistry reg;
    ASSERT_TRUE(reg.Load(Path("old.vmu")));
    EXPECT_EQ(reg.PlayerCount(), 0);
    EXPECT_TRUE(reg.Datas.empty());
    EXPECT_EQ(reg.GetLevelPackID("P"), 0);
    EXPECT_EQ(reg.NextID, 1);  // a missing "nextid.dat" is 0, kept above pack 0

    // An archive with no entries at all still loads, as an empty registry with NextID 0.
    WriteVEV4Registry(Path("bare.vmu"), {});
    TPlayerRegistry bare;
    EXPECT_TRUE(bare.Load(Path("bare.vmu")));
    EXPECT_EQ(bare.NextID, 0);
    EXPECT_EQ(bare.PlayerCount(), 0);
}

TEST_F(PlayerRegistry, UnknownFormatIsLoggedWithItsFourBytesAndKeptAside) {
    TLogCapture cap;
    // This is the empty PREG frame with a different tag, so the tag alone makes Load refuse it.
    const TBytes bytes = TBytesBuilder().Raw("RIFF").I32(0).U16(0).U16(0).U16(0).Out;
    WriteFileBytes(Path("reg.vmu"), bytes);
    TPlayerRegistry reg;
    EXPECT_FALSE(reg.Load(Path("reg.vmu")));
    EXPECT_TRUE(cap.Contains("{" + LoadSrc + "} Unknown file format! (FourCC=\"RIFF\")"));
    EXPECT_EQ(reg.PlayerCount(), 0);
    // The refused file is moved unchanged to the first free .bad name, and BadFileName records
    // where it went.
    EXPECT_EQ(reg.BadFileName, Path("reg.vmu.bad"));
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu.bad")), bytes);
    EXPECT_FALSE(fs::exists(Path("reg.vmu")));
}

// Every cut of a good file ends inside some count, length or block.
TEST_F(PlayerRegistry, TruncatedFilesAreRefusedWholeAndKeptAside) {
    const TBytes good = SampleFile();
    // cut runs from 0, an empty file, up to one byte short of the whole, so every truncation point
    // is tried, including cuts inside the tag.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        TLogCapture cap;
        const TBytes bytes(good.begin(), good.begin() + cut);
        // Removing the previous pass's copy keeps reg.vmu.bad free. Otherwise Load would choose
        // reg.vmu.bad2, and the check below would read the wrong file.
        fs::remove(Path("reg.vmu.bad"));
        WriteFileBytes(Path("reg.vmu"), bytes);
        TPlayerRegistry reg;
        EXPECT_FALSE(reg.Load(Path("reg.vmu")));
        EXPECT_EQ(reg.PlayerCount(), 0);
        EXPECT_TRUE(reg.LevelPacks.empty());
        EXPECT_TRUE(reg.Datas.empty());
        // A failed load keeps nothing, not even the NextID read from the first bytes.
        EXPECT_EQ(reg.NextID, 0);
        // Only part of the line is matched, because the reason after the path differs from cut to
        // cut.
        EXPECT_TRUE(cap.ContainsPart("{" + LoadSrc + "} Damaged registry file! (" + Path("reg.vmu") + ": "));
        EXPECT_TRUE(cap.Contains("[" + LoadSrc + "] Damaged registry file kept as " + Path("reg.vmu.bad") +
                                 "; starting with an empty registry."));
        EXPECT_EQ(ReadFileBytes(Path("reg.vmu.bad")), bytes);
        EXPECT_FALSE(fs::exists(Path("reg.vmu")));
    }
}

TEST_F(PlayerRegistry, CountsAndLengthsPastTheEndAreCorrupt) {
    // Each file stops short of what a count or length promises. The first announces three players
    // but holds one, the second gives a 60000-byte name followed by 4 bytes, and the third gives a
    // 0x7FFFFFFF-byte block followed by one byte.
    struct TCase {
        const char* Name;
        TBytes Bytes;
        const char* Reason;
    } cases[] = {
        {"player count", TBytesBuilder().Raw("PREG").I32(1).U16(3).I32(0).Text("Anna").Text("").Out,
         "ends inside player 2 of 3"},
        {"name length", TBytesBuilder().Raw("PREG").I32(1).U16(1).I32(0).U16(60000).Raw("Anna").Out,
         "ends inside the name of player 1 of 1 (60000 bytes needed, 4 left)"},
        {"block length",
         TBytesBuilder().Raw("PREG").I32(2).U16(0).U16(0).U16(1).I32(0).I32(1).I32(0x7FFFFFFF).Bytes({1}).Out,
         "ends inside the bytes of data record 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture cap;
        WriteFileBytes(Path("reg.vmu"), c.Bytes);
        // Cleared on each pass so the expected .bad name stays free.
        fs::remove(Path("reg.vmu.bad"));
        TPlayerRegistry reg;
        EXPECT_FALSE(reg.Load(Path("reg.vmu")));
        EXPECT_EQ(reg.PlayerCount(), 0);
        EXPECT_TRUE(reg.Datas.empty());
        EXPECT_TRUE(cap.ContainsPart(c.Reason));
        EXPECT_EQ(ReadFileBytes(Path("reg.vmu.bad")), c.Bytes);
    }
}

TEST_F(PlayerRegistry, DamagedVEV4FilesAreKeptAsideToo) {
    // The VEV4 tag followed by text that is not an archive.
    const TBytes garbage = TBytesBuilder().Raw("VEV4").Raw("not an archive at all").Out;
    WriteFileBytes(Path("a.vmu"), garbage);
    // A sound archive whose "datas.dat" counts two records but holds one.
    WriteVEV4Registry(Path("b.vmu"),
                      {{"players.dat", TBytesBuilder().U16(1).I32(0).Text("Anna").Text("").Out},
                       {"datas.dat", TBytesBuilder().U16(2).I32(0).I32(1).I32(1).Bytes({2}).Out}});
    // Read before loading, so the .bad copy can be compared with the bytes that were on disk.
    const TBytes b = ReadFileBytes(Path("b.vmu"));
    for (const char* name : {"a.vmu", "b.vmu"}) {
        SCOPED_TRACE(name);
        TLogCapture cap;
        TPlayerRegistry reg;
        EXPECT_FALSE(reg.Load(Path(name)));
        EXPECT_EQ(reg.PlayerCount(), 0);
        EXPECT_TRUE(cap.ContainsPart("{" + LoadSrc + "} Damaged registry file! ("));
        EXPECT_TRUE(fs::exists(Path(name) + ".bad"));
        EXPECT_FALSE(fs::exists(Path(name)));
    }
    EXPECT_EQ(ReadFileBytes(Path("a.vmu.bad")), garbage);
    EXPECT_EQ(ReadFileBytes(Path("b.vmu.bad")), b);
}

TEST_F(PlayerRegistry, AnEarlierDamagedFileIsNeverOverwritten) {
    // reg.vmu.bad is already taken, so the damaged file goes to reg.vmu.bad2 and the older copy
    // keeps its bytes.
    WriteFileBytes(Path("reg.vmu.bad"), {'o', 'l', 'd'});
    WriteFileBytes(Path("reg.vmu"), {'P', 'R', 'E', 'G', 1});
    TPlayerRegistry reg;
    EXPECT_FALSE(reg.Load(Path("reg.vmu")));
    EXPECT_EQ(reg.BadFileName, Path("reg.vmu.bad2"));
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu.bad")), (TBytes{'o', 'l', 'd'}));
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu.bad2")), (TBytes{'P', 'R', 'E', 'G', 1}));
    // The next save writes a fresh file and leaves both alone.
    reg.AddPlayer("Anna");
    // The save writes reg.vmu anew and touches neither .bad file.
    ASSERT_TRUE(reg.Save(Path("reg.vmu")));
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu.bad2")), (TBytes{'P', 'R', 'E', 'G', 1}));
}

// Stands for a crash after the new file is complete but before it replaces
// the old one: the temporary file stays behind, the rename never happens.
class TCrashingRegistry : public TPlayerRegistry {
protected:
    // Save reports this failure with the "Cannot replace" error checked below.
    bool ReplaceSavedFile(const std::string&, const std::string&) override { return false; }
};

TEST_F(PlayerRegistry, ACrashBeforeTheReplaceKeepsTheOldFile) {
    TPlayerRegistry reg;
    FillSample(reg);
    ASSERT_TRUE(reg.Save(Path("reg.vmu")));

    TLogCapture cap;
    TCrashingRegistry crashing;
    // Loading is unaffected because only the replace step is overridden. The save then writes the
    // temporary file and fails.
    ASSERT_TRUE(crashing.Load(Path("reg.vmu")));
    crashing.AddPlayer("Zed");
    EXPECT_FALSE(crashing.Save(Path("reg.vmu")));
    EXPECT_TRUE(cap.Contains("{PlayerRegistryUnit, TPlayerRegistry.Save} Cannot replace the registry file! (" +
                             Path("reg.vmu") + ")"));
    // The old file still holds the sample, without Zed.
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu")), SampleFile());
    EXPECT_TRUE(fs::exists(Path("reg.vmu.tmp")));

    // The leftover temporary file is neither read nor in the way of the next save.
    TPlayerRegistry after;
    ASSERT_TRUE(after.Load(Path("reg.vmu")));
    EXPECT_EQ(after.GetPlayerID("Zed"), -1);
    after.AddPlayer("Zed");
    ASSERT_TRUE(after.Save(Path("reg.vmu")));
    EXPECT_FALSE(fs::exists(Path("reg.vmu.tmp")));
    TPlayerRegistry last;
    ASSERT_TRUE(last.Load(Path("reg.vmu")));
    // Zed takes ID 4 because the sample's NextID is 4, and the crashed save's Zed never reached
    // reg.vmu.
    EXPECT_EQ(last.GetPlayerID("Zed"), 4);
}

TEST_F(PlayerRegistry, ASaveThatCannotWriteFailsAndSaysSo) {
    TLogCapture cap;
    TPlayerRegistry reg;
    reg.AddPlayer("Anna");
    // Writing into a folder that does not exist fails, and the failure is logged as an error in
    // braces.
    EXPECT_FALSE(reg.Save(Path("no/such/folder/reg.vmu")));
    EXPECT_TRUE(cap.ContainsPart("{PlayerRegistryUnit, TPlayerRegistry.Save} Cannot write the registry file! ("));
}

TEST_F(PlayerRegistry, WhatTheFileCannotHoldIsRefused) {
    TLogCapture cap;
    // MaxNameLength is the most a 16-bit text length can hold, 65535, as the message shows. One
    // byte more is refused for names, extra texts, pack names and renames.
    const std::string longName(TPlayerRegistry::MaxNameLength + 1, 'n');
    const std::string longest(TPlayerRegistry::MaxNameLength, 'n');
    TPlayerRegistry reg;
    EXPECT_FALSE(reg.AddPlayer(longName));
    EXPECT_FALSE(reg.AddPlayer("Anna", longName));
    EXPECT_FALSE(reg.AddLevelPack(longName));
    EXPECT_TRUE(reg.AddPlayer(longest, longest));
    EXPECT_FALSE(reg.RenamePlayer(0, longName));
    EXPECT_EQ(reg.PlayerCount(), 1);
    EXPECT_TRUE(reg.LevelPacks.empty());
    EXPECT_TRUE(cap.Contains("[" + AddSrc + "] Cannot add player: a text is longer than 65535 bytes."));

    // The longest names go through the file unharmed.
    ASSERT_TRUE(reg.Save(Path("long.vmu")));
    TPlayerRegistry back;
    ASSERT_TRUE(back.Load(Path("long.vmu")));
    ASSERT_EQ(back.PlayerCount(), 1);
    EXPECT_EQ(back.Players[0]->Name, longest);
    EXPECT_EQ(back.Players[0]->Extra, longest);
}

TEST_F(PlayerRegistry, NoMoreThan65535RecordsOfAKind) {
    TPlayerRegistry reg;
    reg.AddLevelPack("p");
    // Players are pushed straight into the list to reach MaxRecords without 65535 logged
    // additions. NewID still hands out their IDs, so NextID stays above them.
    for (size_t i = 0; i < TPlayerRegistry::MaxRecords; ++i) {
        auto p = std::make_unique<TPlayerData>();
        p->ID = reg.NewID();
        p->Name = "P" + std::to_string(i);
        reg.Players.push_back(std::move(p));
    }
    for (size_t i = 0; i < TPlayerRegistry::MaxRecords; ++i) {
        auto d = std::make_unique<TProgressData>();
        d->PlayerID = static_cast<int32_t>(i) + 1;
        d->LevelPackID = 99;  // no pack of this ID: P0 has no record in "p" yet
        reg.Datas.push_back(std::move(d));
    }
    TLogCapture cap;
    EXPECT_FALSE(reg.AddPlayer("OneTooMany"));
    EXPECT_TRUE(cap.Contains("[" + AddSrc + "] Cannot add player: the registry already holds 65535 of them."));
    const uint8_t b = 1;
    EXPECT_FALSE(reg.WriteData("P0", "p", 0, 1, &b));  // would be record 65536
    ASSERT_TRUE(reg.Save(Path("full.vmu")));
    TPlayerRegistry back;
    // 65535 of each still fits the 16-bit counts, so the registry saves and loads.
    ASSERT_TRUE(back.Load(Path("full.vmu")));
    EXPECT_EQ(back.PlayerCount(), 65535);
    EXPECT_EQ(back.Datas.size(), 65535u);

    // More than the file can count (possible only by loading twice) is not saved cut short.
    ASSERT_TRUE(back.Load(Path("full.vmu")));
    EXPECT_FALSE(back.Save(Path("full.vmu")));
    EXPECT_TRUE(cap.ContainsPart("Registry too large for its file format, not saved!"));
    TPlayerRegistry still;
    ASSERT_TRUE(still.Load(Path("full.vmu")));
    EXPECT_EQ(still.PlayerCount(), 65535);
}

TEST_F(PlayerRegistry, NoAdditionOnceTheIDsRunOut) {
    TPlayerRegistry reg;
    // At INT32_MAX no ID is left to hand out, so both additions fail and the counter does not
    // wrap.
    reg.NextID = INT32_MAX;
    EXPECT_FALSE(reg.AddPlayer("Anna"));
    EXPECT_FALSE(reg.AddLevelPack("p"));
    EXPECT_EQ(reg.NextID, INT32_MAX);
}

TEST_F(PlayerRegistry, ADamagedFileThatCannotBePutAsideIsNeverSavedOver) {
    // Every name for a damaged file is taken.
    WriteFileBytes(Path("reg.vmu.bad"), {'x'});
    // With .bad and .bad2 to .bad999 all taken, the test expects Load to find no free name and
    // leave BadFileName empty.
    for (int n = 2; n < 1000; ++n) WriteFileBytes(Path("reg.vmu.bad" + std::to_string(n)), {'x'});
    const TBytes damaged = {'P', 'R', 'E', 'G', 9};
    WriteFileBytes(Path("reg.vmu"), damaged);
    TLogCapture cap;
    TPlayerRegistry reg;
    EXPECT_FALSE(reg.Load(Path("reg.vmu")));
    EXPECT_TRUE(reg.BadFileName.empty());
    EXPECT_TRUE(cap.ContainsPart("{" + LoadSrc + "} Cannot put the damaged registry file aside! ("));
    reg.AddPlayer("Anna");
    // Save refuses the path whose damaged file could not be put aside, so the damaged bytes stay
    // on disk.
    EXPECT_FALSE(reg.Save(Path("reg.vmu")));
    EXPECT_EQ(ReadFileBytes(Path("reg.vmu")), damaged);
    EXPECT_TRUE(reg.Save(Path("other.vmu")));  // other files are saved as usual
}
