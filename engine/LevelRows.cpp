/*
 * Builds a level from text rows. It copies each character into a 20 × 13 map, hands that map to a
 * new level as its cells, and gives the level the facts.
 */
#include "LevelRows.h"

#include "TileMap.h"

std::unique_ptr<TLevel> LevelFromRows(const std::vector<std::string>& rows,
                                      std::shared_ptr<const TBlockFacts> facts) {
    TXMap map;
    map.SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            // Cells outside the given rows or beyond a row's end default to blank, except row 12,
            // which defaults to steel. Rows past 13 and characters past 20 are ignored.
            char c = y == MAP_ROWS ? '%' : ' ';
            if (y < static_cast<int>(rows.size()) && x < static_cast<int>(rows[static_cast<size_t>(y)].size()))
                c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            map.SetStoredTile(x, y, static_cast<uint8_t>(c));
        }
    auto level = std::make_unique<TLevel>();
    level->SetCells(map);
    level->SetFacts(std::move(facts));
    return level;
}
