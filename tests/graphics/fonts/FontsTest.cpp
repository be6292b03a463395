// The four font kinds, their glyph rectangles and sheets, text widths, drawing
// with the three alignments, sizes and colours, and LoadFont.
#include <cstdio>
#include <memory>
#include <set>

#include "FontTestSupport.h"
#include "Fonts.h"
#include "Logger.h"
#include "Toolbox.h"

using namespace fonttest;

namespace {

// tfont.tga: a 12 x 6 grey font. "A" is columns 1..3, all rows, grey 255 with
// a hole at glyph (1, 3); "B" is columns 5..8, rows 1..4, grey 128; code 20 is
// columns 10..11, grey 255. Columns 0, 4 and 9 hold grey 200 that no glyph
// covers, so a rectangle one pixel off shows. "C" has a record whose right
// edge lies left of its left edge.
constexpr uint32_t kNoise = 200;
void WriteTgaFont(const std::string& name = "tfont.tga") {
    const int w = 12, h = 6;
    TBytes grey(static_cast<size_t>(w * h), 0);
    auto at = [&](int x, int y) -> uint8_t& { return grey[static_cast<size_t>(y * w + x)]; };
    for (int y = 0; y < h; ++y) {
        at(0, y) = at(4, y) = at(9, y) = kNoise;
        for (int x = 1; x <= 3; ++x) at(x, y) = 255;
        if (y >= 1 && y <= 4)
            for (int x = 5; x <= 8; ++x) at(x, y) = 128;
        at(10, y) = at(11, y) = 255;
    }
    at(2, 3) = 0;
    TBytes table, records;
    CharTable({{20, {10, 0, 11, 5}}, {'A', {1, 0, 3, 5}}, {'B', {5, 1, 8, 4}}, {'C', {5, 0, 2, 5}}}, table, records);
    WriteBytes(name, TgaGrey(w, h, grey, table, records));
}

constexpr uint32_t kBack = 0x000032;    // the background the tests draw on
constexpr uint32_t kOrangeA = 0xFF8000;  // (255, 128, 0) at grey 255
constexpr uint32_t kOrangeB = 0x804000;  // the same at grey 128

// A QVR file: magic, flags, cell size, optional table, cells.
TBytes Qvr(uint8_t flags, uint8_t w, uint8_t h, const std::map<int, TBytes>& cells) {
    TBytes b{'Q', 'V', 'A', 'R', flags, w, h};
    if (flags & 2) {
        TBytes table(32, 0);
        for (const auto& [code, rows] : cells) table[static_cast<size_t>(code / 8)] |= static_cast<uint8_t>(0x80 >> (code % 8));
        b.insert(b.end(), table.begin(), table.end());
    }
    for (const auto& [code, rows] : cells) b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// x positions of the lit pixels of one sheet row.
std::set<int> LitColumns(const TImage* img, int y, int from, int to) {
    std::set<int> lit;
    for (int x = from; x < to; ++x)
        if (Rgb(img, x, y) != 0) lit.insert(x - from);
    return lit;
}

class FontTest : public GraphicsUnits {};
class FontDrawTest : public VideoUnits {};

void ExpectGlyph(const TFont& f, int code, TGlyph g) {
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_EQ(f.Glyph(static_cast<uint8_t>(code)).X, g.X);
    EXPECT_EQ(f.Glyph(static_cast<uint8_t>(code)).Y, g.Y);
    EXPECT_EQ(f.Glyph(static_cast<uint8_t>(code)).Width, g.Width);
    EXPECT_EQ(f.Glyph(static_cast<uint8_t>(code)).Height, g.Height);
}

// --- TGA fonts ---------------------------------------------------------------

TEST_F(FontTest, TgaFontTakesGlyphsFromItsCharacterTable) {
    WriteTgaFont();
    TTGAFont f("tfont");  // ".tga" is the default extension
    EXPECT_EQ(f.FileName(), "tfont.tga");
    ExpectGlyph(f, 'A', {1, 0, 3, 6});
    ExpectGlyph(f, 'B', {5, 1, 4, 4});
    ExpectGlyph(f, 20, {10, 0, 2, 6});
    EXPECT_FALSE(f.HasGlyph('C'));  // its rectangle is inverted
    for (int c = 0; c < 256; ++c)
        if (c != 'A' && c != 'B' && c != 20) {
            EXPECT_FALSE(f.HasGlyph(static_cast<uint8_t>(c))) << c;
        }
    EXPECT_EQ(f.Height, 6);
    EXPECT_EQ(f.LetterSpace, 1);
    EXPECT_EQ(f.SpaceSpace, 10);
    EXPECT_EQ(f.Size(), 1);
    EXPECT_EQ(f.Color().Red, -1);  // no colour yet: the picture's own
    ASSERT_TRUE(f.Sheet()->HasSurface());
    EXPECT_EQ(Rgb(f.Sheet(), 1, 0), 0xFFFFFFu);
    EXPECT_EQ(Rgb(f.Sheet(), 5, 1), 0x808080u);
    // The grey map: 12 x 6 and the picture's grey levels.
    const auto& map = f.GreyMap()->Bytes();
    ASSERT_EQ(map.size(), 4u + 72u);
    EXPECT_EQ(map[0] | (map[1] << 8), 12);
    EXPECT_EQ(map[2] | (map[3] << 8), 6);
    EXPECT_EQ(map[4 + 0], kNoise);
    EXPECT_EQ(map[4 + 1 * 12 + 6], 128);
}

TEST_F(FontTest, TgaFontWithoutTableOrFileHasNoCharacters) {
    WriteBytes("plain.tga", Tga24(TPic(8, 4, 0xFFFFFF)));
    TLogCapture cap;
    for (const char* name : {"plain.tga", "nothere"}) {
        SCOPED_TRACE(name);
        TTGAFont f(name);
        EXPECT_FALSE(f.HasGlyph('A'));
        EXPECT_EQ(f.Height, 16);
        ASSERT_TRUE(f.Sheet()->HasSurface());
        EXPECT_EQ(f.Sheet()->Width(), 16);
        EXPECT_EQ(Rgb(f.Sheet(), 3, 3), 0u);
        EXPECT_EQ(f.TextWidth("AB"), 1);  // two letter spaces, less one
        TImage target(20, 20);
        f.OutTextOn(&target, "AB", 0, 0, ALIGN_LEFT);
    }
    EXPECT_TRUE(cap.ContainsPart("OpenStream failed: nothere.tga") || cap.ContainsPart("Openstream failed: nothere.tga"));
}

// --- widths --------------------------------------------------------------------

TEST_F(FontTest, TextWidthAtSizesOneAndTwo) {
    WriteTgaFont();
    TTGAFont f("tfont.tga");
    struct {
        const char* Text;
        int Size1, Size2;
    } cases[] = {
        {"", -1, -2},        // minus one letter space
        {" ", 9, 18},        // a blank less one letter space
        {"A", 3, 6},         // the glyph alone
        {"AB", 8, 16},       // 3 + 1 + 4
        {"A B", 18, 36},     // 3 + 1 + 10 + 4
        {"AZ", 4, 8},        // Z is missing: only its letter space counts
        {"\x14" "A", 6, 12}, // code 20 is an ordinary character
    };
    for (auto& c : cases) EXPECT_EQ(f.TextWidth(c.Text), c.Size1) << '"' << c.Text << '"';
    f.SetSize(2);
    for (auto& c : cases) EXPECT_EQ(f.TextWidth(c.Text), c.Size2) << '"' << c.Text << '"';
    f.LetterSpace = 3;
    f.SpaceSpace = 5;
    EXPECT_EQ(f.TextWidth("A B"), 2 * (3 + 3 + 5 + 4));
}

TEST_F(FontTest, SizeTwoScalesGlyphsSheetAndHeight) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetColor(255, 128, 0);
    f.SetSize(2);
    EXPECT_EQ(f.Size(), 2);
    EXPECT_EQ(f.Height, 12);
    EXPECT_EQ(f.Sheet()->Width(), 24);
    EXPECT_EQ(f.ScaledGlyph('B').X, 10);
    EXPECT_EQ(f.ScaledGlyph('B').Y, 2);
    EXPECT_EQ(f.ScaledGlyph('B').Width, 8);
    EXPECT_EQ(f.ScaledGlyph('B').Height, 8);
    ExpectGlyph(f, 'B', {5, 1, 4, 4});  // the grey map rectangle stays
    // Every grey pixel became a 2 x 2 block in the font colour.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            EXPECT_EQ(Rgb(f.Sheet(), 2 + dx, 0 + dy), kOrangeA);
            EXPECT_EQ(Rgb(f.Sheet(), 4 + dx, 6 + dy), 0u);  // the hole at (2, 3)
            EXPECT_EQ(Rgb(f.Sheet(), 10 + dx, 2 + dy), kOrangeB);
        }
    f.SetSize(1);
    EXPECT_EQ(f.Height, 6);
    EXPECT_EQ(f.ScaledGlyph('B').X, 5);
    EXPECT_EQ(Rgb(f.Sheet(), 5, 1), kOrangeB);
}

