// VEV4 chunk container: file layout, placement of new chunks, merging of free
// space, appended archives and damaged files.
#include "ArchiveTestUtil.h"
#include "Logger.h"
#include "VEV4LowLevel.h"

namespace {

class LowLevel : public TArchiveTest {
protected:
    // Adds a chunk of n bytes of value v and returns its start.
    static int32_t AddBytes(TMAD4LowLevel& a, const char (&fourCC)[5], size_t n, uint8_t v = 0xAB) {
        TMemoryStream data(TBytes(n, v));
        // Add returns the start of the new chunk's 8-byte header, or -1 when the chunk is refused.
        return a.Add(MakeFourCC(fourCC), data);
    }
    static std::vector<std::pair<std::string, int32_t>> Layout(const TMAD4LowLevel& a) {
        std::vector<std::pair<std::string, int32_t>> out;
        // FourCC text and size in list order, so a whole layout is checked in one comparison.
        for (const TMAD4ChunkData& c : a.Chunks) out.emplace_back(FourCCText(c.FourCC), c.Size);
        return out;
    }
    // Remounts read-only and checks that the chunks are gapless up to the trailer.
    void ExpectSound(const std::string& file) {
        TMAD4LowLevel a;
        a.Mount(file, true);
        ASSERT_EQ(a.Status, 0);
        EXPECT_FALSE(a.Damaged);
        ASSERT_FALSE(a.Chunks.empty());
        EXPECT_EQ(a.Chunks.back().FourCC, FourCC_ENDS);
        const TBytes bytes = ReadFileBytes(file);
        // The trailer, the last four bytes read little-endian, holds the archive's length from
        // BaseOffset to the end of the file, trailer included: 20 for an empty archive.
        const uint32_t trailer = bytes[bytes.size() - 4] | bytes[bytes.size() - 3] << 8 |
                                 bytes[bytes.size() - 2] << 16 | uint32_t(bytes[bytes.size() - 1]) << 24;
        EXPECT_EQ(trailer, bytes.size() - static_cast<size_t>(a.BaseOffset));
        // The length behind the magic counts everything after the 8-byte file header: 20 - 8 = 12
        // for an empty archive.
        const uint32_t header = bytes[a.BaseOffset + 4] | bytes[a.BaseOffset + 5] << 8 |
                                bytes[a.BaseOffset + 6] << 16 | uint32_t(bytes[a.BaseOffset + 7]) << 24;
        EXPECT_EQ(header, bytes.size() - static_cast<size_t>(a.BaseOffset) - 8);
    }
};

TEST_F(LowLevel, MissingFileBecomesTheEmptyArchive) {
    TLogCapture cap;
    TMAD4LowLevel a;
    // Status is -1 before any mount and again after Unmount.
    EXPECT_EQ(a.Status, -1);
    a.Mount(Path("new.vev4"), true);  // created read/write whatever the flag says
    EXPECT_TRUE(a.Mounted);
    EXPECT_EQ(a.Status, 0);
    ASSERT_EQ(a.Chunks.size(), 1u);
    EXPECT_EQ(a.Chunks[0].FourCC, FourCC_ENDS);
    EXPECT_EQ(a.Chunks[0].Start, 8);
    a.Unmount();
    EXPECT_EQ(a.Status, -1);
    // An empty archive is 20 bytes: magic, header length 12, and an ENDS chunk at 8 whose 4-byte
    // body is the trailer value 20.
    const TBytes expected{'V', 'E', 'V', '4', 12, 0, 0, 0, 'E', 'N', 'D', 'S', 4, 0, 0, 0, 20, 0, 0, 0};
    EXPECT_EQ(ReadFileBytes(Path("new.vev4")), expected);
    EXPECT_TRUE(cap.Contains("<VEV4LowLevelUnit, TMAD4LowLevel.Mount> Mounting file: " + Path("new.vev4")));
    // The log names the mode asked for, though the new file was written.
    EXPECT_TRUE(cap.ContainsPart("Mode: Read-only"));
}

TEST_F(LowLevel, ChunkScanLogsEachChunkInTheCopysForm) {
    WriteFileBytes(Path("a.vev4"), MakeArchive([] {
                       TBytes c;
                       PutChunk(c, "RAWD", {1, 2, 3});
                       return c;
                   }()));
    {
        TLogCapture cap;
        TMAD4LowLevel game(TMAD4Flavour::Game);
        game.Mount(Path("a.vev4"), true);
        // Chunks lie back to back: the RAWD header at 8 and its 3-byte body put ENDS at 8 + 8 + 3
        // = 19.
        EXPECT_TRUE(cap.ContainsPart("Chunk found: RAWD (start: 8, size: 3)"));
        EXPECT_TRUE(cap.ContainsPart("Chunk found: ENDS (start: 19, size: 4)"));
    }
    {
        TLogCapture cap;
        TMAD4LowLevel tool(TMAD4Flavour::Repack);
        tool.Mount(Path("a.vev4"), true);
        // The Repack flavour logs the FourCC as hex of its four bytes read little-endian, so
        // "RAWD" prints as 44574152.
        EXPECT_TRUE(cap.ContainsPart("<VEV4LowLevelUnit, TMAD4LowLevel.ReadChunkData> Chunk found: 44574152"));
    }
}

// A free chunk is taken whole on an exact fit and split when the rest can hold an 8-byte header:
// 30 - 22 leaves exactly a header (NULL of size 0), and 30 - 10 - 8 leaves a NULL of 12. At 25 the
// 5 bytes left cannot hold a header, so the chunk goes to the end.
TEST_F(LowLevel, AddPlacesIntoFreeSpaceOrAtTheEnd) {
    struct TCase {
        const char* what;
        size_t size;
        bool atFreeChunk;
        std::vector<std::pair<std::string, int32_t>> layout;
        std::string logLine;
    };
    // A 10-byte chunk, a 30-byte free chunk, a 5-byte chunk, the trailer.
    const std::vector<TCase> cases{
        {"exact fit", 30, true, {{"RAWD", 10}, {"COMP", 30}, {"RAWD", 5}, {"ENDS", 4}}, "  Replace whole NULL (Start=26, Size=30)"},
        {"split", 22, true, {{"RAWD", 10}, {"COMP", 22}, {"NULL", 0}, {"RAWD", 5}, {"ENDS", 4}}, "  Overwrite partial NULL (Start=26, Size=22)"},
        {"split, small rest", 10, true, {{"RAWD", 10}, {"COMP", 10}, {"NULL", 12}, {"RAWD", 5}, {"ENDS", 4}}, "  Overwrite partial NULL (Start=26, Size=10)"},
        {"too big by 1-7", 25, false, {{"RAWD", 10}, {"NULL", 30}, {"RAWD", 5}, {"COMP", 25}, {"ENDS", 4}}, "  Put at the end (Start=77, Size=25)"},
        {"too big", 31, false, {{"RAWD", 10}, {"NULL", 30}, {"RAWD", 5}, {"COMP", 31}, {"ENDS", 4}}, "  Put at the end (Start=77, Size=31)"},
    };
    // Starts: the 10-byte chunk at 8, the freed 30-byte one at 8 + 18 = 26, the 5-byte one at 26 +
    // 38 = 64, and ENDS at 64 + 13 = 77, which is where a chunk put at the end lands.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Path(std::string("place") + std::to_string(c.size) + ".vev4");
        TLogCapture cap;
        TMAD4LowLevel a(TMAD4Flavour::Repack);
        a.Mount(file, false);
        AddBytes(a, "RAWD", 10);
        const int32_t freeStart = AddBytes(a, "RAWD", 30);
        AddBytes(a, "RAWD", 5);
        // Deleting the middle chunk turns it into the NULL chunk at 26 that the new one may reuse.
        a.DeleteChunk(freeStart);
        const int32_t start = AddBytes(a, "COMP", c.size, 0xCD);
        EXPECT_EQ(start == freeStart, c.atFreeChunk);
        EXPECT_EQ(Layout(a), c.layout);
        EXPECT_TRUE(cap.Contains("<VEV4LowLevelUnit, TMAD4LowLevel.Add> " + c.logLine));
        // The Add log also prints the new FourCC in hex: "COMP" as 504D4F43.
        EXPECT_TRUE(cap.Contains("<VEV4LowLevelUnit, TMAD4LowLevel.Add> 504D4F43"));
        a.Unmount();
        ExpectSound(file);
        // The new chunk holds its data where the list says.
        TMAD4LowLevel b;
        b.Mount(file, true);
        EXPECT_EQ(Layout(b), c.layout);
        int32_t size = 0;
        // OpenChunk takes the header start and reports the body size.
        auto body = b.OpenChunk(start, size);
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(size, static_cast<int32_t>(c.size));
        TBytes got(c.size);
        body->ReadBuffer(got.data(), size);
        EXPECT_EQ(got, TBytes(c.size, 0xCD));
    }
}

