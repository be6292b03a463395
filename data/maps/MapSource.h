// The map sources of the shipped packs: one reviewable text file per pack.
//
//   ; a comment line
//   pack: Pebblewick Trails
//   author: Pebblewick Team
//
//   map: First Steps
//   author: Pebblewick Team
//   idea: teaches digging through sand and collecting diamonds
//   start: moving               (only for a map whose board changes by itself)
//   |%%%%%%%%%%%%%%%%%%%%|      twelve rows of twenty map characters
//   ...                         between bars (the steel floor row is added)
//   solution: RRRR DDD
//             LLL.. UU          (continuation lines are indented)
//
// The "author" line before the first "map" is the pack's author; after a
// "map" line it is that map's author. A solution holds one key per tick
// (U, D, L, R or '.'); blanks and line breaks only make it readable. A map
// whose objects move (or go off) before any key is pressed says so with
// "start: moving"; its notes entry then carries start=moving.
#pragma once

#include <string>
#include <vector>

#include "PackModel.h"

struct TSourceMap {
    int Line = 0;  // line of its "map:" entry, for messages
    std::string Name;
    std::string Author;
    std::string Idea;
    std::vector<std::string> Rows;  // 12 rows of 20 map characters
    std::string Solution;            // keys only, white space removed
    bool MovingStart = false;        // "start: moving"
};

struct TSourcePack {
    std::string Name;
    std::string Author;
    std::vector<TSourceMap> Maps;
};

// Reads a map source text. On a fault returns false with error set to
// "line N: what is wrong"; a pack then holds what was read up to the fault.
// Every map must have a name, an author, an idea that can be its hint (at most
// 200 printable characters), 12 rows of 20 characters of
// the map alphabet with exactly one player, and a solution.
bool ParseMapSource(const std::string& text, TSourcePack& pack, std::string& error);

// The same for a file; a file that cannot be read is a fault too.
bool LoadMapSource(const std::string& fileName, TSourcePack& pack, std::string& error);

// The pack in the editor's model (block indices per cell), ready for SavePack.
// Each map's notes entry holds its idea as the hint, its solution, as par
// the solution's length in ticks (keys held after the map is completed count
// too, so par is an upper bound of the completion tick), and start=moving for
// a map that says so.
TMapPack ToMapPack(const TSourcePack& source);
