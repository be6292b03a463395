// The key names of SDL 1.2 (without their "SDLK_" prefix) with their key
// codes, plus "FIRST": 136 lines of name=code.
#pragma once

#include <string>

// The table as text, one "NAME=code" line each.
const std::string& SDLKeyNamesText();
// The code of a key name in decimal (names compared ignoring case), or
// empty text when there is no such key.
std::string SDLKeyCode(const std::string& name);
// The name of a key code (upper case, without "SDLK_"), or empty text when
// the code has no name.
std::string SDLKeyName(int code);
