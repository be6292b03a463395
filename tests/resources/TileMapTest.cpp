/*
 * Tests the tile map and the map loader. TTileMap keeps a stored layer with the values as read and
 * a logical layer that BuildLogicalTiles fills by sending each stored value through its first
 * logical wrap. TXMap reads the text formats MAPT (characters) and MAPX (hex groups), and the
 * binary formats MAPB (one byte a value) and MAPW (two bytes). Maps come from memory streams
 * through LoadText, and the warnings are checked with TLogCapture. The last fixture loads files by
 * name through the global StreamOpener.
 */
#include <gtest/gtest.h>

#include "Logger.h"
#include "QVStream.h"
#include "ResourcesTestSupport.h"
#include "TileMap.h"
#include "Toolbox.h"

namespace {

// Reads the stored layer, so wraps do not show in the result.
std::vector<uint32_t> StoredRow(const TTileMap& m, int y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < m.Width(); ++x) row.push_back(m.GetStoredTile(x, y));
    return row;
}

void LoadText(TXMap& map, const std::string& text) {
    auto s = TextStream(text);
    map.LoadFromStream(*s);
}

// Counts whole-line matches, so a message logged twice counts 2.
int CountLines(const TLogCapture& cap, const std::string& line) {
    return static_cast<int>(std::count(cap.Lines().begin(), cap.Lines().end(), line));
}

TEST(TileMap, SetSizeClearAndCellAccess) {
    TTileMap m;
    EXPECT_EQ(m.Width(), 0);
    EXPECT_EQ(m.MapName, "Unknown");
    ASSERT_TRUE(m.SetSize(3, 2));
    // SetTile writes only the logical layer: GetTile gives 7 while the stored value stays 0.
    m.SetTile(2, 1, 7);
    EXPECT_EQ(m.GetTile(2, 1), 7u);
    EXPECT_EQ(m.GetStoredTile(2, 1), 0u);
    // Outside the map: reads 0, writes are dropped.
    m.SetTile(3, 0, 9);
    m.SetTile(-1, 0, 9);
    EXPECT_EQ(m.GetTile(3, 0), 0u);
    EXPECT_EQ(m.GetTile(0, 2), 0u);
    m.MapName = "x";
    m.AddLogicalWrap(1, 2);
    // Clear also resets the name to "Unknown" and drops the wraps.
    m.Clear();
    EXPECT_EQ(m.Width(), 0);
    EXPECT_EQ(m.Height(), 0);
    EXPECT_EQ(m.MapName, "Unknown");
    EXPECT_TRUE(m.LogicalWraps().empty());
}

TEST(TileMap, SetSizeRefusesBadSizes) {
    TLogCapture cap;
    TTileMap m;
    // Sizes must be positive and at most 4096 on each side. A refused size leaves the map at 0 x
    // 0.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -7}, {4097, 1}, {1, 100000}}) {
        EXPECT_FALSE(m.SetSize(w, h));
        EXPECT_EQ(m.Width(), 0);
        EXPECT_EQ(m.Height(), 0);
    }
    EXPECT_TRUE(cap.Contains("[TileMapUnit, TTileMap.SetSize] Invalid map size! (4097 x 1)"));
    EXPECT_TRUE(m.SetSize(4096, 1));
}

TEST(TileMap, AddLogicalWrapLogsAndFirstWins) {
    TLogCapture cap;
    TTileMap m;
    m.SetSize(2, 1);
    m.AddLogicalWrap(5, 6);
    // Every wrap is logged. For stored value 5, only the first target (6) is used.
    m.AddLogicalWrap(5, 9);
    EXPECT_TRUE(cap.Contains("<TileMapUnit, AddLogicalWrap> 5, 6"));
    m.SetStoredTile(0, 0, 5);
    m.SetStoredTile(1, 0, 4);
    // BuildLogicalTiles has to run after the stored tiles are set. A value without a wrap, like 4,
    // maps to itself.
    m.BuildLogicalTiles();
    EXPECT_EQ(m.GetTile(0, 0), 6u);
    EXPECT_EQ(m.GetTile(1, 0), 4u);
}

// MAPT text: each MP line is one row of character codes. A short row is padded with spaces (32)
// and a long one is cut to the width. Each LW entry is a character followed by three digits, so
// "#001.002#003" gives '#'→1, '.'→2 and a second '#'→3. A third row logs too many lines, and
// reading stops at XX.
const char* const OutroLike =
    "MAPT\r\n"
    "WI3\r\n"
    "HE2\r\n"
    "AUSomeone\r\n"
    "MNThe End\r\n"
    "GMPebblewick\r\n"
    "EXfirst extra\r\n"
    "LW#001.002#003\r\n"
    "MP#\r\n"
    "MP.#.#.#\r\n"
    "MPtoo many\r\n"
    "XX\r\n"
    "MPafter the end\r\n";

