// The map generator: proposes maps that the solver proves solvable, that the
// greedy walker cannot finish and that ask for decisions, graded by
// difficulty.
//
// It is a generate-and-test search with hill climbing: boards are built from
// parts (Layout.h), settled until nothing moves with no key held (a quiet
// start), then judged: the walker (with tunnels and pushing) must fail, the
// solver must find a solution within a bound of states that is not mostly
// straight runs, and the solution's decisions (wrong moves that make the map
// unsolvable) must reach what the difficulty asks for. A few boards are then
// changed a little at a time, mostly beside the cells their solutions pass,
// and a change is kept when it scores better: more decisions, fewer straight
// runs, no walk back out after the last diamond, fewer wasted cells and a
// shorter solution for the same depth.
//
// Every draw comes from the seed and every bound is a count, not a time, so
// the same seed and options give the same maps (a time limit, when reached,
// only stops the search early).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Layout.h"
#include "MapState.h"

enum class TDifficulty { Easy, Medium, Hard };

// "easy", "medium", "hard".
const char* DifficultyName(TDifficulty d);
bool ParseDifficulty(const std::string& text, TDifficulty& d);
// The fewest decisions a map of a difficulty must have.
int MinDecisions(TDifficulty d);

struct TGenOptions {
    uint64_t Seed = 1;
    int Count = 1;
    unsigned Mechanisms = AllMechanisms;
    TDifficulty Difficulty = TDifficulty::Medium;
    double LimitSeconds = 0;  // for the whole run; 0: none
    unsigned Threads = 0;     // candidates judged at once; 0: every core
    // Bounds of the search for one map: fresh boards judged before one beats
    // the walker, then changed boards; the search ends sooner once a board
    // meets the difficulty, at most Patience boards after that.
    int BuildLimit = 160, ClimbLimit = 80, Patience = 24;
};

// What the generator measured of a map.
struct TGenFigures {
    bool GreedyCompletes = false;
    int Decisions = 0;
    int NonLocalDecisions = 0;
    uint64_t SolverStates = 0;
    double StraightShare = 0;  // of the solution's ticks in runs of six or more of one key
    int SolutionTicks = 0;
    int OpenCells = 0;
    bool WalkBack = false;  // the way from the last diamond to the exit is long
    double Score = 0;
};

struct TGeneratedMap {
    TBoard Rows;            // 12 rows of 20 map characters
    std::string Solution;   // completes under every start seed 0..15
    std::string Name;
    uint64_t MapSeed = 0;   // the seed this map's search started from
    unsigned Mechanisms = 0;
    TGenFigures Figures;
    int Candidates = 0;     // boards judged on the way
    bool MeetsDifficulty = false;
};

struct TGenProgress {
    int Map = 0;          // 1-based, the map being searched
    int Count = 0;
    int Candidates = 0;   // judged for this map so far
    int BestDecisions = -1;  // of the best proved board so far; -1 before one
    double Elapsed = 0;
};

// The block facts the maps are judged with (the door's opening time depends
// on them); null: doors open at once.
using TFactsPtr = std::shared_ptr<const TBlockFacts>;

// Generates options.Count maps. progress is called after each batch of
// candidates; cancel stops the search (the maps finished so far are returned).
std::vector<TGeneratedMap> GenerateMaps(const TGenOptions& options, TFactsPtr facts,
                                        const std::function<void(const TGenProgress&)>& progress = {},
                                        const std::atomic<bool>* cancel = nullptr);

// Judges one board (as the search does); exposed for the tests. The solver
// explores at most solverStates states (0: the difficulty's bound).
bool JudgeBoard(const TBoard& board, TFactsPtr facts, TDifficulty difficulty, TGenFigures& figures,
                std::string& solution, TBoard& settled, uint64_t solverStates = 0);

// The board's first 40 ticks with no key pressed change nothing, under every
// start seed 0..15.
bool QuietStart(const TBoard& board, TFactsPtr facts);

// The notes line "generated=..." of a map: its seed, figures and mechanisms.
std::string GeneratedNotesLine(const TGeneratedMap& map, TDifficulty difficulty);
