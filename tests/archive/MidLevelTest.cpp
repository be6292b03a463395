// VEV4 file directory: lookup, reading, adding, deleting and links.
#include "ArchiveTestUtil.h"
#include "Logger.h"

namespace {

class MidLevel : public TArchiveTest {
protected:
    // Opens the entry and reads all of it. A failed open records a test failure and returns empty
    // bytes, and a newly opened stream must start at position 0.
    static TBytes OpenBytes(TMAD4MidLevel& a, const std::string& name) {
        auto s = a.Open(name);
        EXPECT_NE(s, nullptr) << name;
        if (!s) return {};
        EXPECT_EQ(s->Position(), 0);
        return s->ReadAll();
    }
    // Wraps the bytes in a memory stream and returns what Add returns. These tests read that value
    // as a ratio (10000 when the data is stored unchanged) or as -1 when Add refuses.
    static int32_t AddBytes(TMAD4MidLevel& a, const std::string& name, const TBytes& data) {
        TMemoryStream s(data);
        return a.Add(name, s);
    }
    // An archive with hand-made chunks.
    std::string Handmade(const TBytes& chunks) {
        // Every call overwrites the same hand.vev4 with the chunks wrapped by MakeArchive, so a
        // test mounts only the last archive it built.
        const std::string file = Path("hand.vev4");
        WriteFileBytes(file, MakeArchive(chunks));
        return file;
    }
};

// Three entry chunks give three entries, even though two names differ only in letter case. Lookup
// returns the first of those two, and the XTRA chunk adds no entry.
TEST_F(MidLevel, LookupIgnoresLetterCaseAndTheEarlierEntryWins) {
    TBytes chunks;
    PutChunk(chunks, "RAWD", NamedBody("controls.ini", Text("first")));
    PutChunk(chunks, "RAWD", NamedBody("CONTROLS.INI", Text("second")));
    PutChunk(chunks, "XTRA", {1, 2, 3});  // unknown chunks carry no entry
    PutChunk(chunks, "RAWD", NamedBody("\xC4pfel", Text("apple")));
    TMAD4MidLevel a;
    a.Mount(Handmade(chunks), true);
    ASSERT_EQ(a.Status, 0);
    EXPECT_EQ(a.FileCount(), 3);
    EXPECT_EQ(a.IndexOf("Controls.INI"), 0);
    EXPECT_EQ(OpenBytes(a, "Controls.INI"), Text("first"));
    // Case folding covers only A-Z. The bytes 0xC4 and 0xE4 stay distinct, while the ASCII letters
    // after them still match in any case.
    EXPECT_EQ(a.IndexOf("\xE4pfel"), -1);  // only A-Z fold
    EXPECT_TRUE(a.Exists("\xC4PFEL"));
    EXPECT_FALSE(a.Exists("missing"));
    EXPECT_EQ(a.Open("missing"), nullptr);
    const TMAD4FileData* e = a.GetEntry(0);
    ASSERT_NE(e, nullptr);
    // The first chunk follows 8 bytes of archive header. Its data follows the 8-byte chunk header,
    // one name-length byte and the 12 bytes of controls.ini: 8 + 8 + 1 + 12 = 29.
    EXPECT_EQ(e->ChunkStart, 8);
    EXPECT_EQ(e->DataPos, 8 + 8 + 1 + 12);
    EXPECT_EQ(e->DataSize, 5);
    // Index 3 equals the entry count, so it is past the end.
    EXPECT_EQ(a.GetEntry(3), nullptr);
}

// The FVER body holds two length-prefixed texts. It is listed as the entry *V, whose DataSize of 9
// covers both texts and their two length bytes, but it cannot be opened.
TEST_F(MidLevel, VersionChunkIsListedButCannotBeOpened) {
    TBytes fver{3, 'P', 'W', '1', 4, '2', '0', '2', '4'};
    TBytes chunks;
    PutChunk(chunks, "FVER", fver);
    PutChunk(chunks, "RAWD", NamedBody("a", {1}));
    TMAD4MidLevel a(TMAD4Flavour::Repack);
    a.Mount(Handmade(chunks), true);
    EXPECT_EQ(a.VersionText1, "PW1");
    EXPECT_EQ(a.VersionText2, "2024");
    EXPECT_EQ(a.ListFiles(), (std::vector<std::string>{"*V", "a"}));
    EXPECT_TRUE(a.Exists("*V"));
    EXPECT_EQ(a.Open("*V"), nullptr);
    EXPECT_EQ(a.GetEntry(0)->DataSize, 3 + 4 + 2);
}

// A LINK body is a name followed by the 32-bit chunk start of its target.
TEST_F(MidLevel, LinksAreFollowedOnceAndOnlyToEntries) {
    TBytes chunks;
    PutChunk(chunks, "RAWD", NamedBody("target", Text("data")));  // at 8, relative 8
    auto link = [](const std::string& name, uint32_t to) {
        TBytes v;
        PutU32(v, to);
        return NamedBody(name, v);
    };
    PutChunk(chunks, "LINK", link("alias", 8));
    PutChunk(chunks, "LINK", link("nowhere", 9999));
    // The alias chunk starts right after the target chunk: 8 archive header + 8 chunk header + 1 +
    // 6 name bytes + 4 data bytes = 27.
    const uint32_t aliasStart = 8 + 8 + 1 + 6 + 4;
    PutChunk(chunks, "LINK", link("second", aliasStart));
    // The next chunk begins at the buffer's current size plus the 8-byte archive header, so this
    // link points at its own chunk.
    const uint32_t selfStart = static_cast<uint32_t>(chunks.size() + 8);
    PutChunk(chunks, "LINK", link("self", selfStart));
    TMAD4MidLevel a;
    a.Mount(Handmade(chunks), true);
    // Open follows a link one step, to the target's data. Links that point at no chunk start, at
    // another link or at themselves all give null.
    EXPECT_EQ(OpenBytes(a, "ALIAS"), Text("data"));
    EXPECT_EQ(a.Open("nowhere"), nullptr);
    EXPECT_EQ(a.Open("second"), nullptr);  // a link to a link
    EXPECT_EQ(a.Open("self"), nullptr);
    // GetFileInfo does not follow links.
    std::string name = "alias";
    int32_t pos = 0, size = 0;
    bool compressed = true;
    // GetFileInfo reports the archive path and the link's own body. The position is 27 + 8 + 1 + 5
    // (alias) = 41, and the size is 4, the width of the stored target.
    a.GetFileInfo(name, pos, compressed, size);
    EXPECT_EQ(name, Path("hand.vev4"));
    EXPECT_EQ(pos, static_cast<int32_t>(aliasStart) + 8 + 1 + 5);
    EXPECT_EQ(size, 4);
    EXPECT_FALSE(compressed);
}

// Mount drops each malformed chunk rather than failing. The good entry after them is still listed
// and readable, and the overlong name is logged.
TEST_F(MidLevel, MalformedEntriesAreSkipped) {
    TBytes chunks;
    PutChunk(chunks, "RAWD", {200, 'a', 'b'});        // name longer than its chunk
    PutChunk(chunks, "COMP", {});                     // no name at all
    PutChunk(chunks, "LINK", NamedBody("l", {1, 2})); // target cut short
    PutChunk(chunks, "FVER", {5, 'a'});               // version text cut short
    PutChunk(chunks, "RAWD", NamedBody("good", Text("ok")));
    TLogCapture cap;
    TMAD4MidLevel a;
    a.Mount(Handmade(chunks), true);
    EXPECT_EQ(a.ListFiles(), (std::vector<std::string>{"good"}));
    EXPECT_EQ(OpenBytes(a, "good"), Text("ok"));
    EXPECT_TRUE(cap.ContainsPart("is longer than its chunk"));
}

// Both bodies mount without complaint. The damage surfaces only when Open inflates them, and the
// exception reaches the caller instead of a null stream.
TEST_F(MidLevel, CorruptCompressedBodyRaisesToTheCaller) {
    TBytes chunks;
    PutChunk(chunks, "COMP", NamedBody("bad", {0x40, 1, 2, 3, 4}));
    PutChunk(chunks, "COMP", NamedBody("odd", {0x80, 1, 2, 3, 4}));
    TMAD4MidLevel a;
    a.Mount(Handmade(chunks), true);
    EXPECT_THROW(a.Open("bad"), ECompressionError);
    EXPECT_THROW(a.Open("odd"), ECompressionError);
}

TEST_F(MidLevel, AddedEntriesReadBackBeforeAndAfterRemount) {
    const std::vector<std::pair<std::string, TBytes>> entries{
        {"empty", {}},
        {"one", {7}},
        {"text.ini", Text("[Main]\r\nname=Pack\r\nname=Pack\r\nname=Pack\r\n")},
        {"noise.bin", RandomBytes(1500, 2)},
        {"tiles.bmp", PictureRows(64, 32)},
        {std::string(255, 'n'), Text("long name")},
    };
    const std::string file = Path("added.vev4");
    // Each mode starts by deleting the file, so Mount with false creates a new archive. The
    // entries cover empty, one-byte, repetitive, random and picture data, plus a 255-character
    // name.
    for (int32_t mode : {0, 1, 4}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove(file);
        {
            TMAD4MidLevel a(TMAD4Flavour::Repack);
            a.Mount(file, false);
            a.CompressionMode = mode;
            for (const auto& [name, data] : entries) {
                const int32_t ratio = AddBytes(a, name, data);
                EXPECT_GE(ratio, 0) << name;
                if (mode == 0) {
                    // Mode 0 stores data as it is, so every ratio is 10000 whatever the size, even
                    // for the empty entry.
                    EXPECT_EQ(ratio, 10000);
                }
            }
            // The entries are first read back through the same writable object. The block's end
            // then destroys it, and a read-only mount must see the same bytes and no damage.
            for (const auto& [name, data] : entries) EXPECT_EQ(OpenBytes(a, name), data) << name;
        }
        TMAD4MidLevel a;
        a.Mount(file, true);
        EXPECT_FALSE(a.Damaged);
        ASSERT_EQ(a.FileCount(), static_cast<int>(entries.size()));
        for (const auto& [name, data] : entries) EXPECT_EQ(OpenBytes(a, name), data) << name;
    }
    // A 255-character name is stored behind the length byte 255.
    const TBytes bytes = ReadFileBytes(file);
    const std::string marker(255, 'n');
    // 255 is the longest allowed name, so the byte just before the run of 255 n's must be that
    // length, 255.
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    EXPECT_EQ(*(at - 1), 255);
}

TEST_F(MidLevel, AddChoosesTheChunkTypeAndReportsMethodAndRatio) {
    TMAD4MidLevel a(TMAD4Flavour::Repack);
    a.Mount(Path("m.vev4"), false);
    a.CompressionMode = 4;
    TLogCapture cap;
    // 400 repeated bytes plus end make 403 bytes, which is enough for mode 4 to pick a compressing
    // method and a COMP chunk.
    const TBytes text = Text(std::string(400, 'x') + "end");
    const int32_t ratio = AddBytes(a, "packed", text);
    EXPECT_NE(a.LastMethod, 0u);
    EXPECT_EQ(a.LastMethodName, MethodNameOf(a.LastMethod));
    const TMAD4FileData* e = a.GetEntry(a.IndexOf("packed"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(a.GetChunk(a.IndexOfStart(e->ChunkStart))->FourCC, FourCC_COMP);
    // The ratio is the stored size over the original size in ten-thousandths, rounded half up. For
    // example, a DataSize of 40 gives (400000 + 201) / 403 = 993.
    EXPECT_EQ(ratio, (e->DataSize * 10000 + 201) / 403);
    // Add logs the name and size, then deletes any older entry with that name. For a new name,
    // that inner delete logs Not found.
    EXPECT_TRUE(cap.Contains("<VEV4MidLevelUnit, TMAD4MidLevel.Add> ADD packed (Size=403)"));
    EXPECT_TRUE(cap.Contains("<VEV4MidLevelUnit, TMAD4MidLevel.Delete> DELETE (inner) packed"));
    EXPECT_TRUE(cap.Contains("<VEV4MidLevelUnit, TMAD4MidLevel.Delete>   Not found!"));

    // Two bytes are stored as a RAWD chunk with no method and a ratio of 10000.
    EXPECT_EQ(AddBytes(a, "tiny", {1, 2}), 10000);
    EXPECT_EQ(a.LastMethod, 0u);
    EXPECT_EQ(a.LastMethodName, "None");
    e = a.GetEntry(a.IndexOf("tiny"));
    EXPECT_EQ(a.GetChunk(a.IndexOfStart(e->ChunkStart))->FourCC, FourCC_RAWD);
    EXPECT_EQ(e->DataSize, 2);
    // The data follows the 8-byte chunk header, one length byte and the 4 bytes of tiny.
    EXPECT_EQ(e->DataPos, e->ChunkStart + 9 + 4);

    // Lookup ignores case here too. The name is replaced by the archive path, and the flag reports
    // the COMP chunk; entry 0 is packed because it was added first.
    std::string name = "PACKED";
    int32_t pos = 0, size = 0;
    bool compressed = false;
    a.GetFileInfo(name, pos, compressed, size);
    EXPECT_EQ(name, Path("m.vev4"));
    EXPECT_TRUE(compressed);
    EXPECT_EQ(size, a.GetEntry(0)->DataSize);
    // For an unknown name only pos changes, to -1. Name and size keep whatever the caller passed
    // in.
    name = "none";
    pos = 5;
    size = 77;
    a.GetFileInfo(name, pos, compressed, size);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(name, "none");
}

TEST_F(MidLevel, AddOfAnExistingNameReplacesItInPlace) {
    TMAD4MidLevel a(TMAD4Flavour::Repack);
    a.Mount(Path("r.vev4"), false);
    a.CompressionMode = 0;
    AddBytes(a, "map.mpp", TBytes(100, 1));
    AddBytes(a, "other", TBytes(10, 2));
    const int32_t first = a.GetEntry(0)->ChunkStart;
    // The new data has the freed chunk's size, so it reuses the first chunk's place. The listing,
    // however, puts the entry, with its new spelling, after other.
    AddBytes(a, "MAP.MPP", TBytes(100, 3));  // same size: reuses the freed chunk
    EXPECT_EQ(a.ListFiles(), (std::vector<std::string>{"other", "MAP.MPP"}));
    EXPECT_EQ(a.GetEntry(a.IndexOf("map.mpp"))->ChunkStart, first);
    EXPECT_EQ(OpenBytes(a, "map.mpp"), TBytes(100, 3));
    a.Unmount();
    // 8 header bytes, map.mpp's chunk of 8 + 1 + 7 + 100, other's chunk of 8 + 1 + 5 + 10, and 12
    // more make 160 bytes. So the replacement added no chunk to the file.
    EXPECT_EQ(ReadFileBytes(Path("r.vev4")).size(), 8u + 8 + 1 + 7 + 100 + 8 + 1 + 5 + 10 + 12);
}

TEST_F(MidLevel, DeleteFreesTheChunkAndNamesAreLimited) {
    TMAD4MidLevel a(TMAD4Flavour::Repack);
    a.Mount(Path("d.vev4"), false);
    AddBytes(a, "a", {1, 2, 3});
    AddBytes(a, "b", {4, 5, 6});
    TLogCapture cap;
    // Delete matches any letter case and logs the name as given. A second delete finds nothing,
    // and the freed first chunk stays in the list marked FourCC_NULL.
    EXPECT_TRUE(a.Delete("A"));
    EXPECT_TRUE(cap.Contains("<VEV4MidLevelUnit, TMAD4MidLevel.Delete> DELETE A"));
    EXPECT_FALSE(a.Delete("a"));
    EXPECT_EQ(a.ListFiles(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(a.Chunks[0].FourCC, FourCC_NULL);

    const size_t before = ReadFileBytes(Path("d.vev4")).size();
    // Names longer than 255 bytes are refused with -1, and the file keeps its size through
    // Unmount.
    EXPECT_EQ(AddBytes(a, std::string(256, 'x'), {1}), -1);
    EXPECT_FALSE(a.Exists(std::string(256, 'x')));
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(Path("d.vev4")).size(), before);
}

// The block writes one entry and closes the archive. A read-only mount then refuses Add and
// Delete, keeps the old data and leaves the file identical byte for byte.
TEST_F(MidLevel, ReadOnlyArchiveRefusesAdd) {
    {
        TMAD4MidLevel a(TMAD4Flavour::Repack);
        a.Mount(Path("ro.vev4"), false);
        AddBytes(a, "a", {1});
    }
    const TBytes before = ReadFileBytes(Path("ro.vev4"));
    TMAD4MidLevel a(TMAD4Flavour::Repack);
    a.Mount(Path("ro.vev4"), true);
    EXPECT_EQ(AddBytes(a, "a", {2}), -1);
    EXPECT_FALSE(a.Delete("a"));
    EXPECT_EQ(OpenBytes(a, "a"), TBytes{1});
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(Path("ro.vev4")), before);
}

// A plain text file mounts with Status 2 rather than 0 and no entries, so every lookup finds
// nothing.
TEST_F(MidLevel, NotAnArchiveFindsNothing) {
    WriteFileBytes(Path("x.txt"), Text("some text that is long enough"));
    TMAD4MidLevel a;
    a.Mount(Path("x.txt"), true);
    EXPECT_EQ(a.Status, 2);
    EXPECT_EQ(a.FileCount(), 0);
    EXPECT_EQ(a.Open("x"), nullptr);
}

}  // namespace