TEST_F(LowLevel, AddOverATrailingFreeRunCutsTheFileBehindTheNewChunk) {
    // A trailing 40-byte free chunk; chunks 1 to 7 bytes smaller than it (and
    // larger ones) go to its start, and the bytes of the old run behind them
    // must not stay in the file as something that scans as no chunk.
    for (size_t newSize : {33u, 35u, 39u, 41u, 100u}) {
        SCOPED_TRACE(newSize);
        const std::string file = Path("tail" + std::to_string(newSize) + ".vev4");
        {
            TMAD4LowLevel a(TMAD4Flavour::Repack);
            a.Mount(file, false);
            AddBytes(a, "RAWD", 12);
            const int32_t last = AddBytes(a, "RAWD", 40);
            a.DeleteChunk(last);
            a.Unmount();
        }
        TMAD4LowLevel a(TMAD4Flavour::Repack);
        a.Mount(file, false);
        EXPECT_EQ(AddBytes(a, "COMP", newSize), 28);
        a.Unmount();
        ExpectSound(file);
        // Only the new chunk, ENDS's 8-byte header and its 4-byte trailer follow 28, so no byte of
        // the old 40-byte run remains.
        EXPECT_EQ(ReadFileBytes(file).size(), 28 + 8 + newSize + 12);
    }
}

