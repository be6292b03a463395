// Measures of map sources that map authors and the pack tests look at: how
// much of the board a map uses, how long its solution is, what moves in it,
// and how much of it another map repeats.
#pragma once

#include <string>
#include <vector>

#include "MapSource.h"

struct TMapStats {
    int OpenCells = 0;  // cells of the 20 x 12 playfield that are not steel
    int SolutionTicks = 0;
    int Boulders = 0, Diamonds = 0, Balloons = 0, Barrels = 0, Tunnels = 0;
    int MovingObjects() const { return Boulders + Diamonds + Balloons + Barrels; }
    // The rules a player meets, a letter each: s sand, d diamonds, b boulders,
    // w brick walls (objects roll off them), a balloons, x barrels, t tunnels.
    std::string Rules;
};

TMapStats MeasureMap(const TSourceMap& map);

// The share of two maps' cells that are equal, counted over the cells that are
// open (not steel) in either map; 0 when neither has an open cell.
double SharedCellShare(const TSourceMap& a, const TSourceMap& b);

// A map of some pack, for comparing maps across packs.
struct TPackedMap {
    std::string Pack;  // the pack's source file name without folder
    int Number = 0;    // from 1
    const TSourceMap* Map = nullptr;
};

// For each map, the other map with the largest shared share.
struct TNearestMap {
    int Other = -1;  // index into the list, -1 when the list has one map
    double Share = 0;
};
std::vector<TNearestMap> NearestMaps(const std::vector<TPackedMap>& maps);

// The median of a list of numbers (the mean of the middle two for an even
// count); 0 for an empty list.
double Median(std::vector<int> values);
