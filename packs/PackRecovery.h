// Reads what can still be read from a pack file that does not open: the stored
// entries whose chunks are whole, and map texts (MAPX) found by scanning the
// bytes that belong to no whole entry (a cut or overwritten chunk, an old
// "QVANTOR" pack with a broken directory, any file at all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PackModel.h"

struct TPackRecovery {
    // The maps found, with their notes and the entries of other tools, in the
    // order the info entry gives as far as it can be read, then the other maps
    // in the order of their entry numbers, then maps of unknown number in file
    // order. Untitled; normalised when any map was found.
    TMapPack Pack;
    int MapsFound = 0;
    // What could not be recovered, one line each, as the user reads it.
    std::vector<std::string> Lost;
};

TPackRecovery RecoverPack(const uint8_t* data, size_t size);
