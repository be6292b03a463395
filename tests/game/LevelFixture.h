// Levels for rules, solver and walker tests, drawn as rows of map characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LevelRows.h"
#include "MapState.h"

// A level from rows of map characters (missing cells blank, the floor steel),
// without pictures unless given: doors then open at once.
inline std::unique_ptr<TLevel> MakeLevel(const std::vector<std::string>& rows,
                                         std::shared_ptr<const TBlockFacts> facts = nullptr) {
    return LevelFromRows(rows, std::move(facts));
}

// The level's start with seed 1.
inline TMapState StartOf(const TLevel& level) {
    TMapState s;
    s.Start(level, 1);
    return s;
}
