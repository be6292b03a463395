/*
 * Maps keys to play actions and turns key state into moves for each tick. Controls is the shared
 * table: LoadControls rebuilds it from the settings, StoreControls writes it back, and the
 * options-screen functions read and change it while the menu runs. Each frame of play,
 * NoteHeldKeys counts how long each direction has been held. Each tick, TickKeys combines those
 * counts with the taps the video layer recorded, decides which directions move and uses up the
 * taps. The controller keys in PadKeys act alongside whatever keyboard keys are chosen.
 */
#include "PWControls.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "Logger.h"
#include "Menu.h"
#include "PWSettings.h"
#include "QV_SDL.h"
#include "SDLKeyNames.h"
#include "Toolbox.h"

TControls Controls = DefaultControls();

namespace {
const char* const LoadSource = "PWControlsUnit, LoadControls";

// Indexed by TAction, so the order must match the enum; these names also form the settings names
// and menu captions.
const char* const ActionNames[ActionCount] = {"Up", "Down", "Left", "Right", "Restart", "Leave"};
// In each choice list, index 0 is the default and the 'true' setting: LoadControls compares
// GetChoice with 0, and StoreControls writes index 0 or 1.
const std::vector<std::string> TapChoices = {"Buffered", "Classic"};
const std::vector<std::string> ScaleChoices = {"Auto", "1", "2", "3", "4"};
const std::vector<std::string> RewindChoices = {"On", "Off"};
const std::vector<std::string> MovementChoices = {"Smooth", "Classic"};

// The key of the game controller that stands for each action.
const int PadKeys[ActionCount] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_ESCAPE, SDLK_F10};

// The menu items of the key rows: "K0" .. "K5".
std::string KeyRowID(int action) { return "K" + std::to_string(action); }

TLineData* ItemOf(TMenu& menu, const std::string& id) {
    for (TLineData& item : menu.Items)
        if (item.ItemID == id) return &item;
    return nullptr;
}

// A key counts here only if the controller is not the one holding it; ActionHeld checks the
// controller separately through PadKeys.
bool KeyboardHeld(int key) { return KeyStates[key] != 0 && PadHeld[key] == 0; }

// Per direction: frames held without a break, and whether the press that
// began the hold has had its move.
int HeldFrames[4] = {};
bool PressUsed[4] = {};

// The tap bits of the action's keys and of its controller key.
uint8_t ActionTaps(int a) {
    // The controller key's tap bits count even when that key is not bound to the action, matching
    // ActionHeld.
    uint8_t taps = KeyTaps[PadKeys[a]] & TAP_PAD;
    for (int key : Controls.Keys[static_cast<size_t>(a)]) taps |= KeyTaps[key] & TAP_KEYBOARD;
    return taps;
}

std::string DelayText(int ms) { return std::to_string(ms) + " ms"; }
}  // namespace

TControls DefaultControls() {
    TControls c;
    c.Keys = {std::vector<int>{SDLK_UP, SDLK_w}, {SDLK_DOWN, SDLK_s}, {SDLK_LEFT, SDLK_a},
              {SDLK_RIGHT, SDLK_d},           {SDLK_ESCAPE},        {SDLK_F10}};
    return c;
}

std::string ActionSettingName(TAction action) { return std::string("Key.") + ActionNames[static_cast<int>(action)]; }
std::string ActionCaption(TAction action) { return ActionNames[static_cast<int>(action)]; }

std::string KeyListText(const std::vector<int>& keys) {
    std::string text;
    for (int key : keys) {
        const std::string name = SDLKeyName(key);
        if (!name.empty()) text += (text.empty() ? "" : " ") + name;
    }
    return text;
}