TEST(XMapText, MAPTRowsTextsAndWraps) {
    TLogCapture cap;
    TXMap m;
    LoadText(m, OutroLike);
    ASSERT_EQ(m.Width(), 3);
    ASSERT_EQ(m.Height(), 2);
    EXPECT_EQ(StoredRow(m, 0), (std::vector<uint32_t>{35, 32, 32}));
    EXPECT_EQ(StoredRow(m, 1), (std::vector<uint32_t>{46, 35, 46}));  // cut to the width
    EXPECT_EQ(m.Author, "Someone");
    EXPECT_EQ(m.MapName, "The End");
    EXPECT_EQ(m.GameName, "Pebblewick");
    EXPECT_EQ(m.ExtraLines, std::vector<std::string>{"first extra"});
    ASSERT_EQ(m.LogicalWraps().size(), 3u);
    // The first wrap of "#" wins; stored values stay as read.
    EXPECT_EQ(m.GetTile(0, 0), 1u);
    EXPECT_EQ(m.GetTile(1, 0), 32u);
    EXPECT_EQ(m.GetTile(0, 1), 2u);
    EXPECT_EQ(m.GetStoredTile(0, 0), 35u);
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPT] Too many map lines in MAPT mode."));
    EXPECT_EQ(CountLines(cap, "[XMapUnit, TXMap.LoadMAPT] Too many map lines in MAPT mode."), 1);  // stops at XX
    EXPECT_TRUE(cap.Contains("<XMapUnit, TXMap.Load> First 4 char: 'MAPT'"));
}

// In MP lines the groups are hex, so 0023 is 35. LW entries are ten decimal digits, stored then
// logical: 00035→00001, 00036→00002, 00035→00009, and the trailing "12" is dropped. The missing
// third tile of row 0 is padded with 32.
TEST(XMapText, MAPXRowsAndWraps) {
    TXMap m;
    LoadText(m, "MAPX\r\nWI3\r\nHE2\r\nMP 0023 0024\r\nMP FFFF 0000 1234 \r\nLW00035000010003600002000350000912\r\nXX\r\n");
    ASSERT_EQ(m.Width(), 3);
    EXPECT_EQ(StoredRow(m, 0), (std::vector<uint32_t>{35, 36, 32}));
    EXPECT_EQ(StoredRow(m, 1), (std::vector<uint32_t>{65535, 0, 0x1234}));
    // Only whole ten-character entries count; the first wrap of 35 wins.
    ASSERT_EQ(m.LogicalWraps().size(), 3u);
    EXPECT_EQ(m.GetTile(0, 0), 1u);
    EXPECT_EQ(m.GetTile(1, 0), 2u);
    EXPECT_EQ(m.GetTile(2, 0), 32u);
}

TEST(XMapText, MAPXGroupThatIsNotHexRaises) {
    TXMap m;
    // A non-hex MP group raises, and so does a non-numeric WI value.
    EXPECT_THROW(LoadText(m, "MAPX\r\nWI2\r\nHE1\r\nMP 00G1 0000\r\nXX\r\n"), EConvertError);
    EXPECT_THROW(LoadText(m, "MAPT\r\nWIten\r\nHE1\r\nXX\r\n"), EConvertError);
}

TEST(XMapText, RowsBeforeSizeTakeDefaults) {
    TLogCapture cap;
    TXMap m;
    // Rows before any WI or HE use 32 x 20, with one warning for each missing side. Rows are
    // space-padded to the width, and rows never given stay 0.
    LoadText(m, "MAPT\nMPab\nMPcd\nXX\n");  // bare line feeds too
    EXPECT_EQ(m.Width(), 32);
    EXPECT_EQ(m.Height(), 20);
    EXPECT_EQ(m.GetStoredTile(1, 1), static_cast<uint32_t>('d'));
    EXPECT_EQ(m.GetStoredTile(2, 1), 32u);
    EXPECT_EQ(m.GetStoredTile(0, 2), 0u);  // missing rows stay 0
    EXPECT_EQ(CountLines(cap, "[XMapUnit, TXMap.LoadMAPT] Map height is not specified!"), 1);
    EXPECT_EQ(CountLines(cap, "[XMapUnit, TXMap.LoadMAPT] Map width is not specified!"), 1);
}

TEST(XMapText, TextsReadBeforeTheSizeAreKept) {
    TXMap m;
    // Texts and wraps read before WI and HE survive the resize that the size lines cause.
    LoadText(m, "MAPX\r\nAUme\r\nLW0003500001\r\nWI1\r\nHE1\r\nMP 0023\r\nXX\r\n");
    EXPECT_EQ(m.Author, "me");
    EXPECT_EQ(m.GetTile(0, 0), 1u);
}