// A font that was never given a colour keeps its picture's own colours when it
// is enlarged; once coloured, it is built from the grey map.
TEST_F(FontTest, EnlargingAFontWithoutColourReplicatesItsPicture) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetSize(3);
    EXPECT_EQ(f.Sheet()->Width(), 36);
    EXPECT_EQ(Rgb(f.Sheet(), 0, 0), 0xC8C8C8u);
    EXPECT_EQ(Rgb(f.Sheet(), 5, 5), 0xFFFFFFu);
    EXPECT_EQ(Rgb(f.Sheet(), 17, 5), 0x808080u);
    f.SetColor(255, 0, 0);
    EXPECT_EQ(f.Sheet()->Width(), 36);
    EXPECT_EQ(Rgb(f.Sheet(), 5, 5), 0xFF0000u);
    EXPECT_EQ(Rgb(f.Sheet(), 17, 5), 0x800000u);
}

TEST_F(FontTest, BadSizeAndColourAreRefused) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetColor(255, 128, 0);
    TLogCapture cap;
    for (int n : {0, 17, -3}) {
        f.SetSize(n);
        EXPECT_TRUE(cap.Contains("[QVFonts, TFont.SetSize] Invalid size! (" + std::to_string(n) + ")")) << n;
        EXPECT_EQ(f.Size(), 1);
    }
    f.SetColor(255, 255, 256);
    EXPECT_TRUE(cap.Contains("[QVFonts, TFont.SetColor] Color is out of range! (255, 255, 256)"));
    f.SetColor(-1, 0, 0);
    EXPECT_TRUE(cap.Contains("[QVFonts, TFont.SetColor] Color is out of range! (-1, 0, 0)"));
    EXPECT_EQ(f.Color().Green, 128);
    EXPECT_EQ(Rgb(f.Sheet(), 1, 0), kOrangeA);
    // The same colour again builds nothing.
    const TImage* before = f.Sheet();
    f.SetColor(255, 128, 0);
    EXPECT_EQ(f.Sheet(), before);
}

