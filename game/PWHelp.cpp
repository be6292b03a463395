#include "PWHelp.h"

#include <SDL/SDL.h>

#include "FontCollection.h"
#include "Fonts.h"
#include "ImageCollection.h"
#include "PWScreens.h"
#include "QV_SDL.h"
#include "SDLKeyNames.h"
#include "Toolbox.h"
#include "MapNotes.h"

#include <iterator>

const char* const HelpHintText = "H: how to play";

namespace {
// The small font of the page and of the hint lines.
TFont* SmallFont() { return FontCollection ? FontCollection->FontByName("Anti") : nullptr; }

void Small(const std::string& text, int x, int y, int alignment = ALIGN_LEFT) {
    if (TFont* font = SmallFont()) font->OutText(text, x, y, alignment);
}

struct TBlockLine {
    const char* Picture;  // block image name
    const char* Text;
};

// One entry per kind of block, the hero first, in the order a newcomer meets
// them; each text fits two lines of HelpBlockColumns.
const TBlockLine BlockLines[] = {
    {"*R", "You: take every diamond, then walk into the open exit."},
    {".1", "Sand: dig through it; it holds up what lies on it."},
    {"@1", "Boulder: falls, rolls off brick and objects, left first."},
    {"$1", "Diamond: collect every one to open the exit; it falls too."},
    {"#", "Wall: things roll off brick, not plasma; a blast breaks both."},
    {"%", "Steel: nothing gets through, not even an explosion."},
    {"01", "Balloon: rises and lifts a load; two stacked weights sink it."},
    {"&1", "Barrel: lands safely on sand; else it blasts all 4 sides."},
    {">", "Tunnels: one way only, in the direction they point."},
    {"!2", "Exit: opens once every diamond is taken; walk in."},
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

std::vector<THelpKey> HelpKeys() {
    const std::string arrows = KeyName(TAction::Up) + ", " + KeyName(TAction::Down) + ", " +
                               KeyName(TAction::Left) + ", " + KeyName(TAction::Right);
    return {
        {true, arrows, "walk, dig, collect and push"},
        {true, "Z", "undo a move"},
        {true, "Backspace (hold)", "rewind"},
        {true, "P", "pause"},
        {true, "H", "show the map's hint"},
        {true, KeyName(TAction::Restart), "start the map again"},
        {true, KeyName(TAction::Leave), "leave the map"},
        {true, "F12", "options"},
        {true, "Space", "skip \"Map Completed!\""},
        {false, "Return", "play the map"},
        {false, "W", "watch your best run"},
        {false, "S", "watch the stored solution"},
        {false, "Space", "faster replay"},
        {false, "Home, End, Page Up/Down", "move far"},
        {false, "F1, F2", "player, pack"},
        {false, "Escape", "leave the game"},
    };
}

void DrawHowToPlay() {
    FillBox(0, 0, 639, 479, 0, 0, 0);
    if (FontCollection) FontCollection->OutText(std::string(1, '\x01') + "How to play", 320, 6, ALIGN_CENTER);

    // The keys: the arrows' line across the page, then the other keys of
    // play on the left and those of the map selection on the right.
    const std::vector<THelpKey> keys = HelpKeys();
    Small(keys.front().Key + ": " + keys.front().Action, 16, HelpKeysY - 2 * HelpLineStep);
    Small("In play", 16, HelpKeysY - HelpLineStep);
    Small("On the map selection", 336, HelpKeysY - HelpLineStep);
    int left = HelpKeysY, right = HelpKeysY;
    for (size_t n = 1; n < keys.size(); n++) {
        int& y = keys[n].InPlay ? left : right;
        Small(keys[n].Key + ": " + keys[n].Action, keys[n].InPlay ? 16 : 336, y);
        y += HelpLineStep;
    }

    // The block pictures come from the game's block list; a missing one is
    // left out (the collection logs it). Two columns of entries, each a
    // picture and up to two lines beside it.
    TImageCollection blocks;
    blocks.Load("controls.ini", "Blocks");
    const int rows = static_cast<int>((std::size(BlockLines) + 1) / 2);
    for (size_t n = 0; n < std::size(BlockLines); n++) {
        const TBlockLine& line = BlockLines[n];
        const int x = n < static_cast<size_t>(rows) ? 8 : 328;
        const int y = HelpBlocksY + static_cast<int>(n % static_cast<size_t>(rows)) * HelpBlockStep;
        if (TImage* picture = blocks.FindImage(line.Picture)) DrawImageRect(x + 4, y, 0, 0, 32, 32, picture);
        const std::vector<std::string> text = WrapText(line.Text, HelpBlockColumns, 2);
        for (size_t l = 0; l < text.size(); l++) Small(text[l], x + 44, y + (text.size() == 1 ? 8 : 16 * static_cast<int>(l)));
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
