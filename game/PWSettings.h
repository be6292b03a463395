// PWSettingsUnit: the game's own settings, kept between runs in the text file
// "Pebblewick.settings" in the working folder, beside Pebblewick.cfg (which
// keeps only the two volumes in its fixed 8-byte layout).
//
// One "Name=Value" a line (see SettingsFile.h). The names the game uses:
//   WindowScale  Auto, 1, 2, 3 or 4: how many times the 640 x 480 picture is
//                enlarged in a window (Auto: the largest that fits the desktop)
//   KeyTaps      Buffered or Classic: whether a quick tap of a direction key
//                between two ticks still moves the hero
//   KeyRepeatDelay  0..300: milliseconds a direction key must be held before
//                it moves the hero on after the press's own step
//   Key.Up, Key.Down, Key.Left, Key.Right, Key.Restart, Key.Leave
//                the keys of the play actions: SDL key names without "SDLK_",
//                separated by blanks (for example "Key.Up=UP w")
// Settings the game does not know are kept as they are.
#pragma once

#include "SettingsFile.h"

extern const char* const SettingsFileName;  // "Pebblewick.settings"

// Created by SettingsUnitStart (which reads the file), freed by
// SettingsUnitEnd (which writes it when something was changed).
extern TSettingsFile* Settings;
void SettingsUnitStart();
void SettingsUnitEnd();
// Writes the file now when something was changed (the options screen calls it
// when it closes).
void SaveSettings();