TEST_F(FontTest, ColourKeySurvivesRebuildingTheSheet) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetColorKey(0, 0, 0);
    EXPECT_TRUE(f.ColorKeyed());
    EXPECT_TRUE(f.Sheet()->Surface->flags & SDL_SRCCOLORKEY);
    f.SetColor(0, 255, 0);
    EXPECT_TRUE(f.Sheet()->Surface->flags & SDL_SRCCOLORKEY);
    f.SetSize(2);
    EXPECT_TRUE(f.Sheet()->Surface->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(f.Sheet()->Surface->format->colorkey, f.Sheet()->MapRGB(0, 0, 0));
}

// --- drawing -----------------------------------------------------------------

// "AB" drawn with x = 50 and each alignment: the pixels of A and B, the hole
// in A, the gap between them and B's own vertical place.
TEST_F(FontDrawTest, OutTextPlacesGlyphsForEachAlignment) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetColor(255, 128, 0);
    f.SetColorKey(0, 0, 0);
    struct {
        int Alignment, Start;
    } cases[] = {{ALIGN_LEFT, 50}, {ALIGN_CENTER, 46}, {ALIGN_RIGHT, 42}, {7, 50}};
    for (auto& c : cases) {
        SCOPED_TRACE("alignment " + std::to_string(c.Alignment));
        ClearScreen(0, 0, 0x32);
        f.OutText("AB", 50, 10, c.Alignment);
        const int s = c.Start;
        auto px = [](int x, int y) { return Rgb(BackImage, x, y); };
        EXPECT_EQ(px(s, 10), kOrangeA);
        EXPECT_EQ(px(s + 2, 15), kOrangeA);
        EXPECT_EQ(px(s + 1, 13), kBack);  // the hole is transparent
        EXPECT_EQ(px(s - 1, 12), kBack);  // the uncovered column before A
        EXPECT_EQ(px(s + 3, 12), kBack);  // the letter space
        EXPECT_EQ(px(s + 4, 10), kBack);  // B starts one row down
        EXPECT_EQ(px(s + 4, 11), kOrangeB);
        EXPECT_EQ(px(s + 7, 14), kOrangeB);
        EXPECT_EQ(px(s + 7, 15), kBack);
        EXPECT_EQ(px(s + 8, 12), kBack);
    }
    // An odd width: the middle rounds towards zero.
    ClearScreen(0, 0, 0x32);
    f.OutText("A", 50, 10, ALIGN_CENTER);
    EXPECT_EQ(Rgb(BackImage, 49, 10), kOrangeA);
    EXPECT_EQ(Rgb(BackImage, 48, 10), kBack);
}

