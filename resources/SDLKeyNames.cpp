#include "SDLKeyNames.h"
const std::string& SDLKeyNamesText() { static const std::string t; return t; }
std::string SDLKeyCode(const std::string&) { return {}; }
