// The font collection: font switches inside texts, widths over several fonts,
// lookups and loading from INI sections.
#include <algorithm>

#include "FontCollection.h"
#include "FontTestSupport.h"
#include "Logger.h"
#include "QVStream.h"

using namespace fonttest;
using namespace std::string_literals;

namespace {

// fc.tga: 8 x 4 grey. "A" is columns 0..2 (all rows), "B" columns 4..7, rows
// 1..3; both grey 255. Code 20 is column 3, rows 0..1.
void WriteFont() {
    const int w = 8, h = 4;
    TBytes grey(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x <= 2 || (x >= 4 && y >= 1) || (x == 3 && y <= 1)) grey[static_cast<size_t>(y * w + x)] = 255;
    TBytes table, records;
    // Corners are inclusive, so A is 3 x 4, B is 4 x 3 starting one row down, and code 20 is 1 x
    // 2.
    CharTable({{20, {3, 0, 3, 1}}, {'A', {0, 0, 2, 3}}, {'B', {4, 1, 7, 3}}}, table, records);
    WriteBytes("fc.tga", TgaGrey(w, h, grey, table, records));
}

// Rgb masks pixels to 24 bits, so these plain RGB values compare directly.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Every font reads the same picture; black as colour key makes the unlit cells transparent.
std::unique_ptr<TFont> MakeFont(uint8_t r, uint8_t g, uint8_t b) {
    auto f = std::make_unique<TTGAFont>("fc.tga");
    f->SetColor(r, g, b);
    f->SetColorKey(0, 0, 0);
    return f;
}

// The order of Add sets the switch codes: byte 0 selects Red, byte 1 selects Green.
class FontCollectionTest : public VideoUnits {
protected:
    void SetUp() override {
        VideoUnits::SetUp();
        WriteFont();
        Fonts.Add(MakeFont(255, 0, 0), "Red");
        Fonts.Add(MakeFont(0, 255, 0), "Green");
    }
    static uint32_t Px(int x, int y) { return Rgb(BackImage, x, y); }
    TFontCollection Fonts;
};

TEST_F(FontCollectionTest, SwitchInTheMiddleChangesTheFont) {
    struct {
        int Alignment, Start;
    } cases[] = {{ALIGN_LEFT, 50}, {ALIGN_CENTER, 46}, {ALIGN_RIGHT, 42}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.Alignment);
        ClearScreen(0, 0, 0);
        // The literal is split because "\x01B" would be read as the single hex escape 0x1B.
        Fonts.OutText("A\x01" "B", 50, 10, c.Alignment);  // width 3 + 1 + 4
        const int s = c.Start;
        EXPECT_EQ(Px(s, 10), kRed);
        EXPECT_EQ(Px(s + 2, 13), kRed);
        // Column s + 3 is Red's one-pixel letter space after A.
        EXPECT_EQ(Px(s + 3, 11), 0u);
        EXPECT_EQ(Px(s + 4, 10), 0u);  // B keeps its place one row down
        EXPECT_EQ(Px(s + 4, 11), kGreen);
        EXPECT_EQ(Px(s + 7, 13), kGreen);
        EXPECT_EQ(Px(s + 8, 13), 0u);
        EXPECT_EQ(Px(s - 1, 10), 0u);
    }
    EXPECT_EQ(Fonts.TextWidth("A\x01" "B"), 8);
}

// Switch 7 lies past the last index, 1, so Green draws.
TEST_F(FontCollectionTest, SwitchBeyondTheLastFontSelectsTheLast) {
    Fonts.OutText("\x07" "AB", 10, 0, ALIGN_LEFT);
    EXPECT_EQ(Px(10, 0), kGreen);
    EXPECT_EQ(Px(14, 1), kGreen);
    // Switch 0 returns to the first font; byte 20 is an ordinary character.
    ClearScreen(0, 0, 0);
    // The s suffix makes a std::string, so the embedded byte 0 is kept rather than ending the
    // text. 0x0F selects Green, A advances 3 + 1 to 14, byte 0 selects Red, the next A advances to
    // 18, where the 1 x 2 code-20 glyph stands.
    Fonts.OutText("\x0F" "A\x00" "A\x14"s, 10, 0, ALIGN_LEFT);
    EXPECT_EQ(Px(10, 0), kGreen);
    EXPECT_EQ(Px(14, 0), kRed);
    EXPECT_EQ(Px(18, 0), kRed);   // code 20 in font 0
    EXPECT_EQ(Px(18, 2), 0u);
    EXPECT_EQ(Px(19, 0), 0u);
}