TEST(XMapText, EndOfStreamWithoutXXEndsTheMap) {
    TLogCapture cap;
    TXMap m;
    // Without XX, reading ends at the end of the stream with a warning, and wrap '#'→1 is still
    // applied.
    LoadText(m, "MAPT\r\nWI2\r\nHE2\r\nLW#001\r\nMP##");
    ASSERT_EQ(m.Width(), 2);
    EXPECT_EQ(m.GetTile(1, 0), 1u);  // the logical layer is built all the same
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPT] Missing end of map (XX) in MAPT mode."));
}

TEST(XMapText, UnknownIdentifiers) {
    TLogCapture cap;
    TXMap m;
    // The first two characters are taken as the identifier, so an empty line logs "()".
    LoadText(m, "MAPX\r\nWI1\r\nHE1\r\nZZtop\r\n\r\nXX\r\n");
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPX] Unknown identifier in MAPX mode. (ZZ)"));
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPX] Unknown identifier in MAPX mode. ()"));
}

TEST(XMapText, BadSizesLeaveTheMapEmpty) {
    const struct {
        const char* Text;
        const char* Warning;
    } cases[] = {
        {"MAPT\r\nWI0\r\nHE2\r\nMP##\r\nXX\r\n", "[XMapUnit, TXMap.LoadMAPT] Invalid map width! (0)"},
        {"MAPT\r\nWI-4\r\nHE2\r\nMP##\r\nXX\r\n", "[XMapUnit, TXMap.LoadMAPT] Invalid map width! (-4)"},
        {"MAPX\r\nWI2\r\nHE4097\r\nMP 0001\r\nXX\r\n", "[XMapUnit, TXMap.LoadMAPX] Invalid map height! (4097)"},
        {"MAPX\r\nHE0\r\nXX\r\n", "[XMapUnit, TXMap.LoadMAPX] Invalid map height! (0)"},
    };
    for (const auto& c : cases) {
        TLogCapture cap;
        TXMap m;
        LoadText(m, c.Text);
        EXPECT_EQ(m.Width(), 0) << c.Text;
        EXPECT_EQ(m.Height(), 0) << c.Text;
        EXPECT_TRUE(cap.Contains(c.Warning)) << c.Text;
    }
}

TEST(XMapText, ResizeAfterRowsStaysInside) {
    // A height lowered after rows were read must not let rows land outside.
    TLogCapture cap;
    TXMap m;
    // The third row arrives after HE1 has shrunk the map to one row, so it counts as too many.
    LoadText(m, "MAPT\r\nWI2\r\nHE3\r\nMPab\r\nMPcd\r\nHE1\r\nMPef\r\nXX\r\n");
    EXPECT_EQ(m.Height(), 1);
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPT] Too many map lines in MAPT mode."));
}

