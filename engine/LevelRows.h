// A level drawn as rows of map characters: the map tools that build boards
// (the generator) and the tests write levels this way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MapState.h"

// The level of up to twelve rows of twenty map characters (missing cells
// blank, the floor row steel) with the block facts given; without facts
// there are no pictures and doors open at once.
std::unique_ptr<TLevel> LevelFromRows(const std::vector<std::string>& rows,
                                      std::shared_ptr<const TBlockFacts> facts = nullptr);
