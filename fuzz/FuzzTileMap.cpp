// Tile maps in all four formats (MAPB, MAPW, MAPT, MAPX), then every cell of
// both layers read back.
#include <cstdint>
#include <cstdlib>

#include "Stream.h"
#include "TileMap.h"
#include "Toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(data, size);
    TXMap map;
    try {
        map.LoadFromStream(stream);
    } catch (const EConvertError&) {
    }
    if (map.Width() < 0 || map.Height() < 0 || map.Width() > TTileMap::MaxSide || map.Height() > TTileMap::MaxSide)
        std::abort();
    uint64_t sum = 0;
    for (int y = -1; y <= map.Height(); ++y)
        for (int x = -1; x <= map.Width(); ++x) sum += map.GetTile(x, y) + map.GetStoredTile(x, y);
    map.BuildLogicalTiles();
    (void)sum;
    return 0;
}