TEST_F(LowLevel, AdjacentFreeChunksMergeAtUnmount) {
    const std::string file = Path("merge.vev4");
    int32_t first = 0;
    {
        TMAD4LowLevel a(TMAD4Flavour::Repack);
        a.Mount(file, false);
        AddBytes(a, "RAWD", 4);
        first = AddBytes(a, "RAWD", 10);
        const int32_t second = AddBytes(a, "RAWD", 20);
        const int32_t third = AddBytes(a, "RAWD", 7);
        AddBytes(a, "RAWD", 3);
        // Chunks of 4, 10, 20, 7 and 3 bytes; the 10, 20 and 7 ones are deleted out of order, yet
        // at Unmount the three merge into one NULL.
        a.DeleteChunk(third);
        a.DeleteChunk(first);
        a.DeleteChunk(second);
        a.Unmount();
    }
    TMAD4LowLevel a;
    a.Mount(file, true);
    // Four chunks remain: RAWD 4, the merged NULL, RAWD 3 and ENDS.
    ASSERT_EQ(a.Chunks.size(), 4u);
    EXPECT_EQ(a.Chunks[1].FourCC, FourCC_NULL);
    EXPECT_EQ(a.Chunks[1].Start, first);
    // The merged size takes in the headers of the two absorbed chunks: 10 + 20 + 7 + 2 × 8 = 53.
    EXPECT_EQ(a.Chunks[1].Size, 10 + 20 + 7 + 16);
    const TBytes bytes = ReadFileBytes(file);
    // The merged body is all zeros.
    for (int32_t i = first + 8; i < first + 8 + a.Chunks[1].Size; ++i) ASSERT_EQ(bytes[static_cast<size_t>(i)], 0) << i;
}

TEST_F(LowLevel, FreeAndTrailerFourCCsAreRefused) {
    const std::string file = Path("refuse.vev4");
    TMAD4LowLevel a;
    a.Mount(file, false);
    TLogCapture cap;
    EXPECT_EQ(AddBytes(a, "ENDS", 4), -1);
    EXPECT_EQ(AddBytes(a, "NULL", 4), -1);
    // This message uses braces rather than angle brackets and prints ENDS as hex 53444E45.
    EXPECT_TRUE(cap.Contains("{VEV4LowLevelUnit, TMAD4LowLevel.Add} Invalid FourCC! (53444E45)"));
    EXPECT_TRUE(cap.ContainsPart("Invalid FourCC! (4C4C554E)"));
    uint8_t block[4] = {};
    // The raw-block Add also refuses NULL; for RAWD it returns 0, not a chunk start, and only logs
    // that it needs a write-only archive.
    EXPECT_EQ(a.Add(FourCC_NULL, block, 4), -1);
    EXPECT_EQ(a.Add(FourCC_RAWD, block, 4), 0);
    EXPECT_TRUE(cap.ContainsPart("Add untyped data currently only supported with WriteOnly archives!"));
    a.Unmount();
    // Nothing was added: the file is still the 20-byte empty archive.
    EXPECT_EQ(ReadFileBytes(file).size(), 20u);
}