TEST_F(FontDrawTest, BlanksAdvanceAndMissingCharactersDrawNothing) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetColor(255, 128, 0);
    f.OutText("A ZA", 10, 10, ALIGN_LEFT);
    // A advances 3 + 1 to 14, the blank 10 to 24, the missing Z only its
    // letter space to 25, where the second A stands.
    EXPECT_EQ(Rgb(BackImage, 10, 10), kOrangeA);
    EXPECT_EQ(Rgb(BackImage, 24, 10), 0u);
    EXPECT_EQ(Rgb(BackImage, 25, 10), kOrangeA);
    EXPECT_EQ(Rgb(BackImage, 27, 10), kOrangeA);
    EXPECT_EQ(Rgb(BackImage, 28, 10), 0u);
}

TEST_F(FontTest, OutTextOnAnImageAtSizeTwo) {
    WriteTgaFont();
    TTGAFont f("tfont");
    f.SetColor(255, 128, 0);
    f.SetSize(2);
    TImage target(60, 30);
    f.OutTextOn(&target, "AA", 5, 3, ALIGN_LEFT);
    // The second A starts 2 x (3 + 1) = 8 pixels after the first.
    for (int start : {5, 13}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Rgb(&target, start, 3), kOrangeA);
        EXPECT_EQ(Rgb(&target, start + 5, 14), kOrangeA);
        EXPECT_EQ(Rgb(&target, start + 2, 9), 0u);  // the hole, 2 x 2
        EXPECT_EQ(Rgb(&target, start + 3, 10), 0u);
        EXPECT_EQ(Rgb(&target, start + 6, 3), 0u);  // two pixels of letter space
        EXPECT_EQ(Rgb(&target, start + 7, 3), 0u);
    }
    EXPECT_EQ(Rgb(&target, 19, 3), 0u);
    // A right-aligned text ends at x.
    TImage right(60, 30);
    f.OutTextOn(&right, "A", 30, 0, ALIGN_RIGHT);
    EXPECT_EQ(Rgb(&right, 24, 0), kOrangeA);
    EXPECT_EQ(Rgb(&right, 29, 0), kOrangeA);
    EXPECT_EQ(Rgb(&right, 30, 0), 0u);
    EXPECT_EQ(Rgb(&right, 23, 0), 0u);
}

// --- QVR fonts -----------------------------------------------------------------

