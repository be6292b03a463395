// PWHelpUnit: the "How to play" page that H opens from the title, the player
// selection and the map selection, and the names of the keys it lists.
#pragma once

#include <string>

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

// The page: the keys, then one picture and line per kind of block. It stays
// until Space, Return, Escape or H; the caller redraws its own screen after.
void ShowHowToPlay();
// Draws the page on the drawing target (ShowHowToPlay's picture).
void DrawHowToPlay();
