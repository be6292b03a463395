// PWHelpUnit: the "How to play" page that H opens from the title, the player
// selection and the map selection, and the names of the keys it lists.
#pragma once

#include <string>

// What the keys do in the game.
enum class TGameAction { Up, Down, Left, Right, Restart, Leave, Options, SkipEnding, Help };

// The SDL key of an action. The keys are fixed today; a key map that lets the
// player change them answers here, and the help page follows it.
int ActionKey(TGameAction action);
// The key of an action as the screens print it ("Up", "Escape", "F10").
std::string KeyName(TGameAction action);
// A readable name of an SDL key ("Left", "Return", "H"); "Key N" for a key
// without a name.
std::string KeyCapName(int key);

// The line each screen that opens the page shows.
extern const char* const HelpHintText;  // "H: how to play"
// Prints HelpHintText in the small font at (x, y) with the alignment.
void DrawHelpHint(int x, int y, int alignment);
// Whether the help key is held (the screens then call ShowHowToPlay).
bool HelpKeyHeld();

// The page: the keys, then one picture and line per kind of block. It stays
// until Space, Return, Escape or H; the caller redraws its own screen after.
void ShowHowToPlay();
// Draws the page on the drawing target (ShowHowToPlay's picture).
void DrawHowToPlay();