TEST_F(LowLevel, ReadOnlyMountNeverWrites) {
    // Free chunks side by side and an editor-style header length: a read/write
    // unmount would change both.
    TBytes chunks;
    PutChunk(chunks, "NULL", TBytes(5));
    PutChunk(chunks, "NULL", TBytes(6));
    PutChunk(chunks, "RAWD", NamedBody("x", {1}));
    TBytes file = MakeArchive(chunks);
    // The header length is set to the whole file size instead of size minus 8.
    file[4] = static_cast<uint8_t>(file.size());
    WriteFileBytes(Path("ro.vev4"), file);
    TMAD4LowLevel a;
    a.Mount(Path("ro.vev4"), true);
    ASSERT_EQ(a.Status, 0);
    // A read-only mount refuses Add with -1, and DeleteChunk plus Unmount leave every byte as it
    // was, the adjacent NULLs and the header length included.
    EXPECT_EQ(AddBytes(a, "RAWD", 3), -1);
    a.DeleteChunk(a.Chunks[2].Start);
    a.Unmount();
    EXPECT_EQ(ReadFileBytes(Path("ro.vev4")), file);
}

TEST_F(LowLevel, ArchiveAppendedToAnotherFile) {
    TBytes chunks;
    PutChunk(chunks, "RAWD", NamedBody("a", {7, 8, 9}));
    const TBytes archive = MakeArchive(chunks);
    TBytes file = Text("#!program bytes, then the archive:");
    // The archive starts behind the prefix, at base.
    const int32_t base = static_cast<int32_t>(file.size());
    file.insert(file.end(), archive.begin(), archive.end());
    WriteFileBytes(Path("prog"), file);

    {
        TMAD4LowLevel a;
        a.Mount(Path("prog"), true);
        ASSERT_EQ(a.Status, 0);
        EXPECT_EQ(a.BaseOffset, base);
        ASSERT_EQ(a.Chunks.size(), 2u);
        EXPECT_EQ(a.Chunks[0].Start, base + 8);  // absolute positions
        int32_t size = 0;
        auto body = a.OpenChunk(base + 8, size);
        ASSERT_NE(body, nullptr);
        // The body is 5 bytes: name length 1, 'a', then 7, 8, 9.
        EXPECT_EQ(size, 5);
        EXPECT_EQ(body->ReadU8(), 1);
        EXPECT_EQ(body->ReadU8(), 'a');
        EXPECT_EQ(body->ReadU8(), 7);
    }
    // Written through: the trailer and header stay relative to the archive.
    {
        TMAD4LowLevel a(TMAD4Flavour::Repack);
        a.Mount(Path("prog"), false);
        AddBytes(a, "RAWD", 9);
        a.Unmount();
    }
    const TBytes after = ReadFileBytes(Path("prog"));
    // The prefix bytes are untouched, and ExpectSound checks that trailer and header still measure
    // from BaseOffset.
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + base, after.begin()));
    ExpectSound(Path("prog"));
    TMAD4LowLevel a;
    a.Mount(Path("prog"), true);
    EXPECT_EQ(a.BaseOffset, base);
    EXPECT_EQ(a.Chunks.size(), 3u);
}

TEST_F(LowLevel, TrailerLongerThanTheFileMeansOffsetZero) {
    TBytes file = MakeArchive({});
    // The trailer claims 200 bytes in a 20-byte file, so the archive is taken to begin at 0.
    file[file.size() - 4] = 200;
    WriteFileBytes(Path("t.vev4"), file);
    TMAD4LowLevel a;
    a.Mount(Path("t.vev4"), true);
    EXPECT_EQ(a.Status, 0);
    EXPECT_EQ(a.BaseOffset, 0);
}

