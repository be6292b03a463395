/*
 * Composes the title picture once, in the constructor, on its own 640 x 480 image; Show only
 * copies it to the screen, and Hide clears the screen to black.
 */
#include "PWSplash.h"

#include "FontCollection.h"
#include "Image.h"
#include "QV_SDL.h"

// Our own credits. The last line switches to font 1 part-way.
const char* const SplashCredits[6] = {
    "presents",
    "boulders, balloons and barrels",
    "a puzzle game made from scratch by the Pebblewick team",
    "pictures, fonts, sounds and music made by our own generators",
    "maps by the Pebblewick map makers",
    "Dig, collect, escape! \x01Have fun!",
};

namespace {
// Prints with one named font of the collection; nothing when it is missing.
void PrintWith(TImage* image, const char* fontName, const std::string& text, int x, int y, int alignment) {
    // A line whose named font is missing is skipped, so the picture still builds with only some of
    // the fonts loaded.
    if (!FontCollection) return;
    if (TFont* font = FontCollection->FontByName(fontName)) font->OutTextOn(image, text, x, y, alignment);
}
}  // namespace

TSplashScreen::TSplashScreen(const std::string& version, const std::string& build)
    : Picture(std::make_unique<TImage>(640, 480)) {
    TImage* p = Picture.get();
    p->DrawFile(80, 24, "qvlogo.tga");
    PrintWith(p, "Anti", SplashCredits[0], 320, 104, ALIGN_CENTER);
    PrintWith(p, "Gold", SplashCredits[1], 320, 128, ALIGN_CENTER);
    PrintWith(p, "Anti", SplashCredits[2], 320, 164, ALIGN_CENTER);
    p->DrawFile(20, 194, "logo.tga");
    // Version "1.2" with build "7" gives "V1.2.7", right-aligned at x 620.
    PrintWith(p, "Anti", "V" + version + "." + build, 620, 296, ALIGN_RIGHT);
    PrintWith(p, "Anti", SplashCredits[3], 320, 318, ALIGN_CENTER);
    PrintWith(p, "Magenta", SplashCredits[4], 320, 342, ALIGN_CENTER);
    // This line goes through the collection rather than a single font, so the font-select
    // character inside it can change fonts part-way.
    if (FontCollection) FontCollection->OutTextOn(p, SplashCredits[5], 320, 370, ALIGN_CENTER);
}

TSplashScreen::~TSplashScreen() = default;

void TSplashScreen::Show() { DrawImage(0, 0, Picture.get()); }

void TSplashScreen::Hide() { ClearScreen(0, 0, 0); }