std::vector<int> ParseKeyList(const std::string& text, const std::string& settingName) {
    std::vector<int> keys;
    std::string rest = text;
    while (!rest.empty()) {
        // Words are split on blanks, tabs and commas; SDLKeyCode gives the code as decimal text,
        // or empty text for an unknown name.
        const size_t a = rest.find_first_not_of(" \t,");
        if (a == std::string::npos) break;
        const size_t b = rest.find_first_of(" \t,", a);
        const std::string word = rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
        rest = b == std::string::npos ? "" : rest.substr(b);
        const std::string code = SDLKeyCode(word);
        const int key = code.empty() ? 0 : std::atoi(code.c_str());
        if (key <= 0 || key >= KEY_STATE_COUNT) {
            Log->Warning(settingName + ": no key is called '" + word.substr(0, 40) + "'", LoadSource);
            continue;
        }
        // Repeats are dropped without a log entry, and only the first KeysPerAction valid keys are
        // kept, so three valid names keep the first two.
        if (std::find(keys.begin(), keys.end(), key) == keys.end() && keys.size() < KeysPerAction) keys.push_back(key);
    }
    return keys;
}

void LoadControls() {
    // Reset first so that, with no settings or a missing entry, an action keeps its default keys;
    // the result is built in loaded and published only at the end.
    Controls = DefaultControls();
    if (!Settings) return;
    TControls loaded = Controls;
    for (int a = 0; a < ActionCount; ++a) {
        const std::string name = ActionSettingName(static_cast<TAction>(a));
        if (!Settings->Has(name)) continue;
        std::vector<int> keys = ParseKeyList(Settings->Get(name), name);
        // A key plays one action only: the earlier action keeps it.
        std::erase_if(keys, [&](int key) {
            // Checked against the keys already settled in loaded, defaults included: with Key.Up
            // unset (UP, W) and Key.Down "W S", W leaves Down with a warning and Down gets S.
            for (int b = 0; b < a; ++b) {
                const auto& other = loaded.Keys[static_cast<size_t>(b)];
                if (std::find(other.begin(), other.end(), key) != other.end()) {
                    Log->Warning(name + ": " + SDLKeyName(key) + " already plays " + ActionNames[b], LoadSource);
                    return true;
                }
            }
            return false;
        });
        // An action whose keys were all unknown or taken falls back to its defaults, not to an
        // empty list.
        if (keys.empty()) Log->Warning(name + ": no usable key; the default keys are used", LoadSource);
        else loaded.Keys[static_cast<size_t>(a)] = keys;
    }
    loaded.BufferedTaps = Settings->GetChoice("KeyTaps", TapChoices, 0) == 0;
    loaded.WindowScale = Settings->GetChoice("WindowScale", ScaleChoices, 0);
    loaded.Rewind = Settings->GetChoice("Rewind", RewindChoices, 0) == 0;
    loaded.SmoothMovement = Settings->GetChoice("Movement", MovementChoices, 0) == 0;
    loaded.KeyRepeatDelay = Settings->GetInt("KeyRepeatDelay", DefaultKeyRepeatDelay, 0, MaxKeyRepeatDelay);
    Controls = loaded;
}

void StoreControls() {
    if (!Settings) return;
    for (int a = 0; a < ActionCount; ++a)
        Settings->Set(ActionSettingName(static_cast<TAction>(a)), KeyListText(Controls.Keys[static_cast<size_t>(a)]));
    Settings->Set("KeyTaps", TapChoices[Controls.BufferedTaps ? 0 : 1]);
    Settings->Set("Rewind", RewindChoices[Controls.Rewind ? 0 : 1]);
    Settings->Set("Movement", MovementChoices[Controls.SmoothMovement ? 0 : 1]);
    Settings->SetInt("KeyRepeatDelay", Controls.KeyRepeatDelay);
    Settings->Set("WindowScale", ScaleChoices[static_cast<size_t>(std::clamp(Controls.WindowScale, 0, 4))]);
}

bool ActionHeld(TAction action) {
    const int a = static_cast<int>(action);
    // The controller's key for the action counts whatever keys are bound.
    if (PadHeld[PadKeys[a]]) return true;
    for (int key : Controls.Keys[static_cast<size_t>(a)])
        if (KeyboardHeld(key)) return true;
    return false;
}

void NoteHeldKeys() {
    for (int a = 0; a < 4; ++a) {
        if (ActionHeld(static_cast<TAction>(a))) {
            HeldFrames[a]++;
        } else {
            HeldFrames[a] = 0;
            PressUsed[a] = false;
        }
    }
}

