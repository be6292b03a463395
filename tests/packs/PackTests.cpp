// The editor's pack writer and its two readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Blocks.h"
#include "PackMessages.h"
#include "PackReader.h"
#include "PackTestHelpers.h"
#include "PackWriter.h"
#include "Stream.h"

namespace {

// A missing file gives an empty vector, because the stream simply reads nothing.
std::vector<uint8_t> FileBytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void PutFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian read; the top byte is cast first so the shift into bit 31 is done in unsigned
// arithmetic.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The chunks of a VEV4 image: (FourCC, entry name, text).
std::vector<TTestChunk> Chunks(const std::vector<uint8_t>& b) {
    // Starts at byte 8, past the magic and the total. Each body begins with its name length byte,
    // and the walk stops at ENDS or when fewer than 8 bytes remain.
    std::vector<TTestChunk> out;
    size_t pos = 8;
    while (pos + 8 <= b.size()) {
        const std::string fourcc(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos) + 4);
        const uint32_t size = U32At(b, pos + 4);
        if (fourcc == "ENDS") break;
        const size_t nameLength = b[pos + 8];
        const auto body = b.begin() + static_cast<long>(pos) + 8;
        out.push_back({fourcc, std::string(body + 1, body + 1 + static_cast<long>(nameLength)),
                       std::string(body + 1 + static_cast<long>(nameLength), body + size)});
        // The next chunk starts 8 header bytes plus this body's size further on.
        pos += 8 + size;
    }
    return out;
}

TMapPack TwoMapPack() {
    // NewPack gives one map, and the second item and map are added together so that MapList and
    // Maps keep the same length.
    TMapPack pack = TMapPack::NewPack();
    pack.PackName = "Caves";
    pack.PackAuthor = "Ann";
    pack.MapList[0] = MakeMapItem("First", "Ann");
    pack.Maps[0].Set(0, 0, 12);  // brick wall top left
    pack.Maps[0].Set(19, 11, 4);
    pack.MapList.push_back(MakeMapItem("Second", "Bob"));
    pack.Maps.emplace_back();
    pack.Maps[1].Set(5, 6, 1);
    return pack;
}

}  // namespace

TEST(PackWriter, TwoMapsGiveMapChunksThenInfoWithLengths) {
    const std::vector<uint8_t> b = BuildPackImage(TwoMapPack());
    ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "VEV4");
    // Both the total at offset 4 and the one in the ENDS body equal the file size.
    EXPECT_EQ(U32At(b, 4), b.size());
    EXPECT_EQ(std::string(b.end() - 12, b.end() - 8), "ENDS");
    EXPECT_EQ(U32At(b, b.size() - 8), 4u);
    EXPECT_EQ(U32At(b, b.size() - 4), b.size());

    const auto chunks = Chunks(b);
    // Map entry names count from 001, while the Order lines of the info below count from 0.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].Name, "001.mpp");
    EXPECT_EQ(chunks[1].Name, "002.mpp");
    EXPECT_EQ(chunks[2].Name, "info");
    for (const auto& c : chunks) EXPECT_EQ(c.FourCC, "RAWD");
    EXPECT_EQ(chunks[2].Text, "Info\r\n  Caves\r\n  Ann\r\n\r\nOrder\r\n  0\r\n  1\r\n\r\n!END\r\n");
}

TEST(PackWriter, MapTextLayout) {
    // Cell 0,0 holds block 12, which is written as group 0023. Each row is "MP " followed by 20
    // five-byte groups, each with its trailing space: 3 + 20 × 5 = 103 bytes.
    const std::string t = BuildMapText(MakeMapItem("First", "Ann"), TwoMapPack().Maps[0]);
    const std::string head = "MAPX\r\nWI20\r\nHE13\r\nAUAnn\r\nMNFirst\r\n" + std::string("GM\x01\x64", 4) + '\0' + "\r\n";
    ASSERT_EQ(t.substr(0, head.size()), head);
    const std::string firstRow = t.substr(head.size(), t.find("\r\n", head.size()) - head.size());
    EXPECT_EQ(firstRow.substr(0, 8), "MP 0023 ");
    EXPECT_EQ(firstRow.size(), 3u + 20u * 5u);
    EXPECT_EQ(firstRow.back(), ' ');
    std::string floor = "MP";
    for (int i = 0; i < 20; ++i) floor += " 0025";
    // The floor row and the XX line close the text after the twelve rows of cells.
    EXPECT_NE(t.find("\r\n" + floor + "\r\nXX\r\n"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 4), "XX\r\n");
}