// The letter space of each character is its own font's; the one taken off at
// the end is that of the font current at the end.
TEST_F(FontCollectionTest, WidthAddsEachFontsLetterSpace) {
    // Only Green's letter space changes; Red keeps 1.
    Fonts.Fonts(1)->LetterSpace = 5;
    EXPECT_EQ(Fonts.TextWidth("A\x01" "B"), (3 + 1) + (4 + 5) - 5);
    EXPECT_EQ(Fonts.TextWidth("\x01" "A\x00" "B"s), (3 + 5) + (4 + 1) - 1);
    // The blank adds 10, the default SpaceSpace, with no letter space of its own.
    EXPECT_EQ(Fonts.TextWidth("A B"), (3 + 1) + 10 + (4 + 1) - 1);
    // Green A advances 3 + 5 = 8, so Red's B starts at column 8, one row below the top.
    Fonts.OutText("\x01" "A\x00" "B"s, 0, 20, ALIGN_LEFT);
    EXPECT_EQ(Px(0, 20), kGreen);
    EXPECT_EQ(Px(7, 20), 0u);
    EXPECT_EQ(Px(8, 21), kRed);  // after 3 + 5
    // A font at size 2 doubles its part.
    Fonts.Fonts(0)->SetSize(2);
    // At size 2, A is 6 wide and Red's letter space counts as 2.
    EXPECT_EQ(Fonts.TextWidth("AA"), (6 + 2) + (6 + 2) - 2);
}

TEST_F(FontCollectionTest, OutTextOnAnImage) {
    TImage target(40, 10);
    // Width 4 + 1 + 3 = 8, so right alignment at 20 starts Red B at 12, one row down at 3, and
    // Green A at 17 to 19.
    Fonts.OutTextOn(&target, "B\x01" "A", 20, 2, ALIGN_RIGHT);  // width 4 + 1 + 3
    EXPECT_EQ(Rgb(&target, 12, 3), kRed);
    EXPECT_EQ(Rgb(&target, 17, 2), kGreen);
    EXPECT_EQ(Rgb(&target, 19, 5), kGreen);
    EXPECT_EQ(Rgb(&target, 20, 5), 0u);
}

TEST_F(FontCollectionTest, LookupsAndEmptyCollection) {
    EXPECT_EQ(Fonts.Count(), 2);
    EXPECT_NE(Fonts.Fonts(0), nullptr);
    EXPECT_EQ(Fonts.Fonts(1), Fonts.FontByName("Green"));
    // Indices outside 0 to Count() - 1 give nullptr rather than failing.
    EXPECT_EQ(Fonts.Fonts(2), nullptr);
    EXPECT_EQ(Fonts.Fonts(-1), nullptr);
    EXPECT_EQ(Fonts.FontByName("green"), nullptr);  // case matters
    EXPECT_EQ(Fonts.FontByName("Blue"), nullptr);
    Fonts.Clear();
    EXPECT_EQ(Fonts.Count(), 0);
    // With no fonts, drawing touches nothing (the back image stays black) and the width is 0.
    Fonts.OutText("\x03" "AB", 10, 10, ALIGN_CENTER);
    TImage target(10, 10);
    Fonts.OutTextOn(&target, "AB", 0, 0, ALIGN_LEFT);
    EXPECT_EQ(Px(10, 10), 0u);
    EXPECT_EQ(Fonts.TextWidth("AB"), 0);
}

// --- loading -------------------------------------------------------------------

const char* const kIni =
    "[*Game.Fonts]\r\n"
    "Red\r\n"
    "Broken\r\n"
    "Blue\r\n"
    "Missing\r\n"
    "\r\n"
    "Green\r\n"
    "\r\n"
    "[Font.Red]\r\nType=TGA\r\nFile=fc\r\nColor=FF0000\r\nColorKey=000000\r\n"
    "[Red]\r\nType=XYZ\r\nFile=fc\r\n"
    "[Broken]\r\nType=XYZ\r\nFile=fc\r\n"
    "[Blue]\r\nType=TGA\r\nFile=fc.tga\r\nColor=0000FF\r\nName=Navy\r\n"
    "[Green]\r\nType=TGA\r\nFile=fc.tga\r\nColor=00FF00\r\nName=Green\r\n";