TEST_F(FontTest, QvrFontCellsWithExtraRowAndTable) {
    // 6 x 5 cells, one extra row; A, g and i present. Bits above the cell
    // width are ignored.
    WriteBytes("cells.qvr", Qvr(3, 6, 5,
                                {{'A', {0xCC, 0x12, 0x1E, 0x12, 0x12}},
                                 {'g', {0x21, 0x00, 0x00, 0x00, 0x3F}},
                                 {'i', {0x04, 0x00, 0x04, 0x04, 0x3F}}}));
    TQVRFont f("cells.qvr");
    EXPECT_TRUE(f.Valid());
    ExpectGlyph(f, 'A', {0, 0, 6, 6});
    ExpectGlyph(f, 'g', {6, 0, 6, 6});
    ExpectGlyph(f, 'i', {12, 0, 6, 6});
    EXPECT_FALSE(f.HasGlyph('B'));
    EXPECT_EQ(f.Height, 6);
    EXPECT_EQ(f.LetterSpace, 0);
    EXPECT_EQ(f.SpaceSpace, 6);
    EXPECT_EQ(f.Color().Red, 255);
    const TImage* s = f.Sheet();
    ASSERT_EQ(s->Width(), 18);
    ASSERT_EQ(s->Height(), 6);
    EXPECT_EQ(LitColumns(s, 0, 0, 6), (std::set<int>{2, 3}));
    EXPECT_EQ(LitColumns(s, 2, 0, 6), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(Rgb(s, 2, 0), 0xFFFFFFu);
    // g sits one row lower; i does not.
    EXPECT_TRUE(LitColumns(s, 0, 6, 12).empty());
    EXPECT_EQ(LitColumns(s, 1, 6, 12), (std::set<int>{0, 5}));
    EXPECT_EQ(LitColumns(s, 5, 6, 12).size(), 6u);
    EXPECT_EQ(LitColumns(s, 0, 12, 18), (std::set<int>{3}));
    EXPECT_EQ(LitColumns(s, 4, 12, 18).size(), 6u);
    EXPECT_TRUE(LitColumns(s, 5, 12, 18).empty());
    EXPECT_EQ(f.TextWidth("Ag i"), 6 + 6 + 6 + 6);

    // Without the extra row nothing moves.
    WriteBytes("flat.qvr", Qvr(2, 6, 5, {{'g', {0x21, 0x00, 0x00, 0x00, 0x3F}}}));
    TQVRFont flat("flat.qvr");
    EXPECT_EQ(flat.Height, 5);
    EXPECT_EQ(LitColumns(flat.Sheet(), 0, 0, 6), (std::set<int>{0, 5}));
}

TEST_F(FontTest, QvrCellWidthsTakeTheLowBitsOfEachRow) {
    struct {
        uint8_t Width;
        TBytes Row;
        std::set<int> Lit;
    } cases[] = {
        {8, {0x81}, {0, 7}},
        {3, {0xFD}, {0, 2}},             // low 3 bits: 101
        {16, {0x80, 0x01}, {0, 15}},
        {12, {0xF8, 0x01}, {0, 11}},      // low 4 bits of the first byte, then the second
        {12, {0x04, 0x80}, {1, 4}},
        {20, {0x0F, 0x00, 0x01}, {0, 1, 2, 3, 19}},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.Width));
        // A name of its own each time: the stream opener keeps what it read.
        const std::string name = "w" + std::to_string(n++) + ".qvr";
        WriteBytes(name, Qvr(2, c.Width, 1, {{'A', c.Row}}));
        TQVRFont f(name);
        ASSERT_TRUE(f.Valid());
        ExpectGlyph(f, 'A', {0, 0, c.Width, 1});
        EXPECT_EQ(f.SpaceSpace, c.Width);
        EXPECT_EQ(LitColumns(f.Sheet(), 0, 0, c.Width), c.Lit);
    }
}

TEST_F(FontTest, QvrFontWithoutTableHoldsAll256Codes) {
    TBytes cells;
    for (int c = 0; c < 256; ++c) cells.push_back(static_cast<uint8_t>(c));
    TBytes file{'Q', 'V', 'A', 'R', 0, 8, 1};
    file.insert(file.end(), cells.begin(), cells.end());
    WriteBytes("all.qvr", file);
    TQVRFont f("all.qvr");
    ExpectGlyph(f, 0, {0, 0, 8, 1});
    ExpectGlyph(f, 255, {2040, 0, 8, 1});
    EXPECT_EQ(f.Sheet()->Width(), 2048);
    EXPECT_EQ(LitColumns(f.Sheet(), 0, 0x81 * 8, 0x82 * 8), (std::set<int>{0, 7}));
    EXPECT_TRUE(LitColumns(f.Sheet(), 0, 0, 8).empty());
}