TEST(XMapMagic, OldAndUnknownFormats) {
    const struct {
        const char* Text;
        const char* Warning;  // nullptr: only the debug line
    } cases[] = {
        {"MAPQ....", "[XMapUnit, TXMap.Load] The MAPQ and other compressed formats are no longer supported."},
        {"MAPP....", "[XMapUnit, TXMap.Load] The MAPP and other compressed formats are no longer supported."},
        {"MAPC....", "[XMapUnit, TXMap.Load] The MAPC and other compressed formats are no longer supported."},
        {"MAPZ....", "[XMapUnit, TXMap.Load] XMAP.Load: Unknown DFS byte! (Z)"},
        {"PAMT\r\nWI1\r\nHE1\r\nMP#\r\nXX\r\n", nullptr},
        {"MA", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        TLogCapture cap;
        TXMap m;
        m.SetSize(2, 2);
        LoadText(m, c.Text);
        EXPECT_EQ(m.Width(), 0) << c.Text;
        if (c.Warning) {
            EXPECT_TRUE(cap.Contains(c.Warning)) << c.Text;
            EXPECT_EQ(cap.Lines().size(), 2u);
        } else {
            ASSERT_EQ(cap.Lines().size(), 1u) << c.Text;
            EXPECT_EQ(cap.Lines()[0].rfind("<XMapUnit, TXMap.Load> First 4 char: '", 0), 0u);
        }
    }
}

// A binary map: magic, size, tiles, three texts, wraps, extra lines.
std::string BinaryMap(bool wide) {
    // The size follows as one byte for the width and one for the height, here 2 x 2.
    std::string b = wide ? "MAPW" : "MAPB";
    b += '\x02';
    b += '\x02';
    // Tiles go row by row. MAPB keeps only the low byte, so 0x1234 becomes 0x34; MAPW writes both
    // bytes, low first.
    const uint16_t tiles[] = {1, 2, 3, 0x1234};
    for (uint16_t t : tiles) {
        b += static_cast<char>(t & 0xFF);
        if (wide) b += static_cast<char>(t >> 8);
    }
    // Texts carry a one-byte length first, in the order author, map name, game. A length of 0
    // leaves the map name at "Unknown".
    b += std::string("\x02me", 3);
    b += std::string("\x00", 1);  // map name not given
    b += std::string("\x04game", 5);
    // Wraps are a count then stored/logical pairs: two bytes each, low first, in MAPW and one byte
    // each in MAPB. They give 1→9 and 0x1234 (or 0x34)→5.
    if (wide) {
        b += std::string("\x02\x00", 2);
        b += std::string("\x01\x00\x09\x00\x34\x12\x05\x00", 8);
    } else {
        b += std::string("\x02\x01\x09\x34\x05", 5);
    }
    // Extra lines are length-prefixed too, and a zero length ends them.
    b += std::string("\x03one\x03two\x00", 9);
    return b;
}

TEST(XMapBinary, MAPBAndMAPW) {
    for (bool wide : {false, true}) {
        TXMap m;
        LoadText(m, BinaryMap(wide));
        ASSERT_EQ(m.Width(), 2);
        ASSERT_EQ(m.Height(), 2);
        EXPECT_EQ(m.GetStoredTile(1, 0), 2u);
        EXPECT_EQ(m.GetStoredTile(1, 1), wide ? 0x1234u : 0x34u);
        // Stored 1 wraps to 9, and the last tile wraps to 5 in both widths.
        EXPECT_EQ(m.GetTile(0, 0), 9u);
        EXPECT_EQ(m.GetTile(1, 1), wide ? 5u : 5u);
        EXPECT_EQ(m.Author, "me");
        EXPECT_EQ(m.MapName, "Unknown");
        EXPECT_EQ(m.GameName, "game");
        EXPECT_EQ(m.ExtraLines, (std::vector<std::string>{"one", "two"}));
    }
}

TEST(XMapBinary, TruncatedKeepsWhatWasRead) {
    const std::string full = BinaryMap(false);
    TLogCapture cap;
    TXMap m;
    // Eight bytes hold the magic, the size and two tiles. The size is already set when the data
    // runs out.
    LoadText(m, full.substr(0, 8));  // two of four tiles
    EXPECT_EQ(m.Width(), 2);
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPB] Unexpected end of map data!"));
    cap.Clear();
    // Only the closing zero is missing, so the wraps and both extra lines are kept.
    LoadText(m, full.substr(0, full.size() - 1));  // the closing 0 of the extra lines
    EXPECT_EQ(m.GetTile(0, 0), 9u);
    EXPECT_EQ(m.ExtraLines.size(), 2u);
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPB] Unexpected end of map data!"));
}

TEST(XMapBinary, ZeroSizeIsRefused) {
    TLogCapture cap;
    TXMap m;
    LoadText(m, std::string("MAPW\x00\x05", 6));
    EXPECT_EQ(m.Width(), 0);
    EXPECT_TRUE(cap.Contains("[XMapUnit, TXMap.LoadMAPW] Invalid map size! (0 x 5)"));
}

class XMapLoad : public ::testing::Test {
protected:
    // The opener's base folder does not exist. The next test still finds a file it wrote under the
    // current folder, named with a backslash.
    void SetUp() override { StreamOpener = new TQVStreamOpener("no_such_base_dir/"); }
    void TearDown() override { QVStreamUnitEnd(); }
};

TEST_F(XMapLoad, ByNameThroughTheOpener) {
    WriteTestFile("maps/001.mpp", "MAPX\r\nWI1\r\nHE1\r\nMNFirst\r\nMP 0040\r\nXX\r\n");
    TLogCapture cap;
    TXMap m;
    EXPECT_TRUE(m.Load("maps\\001.mpp"));
    EXPECT_EQ(m.MapName, "First");
    EXPECT_TRUE(cap.Contains("<XMapUnit, TXMap.Load> FileName=maps\\001.mpp"));
}

TEST_F(XMapLoad, MissingFileChangesNothing) {
    TXMap m;
    m.SetSize(2, 3);
    m.MapName = "kept";
    // Unlike a refused format, a file that cannot be opened leaves the map's size and name
    // untouched.
    EXPECT_FALSE(m.Load("maps/none.mpp"));
    EXPECT_EQ(m.Height(), 3);
    EXPECT_EQ(m.MapName, "kept");
}

}  // namespace
