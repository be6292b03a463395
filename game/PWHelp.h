// PWHelpUnit: the "How to play" page that H opens from the title, the player
// selection and the map selection, and the names of the keys it lists.
#pragma once

#include <string>
#include <vector>

#include "PWControls.h"

// The keys of a play action as the help page prints them, from the controls
// in use (remapped keys included): "Up or W", "Escape".
std::string KeyName(TAction action);
// A readable name of an SDL key ("Left", "Return", "H"); "Key N" for a key
// without a name.
std::string KeyCapName(int key);

// The line each screen that opens the page shows.
extern const char* const HelpHintText;  // "H: how to play"
// Prints HelpHintText in the small font at (x, y) with the alignment.
void DrawHelpHint(int x, int y, int alignment);
// Whether the help key is held (the screens then call ShowHowToPlay).
bool HelpKeyHeld();

// One key of the page: where it acts, its name, what it does.
struct THelpKey {
    bool InPlay;  // in play; else on the map selection
    std::string Key;
    std::string Action;
};
// Every key the page lists, the remapped play keys included.
std::vector<THelpKey> HelpKeys();

// Where the page puts its parts: the arrows' line and the column titles
// above HelpKeysY, the other key lines from there, HelpLineStep apart; the
// blocks from HelpBlocksY, HelpBlockStep apart in two columns, their texts in
// lines of HelpBlockColumns characters.
constexpr int HelpKeysY = 82, HelpLineStep = 18;
constexpr int HelpBlocksY = 236, HelpBlockStep = 42;
constexpr size_t HelpBlockColumns = 32;

// The page: the keys, then one picture and line per kind of block. It stays
// until Space, Return, Escape or H; the caller redraws its own screen after.
void ShowHowToPlay();
// Draws the page on the drawing target (ShowHowToPlay's picture).
void DrawHowToPlay();