void ResetHeldKeys() {
    for (int a = 0; a < 4; ++a) {
        HeldFrames[a] = 0;
        PressUsed[a] = false;
    }
}

TPlayerKeys TickKeys(TPlayerKeys* fresh) {
    bool on[4] = {}, pressed[4] = {};
    for (int a = 0; a < 4; ++a) {
        const bool held = ActionHeld(static_cast<TAction>(a));
        // A tap since the last tick is a new press, even of a key held again.
        if (ActionTaps(a)) PressUsed[a] = false;
        const bool tapped = Controls.BufferedTaps && ActionTaps(a) != 0;
        // With the default 150 ms delay and 16 ms frames, a held key repeats once HeldFrames
        // reaches 10 (9 x 16 = 144 falls short); a delay of 0 repeats at once.
        const bool repeating = held && HeldFrames[a] * FrameMilliseconds >= Controls.KeyRepeatDelay;
        // A press moves once: a key whose press has been used moves again only by repeating.
        pressed[a] = !PressUsed[a] && (held || tapped);
        on[a] = repeating || pressed[a];
        // The press has had its move; once the key is up, the next press is a new one.
        PressUsed[a] = held && (PressUsed[a] || on[a]);
    }
    // This tick has seen the taps.
    for (int a = 0; a < 4; ++a) {
        // The keys and controller key of every direction lose their taps, moved or not, so a tap
        // never carries into a second tick.
        TakeKeyTap(PadKeys[a]);
        for (int key : Controls.Keys[static_cast<size_t>(a)]) TakeKeyTap(key);
    }
    TPlayerKeys keys;
    keys.Up = on[0];
    keys.Down = on[1];
    keys.Left = on[2];
    keys.Right = on[3];
    if (fresh) {
        fresh->Up = pressed[0];
        fresh->Down = pressed[1];
        fresh->Left = pressed[2];
        fresh->Right = pressed[3];
    }
    return keys;
}

// Example: Up has UP and W, Down has K and S; assigning K to Up leaves Down with S and gives Up K
// and UP, and W falls off the end.
void AssignKey(TControls& controls, TAction action, int key) {
    for (auto& keys : controls.Keys) std::erase(keys, key);
    auto& mine = controls.Keys[static_cast<size_t>(action)];
    mine.insert(mine.begin(), key);
    if (mine.size() > KeysPerAction) mine.resize(KeysPerAction);
}

// ---------------------------------------------------------------------------
// Options screen

std::string ControlItemsSetup() {
    // The option ids WS, KT, KR, RW, MM and the item ids KEYS, K0 to K5, KD, KB, PLAY and PB
    // written here are the ones ShowControls, ApplyControlOptions and ChooseControlItem look up.
    std::string s = "ItemExt=\"%WS%Window size: {Auto=0|1x=1|2x=2|3x=3|4x=4}\" \"%KT%Key taps: {Buffered=B|Classic=C}\" "
                    "\"%KR%Key repeat delay: {";
    // Adds the delays 0 ms to 300 ms in 50 ms steps, seven choices in all, each valued by its
    // number of milliseconds.
    for (int ms = 0; ms <= MaxKeyRepeatDelay; ms += KeyRepeatDelayStep)
        s += (ms ? "|" : "") + DelayText(ms) + "=" + std::to_string(ms);
    s += "}\" \"Keys=KEYS\" > \"@KEYS\"";
    for (int a = 0; a < ActionCount; ++a) s += " \"" + std::string(ActionNames[a]) + "=" + KeyRowID(a) + "\"";
    return s + " \"Default keys=KD\" \"Back=KB\" < \"Play=PLAY\" > \"@PLAY\" \"%RW%Rewind: {On=On|Off=Off}\" "
               "\"%MM%Movement: {Smooth=S|Classic=C}\" \"Back=PB\" <";
}

