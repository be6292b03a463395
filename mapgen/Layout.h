// Board layouts for the map generator: a board is twelve rows of twenty map
// characters (the steel floor row is added when the map is packed), built from
// parts that read as designed (floors split by ledges, shafts, rooms, a steel
// divide crossed by one-way tunnels) with objects placed where they meet the
// way through: a stone over a passage, a balloon at the foot of a shaft, a
// barrel beside the brick that hides a diamond.
//
// Everything here draws from TGenRandom, whose sequence is fixed for a seed on
// every machine, so the same seed always builds the same board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// splitmix64: a small generator whose numbers are the same everywhere.
class TGenRandom {
public:
    explicit TGenRandom(uint64_t seed) : State(seed) {}
    uint64_t Next();
    // 0..n-1 (0 when n < 1).
    int Below(int n);
    // lo..hi inclusive.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t State;
};

// The objects and features a generated map may use.
enum TMechanism : unsigned {
    MechBoulders = 1u << 0,
    MechBalloons = 1u << 1,
    MechBarrels = 1u << 2,
    MechTunnels = 1u << 3,
    MechPushing = 1u << 4,
};
constexpr unsigned AllMechanisms = MechBoulders | MechBalloons | MechBarrels | MechTunnels | MechPushing;

// "boulders,balloons,barrels,tunnels,pushing" (any subset, any order) to bits;
// false for an empty list or an unknown name.
bool ParseMechanisms(const std::string& text, unsigned& mechanisms);
// The names of the bits set, comma-separated, in the order above.
std::string MechanismNames(unsigned mechanisms);

using TBoard = std::vector<std::string>;  // 12 rows of 20 characters

constexpr int BoardColumns = 20;
constexpr int BoardRows = 12;

// A new board: the steel border, floors and shafts, rooms, objects of the
// mechanisms given, a few diamonds, the player and the exit.
TBoard BuildBoard(TGenRandom& random, unsigned mechanisms);

// A small change of a board: an object moved, added or taken away, a cell of
// the ground changed, a small room dug or a ledge laid. The player and the
// exit stay; the border stays steel.
void MutateBoard(TBoard& board, TGenRandom& random, unsigned mechanisms);

// A small change at or beside a cell the way through passes (x, y): a stone
// over it, a hollow beside or under it, sand or brick across it, a diamond, a
// balloon, a barrel or a stone to push, of the mechanisms given. Changes
// there meet the solution, where a change far from it seldom matters.
void MutateNear(TBoard& board, TGenRandom& random, unsigned mechanisms, int x, int y);

// Cells of the playfield that are not steel.
int OpenCells(const TBoard& board);
// How many cells hold c.
int CountOf(const TBoard& board, char c);
// The mechanisms a board uses (objects and tunnels present; pushing is not
// told from the board).
unsigned MechanismsOnBoard(const TBoard& board);
