// Whether a solution holds from every start of a board.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MapState.h"

// The solution made to hold from every start that matters (seeds 0..15 and
// every phase the door's picture can start in, as mapcheck --every-seed
// plays them), its last key held longer where a start needs it; false when
// some start fails anyway.
bool HoldsForEverySeed(const std::vector<std::string>& rows, std::shared_ptr<const TBlockFacts> facts,
                       const std::string& keys, std::string& proved);
