// What an author should hear about a map before it goes out: what keeps it
// from being played (no hero, exit or diamonds) and what plays differently
// from how it looks: a second hero start place (the second hero stands in
// the first one's way) and a hint longer than the game's two hint lines.
#pragma once

#include <string>

#include "PackModel.h"

// The warnings alone, joined by ", "; empty when there are none.
std::string MapWarnings(const TMapCells& cells, const TMapNotes& notes);
// The problems (MapProblems) and then the warnings, joined by ", ".
std::string MapIssues(const TMapCells& cells, const TMapNotes& notes);
