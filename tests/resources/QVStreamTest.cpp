/*
 * These tests check how TQVStreamOpener finds a resource: first on disk as named, then in its base
 * folder, then in the archives mounted into Volumes. They also cover inflating ".zl" files, the
 * open cache, GetFileInfo, name normalisation and the unit's global opener. The fixture builds a
 * VEV4 archive with stored and compressed entries, mounts it, and creates an opener with its cache
 * off. Tests that need the cache switch it on themselves. Log lines are matched exactly through
 * TLogCapture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Compressor.h"
#include "Logger.h"
#include "QVStream.h"
#include "ResourcesTestSupport.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"
#include "VEV4MidLevel.h"

namespace fs = std::filesystem;

namespace {

// This prefix starts every opener log line; the tests compare whole lines against it.
const char* const Src = "<QVStream, TQVStreamOpener.OpenStream> ";

// Counts exact matches, so a search step that runs twice, or not at all, shows up in the count.
int CountLines(const TLogCapture& cap, const std::string& line) {
    return static_cast<int>(std::count(cap.Lines().begin(), cap.Lines().end(), line));
}

// A scratch folder with a Data-like base folder and one archive mounted in the
// volume set: "controls.ini" stored as is, "packed.txt" compressed.
class QVStreamTest : public ::testing::Test {
protected:
    // Removing "qv" first keeps files from an earlier run out of the search.
    void SetUp() override {
        fs::remove_all("qv");
        fs::create_directories("qv/base");
        CompressorUnitStart();
        VEV4HighLevelUnitStart();
        {
            TMAD4MidLevel arc(TMAD4Flavour::Repack);
            arc.Mount("qv/test.vev4", false);
            arc.CompressionMode = 0;
            AddEntry(arc, "controls.ini", "from archive");
            AddEntry(arc, "Sub\\Stored.txt", "stored entry");
            arc.CompressionMode = 1;
            AddEntry(arc, "packed.txt", std::string(3000, 'p'));
            arc.Unmount();
        }
        Volumes->Mount("qv/test.vev4", 100, true);
        // The base folder ends in a slash because the opener joins it directly to the name, as the
        // "qv/base/controls.ini" log line shows.
        Opener = std::make_unique<TQVStreamOpener>("qv/base/");
        Opener->CacheEnabled = false;
    }
    void TearDown() override {
        // The opener is released before the units it depends on are ended.
        Opener.reset();
        VEV4HighLevelUnitEnd();
        CompressorUnitEnd();
    }
    static void AddEntry(TMAD4MidLevel& arc, const std::string& name, const std::string& data) {
        auto s = TextStream(data);
        arc.Add(name, *s);
    }
    std::string OpenText(const std::string& name) {
        auto s = Opener->OpenStream(name);
        // Every opened stream, cached or not, must start at position 0.
        EXPECT_EQ(s->Position(), 0);
        return ReadAllText(*s);
    }
    std::unique_ptr<TQVStreamOpener> Opener;
};

TEST_F(QVStreamTest, DiskWinsOverDataFolderWhichWinsOverArchive) {
    WriteTestFile("controls.ini", "from disk");
    WriteTestFile("qv/base/controls.ini", "from base");
    EXPECT_EQ(OpenText("controls.ini"), "from disk");
    fs::remove("controls.ini");
    EXPECT_EQ(OpenText("controls.ini"), "from base");
    fs::remove("qv/base/controls.ini");
    EXPECT_EQ(OpenText("controls.ini"), "from archive");
    // Archive lookup ignores case, and a compressed entry comes back already inflated.
    EXPECT_EQ(OpenText("PACKED.TXT"), std::string(3000, 'p'));  // inflated by the archive layer
}

TEST_F(QVStreamTest, LogLinesOfAFullSearch) {
    TLogCapture cap;
    Opener->CacheEnabled = true;
    // The leading "..\\" parts are stripped for the cache, base-folder and archive lookups, while
    // the plain disk check uses the name as given.
    EXPECT_EQ(OpenText("..\\..\\controls.ini"), "from archive");
    const std::vector<std::string> expected = {
        std::string(Src) + "OpenStream('..\\..\\controls.ini')",
        std::string(Src) + "Check in cache (controls.ini)",
        std::string(Src) + "Check on disk (..\\..\\controls.ini)",
        std::string(Src) + "Check on disk - Base dir (qv/base/controls.ini)",
        std::string(Src) + "Check in VEV4 (controls.ini)",
    };
    for (const auto& line : expected) EXPECT_TRUE(cap.Contains(line)) << line;
}

TEST_F(QVStreamTest, BackslashNamesAreFoundOnDisk) {
    WriteTestFile("qv/base/gfx/tiles.txt", "tiles");
    WriteTestFile("qv/own/file.txt", "own");
    // On disk a backslash acts as a folder separator and a leading one is dropped. In the archive,
    // "sub\\stored.txt" matches "Sub\\Stored.txt" regardless of case.
    EXPECT_EQ(OpenText("gfx\\tiles.txt"), "tiles");
    EXPECT_EQ(OpenText("\\gfx\\tiles.txt"), "tiles");
    EXPECT_EQ(OpenText("qv\\own\\file.txt"), "own");
    EXPECT_EQ(OpenText("sub\\stored.txt"), "stored entry");
}

TEST_F(QVStreamTest, ZLFilesAreInflatedInAnyCase) {
    const std::string text(500, 'z');
    const auto packed = ZCompress(std::vector<uint8_t>(text.begin(), text.end()));
    const std::string packedText(packed.begin(), packed.end());
    WriteTestFile("qv/a.zl", packedText);
    WriteTestFile("qv/base/b.Zl", packedText);
    WriteTestFile("qv/c.ZL", packedText);
    WriteTestFile("qv/d.zl.txt", packedText);
    TLogCapture cap;
    // The ".zl" extension is recognised in any case, but only as the last extension, so "d.zl.txt"
    // comes back still packed. That gives three decompression log lines.
    EXPECT_EQ(OpenText("qv/a.zl"), text);
    EXPECT_EQ(OpenText("b.Zl"), text);
    EXPECT_EQ(OpenText("qv/c.ZL"), text);
    EXPECT_EQ(OpenText("qv/d.zl.txt"), packedText);
    EXPECT_EQ(CountLines(cap, "<QVStream, OpenZLStream> Decompressing .ZL file"), 3);

    // For a ".zl" file GetFileInfo reports the packed size on disk and marks it Compressed.
    const TQVFileInfo info = Opener->GetFileInfo("b.Zl");
    EXPECT_EQ(info.FileName, "qv/base/b.Zl");
    EXPECT_EQ(info.Position, 0);
    EXPECT_EQ(info.Size, static_cast<int32_t>(packedText.size()));
    EXPECT_TRUE(info.Compressed);

    WriteTestFile("qv/broken.zl", "not zlib at all");
    EXPECT_THROW(Opener->OpenStream("qv/broken.zl"), ECompressionError);
}

TEST_F(QVStreamTest, MissingResourceIsLoggedAndRaised) {
    TLogCapture cap;
    try {
        Opener->OpenStream("nothing\\here.png");
        FAIL() << "no exception";
    } catch (const EStreamOpenError& e) {
        // The exception text is exact. The log line uses braces instead of the angle brackets of
        // the search lines. An empty name fails the same way.
        EXPECT_STREQ(e.what(), "OpenStream failed: nothing\\here.png");
    }
    EXPECT_TRUE(cap.Contains("{QVStream, TQVStreamOpener.OpenStream} Openstream failed: nothing\\here.png"));
    EXPECT_THROW(Opener->OpenStream(""), EStreamOpenError);
}

TEST_F(QVStreamTest, CacheServesRepeatsAndCopies) {
    Opener->CacheEnabled = true;
    TLogCapture cap;
    {
        auto first = Opener->OpenStream("controls.ini");
        first->SetPosition(0);
        // Writing into the returned stream must not reach the cache, as the next read shows.
        first->WriteString("SCRIBBLE");  // the cache keeps its own copy
    }
    EXPECT_EQ(OpenText("CONTROLS.INI"), "from archive");
    // The upper-case name is its own cache lookup but is answered from the cache: the archive is
    // searched only once, for "controls.ini".
    EXPECT_EQ(CountLines(cap, std::string(Src) + "Check in cache (controls.ini)"), 1);
    EXPECT_EQ(CountLines(cap, std::string(Src) + "Check in cache (CONTROLS.INI)"), 1);
    EXPECT_EQ(CountLines(cap, std::string(Src) + "Check in VEV4 (controls.ini)"), 1);
    EXPECT_EQ(CountLines(cap, std::string(Src) + "Check in VEV4 (CONTROLS.INI)"), 0);
}

TEST_F(QVStreamTest, CacheEvictsTheLeastRecentlyUsed) {
    Opener->CacheEnabled = true;
    for (int i = 0; i < 66; ++i) WriteTestFile("qv/base/f" + std::to_string(i), "file " + std::to_string(i));
    // After 65 distinct opens the cache is at its limit.
    for (int i = 0; i < 65; ++i) Opener->OpenStream("f" + std::to_string(i));
    EXPECT_EQ(Opener->CacheCount(), 65);
    Opener->OpenStream("f0");  // a hit: f0 becomes the most recently used
    // Because "f0" was just touched, the new entry evicts "f1", now the oldest, and the count
    // stays at 65.
    Opener->OpenStream("f65");
    EXPECT_EQ(Opener->CacheCount(), 65);
    EXPECT_TRUE(Opener->IsCached("f0"));
    EXPECT_FALSE(Opener->IsCached("f1"));
    EXPECT_TRUE(Opener->IsCached("f2"));
    EXPECT_TRUE(Opener->IsCached("f65"));
}

TEST_F(QVStreamTest, CacheSwitchedOff) {
    TLogCapture cap;
    OpenText("controls.ini");
    OpenText("controls.ini");
    // With the cache off nothing is stored, and every open searches the archive again.
    EXPECT_FALSE(cap.ContainsPart("Check in cache ("));
    EXPECT_EQ(Opener->CacheCount(), 0);
    EXPECT_EQ(CountLines(cap, std::string(Src) + "Check in VEV4 (controls.ini)"), 2);
}

TEST_F(QVStreamTest, GetFileInfo) {
    TLogCapture cap;
    // A compressed entry reports the archive file and a positive offset into it. GetFileInfo does
    // not consult the cache.
    const TQVFileInfo comp = Opener->GetFileInfo("packed.txt");
    EXPECT_TRUE(comp.Compressed);
    EXPECT_EQ(ExtractFileName(comp.FileName), "test.vev4");
    EXPECT_GT(comp.Position, 0);
    EXPECT_GT(comp.Size, 0);
    EXPECT_TRUE(cap.Contains(std::string(Src) + "GetFileInfo('packed.txt')"));
    EXPECT_FALSE(cap.ContainsPart("Check in cache"));

    // A stored entry can be read in place.
    const TQVFileInfo raw = Opener->GetFileInfo("\\controls.ini");
    EXPECT_FALSE(raw.Compressed);
    ASSERT_EQ(raw.Size, 12);
    // For a stored entry, Position and Size locate the raw bytes inside the archive, so they can
    // be read directly with a plain file stream.
    TFileStream f(raw.FileName, TFileStream::TMode::OpenRead);
    f.SetPosition(raw.Position);
    std::string bytes(12, '\0');
    f.ReadBuffer(bytes.data(), 12);
    EXPECT_EQ(bytes, "from archive");

    WriteTestFile("qv/base/plain.txt", "12345");
    const TQVFileInfo plain = Opener->GetFileInfo("plain.txt");
    EXPECT_EQ(plain.FileName, "qv/base/plain.txt");
    EXPECT_EQ(plain.Position, 0);
    EXPECT_EQ(plain.Size, 5);
    EXPECT_FALSE(plain.Compressed);

    // A missing resource raises nothing: it gives an empty name, -1 for both numbers and
    // Compressed false.
    const TQVFileInfo missing = Opener->GetFileInfo("missing.wav");
    EXPECT_EQ(missing.FileName, "");
    EXPECT_EQ(missing.Position, -1);
    EXPECT_EQ(missing.Size, -1);
    EXPECT_FALSE(missing.Compressed);
}

TEST(QVStreamName, Normalisation) {
    // One leading backslash is removed but a double one is kept. Leading "..\\" and "../" parts
    // are stripped, an inner ".." stays, and a lone ".." is left as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"controls.ini", "controls.ini"},
        {"\\gfx\\a.png", "gfx\\a.png"},
        {"\\\\server\\a.png", "\\\\server\\a.png"},
        {"..\\..\\a.png", "a.png"},
        {"../a.png", "a.png"},
        {"gfx\\..\\a.png", "gfx\\..\\a.png"},
        {"..", ".."},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TQVStreamOpener::NormaliseName(in), out) << in;
}

TEST(QVStreamUnit, StartCreatesTheOpenerBesideTheExecutable) {
    // Unit start sets the global StreamOpener to look in "Data/" beside the executable with its
    // cache on; unit end sets it back to null.
    QVStreamUnitStart();
    ASSERT_NE(StreamOpener, nullptr);
    EXPECT_EQ(StreamOpener->BaseDir(), ExecutableFolder() + "Data/");
    EXPECT_TRUE(StreamOpener->CacheEnabled);
    QVStreamUnitEnd();
    EXPECT_EQ(StreamOpener, nullptr);
}

}  // namespace
