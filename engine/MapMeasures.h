// Measures of a map as a puzzle, for map authors, the pack tests and map
// generators: how far the greedy walker gets, where the stored solution makes
// decisions, how much of it is straight runs, and what it costs the solver.
// They are floors, not judges: a map that a greedy walk finishes, or whose
// solution never has to choose, is a route; one that passes may still be dull.
//
// A decision is a tick of the stored solution where another key (a step, a
// push or a tunnel ride other than the solution's) leads into a board that can
// no longer be completed: one a dead-state rule settles (the player dead, the
// door gone or out of reach, fewer diamonds within reach than still needed;
// see DeadStateReason), or one the solver proves hopeless by trying every
// board it leads to within a small number of states. A wrong move whose board
// meets one of the solution's own again within a few ticks is harmless; one
// that kills the player in that very tick is a hazard, not a decision. A run
// of ticks where the same wrong key is fatal counts once (walking along the
// edge of a pit is one decision, not one per cell).
//
// A decision is far (not local) when its cost shows far from where it was
// made: the solver has to play on for more than FarTicks ticks past the wrong
// move before every line of play has ended in a dead state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MapState.h"
#include "Solver.h"
#include "Walker.h"

struct TDecisionLimits {
    int RejoinTicks = 6;            // ticks a wrong move may take to meet the solution's boards again
    size_t RejoinStates = 3000;     // boards tried for that
    uint64_t ProofStates = 100000;  // states the solver may explore to prove a board hopeless
    int FarTicks = 20;              // a proof deeper than this many ticks: a far decision
};

// One fatal wrong move.
struct TWrongMove {
    int Tick = 0;      // the tick (from 1) at which it replaces the solution's key
    char Key = '.';    // the key held instead
    int Depth = 0;     // ticks the proof looked ahead of the move (0: a dead-state rule)
    std::string Why;   // the dead-state rule, or "no way on" when the solver proved it
};

struct TDecision {
    int Tick = 0;  // the first tick of its run
    bool Far = false;
    std::vector<TWrongMove> Moves;  // the fatal moves that start here
};

struct TDecisionReport {
    std::vector<TDecision> Decisions;
    std::vector<TWrongMove> Fatal;     // every fatal wrong move along the solution
    std::vector<TWrongMove> Unsettled; // wrong moves neither solved nor proved hopeless (first met)
    int Tried = 0;      // wrong moves that changed the board (distinct boards)
    int Unproven = 0;   // of them, neither solved nor proved hopeless within the bounds
    int Count() const { return static_cast<int>(Decisions.size()); }
    int FarCount() const;
};

// Plays the solution from start and tries every other key at each tick up to
// its completion. A solution that does not complete the map is tried as far
// as it goes.
TDecisionReport FindDecisions(const TMapState& start, const std::string& solution,
                              const TDecisionLimits& limits = {});

// The share of the ticks in runs of at least minRun ticks of the same
// direction key ('.' never makes a run), over the whole script; 0 for none.
double StraightRunShare(const std::string& script, int minRun = 6);

// The ticks a script plays from start until it completes the map (or the
// player dies); its length when neither happens.
int PlayedTicks(const TMapState& start, const std::string& script);

// Whether a map plays by itself: the first tick at which its board (the cells
// of the playfield) differs from the start's with no key held, under any of
// the seeds 0 .. seeds-1, within the ticks given; 0 when it stays as it is.
// Such a map must say so in its notes (start=moving).
int FirstMovingTick(const TLevel& level, int ticks = 40, unsigned seeds = 16);

struct TPuzzleLimits {
    int WalkTicks = 3000;             // per walk
    TDecisionLimits Decisions;
    uint64_t SolverStates = 1000000;  // for the solver's first solution
    double SolverSeconds = 60;
};

struct TPuzzleMeasures {
    TWalkResult Walks[3];        // by skill: walk, tunnels, push
    TDecisionReport Decisions;
    double StraightShare = 0;    // of the solution's ticks until completion
    TSolverResult Solver;        // its first solution from the start (one thread, no shortening)
    const TWalkResult& Walk(TWalkerSkill s) const { return Walks[static_cast<int>(s)]; }
};

// All the measures of a map from its start state and stored solution.
TPuzzleMeasures MeasurePuzzle(const TMapState& start, const std::string& solution, const TPuzzleLimits& limits = {});