void ShowControls(TMenu& menu) {
    menu.SetOptionValue("WS", std::to_string(Controls.WindowScale));  // applies a pending setup first
    menu.SetOptionValue("KT", Controls.BufferedTaps ? "B" : "C");
    menu.SetOptionValue("RW", Controls.Rewind ? "On" : "Off");
    menu.SetOptionValue("MM", Controls.SmoothMovement ? "S" : "C");
    // A delay between the steps (from the settings file) shows as the step below it.
    menu.SetOptionValue("KR", std::to_string(Controls.KeyRepeatDelay / KeyRepeatDelayStep * KeyRepeatDelayStep));
    for (int a = 0; a < ActionCount; ++a)
        if (TLineData* row = ItemOf(menu, KeyRowID(a)))
            row->Caption = std::string(ActionNames[a]) + ": " + KeyListText(Controls.Keys[static_cast<size_t>(a)]);
}

void ApplyControlOptions(TMenu& menu) {
    const std::string scale = menu.GetOptionValue("WS");
    // The scale goes to the window at once, and only when it differs, since this runs every frame.
    if (!scale.empty() && std::atoi(scale.c_str()) != Controls.WindowScale) {
        Controls.WindowScale = std::atoi(scale.c_str());
        SetWindowScale(Controls.WindowScale);
    }
    const std::string taps = menu.GetOptionValue("KT");
    if (!taps.empty()) Controls.BufferedTaps = taps != "C";
    const std::string rewind = menu.GetOptionValue("RW");
    if (!rewind.empty()) Controls.Rewind = rewind != "Off";
    // A stored 175 shows as 150; while the menu still says 150, that equals the rounded delay and
    // 175 stays, and picking 200 sets 200.
    const std::string delay = menu.GetOptionValue("KR");
    // Only a choice made on the menu replaces a delay between its steps.
    if (!delay.empty() && std::atoi(delay.c_str()) != Controls.KeyRepeatDelay / KeyRepeatDelayStep * KeyRepeatDelayStep)
        Controls.KeyRepeatDelay = std::clamp(std::atoi(delay.c_str()), 0, MaxKeyRepeatDelay);
    const std::string movement = menu.GetOptionValue("MM");
    if (!movement.empty()) Controls.SmoothMovement = movement != "C";
}

bool ChooseControlItem(TMenu& menu, const std::function<void()>& drawFrame) {
    // An unfinished menu, or one left with its escape key, is for the caller to handle.
    if (!menu.Finished || menu.EndKey == menu.EscapeKey) return false;
    const std::string id = menu.SelectedID();
    if (id == "WS" || id == "KT" || id == "KR" || id == "RW" || id == "MM") {
        // Choosing an option item does not leave the screen.
    } else if (id == "KD") {
        // Resets only the key table; the other options keep their values.
        Controls.Keys = DefaultControls().Keys;
        ShowControls(menu);
    } else if (id == "KB") {
        menu.SelectItem("KEYS");
    } else if (id == "PB") {
        menu.SelectItem("PLAY");
    } else if (id.size() == 2 && id[0] == 'K' && id[1] >= '0' && id[1] < '0' + ActionCount) {
        const int a = id[1] - '0';
        if (TLineData* row = ItemOf(menu, id)) row->Caption = std::string(ActionNames[a]) + ": press a key";
        // Clearing first keeps the key that chose the row from being taken as the new key.
        ClearKeyStates();
        int key = -1;
        while (key < 0) {
            drawFrame();
            // The lowest-numbered key with a tap this frame decides; a controller tap gives 0,
            // which ends the wait without assigning a key.
            for (int k = 1; k < KEY_STATE_COUNT && key < 0; ++k) {
                if (KeyTaps[k] & TAP_PAD) key = 0;  // the controller cannot be chosen: keep the old keys
                else if (KeyTaps[k] & TAP_KEYBOARD) key = k;
            }
        }
        ClearKeyStates();  // the chosen key must not act on the menu
        // Backspace and F12 also end the wait without changing the keys.
        if (key > 0 && key != SDLK_BACKSPACE && key != SDLK_F12) AssignKey(Controls, static_cast<TAction>(a), key);
        ShowControls(menu);
    } else {
        return false;
    }
    // Reopens the menu so the options screen goes on.
    menu.Finished = false;
    return true;
}
