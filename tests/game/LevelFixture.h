// Levels for rules, solver and walker tests, drawn as rows of map characters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MapState.h"
#include "TileMap.h"

// A level from rows of map characters (missing cells blank, the floor steel),
// without pictures unless given: doors then open at once.
inline std::unique_ptr<TLevel> MakeLevel(const std::vector<std::string>& rows,
                                         std::shared_ptr<const TBlockFacts> facts = nullptr) {
    TXMap map;
    map.SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            char c = y == MAP_ROWS ? '%' : ' ';
            if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[y].size())) c = rows[y][x];
            map.SetStoredTile(x, y, static_cast<uint8_t>(c));
        }
    auto level = std::make_unique<TLevel>();
    level->SetCells(map);
    level->SetFacts(std::move(facts));
    return level;
}

// The level's start with seed 1.
inline TMapState StartOf(const TLevel& level) {
    TMapState s;
    s.Start(level, 1);
    return s;
}
