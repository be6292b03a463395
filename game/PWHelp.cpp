#include "PWHelp.h"

#include <SDL/SDL.h>

#include "FontCollection.h"
#include "Fonts.h"
#include "ImageCollection.h"
#include "PWScreens.h"
#include "QV_SDL.h"
#include "SDLKeyNames.h"
#include "Toolbox.h"

const char* const HelpHintText = "H: how to play";

namespace {
// The small font of the page and of the hint lines.
TFont* SmallFont() { return FontCollection ? FontCollection->FontByName("Anti") : nullptr; }

void Small(const std::string& text, int x, int y, int alignment = ALIGN_LEFT) {
    if (TFont* font = SmallFont()) font->OutText(text, x, y, alignment);
}

struct TBlockLine {
    const char* Pictures[2];  // block image names; the second may be null
    const char* Text;
};

// One line per kind of block, in the order a newcomer meets them.
const TBlockLine BlockLines[] = {
    {{".1", nullptr}, "Sand: dig through it; it holds up whatever lies on it."},
    {{"@1", nullptr}, "Boulder: falls and rolls off round things; push it sideways."},
    {{"$1", nullptr}, "Diamond: collect every one to open the exits; it falls too."},
    {{"#", nullptr}, "Wall: stops everything, but an explosion breaks it."},
    {{"%", nullptr}, "Steel: nothing gets through it, not even an explosion."},
    {{"01", nullptr}, "Balloon: rises and lifts whatever stands on it."},
    {{"&1", nullptr}, "Barrel: explodes when it lands or is hit; keep clear."},
    {{"<", ">"}, "Tunnels: one way only, in the direction they point."},
    {{"!2", nullptr}, "Exit: opens once every diamond is taken; walk in to finish."},
};
}  // namespace

std::string KeyCapName(int key) {
    // "ESCAPE" -> "Escape", "a" -> "A", "F10" stays.
    std::string name = LowerCase(SDLKeyName(key));
    if (name.empty() || name == "unknown") return "Key " + std::to_string(key);
    name[0] = UpperCase(name.substr(0, 1))[0];
    return name;
}

std::string KeyName(TAction action) {
    std::string text;
    for (int key : Controls.Keys[static_cast<size_t>(action)]) text += (text.empty() ? "" : " or ") + KeyCapName(key);
    return text.empty() ? "(no key)" : text;
}

void DrawHelpHint(int x, int y, int alignment) { Small(HelpHintText, x, y, alignment); }

bool HelpKeyHeld() { return KeyHeldOrTapped(SDLK_h); }

void DrawHowToPlay() {
    FillBox(0, 0, 639, 479, 0, 0, 0);
    if (FontCollection) FontCollection->OutText(std::string(1, '\x01') + "How to play", 320, 6, ALIGN_CENTER);

    const std::string arrows = KeyName(TAction::Up) + ", " + KeyName(TAction::Down) + ", " +
                               KeyName(TAction::Left) + ", " + KeyName(TAction::Right);
    Small(arrows + ": walk, dig, collect and push", 40, 46);
    Small(KeyName(TAction::Restart) + ": start the map again", 40, 64);
    Small(KeyName(TAction::Leave) + ": leave the map", 340, 64);
    Small("F12: options", 40, 82);
    Small("Space: skip \"Map Completed!\"", 340, 82);
    Small("Take every diamond, then walk into the open exit.", 320, 104, ALIGN_CENTER);

    // The block pictures come from the game's block list; a missing one is
    // left out (the collection logs it).
    TImageCollection blocks;
    blocks.Load("controls.ini", "Blocks");
    int y = 128;
    for (const TBlockLine& line : BlockLines) {
        for (int i = 0; i < 2; i++)
            if (line.Pictures[i])
                if (TImage* picture = blocks.FindImage(line.Pictures[i]))
                    DrawImageRect(32 + 34 * i, y, 0, 0, 32, 32, picture);
        Small(line.Text, 110, y + 8);
        y += 36;
    }
    Small("Space, Return, Escape or H: back", 320, 458, ALIGN_CENTER);
}

void ShowHowToPlay() {
    TakeScreenKeys();
    DrawHowToPlay();
    for (;;) {
        ScreenFrame();
        if (KeyHeldOrTapped(SDLK_SPACE) || KeyHeldOrTapped(SDLK_RETURN) || KeyHeldOrTapped(SDLK_ESCAPE) || HelpKeyHeld())
            break;
    }
    TakeScreenKeys();
}
