// A greedy walker: the naive player that map authors measure their maps
// against. Every tick it looks at the board afresh, takes the shortest way to
// the nearest diamond (to the exit once none is left) and holds the key of
// that way's first step. It never steps where something heavy could come down
// on it: under a boulder, diamond or barrel with an empty cell between (or one
// falling), under an empty column something can roll into, nor beside a barrel
// whose fuse burns. Its skills grow in three levels: walking only, riding
// one-way tunnels too, and pushing what stands in its way too. A map it
// completes asks for no thought; a good puzzle makes it trap itself.
//
// The walker decides from the cells, flags, player and diamonds alone, so a
// board it has met before means it goes round in circles: it stops there, as
// it does when it has waited without a way on until nothing moves any more.
#pragma once

#include <string>

#include "MapState.h"

// What the walker may do; each level can do what the ones before it can.
enum class TWalkerSkill { Walk, Tunnels, Push };
constexpr TWalkerSkill WalkerSkills[] = {TWalkerSkill::Walk, TWalkerSkill::Tunnels, TWalkerSkill::Push};

// "walk", "tunnels", "push".
const char* WalkerSkillName(TWalkerSkill skill);
// The skill of one of those names; false for any other text.
bool ParseWalkerSkill(const std::string& name, TWalkerSkill& skill);

enum class TWalkOutcome { Completed, Died, Stuck, OutOfTicks };

struct TWalkResult {
    TWalkOutcome Outcome = TWalkOutcome::OutOfTicks;
    std::string Script;  // the keys it held, one per tick (U, D, L, R, '.')
    int Ticks = 0;       // the tick it completed the map or died at; else the ticks it played
    std::string Why;     // what stopped a walk that neither completed nor died
};

// Walks from the state given (a map start or any state in play) for at most
// maxTicks ticks. The script replays the walk from that state.
TWalkResult WalkMap(const TMapState& start, TWalkerSkill skill, int maxTicks = 3000);

// The walker's key for one state: the first step of its way to the nearest
// target, or '.' when it has none (or is inside a tunnel).
char WalkerKey(const TMapState& state, TWalkerSkill skill);

// "completed", "died", "stuck", "out of ticks".
const char* WalkOutcomeName(TWalkOutcome outcome);