// A missing or damaged file gives a font without characters that draws
// nothing and measures only its letter spaces; a short cell area keeps the
// characters with blank cells.
TEST_F(FontTest, BadQvrFilesGiveAnEmptyFont) {
    WriteBytes("magic.qvr", {'Q', 'V', 'A', 'X', 0, 8, 16, 0, 0});
    WriteBytes("short.qvr", {'Q', 'V', 'A'});
    WriteBytes("table.qvr", {'Q', 'V', 'A', 'R', 2, 8, 16, 0xFF});
    WriteBytes("zero.qvr", {'Q', 'V', 'A', 'R', 0, 0, 16});
    struct {
        const char* Name;
        const char* Warning;
    } cases[] = {
        {"magic.qvr", "[QVFonts, TQVRFont.Create] Not a QVR font file! (magic.qvr)"},
        {"short.qvr", "[QVFonts, TQVRFont.Create] Not a QVR font file! (short.qvr)"},
        {"table.qvr", "[QVFonts, TQVRFont.Create] QVR font file is truncated! (table.qvr)"},
        {"zero.qvr", "[QVFonts, TQVRFont.Create] Invalid cell size! (0x16)"},
        {"missing.qvr", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture cap;
        TQVRFont f(c.Name);
        if (c.Warning) {
            EXPECT_TRUE(cap.Contains(c.Warning));
        }
        EXPECT_FALSE(f.Valid());
        EXPECT_FALSE(f.HasGlyph('A'));
        EXPECT_EQ(f.Height, 16);
        EXPECT_EQ(f.TextWidth("AB"), 1);
        TImage target(40, 20);
        f.OutTextOn(&target, "AB", 0, 0, ALIGN_CENTER);
        EXPECT_TRUE(LitColumns(&target, 5, 0, 40).empty());
    }

    TBytes cut = Qvr(2, 8, 4, {{'A', {0xFF, 0xFF, 0xFF, 0xFF}}, {'B', {0xFF, 0xFF, 0xFF, 0xFF}}});
    cut.resize(cut.size() - 4);  // A is whole, B's rows are missing
    WriteBytes("cut.qvr", cut);
    TLogCapture cap;
    TQVRFont f("cut.qvr");
    EXPECT_TRUE(cap.Contains("[QVFonts, TQVRFont.Create] QVR font file is truncated! (cut.qvr)"));
    EXPECT_TRUE(f.HasGlyph('B'));
    EXPECT_EQ(LitColumns(f.Sheet(), 3, 0, 8).size(), 8u);  // A is whole
    EXPECT_EQ(LitColumns(f.Sheet(), 0, 8, 16).size(), 0u);  // B's rows are gone
}

// Font files whose sizes promise far more than their bytes hold give a font
// without characters at once, without building sheets of that size.
TEST_F(FontTest, FontsPromisingFarMoreThanTheirBytesAreRefused) {
    TBytes grey;
    Put16(grey, 3000);
    Put16(grey, 2000);
    grey.resize(grey.size() + 16, 0xFF);
    WriteBytes("huge.gsd", grey);
    WriteBytes("huge.bmf", {});
    {
        TLogCapture cap;
        TGSDFont f("huge", 255, 255, 255);
        EXPECT_TRUE(cap.ContainsPart("Grey map data ends early! (3000x2000 promised, 16 bytes)"));
        EXPECT_EQ(f.Sheet()->Width(), 0);
    }
    TBytes cells = {'Q', 'V', 'A', 'R', 0, 100, 100};  // 256 cells of 100 x 100, 8 bytes of them
    cells.resize(cells.size() + 8, 0xFF);
    WriteBytes("huge.qvr", cells);
    TLogCapture cap;
    TQVRFont f("huge.qvr");
    EXPECT_TRUE(cap.Contains("[QVFonts, TQVRFont.Create] QVR font file is truncated! (huge.qvr)"));
    EXPECT_FALSE(f.Valid());
    EXPECT_EQ(f.Sheet()->Width(), 16);
}

// --- BMP and GSD fonts ------------------------------------------------------------

// bfont.bmp: 10 x 3; "x" is columns 2..4, red with a green centre; column 1
// is blue and belongs to no glyph.
void WriteBmpFont(const std::string& base = "bfont") {
    TPic p(10, 3);
    for (int y = 0; y < 3; ++y) {
        p.At(1, y) = 0x0000FF;
        for (int x = 2; x <= 4; ++x) p.At(x, y) = 0xFF0000;
    }
    p.At(3, 1) = 0x00FF00;
    WriteBytes(base + ".bmp", Bmp24(p));
    TBytes bmf;
    auto rec = [&](int code, int l, int t, int r, int b) {
        bmf.push_back(static_cast<uint8_t>(code));
        Put16(bmf, static_cast<uint32_t>(l));
        Put16(bmf, static_cast<uint32_t>(t));
        Put16(bmf, static_cast<uint32_t>(r));
        Put16(bmf, static_cast<uint32_t>(b));
    };
    rec('x', 2, 0, 4, 2);
    rec('y', 4, 0, 2, 2);  // inverted: no glyph
    rec('z', 0, 0, 0, 0);  // one pixel
    bmf.insert(bmf.end(), {'w', 1, 0, 1, 0});  // a short last record
    WriteBytes(base + ".bmf", bmf);
}

TEST_F(FontTest, BmpFontPictureAndMetrics) {
    WriteBmpFont();
    for (const char* name : {"bfont", "bfont.bmp"}) {
        SCOPED_TRACE(name);
        TBMPFont f(name);
        ExpectGlyph(f, 'x', {2, 0, 3, 3});
        ExpectGlyph(f, 'z', {0, 0, 1, 1});
        EXPECT_FALSE(f.HasGlyph('y'));
        EXPECT_FALSE(f.HasGlyph('w'));
        EXPECT_EQ(f.Height, 3);
        EXPECT_EQ(f.LetterSpace, 1);
        EXPECT_EQ(f.SpaceSpace, 10);
        // Drawn in the picture's own colours.
        TImage target(20, 10);
        f.OutTextOn(&target, "x", 1, 1, ALIGN_LEFT);
        EXPECT_EQ(Rgb(&target, 1, 1), 0xFF0000u);
        EXPECT_EQ(Rgb(&target, 2, 2), 0x00FF00u);
        EXPECT_EQ(Rgb(&target, 0, 1), 0u);
        EXPECT_EQ(Rgb(&target, 4, 1), 0u);
    }
    TBMPFont f("bfont");
    // The grey map weighs red 30, green 59, blue 11.
    EXPECT_EQ(f.GreyMap()->Bytes()[4 + 2], 76);
    EXPECT_EQ(f.GreyMap()->Bytes()[4 + 10 + 3], 150);
    // Enlarged without a colour it keeps its colours; a colour scales the grey.
    f.SetSize(2);
    EXPECT_EQ(Rgb(f.Sheet(), 6, 2), 0x00FF00u);
    EXPECT_EQ(Rgb(f.Sheet(), 7, 3), 0x00FF00u);
    EXPECT_EQ(Rgb(f.Sheet(), 4, 0), 0xFF0000u);
    f.SetColor(0, 0, 255);
    EXPECT_EQ(Rgb(f.Sheet(), 4, 0), 0x00004Cu);  // 255 * 76 div 255
    EXPECT_EQ(Rgb(f.Sheet(), 6, 2), 0x000096u);
}

TEST_F(FontTest, BmpFontWithMissingFilesHasNothingToDraw) {
    WriteBmpFont("nometrics");
    std::remove("nometrics.bmf");
    TBMPFont a("nometrics");
    EXPECT_FALSE(a.HasGlyph('x'));
    EXPECT_EQ(a.Height, 3);
    TBMPFont b("nothing");
    EXPECT_FALSE(b.Sheet()->HasSurface());
    EXPECT_EQ(b.Height, 0);
    b.SetColor(10, 20, 30);
    b.SetSize(4);
    b.SetColorKey(0, 0, 0);
    TImage target(20, 10);
    b.OutTextOn(&target, "xx", 0, 0, ALIGN_RIGHT);
    EXPECT_EQ(b.TextWidth("xx"), 4 * 1);
}

TEST_F(FontTest, GsdFontIsAGreyMapInItsColour) {
    TBytes map;
    Put16(map, 4);
    Put16(map, 2);
    map.insert(map.end(), {0, 255, 255, 0, 0, 128, 255, 0});
    WriteBytes("gfont.gsd", map);
    WriteBytes("gfont.bmf", {'o', 1, 0, 0, 0, 2, 0, 1, 0});
    TGSDFont f("gfont", 0, 255, 0);
    EXPECT_EQ(f.Color().Green, 255);
    ExpectGlyph(f, 'o', {1, 0, 2, 2});
    EXPECT_EQ(f.Height, 2);
    EXPECT_EQ(Rgb(f.Sheet(), 1, 0), 0x00FF00u);
    EXPECT_EQ(Rgb(f.Sheet(), 1, 1), 0x008000u);
    EXPECT_EQ(Rgb(f.Sheet(), 0, 0), 0u);

    // A map whose size is larger than its bytes leaves the rest black; one
    // too large to build is refused.
    TBytes big;
    Put16(big, 60000);
    Put16(big, 60000);
    WriteBytes("huge.gsd", big);
    TLogCapture cap;
    TGSDFont h("huge", 255, 255, 255);
    EXPECT_TRUE(cap.Contains("[QVFonts, TGSDFont.Create] Grey map is too large! (60000x60000)"));
    EXPECT_FALSE(h.Sheet()->HasSurface());
    TGSDFont none("absent", 1, 2, 3);
    EXPECT_FALSE(none.Sheet()->HasSurface());
}

// --- LoadFont ----------------------------------------------------------------------

TEST_F(FontTest, LoadFontReadsTheSection) {
    WriteTgaFont();
    WriteBytes("cells.qvr", Qvr(2, 6, 5, {{'A', {0x0C, 0x12, 0x1E, 0x12, 0x12}}}));
    const TIniFile ini = IniFromText(
        "[Big]\r\nType=TGAFONT\r\nFile=tfont.tga\r\nColor=FF8000\r\nColorKey=000000\r\nSize=2\r\n"
        "LetterSpace=3\r\nSpaceSpace=7\r\nName=Large\r\n"
        "[Plain]\r\nType=tga\r\nFile=tfont\r\n"
        "[Cells]\r\nType=QVR\r\nFile=cells.qvr\r\n"
        "[CellsSpaced]\r\nType=QVR\r\nFile=cells.qvr\r\nLetterSpace=2\r\nColor=00FF00\r\n");
    TLogCapture cap;
    auto big = LoadFont(ini, "Big");
    ASSERT_NE(big, nullptr);
    EXPECT_NE(dynamic_cast<TTGAFont*>(big.get()), nullptr);
    EXPECT_EQ(big->Name, "Large");
    EXPECT_EQ(big->Size(), 2);
    EXPECT_EQ(big->Height, 12);
    EXPECT_EQ(big->LetterSpace, 3);
    EXPECT_EQ(big->SpaceSpace, 7);
    EXPECT_TRUE(big->ColorKeyed());
    EXPECT_EQ(Rgb(big->Sheet(), 2, 0), kOrangeA);
    EXPECT_TRUE(cap.Contains("(QVFonts, LoadFont) Big"));
    EXPECT_TRUE(cap.Contains("(QVFonts, LoadFont) Font successfully loaded."));

    auto plain = LoadFont(ini, "Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Name, "Plain");
    EXPECT_EQ(plain->LetterSpace, 1);
    EXPECT_EQ(plain->SpaceSpace, 10);
    EXPECT_FALSE(plain->ColorKeyed());
    EXPECT_EQ(plain->Color().Red, -1);  // Color 000000 (the default) leaves it uncoloured
    EXPECT_EQ(Rgb(plain->Sheet(), 1, 0), 0xFFFFFFu);

    auto cells = LoadFont(ini, "Cells");
    ASSERT_NE(cells, nullptr);
    EXPECT_NE(dynamic_cast<TQVRFont*>(cells.get()), nullptr);
    EXPECT_EQ(cells->LetterSpace, 0);
    EXPECT_EQ(cells->SpaceSpace, 6);
    EXPECT_EQ(cells->Color().Red, 255);
    auto spaced = LoadFont(ini, "CellsSpaced");
    EXPECT_EQ(spaced->LetterSpace, 2);
    EXPECT_EQ(spaced->SpaceSpace, 6);
    EXPECT_EQ(Rgb(spaced->Sheet(), 2, 0), 0x00FF00u);
}

TEST_F(FontTest, LoadFontRefusesBadSections) {
    const TIniFile ini = IniFromText(
        "[NoFile]\r\nType=TGA\r\n"
        "[Odd]\r\nType=XYZ\r\nFile=x\r\n"
        "[NoType]\r\nFile=x\r\n"
        "[BadColour]\r\nType=QVR\r\nFile=x.qvr\r\nColor=GG0000\r\n"
        "[BadSize]\r\nType=TGA\r\nFile=x\r\nSize=big\r\n"
        "[*List]\r\nfoo\r\n");
    struct {
        const char* Section;
        std::vector<std::string> Warnings;
    } cases[] = {
        {"NoFile", {"[QVFonts, LoadFont] File name not specified!"}},
        {"Missing", {"[QVFonts, LoadFont] File name not specified!"}},
        {"List", {"[QVFonts, LoadFont] File name not specified!"}},
        {"Odd", {"[QVFonts, LoadFont] Unknown font type! (XYZ)", "[QVFonts, LoadFont] Valid types: BMP, GSD, QVR, TGA"}},
        {"NoType", {"[QVFonts, LoadFont] Unknown font type! ()"}},
        {"BadColour", {}},
        {"BadSize", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Section);
        TLogCapture cap;
        EXPECT_EQ(LoadFont(ini, c.Section), nullptr);
        EXPECT_TRUE(cap.Contains(std::string("(QVFonts, LoadFont) ") + c.Section));
        for (auto& w : c.Warnings) EXPECT_TRUE(cap.Contains(w)) << w;
        EXPECT_FALSE(cap.ContainsPart("Font successfully loaded."));
        if (c.Warnings.empty()) {
            EXPECT_TRUE(cap.ContainsPart("[QVFonts, LoadFont] ")) << "no warning";
        }
    }
}

}  // namespace
