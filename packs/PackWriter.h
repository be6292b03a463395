// Writes a map pack as a VEV4 archive of stored ("RAWD") entries: 001.mpp,
// 002.mpp, ... one MAPX text per map, then the notes of the maps that have
// any (001.txt, ...), then the entries of other tools as they were read,
// then the "info" text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PackModel.h"

// The MAPX text of one map (name and author from its map list item).
std::string BuildMapText(const std::string& mapItem, const TMapCells& cells);
// The info text: pack name, pack author and the order lines.
std::string BuildInfoText(const TMapPack& pack);
// The entry name of map k (counted from 1): "001.mpp", "002.mpp", ...
std::string MapEntryName(int k);
// The whole pack file in memory.
std::vector<uint8_t> BuildPackImage(const TMapPack& pack);

// Writes the pack to fileName. The bytes go to a temporary file beside it which
// replaces the old file only when complete, so a failed save keeps the old file.
// Raises EStreamError when the file cannot be written and std::length_error
// when the pack holds more maps than a pack can name.
void SavePack(const TMapPack& pack, const std::string& fileName);