TEST(PackWriter, EntryNamesUseThreeDigits) {
    EXPECT_EQ(MapEntryName(1), "001.mpp");
    EXPECT_EQ(MapEntryName(42), "042.mpp");
    EXPECT_EQ(MapEntryName(999), "999.mpp");
}

TEST(PackWriter, OverlongNamesAreCutSoEveryLineFits) {
    TMapPack pack = TMapPack::NewPack();
    pack.PackName = std::string(400, 'p');
    // The map name hides a CR LF followed by "MPx", which would start a line of its own if it were
    // written whole.
    pack.MapList[0] = MakeMapItem(std::string(300, 'n') + "\r\nMPx", std::string(300, 'a'));
    const std::string t = BuildMapText(pack.MapList[0], pack.Maps[0]);
    size_t start = 0;
    for (size_t end; (end = t.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end + 2 - start, 255u);
    EXPECT_EQ(start, t.size());  // every line ended with CR LF, none split

    PutFile("long.pw", BuildPackImage(pack));
    TMapPack back = TMapPack::NewPack();
    ASSERT_TRUE(OpenPackFile("long.pw", back)->Success);
    // Each line is a 2-byte prefix (MN, AU or the two spaces of the pack name), 251 bytes of text
    // and the CR LF, 255 in all; the CR LF inside the name lay beyond the cut.
    EXPECT_EQ(back.MapList[0], MakeMapItem(std::string(251, 'n'), std::string(251, 'a')));
    EXPECT_EQ(back.PackName, std::string(251, 'p'));
}

TEST(PackWriter, MoreThan999MapsAreRefused) {
    TMapPack pack = TMapPack::NewPack();
    pack.Maps.resize(1000);
    pack.MapList.resize(1000, MakeMapItem("m", "a"));
    // Entry names have three digits and stop at 999, so a thousandth map cannot be named and the
    // build throws.
    EXPECT_THROW(BuildPackImage(pack), std::length_error);
}

TEST(PackWriter, FailedSaveKeepsThePreviousFile) {
    const std::string name = "keep.pw";
    PutFile(name, {'o', 'l', 'd'});
    std::filesystem::remove_all(name + ".tmp");
    // SavePack goes through name + ".tmp". With a directory in its way it throws EStreamError, and
    // the three-byte file must come through unchanged.
    std::filesystem::create_directory(name + ".tmp");  // the temporary file cannot be made
    EXPECT_THROW(SavePack(TwoMapPack(), name), EStreamError);
    EXPECT_EQ(FileBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
    std::filesystem::remove_all(name + ".tmp");
}

TEST(PackReader, SavedPackReadsBackTheSameModel) {
    TMapPack pack = TwoMapPack();
    // Row 0 of the second map gets each block number once, so every block's code goes through a
    // save and a read.
    for (int b = 0; b < BlockCount; ++b) pack.Maps[1].Set(b, 0, static_cast<uint8_t>(b));
    SavePack(pack, "round.pw");

    TMapPack back = TMapPack::NewPack();
    const auto msg = OpenPackFile("round.pw", back);
    ASSERT_TRUE(msg.has_value());
    EXPECT_TRUE(msg->Success);
    EXPECT_EQ(msg->Text, PackMsg::Loaded);
    // FileName is the path as it was given, not made absolute.
    EXPECT_EQ(back.FileName, "round.pw");
    EXPECT_EQ(back.PackName, "Caves");
    EXPECT_EQ(back.PackAuthor, "Ann");
    EXPECT_EQ(back.MapList, pack.MapList);
    EXPECT_EQ(back.Maps, pack.Maps);
}

TEST(PackReader, EmptyPackNameAndAuthorGetDefaults) {
    TMapPack pack = TMapPack::NewPack();
    TMemoryStream s(BuildPackImage(pack));
    TMapPack back;
    // NewPack leaves the name and author empty; the reader fills in the defaults when it finds
    // them empty.
    ASSERT_TRUE(ReadPack(s, back).Success);
    EXPECT_EQ(back.PackName, "Untitled Level Pack");
    EXPECT_EQ(back.PackAuthor, "Mr. Anonymous");
}

TEST(PackReader, OrderLinesChooseTheMapOrder) {
    // Order line k names the file for position k: "1" first puts 002.mpp first, because order
    // numbers count from 0 and entry names count from 001.
    TMemoryStream s(BuildVev4({{"RAWD", "001.mpp", MapText("One")},
                               {"RAWD", "002.mpp", MapText("Two")},
                               {"RAWD", "info", InfoText("  1\r\n  0\r\n")}}));
    TMapPack pack;
    ASSERT_TRUE(ReadPack(s, pack).Success);
    ASSERT_EQ(pack.MapList.size(), 2u);
    EXPECT_EQ(pack.MapList[0], MakeMapItem("Two", "Somebody"));
    EXPECT_EQ(pack.MapList[1], MakeMapItem("One", "Somebody"));
}

TEST(PackReader, RowGroupCodes) {
    struct TCase {
        const char* Group;
        uint8_t Block;
    };
    // A group is "00" followed by a two-digit hex code, and lower case hex reads too. 001E and
    // 0030 both give block 1, and any other code reads as the cell that CellOfCode gives it.
    const TCase cases[] = {{"001E", 1}, {"0030", 1}, {"0023", 12}, {"0025", 9}, {"0041", CellOfCode(0x41)}, {"002a", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Group);
        TMemoryStream s(BuildVev4({{"RAWD", "001.mpp", MapText("M", c.Group)}, {"RAWD", "info", InfoText("  0\r\n")}}));
        TMapPack pack;
        ASSERT_TRUE(ReadPack(s, pack).Success);
        EXPECT_EQ(pack.Maps[0].Get(0, 0), c.Block);
    }
}

TEST(PackReader, NamesMatchWhateverTheLetterCase) {
    // Entry names are compared without regard to letter case, both for the map file and for
    // "info".
    TMemoryStream s(BuildVev4({{"RAWD", "001.MPP", MapText("M")}, {"RAWD", "INFO", InfoText("  0\r\n")}}));
    TMapPack pack;
    EXPECT_TRUE(ReadPack(s, pack).Success);
}

// Corrupt and locked packs: the matching message, never a crash.
TEST(PackReader, BrokenPacksGiveTheirMessage) {
    const std::string map = MapText("M");
    const std::string info = InfoText("  0\r\n");
    auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct TCase {
        const char* Title;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    std::vector<uint8_t> negativeSize = BuildVev4({{"RAWD", "xyz", "abc"}, {"RAWD", "info", info}});
    // Bytes 12..15 hold the first chunk's size. F8 FF FF FF read as signed is -8, and the reader
    // gives up with no info found instead of stepping back.
    negativeSize[12] = 0xF8, negativeSize[13] = negativeSize[14] = negativeSize[15] = 0xFF;  // -8
    std::vector<uint8_t> pastEnd = BuildVev4({{"RAWD", "info", info}});
    // Sets the low two bytes of the size to 0x7FFF, which reaches far past the end of this small
    // image.
    pastEnd[12] = 0xFF, pastEnd[13] = 0x7F;
    std::vector<uint8_t> longName = BuildVev4({{"RAWD", "info", info}});
    // Byte 16 is the name length of the first chunk, and 200 is more than its body holds.
    longName[16] = 200;  // name longer than the body
    // A COMP chunk means locked whether it stands before or after the info. An order number n
    // names entry n + 1, so 999 would need 1000.mpp and -1 would need 000.mpp; both fail even
    // where 000.mpp exists.
    const TCase cases[] = {
        {"magic", std::vector<uint8_t>{'V', 'E', 'V', '5', 0, 0, 0, 0}, PackMsg::IllegalFileId},
        {"no info", BuildVev4({{"RAWD", "001.mpp", map}}), PackMsg::InfoNotFound},
        {"locked", BuildVev4({{"COMP", "001.mpp", map}, {"RAWD", "info", info}}), PackMsg::Locked},
        {"locked map", BuildVev4({{"RAWD", "info", info}, {"COMP", "001.mpp", map}}), PackMsg::Locked},
        {"negative chunk size", negativeSize, PackMsg::InfoNotFound},
        {"chunk past the end", pastEnd, PackMsg::InfoNotFound},
        {"name past the body", longName, PackMsg::InfoNotFound},
        {"info first line", BuildVev4({{"RAWD", "info", "Inf\r\n"}}), PackMsg::InfoError},
        {"info no empty line", BuildVev4({{"RAWD", "info", replaced(info, "\r\n\r\nOrder", "\r\nx\r\nOrder")}}),
         PackMsg::InfoError},
        {"info no order", BuildVev4({{"RAWD", "info", replaced(info, "Order", "Ordre")}}), PackMsg::InfoError},
        {"no order lines", BuildVev4({{"RAWD", "info", InfoText("")}}), PackMsg::InfoError},
        {"order not a number", BuildVev4({{"RAWD", "001.mpp", map}, {"RAWD", "info", InfoText("  x1\r\n")}}),
         PackMsg::InfoError},
        {"info cut short", BuildVev4({{"RAWD", "info", "Info\r\n  a"}}), PackMsg::InfoError},
        {"order 999", BuildVev4({{"RAWD", "000.mpp", map}, {"RAWD", "info", InfoText("  999\r\n")}}),
         PackMsg::MapNotFound},
        {"order 1000", BuildVev4({{"RAWD", "001.mpp", map}, {"RAWD", "info", InfoText("  1000\r\n")}}),
         PackMsg::MapNotFound},
        {"order -1", BuildVev4({{"RAWD", "000.mpp", map}, {"RAWD", "info", InfoText("  -1\r\n")}}),
         PackMsg::MapNotFound},
        {"huge order", BuildVev4({{"RAWD", "info", InfoText("  99999999999999999999999\r\n")}}),
         PackMsg::MapNotFound},
        {"map missing", BuildVev4({{"RAWD", "info", info}}), PackMsg::MapNotFound},
        {"MAPX", BuildVev4({{"RAWD", "001.mpp", replaced(map, "MAPX", "MAPT")}, {"RAWD", "info", info}}),
         PackMsg::MapHeader},
        {"WI", BuildVev4({{"RAWD", "001.mpp", replaced(map, "WI20", "WI21")}, {"RAWD", "info", info}}),
         PackMsg::MapWidth},
        {"HE", BuildVev4({{"RAWD", "001.mpp", replaced(map, "HE13", "HE12")}, {"RAWD", "info", info}}),
         PackMsg::MapHeight},
        {"GM", BuildVev4({{"RAWD", "001.mpp", replaced(map, "GM\x01\x64", "GM\x01\x65")}, {"RAWD", "info", info}}),
         PackMsg::MapGM},
        {"row", BuildVev4({{"RAWD", "001.mpp", replaced(map, "MP 0020", "XP 0020")}, {"RAWD", "info", info}}),
         PackMsg::MapTiles},
        {"row not hex", BuildVev4({{"RAWD", "001.mpp", replaced(map, "MP 0020", "MP 00G0")}, {"RAWD", "info", info}}),
         PackMsg::MapTiles},
        {"floor", BuildVev4({{"RAWD", "001.mpp", replaced(map, "MP 0025", "XX 0025")}, {"RAWD", "info", info}}),
         PackMsg::MapTiles},
        {"end", BuildVev4({{"RAWD", "001.mpp", replaced(map, "XX\r\n", "YY\r\n")}, {"RAWD", "info", info}}),
         PackMsg::MapEnd},
        {"map cut short", BuildVev4({{"RAWD", "001.mpp", map.substr(0, 200)}, {"RAWD", "info", info}}),
         PackMsg::MapTiles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        TMemoryStream s(c.Bytes);
        TMapPack pack;
        const TPackMessage msg = ReadPack(s, pack);
        EXPECT_FALSE(msg.Success);
        EXPECT_EQ(msg.Text, c.Message);
        // Whatever a failed read leaves half done, Normalize must bring Maps and MapList to the
        // same length.
        pack.Normalize();
        EXPECT_EQ(pack.Maps.size(), pack.MapList.size());
    }
}

TEST(PackReader, MapTextWithoutFinalLineEndStillReads) {
    std::string map = MapText("M");
    // Cuts the final CR LF off the entry, so the XX line ends at the end of the entry's data.
    map.resize(map.size() - 2);  // "XX" without CR LF at the end of the entry
    TMemoryStream s(BuildVev4({{"RAWD", "001.mpp", map}, {"RAWD", "info", InfoText("  0\r\n")}}));
    TMapPack pack;
    EXPECT_TRUE(ReadPack(s, pack).Success);
}

TEST(PackReader, LineReaderEndings) {
    // A CR LF, a lone CR and a lone LF each end a line. The last line is "d" followed by 300 x's
    // and comes back cut to 255 bytes.
    TMemoryStream s(std::string("a\r\nb\rc\nd" + std::string(300, 'x')).data(), 310);
    const int64_t end = s.Size();
    EXPECT_EQ(ReadPackLine(s, end), "a");
    EXPECT_EQ(ReadPackLine(s, end), "b");
    EXPECT_EQ(ReadPackLine(s, end), "c");
    const std::string last = ReadPackLine(s, end);
    EXPECT_EQ(last.size(), 255u);
    EXPECT_EQ(last.substr(0, 2), "dx");
    EXPECT_EQ(ReadPackLine(s, end), "");  // at the end: empty, never stuck
}

// A locked pack on opening: the old maps stay, the file name is the locked file.
TEST(PackReader, OpeningALockedPackKeepsTheMaps) {
    // Both the map and the info are COMP, so nothing in the pack can be read.
    PutFile("locked.pw", BuildVev4({{"COMP", "001.mpp", "zz"}, {"COMP", "info", "zz"}}));
    TMapPack pack = TwoMapPack();
    const auto msg = OpenPackFile("locked.pw", pack);
    ASSERT_TRUE(msg.has_value());
    EXPECT_FALSE(msg->Success);
    EXPECT_EQ(msg->Text, PackMsg::Locked);
    // Even on failure, FileName takes the path that was opened, while the maps and the list stay
    // as they were.
    EXPECT_EQ(pack.FileName, "locked.pw");
    EXPECT_EQ(pack.Maps, TwoMapPack().Maps);
    EXPECT_EQ(pack.MapList, TwoMapPack().MapList);
}

TEST(PackReader, OpeningChoosesTheReaderByMagic) {
    TMapPack pack = TwoMapPack();
    // A file that cannot be opened gives no message at all; only FileName changes.
    EXPECT_FALSE(OpenPackFile("does-not-exist.pw", pack).has_value());
    EXPECT_EQ(pack.FileName, "does-not-exist.pw");
    EXPECT_EQ(pack.Maps.size(), 2u);

    PutFile("text.pw", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(OpenPackFile("text.pw", pack)->Text, PackMsg::IllegalFileId);
    // An empty file is too short to hold any magic and is refused like any other wrong id.
    PutFile("empty.pw", {});
    EXPECT_EQ(OpenPackFile("empty.pw", pack)->Text, PackMsg::IllegalFileId);

    // In the old format the info comes first in the data; entries are found through the directory,
    // wherever they lie.
    PutFile("old.pw", BuildOldPack({{"info", InfoText("  0\r\n")}, {"001.mpp", MapText("Old")}}));
    const auto msg = OpenPackFile("old.pw", pack);
    EXPECT_TRUE(msg->Success);
    EXPECT_EQ(msg->Text, PackMsg::OldLoaded);
    ASSERT_EQ(pack.MapList.size(), 1u);
    EXPECT_EQ(pack.MapList[0], MakeMapItem("Old", "Somebody"));
    EXPECT_EQ(pack.Maps.size(), 1u);
}

// A failed map read leaves as many cell blocks as map list items.
TEST(PackReader, FailureAfterTheMapNameKeepsListAndBlocksInStep) {
    std::string bad = MapText("Broken");
    // Breaks the GM line of the second map, so its read fails after its name is already in the
    // list.
    bad.replace(bad.find("GM\x01"), 4, "GM\x01\x65");
    PutFile("gm.pw", BuildVev4({{"RAWD", "001.mpp", MapText("Good")}, {"RAWD", "002.mpp", bad},
                                {"RAWD", "info", InfoText("  0\r\n  1\r\n")}}));
    TMapPack pack = TMapPack::NewPack();
    // The first map reads and the second fails, yet the list and the cell blocks still have two
    // entries each.
    EXPECT_EQ(OpenPackFile("gm.pw", pack)->Text, PackMsg::MapGM);
    ASSERT_EQ(pack.MapList.size(), 2u);
    EXPECT_EQ(pack.Maps.size(), 2u);
}

TEST(OldPackReader, HeaderChecks) {
    const std::vector<TOldEntry> good = {{"info", InfoText("  0\r\n")}, {"001.mpp", MapText("Old")}};
    // Copies the good pack and writes v little-endian at the given offset.
    auto withI32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = BuildOldPack(good);
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    const std::vector<uint8_t> base = BuildOldPack(good);
    // The directory offset that the builder patched in at byte 10.
    const uint32_t head = U32At(base, 10);
    std::vector<uint8_t> negativeCount = base;
    // FILECOUNT is 16 bits at the start of the directory; 0x80 in its high byte makes it negative
    // when read as signed.
    negativeCount[head + 1] = 0x80;
    std::vector<uint8_t> bigCount = base;
    // Claims 3 entries where 2 are listed: 2 + 3 × 26 bytes of directory where only 2 + 2 × 26 are
    // there.
    bigCount[head] = 3;
    // 0xFE keeps every flag bit except bit 0.
    std::vector<uint8_t> flagClear = BuildOldPack(good, 0xFE);
    const std::string qvantor = "QVANTOR";
    struct TCase {
        const char* Title;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    // With the directory offset at the file size, no FILECOUNT can be read. The last case writes
    // into the last entry's start field, 1 length byte + 12 name bytes into its 26-byte record,
    // pointing its data far outside the file.
    const TCase cases[] = {
        {"file id", std::vector<uint8_t>{'Q', 'V', 'A', 'N', 'T', 'O', 'X', 0, 0, 1, 0, 0, 0, 0}, PackMsg::IllegalFileId},
        {"short header", std::vector<uint8_t>(qvantor.begin(), qvantor.end()), PackMsg::HeaderCorrupt},
        {"flag bit 0 clear", flagClear, PackMsg::Locked},
        {"headstart past end", withI32(10, 100000), PackMsg::IllegalHeadStart},
        {"headstart negative", withI32(10, 0xFFFFFFF0u), PackMsg::IllegalHeadStart},
        {"headstart at end", withI32(10, static_cast<uint32_t>(base.size())), PackMsg::HeaderCorrupt},
        {"filecount negative", negativeCount, PackMsg::IllegalFileCount},
        {"filecount too big", bigCount, PackMsg::HeaderCorrupt},
        {"compressed info", BuildOldPack({{"info", InfoText("  0\r\n"), true}, {"001.mpp", MapText("Old")}}),
         PackMsg::Locked},
        {"compressed map", BuildOldPack({{"info", InfoText("  0\r\n")}, {"001.mpp", MapText("Old"), true}}),
         PackMsg::Locked},
        {"no info", BuildOldPack({{"001.mpp", MapText("Old")}}), PackMsg::InfoNotFound},
        {"no map", BuildOldPack({{"info", InfoText("  0\r\n")}}), PackMsg::MapNotFound},
        {"data outside", withI32(base.size() - 26 + 13, 0x7FFFFFF0u), PackMsg::MapNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        TMemoryStream s(c.Bytes);
        TMapPack pack;
        const TPackMessage msg = ReadOldPack(s, pack);
        EXPECT_FALSE(msg.Success);
        EXPECT_EQ(msg.Text, c.Message);
    }
}

// ------------------------------------------------------------------ map notes

TEST(PackNotes, SavedAfterTheMapsAndReadBackWithTheirMaps) {
    TMapPack pack = TwoMapPack();
    pack.MapList.push_back(MakeMapItem("Third", "Cy"));
    pack.Maps.emplace_back();
    pack.Notes.resize(3);
    pack.Notes[0].Hint = "Start on the left.";
    // The second map gets no notes, so it has no notes entry; the third keeps its unknown idea
    // line.
    pack.Notes[2] = ParseMapNotes("solution=RRDD\r\npar=4\r\nidea=kept\r\n");
    const std::vector<uint8_t> image = BuildPackImage(pack);
    std::vector<std::string> names;
    for (const auto& c : Chunks(image)) names.push_back(c.FourCC + " " + c.Name);
    // The middle map has no notes and no entry.
    EXPECT_EQ(names, (std::vector<std::string>{"RAWD 001.mpp", "RAWD 002.mpp", "RAWD 003.mpp", "RAWD 001.txt",
                                               "RAWD 003.txt", "RAWD info"}));
    // Chunk 4 is 003.txt, holding the text as FormatMapNotes writes it.
    EXPECT_EQ(Chunks(image)[4].Text, "solution=RRDD\r\npar=4\r\nidea=kept\r\n");

    TMemoryStream s(image);
    TMapPack back;
    ASSERT_TRUE(ReadPack(s, back).Success);
    EXPECT_EQ(back.Notes, pack.Notes);
    EXPECT_EQ(back.Maps, pack.Maps);
}

// The notes of the map read from 002.mpp are 002.txt, wherever the order puts it.
TEST(PackNotes, NotesFollowTheInfoOrder) {
    // The notes entries stand before and out of the order of their maps, and 001.txt has no final
    // line end.
    TMemoryStream s(BuildVev4({{"RAWD", "001.mpp", MapText("One")},
                               {"RAWD", "002.mpp", MapText("Two")},
                               {"RAWD", "002.txt", "hint=second\r\n"},
                               {"RAWD", "001.txt", "hint=first"},
                               {"RAWD", "info", InfoText("  1\r\n  0\r\n")}}));
    TMapPack pack;
    ASSERT_TRUE(ReadPack(s, pack).Success);
    ASSERT_EQ(pack.Notes.size(), 2u);
    EXPECT_EQ(pack.Notes[0].Hint, "second");
    EXPECT_EQ(pack.Notes[1].Hint, "first");

    // Old packs know no notes; every map gets empty ones.
    TMemoryStream old(BuildOldPack({{"info", InfoText("  0\r\n")}, {"001.mpp", MapText("Old")}}));
    TMapPack oldPack;
    ASSERT_TRUE(ReadOldPack(old, oldPack).Success);
    // One empty notes entry for each map read.
    EXPECT_EQ(oldPack.Notes, std::vector<TMapNotes>(1));
}

TEST(PackNotes, ACompressedNotesEntryMeansALockedPack) {
    TMemoryStream s(BuildVev4({{"RAWD", "001.mpp", MapText("One")},
                               {"COMP", "001.txt", "zz"},
                               {"RAWD", "info", InfoText("  0\r\n")}}));
    TMapPack pack;
    EXPECT_EQ(ReadPack(s, pack).Text, PackMsg::Locked);
}

TEST(PackModelMaps, TakeInsertAndMoveKeepEachMapWhole) {
    TMapPack pack = TwoMapPack();
    // Normalize gives Notes a slot for each map, so Notes[1] can be set.
    pack.Normalize();
    pack.Notes[1].Hint = "second";
    const TPackMap second = MapAt(pack, 1);
    EXPECT_EQ(second.Item, MakeMapItem("Second", "Bob"));
    // MapAt, MoveMap, TakeMap and InsertMap handle the item, the cells and the notes together, so
    // the three lists stay in step.
    MoveMap(pack, 1, 0);
    EXPECT_EQ(MapAt(pack, 0), second);
    const TPackMap taken = TakeMap(pack, 0);
    EXPECT_EQ(taken, second);
    EXPECT_EQ(pack.Maps.size(), 1u);
    EXPECT_EQ(pack.Notes.size(), 1u);
    InsertMap(pack, 1, taken);
    EXPECT_EQ(MapAt(pack, 1), second);
    EXPECT_EQ(pack.MapList[0], MakeMapItem("First", "Ann"));
}

// ------------------------------------------------- what the editor does not know

// A cell code no block has reads as a cell of its own and is written back as
// the same byte; every code keeps its own cell value (1E is the balloon's old
// spelling and comes back as 30).
TEST(PackCells, UnknownBlockCodesKeepTheirByte) {
    std::set<uint8_t> cells;
    for (int code = 0; code < 256; ++code) {
        // Every byte 0..255 maps to a cell, the known codes and the unknown ones alike.
        const uint8_t cell = CellOfCode(static_cast<uint8_t>(code));
        const bool known = BlockOfCode(static_cast<uint32_t>(code)) >= 0 || code == 0x1E;
        EXPECT_EQ(IsUnknownCell(cell), !known) << code;
        // CodeOfCell gives back the code, except that 0x1E comes back as 0x30 ('0').
        EXPECT_EQ(CodeOfCell(cell), code == 0x1E ? '0' : code) << code;
        if (code != 0x1E) cells.insert(cell);
    }
    // 256 codes, with 0x1E sharing its cell with 0x30, give 255 distinct cells.
    EXPECT_EQ(cells.size(), 255u);

    // A map whose rows hold unknown codes among the known ones, as another tool wrote it.
    std::string text = MapText("Odd");
    const std::string odd[] = {"007A", "00FF", "0000", "0041", "0080"};
    // Each replace takes the first 0020 left, so the five codes fill cells 0..4 of row 0.
    for (size_t i = 0; i < std::size(odd); ++i) text.replace(text.find("0020"), 4, odd[i]);
    TMemoryStream s(BuildVev4({{"RAWD", "001.mpp", text}, {"RAWD", "info", InfoText("  0\r\n")}}));
    TMapPack pack;
    ASSERT_TRUE(ReadPack(s, pack).Success);
    EXPECT_TRUE(IsUnknownCell(pack.Maps[0].Get(0, 0)));
    // Two different unknown codes keep two different cells.
    EXPECT_NE(pack.Maps[0].Get(0, 0), pack.Maps[0].Get(1, 0));
    pack.MapList[0] = MakeMapItem("Odd", "Somebody");
    // The written text equals the one read, byte for byte, unknown groups included.
    EXPECT_EQ(BuildMapText(pack.MapList[0], pack.Maps[0]), text);
}

// Entries of other tools come through a read and a write byte for byte, in
// their order, wherever they stood among the editor's own.
TEST(PackOtherEntries, KeptByteForByteThroughReadAndWrite) {
    // Among the other entries are a name like a map's but not in three digits, a 255-byte name, an
    // empty body, and a body with chunk tags inside it.
    const std::vector<TPackEntry> others = {
        {"extra.txt", "My notes.\r\nTry the left door first.\r\n"},
        {"cover.bin", std::string("\0\xFF\r\n\x01RAWD\x05\0\0\0ENDS", 17)},
        {"empty", ""},
        {"1.mpp", "not a map of this editor"},
        {std::string(255, 'n'), "long name"},
    };
    // They stand among the maps, before a notes entry and after the info.
    const std::vector<uint8_t> file = BuildVev4({{"RAWD", others[0].Name, others[0].Data},
                                                 {"RAWD", "001.mpp", MapText("A")},
                                                 {"RAWD", others[1].Name, others[1].Data},
                                                 {"RAWD", "002.mpp", MapText("B")},
                                                 {"RAWD", "002.txt", "hint=b\r\n"},
                                                 {"RAWD", others[2].Name, others[2].Data},
                                                 {"RAWD", others[3].Name, others[3].Data},
                                                 {"RAWD", "info", InfoText("  1\r\n  0\r\n")},
                                                 {"RAWD", others[4].Name, others[4].Data}});
    TMemoryStream s(file);
    TMapPack pack;
    ASSERT_TRUE(ReadPack(s, pack).Success);
    EXPECT_EQ(pack.OtherEntries, others);

    // Reordered and written: the same entries after the notes, before the info.
    MoveMap(pack, 1, 0);
    const std::vector<uint8_t> image = BuildPackImage(pack);
    std::vector<TTestChunk> expected;
    for (const TPackEntry& e : others) expected.push_back({"RAWD", e.Name, e.Data});
    const std::vector<TTestChunk> chunks = Chunks(image);
    // Two maps, one notes entry, the five others and the info.
    ASSERT_EQ(chunks.size(), 2 + 1 + others.size() + 1);
    EXPECT_EQ(chunks[2].Name, "002.txt");  // B, back in second place
    for (size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(chunks[3 + i].Name, expected[i].Name) << i;
        EXPECT_EQ(chunks[3 + i].Text, expected[i].Text) << i;
    }
    EXPECT_EQ(chunks.back().Name, "info");
    TMemoryStream again(image);
    TMapPack back;
    ASSERT_TRUE(ReadPack(again, back).Success);
    EXPECT_EQ(back.OtherEntries, others);
    // A second read and write gives the same image, byte for byte.
    EXPECT_EQ(BuildPackImage(back), image);
}
