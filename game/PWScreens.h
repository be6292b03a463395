// PWScreensUnit: what the game's own screens (play, map selection, outro)
// share: the loaded pack, the way to the options screen, the frame hook that
// lets a test press keys on a given frame, and the few music calls they make.
#pragma once

#include "MapNotes.h"

#include <functional>
#include <string>
#include <vector>

class TMaps;
class TImage;

// The pack in play. TGame creates it, loads the pack into it and frees it;
// the screens only use it. Null while no pack is loaded.
extern TMaps* GameMaps;

// Shows the options screen (F12). Set by whoever owns the options screen
// (for example `OptionsScreenHook = [] { Options->Show(); };`); while it is
// empty, F12 does nothing.
extern std::function<void()> OptionsScreenHook;
void ShowOptionsScreen();

// Called by every frame loop of the screens right after PumpEvents. Empty in
// the game; tests put key presses into KeyStates from here.
extern std::function<void()> ScreenFrameHook;
void ScreenFrameDone();

// One frame of a screen without a widget: show it, pump the events, run the
// frame hook, and open the options screen on F12.
void ScreenFrame();

// The start of a screen: the key events already on their way belong to the
// screen before (the key that ended it, or one pressed just as it ended), so
// they are taken in and the key table is cleared. A key still held after this
// acts only once it is released and pressed again.
void TakeScreenKeys();

// Asks a question in a box over the current screen: true for Return, false
// for Escape. The screen is restored when the box goes.
bool AskYesNo(const std::string& question);
// The question asked before Escape on the map selection ends the game.
extern const char* const LeaveGameQuestion;  // "Leave the game? (Return = yes, Escape = no)"

// The block picture of that name from the pack's block images (the pack's
// own source when it has one, else the global block images); null when
// missing.
TImage* BlockPicture(TMaps& maps, const std::string& name);

// Makes the song at position index of the named play list current and plays
// it from the start; returns the song's name ("" when the list or the song
// does not exist, in which case nothing plays). An index outside the list
// leaves the list's current song as it was.
std::string PlayListSong(const std::string& listName, int index);
// Stops the named song; nothing for an empty or unknown name.
void StopSong(const std::string& song);

// The small font of the collection ("Anti", 8 x 16 pixels a character).
constexpr int SmallFont = 8;
constexpr int SmallFontHeight = 16;
// Prints lines in the small font centred on x, the first at y, lineStep apart.
void PrintSmallLines(const std::vector<std::string>& lines, int x, int y, int lineStep);


// The ticks of the run kept in a replay file; -1 when there is none, or when
// it cannot be read (logged).
int BestRunTicks(const std::string& replayFile);