// In kIni, "Red" resolves to the "Font.Red" section rather than the XYZ-typed "[Red]". Broken
// fails to load, Missing has no section, and Blue is renamed Navy.
TEST_F(FontCollectionTest, LoadFromAListSection) {
    Fonts.Clear();
    TLogCapture cap;
    Fonts.Load(IniFromText(kIni), "Game.Fonts");
    EXPECT_TRUE(cap.Contains("(FontCollectionUnit, TFontCollection.Load) Game.Fonts"));
    // "Font.Red" wins over "Red"; Broken fails and the later fonts move up.
    ASSERT_EQ(Fonts.Count(), 3);
    EXPECT_EQ(Fonts.Item(0).Name, "Font.Red");
    EXPECT_EQ(Fonts.Item(1).Name, "Navy");
    EXPECT_EQ(Fonts.Item(2).Name, "Green");
    EXPECT_TRUE(cap.Contains("[QVFonts, LoadFont] Unknown font type! (XYZ)"));
    EXPECT_TRUE(cap.Contains("[FontCollectionUnit, TFontCollection.Load] Font section not found! (Missing)"));
    // Switches 1 and 2 reach Navy and Green because the failed entries left no gaps. Each A
    // advances 3 + 1.
    Fonts.OutText("A\x01" "A\x02" "A", 0, 0, ALIGN_LEFT);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(Px(4, 0), kBlue);
    EXPECT_EQ(Px(8, 0), kGreen);
}

// All three fonts name the same picture ("fc" takes the default .tga extension).
TEST_F(FontCollectionTest, FontsSharingAPictureReadItOnceWhileTheyLoad) {
    Fonts.Clear();
    // With the stream cache off, a single open proves the sharing comes from the collection's load
    // itself.
    StreamOpener->CacheEnabled = false;  // as in the game
    const TIniFile ini = IniFromText(kIni);
    {
        TLogCapture cap;
        Fonts.Load(ini, "Game.Fonts");
        const auto opens = std::count_if(cap.Lines().begin(), cap.Lines().end(), [](const std::string& line) {
            return line.find("OpenStream('fc.tga')") != std::string::npos;
        });
        EXPECT_EQ(opens, 1);
    }
    ASSERT_EQ(Fonts.Count(), 3);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(Fonts.Item(i).Font->GreyMap()->Bytes(), Fonts.Item(0).Font->GreyMap()->Bytes());

    // The sharing ends with the load: a picture changed since is read anew.
    TBytes table, records;
    // The picture is overwritten with a 2 x 2 map of grey 99 and one glyph.
    CharTable({{'A', {0, 0, 1, 1}}}, table, records);
    WriteBytes("fc.tga", TgaGrey(2, 2, TBytes(4, 99), table, records));
    // Load appends to the three fonts already held, giving six.
    Fonts.Load(ini, "Game.Fonts");
    ASSERT_EQ(Fonts.Count(), 6);
    // The grey map begins with width and height as 16-bit little-endian values (2, 2), then the
    // four grey bytes.
    EXPECT_EQ(Fonts.Item(3).Font->GreyMap()->Bytes(), (TBytes{2, 0, 2, 0, 99, 99, 99, 99}));
    EXPECT_EQ(Fonts.Item(5).Font->GreyMap()->Bytes(), Fonts.Item(3).Font->GreyMap()->Bytes());
    StreamOpener->CacheEnabled = true;
}

TEST_F(FontCollectionTest, LoadANormalSectionOrAFile) {
    Fonts.Clear();
    const TIniFile ini = IniFromText(kIni);
    Fonts.Load(ini, "Blue");
    ASSERT_EQ(Fonts.Count(), 1);
    EXPECT_EQ(Fonts.Item(0).Name, "Navy");
    {
        TLogCapture cap;
        // A section that does not exist logs a warning and adds nothing.
        Fonts.Load(ini, "Nowhere");
        EXPECT_TRUE(cap.Contains("[FontCollectionUnit, TFontCollection.Load] Section not found! (Nowhere)"));
        EXPECT_EQ(Fonts.Count(), 1);
    }
    WriteText("fonts.ini", kIni);
    // Loading from a file on disk appends the same three fonts, giving four.
    Fonts.Load("fonts.ini", "Game.Fonts");
    EXPECT_EQ(Fonts.Count(), 4);
    // A file that does not exist leaves the collection unchanged.
    Fonts.Load("absent.ini", "Game.Fonts");
    EXPECT_EQ(Fonts.Count(), 4);
}

// FontCollectionUnitStart creates an empty global collection, and FontCollectionUnitEnd frees it
// and resets it to nullptr.
TEST(FontCollectionUnit, StartCreatesAndEndFreesTheGlobal) {
    FontCollectionUnitStart();
    ASSERT_NE(FontCollection, nullptr);
    EXPECT_EQ(FontCollection->Count(), 0);
    FontCollectionUnitEnd();
    EXPECT_EQ(FontCollection, nullptr);
}

}  // namespace
