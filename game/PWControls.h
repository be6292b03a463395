// PWControlsUnit: the player's controls, in one place that every screen
// consults: which keys play the six play actions (remappable, two keys each,
// the arrows and WASD by default), whether quick taps of the direction keys
// count (Buffered) or only keys held at the tick (Classic), and the window
// scale. All three are kept in the settings file (PWSettings.h).
//
// Menus and lists keep their fixed keys; a game controller acts on them
// through the video layer (the d-pad as the arrows, A Return, B Escape,
// Start F12, Back F10) and moves the hero whatever keys are chosen.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "PWMaps.h"

class TMenu;

enum class TAction { Up, Down, Left, Right, Restart, Leave };
constexpr int ActionCount = 6;
constexpr int KeysPerAction = 2;

// The key repeat delay's range and steps in the options, in milliseconds.
constexpr int DefaultKeyRepeatDelay = 150;
constexpr int MaxKeyRepeatDelay = 300;
constexpr int KeyRepeatDelayStep = 50;
// The time a frame of play stands for (60 frames a second).
constexpr int FrameMilliseconds = 16;

struct TControls {
    std::array<std::vector<int>, ActionCount> Keys;  // SDL key codes, at most KeysPerAction each
    bool BufferedTaps = true;
    int WindowScale = 0;  // 0 automatic, else 1..4
    bool Rewind = true;           // Backspace runs play backwards ("Rewind")
    bool SmoothMovement = true;   // objects glide between cells ("Movement")
    // Milliseconds a direction key must be held before it counts as held: a
    // fresh press moves once, the key moves on only after the delay
    // ("Key repeat delay"; 0: held keys count at once).
    int KeyRepeatDelay = DefaultKeyRepeatDelay;
};

// The controls in use; LoadControls fills them from the settings.
extern TControls Controls;
TControls DefaultControls();
// The settings name of an action ("Key.Up" ...) and its caption ("Up" ...).
std::string ActionSettingName(TAction action);
std::string ActionCaption(TAction action);

// Reads the controls from the settings (bad entries are logged and the
// defaults used) / writes them there.
void LoadControls();
void StoreControls();

// The keys as the settings and the menu show them: names separated by
// blanks ("UP W"); and back (unknown names are logged and left out).
std::string KeyListText(const std::vector<int>& keys);
std::vector<int> ParseKeyList(const std::string& text, const std::string& settingName);

// True while a key of the action is held (a game controller's d-pad or stick
// counts for the directions, its B for Restart, Back for Leave).
bool ActionHeld(TAction action);
// The direction keys for the tick: held ones, and with buffered taps also
// the ones pressed since the last tick though already released. The taps of
// the direction keys are used up. With a key repeat delay a key held since
// its press counts once for that press, then again only once it has been
// held for the delay (NoteHeldKeys counts the frames). fresh, when given,
// tells which keys count for a press made since the last tick.
TPlayerKeys TickKeys(TPlayerKeys* fresh = nullptr);
// Once every frame of play, after the events: counts how long each direction
// has been held.
void NoteHeldKeys();
// Forgets the held times and presses (a map start).
void ResetHeldKeys();

// Gives the action this key (first of its keys); the key leaves every other
// action, and the action's former first key becomes its second.
void AssignKey(TControls& controls, TAction action, int key);

// --- options screen -------------------------------------------------------
// The options items of the controls, as one ItemExt setup text: "Window size",
// "Key taps", the "Keys" sub-menu and the "Play" sub-menu ("Rewind", "Movement").
std::string ControlItemsSetup();
// Shows the controls on the menu's items (after the menu was set up).
void ShowControls(TMenu& menu);
// Once per frame of the options screen: applies a changed window size or
// key-tap choice at once.
void ApplyControlOptions(TMenu& menu);
// When the menu finished on one of the controls' items, acts on it and
// returns true (the options screen goes on). Choosing a key row waits for
// the new key, calling drawFrame (draw, flip, pump) every frame; Backspace
// or the controller's B keeps the old keys.
bool ChooseControlItem(TMenu& menu, const std::function<void()>& drawFrame);
