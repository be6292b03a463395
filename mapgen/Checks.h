// Whether a solution holds from every start of a board.
#pragma once

#include <string>

#include "MapState.h"

// The solution made to hold from every start that matters (seeds 0..15 and
// the door phases), its last key held longer where a start needs it; false
// when some start fails anyway.
bool HoldsForEverySeed(const TLevel& level, const std::string& keys, std::string& proved);