TEST_F(LowLevel, DamagedFilesStopTheScanAndAreNeverWritten) {
    struct TCase {
        const char* what;
        TBytes bytes;
        int32_t status;
        size_t chunks;
        std::string error;
    };
    TBytes good;
    PutChunk(good, "RAWD", NamedBody("a", {1, 2}));
    // Builds the good RAWD chunk followed by a chunk header of the given size and bodyBytes filler
    // bytes; a size of 0xFFFFFFF0 reads as -16 in a signed 32-bit field.
    auto withChunk = [&](const char* fourCC, uint32_t size, size_t bodyBytes) {
        TBytes c = good;
        c.insert(c.end(), fourCC, fourCC + 4);
        PutU32(c, size);
        c.insert(c.end(), bodyBytes, 0x11);
        return MakeArchive(c);
    };
    TBytes zeroTrailer = MakeArchive(good);
    zeroTrailer[zeroTrailer.size() - 4] = 0;
    TBytes garbageTrailer = MakeArchive(good);
    garbageTrailer[garbageTrailer.size() - 4] = 13;
    TBytes tailBytes = MakeArchive(good);
    tailBytes.insert(tailBytes.end(), {1, 2, 3});
    const std::vector<TCase> cases{
        {"size past the end", withChunk("RAWD", 100000, 3), 0, 1, "does not fit in the file"},
        {"negative size", withChunk("RAWD", 0xFFFFFFF0u, 3), 0, 1, "does not fit in the file"},
        {"trailer length 0", zeroTrailer, 0, 2, ""},
        {"trailer length garbage", garbageTrailer, 0, 2, ""},
        {"stray bytes at the end", tailBytes, 0, 2, "Unexpected bytes at the end"},
        {"truncated header", Text("VEV4"), 2, 0, "Not a VEV4 file!"},
        {"not an archive", Text("Hello, this is some text file."), 2, 0, "Not a VEV4 file!"},
        {"empty file", {}, 2, 0, "Not a VEV4 file!"},
    };
    // A chunk that does not fit stops the scan with only the good chunk listed; a bad trailer
    // length still leaves RAWD and ENDS; a file without the magic gets Status 2 and no chunks.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Path("bad.vev4");
        WriteFileBytes(file, c.bytes);
        TLogCapture cap;
        {
            TMAD4LowLevel a;
            a.Mount(file, false);
            EXPECT_EQ(a.Status, c.status);
            EXPECT_EQ(a.Chunks.size(), c.chunks);
            if (!c.error.empty()) {
                EXPECT_TRUE(cap.ContainsPart(c.error));
            }
            // A damaged scan blocks Add even on a read/write mount.
            if (c.status == 0 && a.Damaged) {
                EXPECT_EQ(AddBytes(a, "RAWD", 3), -1);
            }
            a.Unmount();
        }
        // Wherever an error was logged, the file is left byte for byte as written, though it was
        // mounted read/write.
        if (!c.error.empty()) {
            EXPECT_EQ(ReadFileBytes(file), c.bytes);
        }
    }
}

TEST_F(LowLevel, RepackCopyIsSilentAboutForeignFiles) {
    WriteFileBytes(Path("x.txt"), Text("plain text, not an archive"));
    TLogCapture cap;
    TMAD4LowLevel a(TMAD4Flavour::Repack);
    a.Mount(Path("x.txt"), true);
    // The Repack flavour fails the same way with Status 2 but writes no "Not a VEV4 file!" line.
    EXPECT_EQ(a.Status, 2);
    EXPECT_FALSE(a.Mounted);
    EXPECT_FALSE(cap.ContainsPart("Not a VEV4 file!"));
}

TEST_F(LowLevel, LookupsOutsideTheListFindNothing) {
    TMAD4LowLevel a;
    a.Mount(Path("l.vev4"), false);
    int32_t size = -5;
    // The new archive holds only ENDS at 8; 9 is no chunk start, so OpenChunk returns null and
    // leaves size untouched.
    EXPECT_EQ(a.OpenChunk(9, size), nullptr);
    EXPECT_EQ(size, -5);
    EXPECT_EQ(a.IndexOfStart(9), -1);
    EXPECT_EQ(a.IndexOfStart(8), 0);
    // GetChunk takes a list index, so 1 and -1 are out of range for the one-chunk list.
    EXPECT_EQ(a.GetChunk(1), nullptr);
    EXPECT_EQ(a.GetChunk(-1), nullptr);
    ASSERT_NE(a.GetChunk(0), nullptr);
}

TEST_F(LowLevel, MaduMagicIsReadLikeVev4) {
    TBytes file = MakeArchive({});
    file[0] = 'M', file[1] = 'A', file[2] = 'D', file[3] = 'U';
    WriteFileBytes(Path("m.vev4"), file);
    TMAD4LowLevel a;
    a.Mount(Path("m.vev4"), true);
    EXPECT_EQ(a.Status, 0);
    // Besides "VEV4", the magic "MADU" mounts and sets IsMADU.
    EXPECT_TRUE(a.IsMADU);
}

}  // namespace
