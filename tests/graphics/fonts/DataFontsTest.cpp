// The game's own fonts and block list from the built data archive: every font
// of Game.Fonts loads and has the characters the game prints. Skipped when
// the archive has not been built.
#include <cstdlib>

#include "FontCollection.h"
#include "FontTestSupport.h"
#include "ImageCollection.h"
#include "Logger.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"

using namespace fonttest;

namespace {

// Fixture that starts the archive unit and the graphics units, then mounts the built data archive
// so that "controls.ini" and the pictures it names are read from it.
class DataFontsTest : public GraphicsUnits {
protected:
    void SetUp() override {
        // PW_BIN_DIR picks the build folder; without it the archive is looked for in the current
        // directory.
        const char* bin = std::getenv("PW_BIN_DIR");
        Archive = std::string(bin ? bin : ".") + "/Pebblewick.vev4";
        // Skipping here returns before Started is set, so TearDown ends no unit that was never
        // started.
        if (!FileExists(Archive)) GTEST_SKIP() << "no data archive at " << Archive << " (build the gamedata target)";
        VEV4HighLevelUnitStart();
        GraphicsUnits::SetUp();
        Volumes->Mount(Archive, 100, true);
        Started = true;
    }
    void TearDown() override {
        if (!Started) return;
        // Units end in the reverse of the order SetUp started them: graphics first, the archive
        // unit last.
        GraphicsUnits::TearDown();
        VEV4HighLevelUnitEnd();
    }
    // Counts pixels whose colour, with the top byte masked off by Rgb, is not black; a cheap check
    // that a text left visible marks.
    static int LitPixels(const TImage& img) {
        int n = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) n += Rgb(&img, x, y) != 0;
        return n;
    }
    std::string Archive;
    bool Started = false;
};

// Texts the game's screens print.
const char* const kTexts[] = {"Press Space!", "Map Completed!", "Congratulations!", "You completed all maps",
                              "in this level pack!", "Select player", "Level pack: 001/012 (50%)"};

TEST_F(DataFontsTest, EveryGameFontLoadsWithItsCharacters) {
    TFontCollection fonts;
    TLogCapture cap;
    fonts.Load("controls.ini", "Game.Fonts");
    const std::vector<std::string> names = {"Gold", "Blue",  "Magenta", "BlueishGreen", "Red",
                                            "Yellow", "Green", "White",   "Anti"};
    // An ASSERT rather than an EXPECT, so the indexing into names below cannot run past its end.
    ASSERT_EQ(fonts.Count(), static_cast<int>(names.size()));
    // Warning lines carry a bracketed source such as "[QVFonts, LoadFont] ", while plain log lines
    // use parentheses, so "] " catches any warning.
    EXPECT_FALSE(cap.ContainsPart("] "));  // no warning on the way
    for (int i = 0; i < fonts.Count(); ++i) {
        SCOPED_TRACE(names[static_cast<size_t>(i)]);
        EXPECT_EQ(fonts.Item(i).Name, names[static_cast<size_t>(i)]);
        const TFont* f = fonts.Fonts(i);
        EXPECT_TRUE(f->ColorKeyed());
        // Codes 33 to 126 are the printable ASCII characters apart from the blank.
        for (int c = 33; c < 127; ++c) EXPECT_TRUE(f->HasGlyph(static_cast<uint8_t>(c))) << "character " << c;
        for (const char* text : kTexts) {
            TImage target(640, 40);
            f->OutTextOn(&target, text, 320, 2, ALIGN_CENTER);
            // A text centred at 320 on a 640-wide image must light over 50 pixels and measure less
            // than the image width, so it fits whole.
            EXPECT_GT(LitPixels(target), 50) << text;
            EXPECT_GT(f->TextWidth(text), 0);
            EXPECT_LT(f->TextWidth(text), 640) << text;
        }
    }
    const TFont* gold = fonts.FontByName("Gold");
    EXPECT_EQ(gold->LetterSpace, 2);
    EXPECT_EQ(gold->SpaceSpace, 12);
    EXPECT_EQ(gold->Color().Red, 0xFF);
    EXPECT_EQ(gold->Color().Green, 0xC0);
    const TFont* anti = fonts.FontByName("Anti");
    // Anti must be a QVR font, not only a font with that name.
    EXPECT_NE(dynamic_cast<const TQVRFont*>(anti), nullptr);
    EXPECT_EQ(anti->Height, 16);
    EXPECT_EQ(anti->LetterSpace, 0);
    EXPECT_EQ(anti->SpaceSpace, 8);

    // The title screen's prompt in font 7 (White) stays white.
    TImage target(640, 40);
    // Byte 7 switches the collection to font index 7, which is White in the order of names above.
    fonts.OutTextOn(&target, "\x07Press Space!", 320, 0, ALIGN_CENTER);
    int white = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t p = Rgb(&target, x, y);
            // Equal red, green and blue means grey or white; any tint from another font's colour
            // would fail here.
            const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
            EXPECT_TRUE(r == g && g == b) << x << "," << y;
            white += r == 0xFF;
        }
    EXPECT_GT(white, 20);
}

TEST_F(DataFontsTest, BlockAndOutroListsLoad) {
    TLogCapture cap;
    TImageCollection blocks;
    blocks.Load("controls.ini", "Blocks");
    EXPECT_EQ(blocks.Count(), 24);
    // A sample of block names; each must resolve to a loaded picture 32 pixels high.
    for (const char* name : {"@1", "*U", "*D", "*L", "*R", "$1", "$4", ".1", "#", "%", "X", "<2", ">2"}) {
        SCOPED_TRACE(name);
        const TImage* img = blocks.FindImage(name);
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(img->HasSurface());
        EXPECT_EQ(img->Height(), 32);
    }
    TImageCollection outro;
    outro.Load("controls.ini", "Outro");
    EXPECT_EQ(outro.Count(), 20);
    for (int i = 0; i < outro.Count(); ++i) EXPECT_TRUE(outro.Objects(i)->Image->HasSurface()) << outro.Names(i);
    // "Loading failed." appearing anywhere in the log fails the test, even if the counts match.
    EXPECT_FALSE(cap.ContainsPart("Loading failed."));
}

}  // namespace
