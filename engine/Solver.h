// A solver for one map: searches for held keys, one per tick, that take the
// player through the open exit.
//
// The search is best-first over map states: every state is expanded with the
// five choices of a tick (U, D, L, R, no key), states that lead nowhere (the
// player dead, fewer diamonds within reach than still needed, the exit gone or
// out of reach) are dropped, and states that look alike are met once. "Alike"
// leaves out the tick count and the animation clocks (of two states with the
// same cells, flags and player the earlier one is kept, since the player can
// always wait) and, unless asked otherwise, sand that no object leans on: the
// player's trails through open sand would otherwise multiply the states
// without end. States are ranked by the ticks played plus a weighted estimate
// of the ticks still needed: the way to the nearest remaining diamond over the
// cells as they are, then on to the nearest in turn and to the exit over the
// cells of the start, where objects cost a few ticks, brick and plasma many
// (none of them ever give way on a map without barrels), tunnels lead one way
// and steel not at all. Batches of states are expanded on every core; states
// are kept as what differs from the start. Once a solution is found, searches
// with less weight on the estimate look for a shorter one for about as long
// again. A solution is replayed from the map's start before it is reported, so
// a solution the search believes in but the rules do not complete is never
// printed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "MapState.h"

struct TSolverLimits {
    double Seconds = 60;                 // wall-clock time for the search
    int MaxTicks = 3000;                 // no solution longer than this
    size_t MemoryBytes = size_t(1) << 30; // held by the states kept at once (about)
    unsigned Threads = 0;                // 0: every core
    double Weight = 10.0;                // of the estimate against the ticks played
    bool LooseSand = true;               // sand nothing leans on counts as dug when states are compared
    uint64_t MaxExplored = 0;            // states to expand at most; 0: no such limit
    bool Shorten = true;                 // look for a shorter solution once one is found
};

struct TSolverProgress {
    uint64_t Explored = 0;   // states expanded
    uint64_t Kept = 0;       // distinct states met
    int Depth = 0;           // ticks of the deepest state expanded
    double Elapsed = 0;      // seconds
    size_t MemoryBytes = 0;  // held by the states kept now
};

enum class TSolverOutcome { Solved, Impossible, TimeUp, MemoryFull, Exhausted, Cancelled, StateLimit };

struct TSolverResult {
    TSolverOutcome Outcome = TSolverOutcome::Exhausted;
    std::string Solution;  // script letters, one per tick (Solved)
    int Ticks = 0;         // the tick the replay completed the map at (Solved)
    std::string Reason;    // what made it impossible or stopped the search
    TSolverProgress Stats;
};

// What can be told from the start alone: an empty text when the map may be
// solvable, otherwise why it cannot be ("no player", "no exit", "fewer
// diamonds than needed").
std::string ImpossibleAtStart(const TMapState& start);

// Why a state can never be completed, by the rules the search drops states
// with: "player dead", "no exit" (the door blown up), "exit out of reach",
// "fewer diamonds within reach than needed" (steel never gives way, nor brick
// and plasma while no barrel is left, and tunnels lead one way); an empty text
// when it may still be.
std::string DeadStateReason(const TMapState& s);

// The key under which the search meets alike states once: the cells, flags and
// player, less the tick count and the animation clocks (but a door's on its
// way to open); with looseSand, sand that nothing leans on counts as dug.
uint64_t AlikeStateKey(const TMapState& s, bool looseSand);

// Searches from the map's start state (level started with its seed). progress,
// when given, is called about every 250 ms from the calling thread; cancel,
// when given, stops the search as soon as it turns true.
TSolverResult SolveMap(const TMapState& start, const TSolverLimits& limits,
                       const std::function<void(const TSolverProgress&)>& progress = {},
                       const std::atomic<bool>* cancel = nullptr);

// The outcome as the words mapcheck prints after "no solution found (".
std::string OutcomeText(const TSolverResult& result);
