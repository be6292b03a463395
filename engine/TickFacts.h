// What a tick did to the map in play, told from the states before and after
// it: whether anything on the board changed (the quiet stretches that rewinds
// and replays run through quickly) and what killed the hero.
#pragma once

#include "MapState.h"

// The board of two states is the same: every cell's code and flag, the hero's
// cell, facing, diamonds and death count. The clocks of the animations and the
// tick and frame counts are not compared: time passing alone changes nothing.
bool SameBoard(const TMapState& a, const TMapState& b);

enum class TDeathCause { None, Crushed, BlownUp };

// Why the hero died in the tick from before to after: Crushed when a falling
// boulder or diamond landed on his cell, BlownUp when a blast caught him;
// None when he did not die in that tick.
TDeathCause DeathCause(const TMapState& before, const TMapState& after);
