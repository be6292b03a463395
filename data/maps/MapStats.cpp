/*
 * Counts what each source map holds, compares two maps cell by cell, and finds for each map its
 * most similar other map. Median summarises a column of counts. MeasureMap and SharedCellShare
 * read only Rows and Solution. NearestMaps runs SharedCellShare once for each unordered pair.
 */
#include "MapStats.h"

#include <algorithm>

TMapStats MeasureMap(const TSourceMap& map) {
    TMapStats s;
    bool sand = false, walls = false;
    for (const auto& row : map.Rows)
        for (char c : row) {
            // Every character other than '%' counts as open, sand and walls included.
            if (c != '%') s.OpenCells++;
            switch (c) {
            case '@': s.Boulders++; break;
            case '$': s.Diamonds++; break;
            case '0': s.Balloons++; break;
            case '&': s.Barrels++; break;
            case '<': case '>': s.Tunnels++; break;
            case '.': sand = true; break;
            case '#': walls = true; break;
            default: break;
            }
        }
    s.SolutionTicks = static_cast<int>(map.Solution.size());
    // The letters are added in a fixed order, so a map with sand and boulders always reads "sb".
    if (sand) s.Rules += 's';
    if (s.Diamonds) s.Rules += 'd';
    if (s.Boulders) s.Rules += 'b';
    if (walls) s.Rules += 'w';
    if (s.Balloons) s.Rules += 'a';
    if (s.Barrels) s.Rules += 'x';
    if (s.Tunnels) s.Rules += 't';
    return s;
}

double SharedCellShare(const TSourceMap& a, const TSourceMap& b) {
    int open = 0, same = 0;
    for (size_t y = 0; y < a.Rows.size() && y < b.Rows.size(); y++)
        for (size_t x = 0; x < a.Rows[y].size() && x < b.Rows[y].size(); x++) {
            char ca = a.Rows[y][x], cb = b.Rows[y][x];
            // Cells that are steel in both maps are skipped; a cell that is steel in only one
            // counts as open and different, so 7 equal cells out of 10 give 0.7.
            if (ca == '%' && cb == '%') continue;
            open++;
            if (ca == cb) same++;
        }
    return open == 0 ? 0.0 : static_cast<double>(same) / open;
}

std::vector<TNearestMap> NearestMaps(const std::vector<TPackedMap>& maps) {
    std::vector<TNearestMap> nearest(maps.size());
    for (size_t i = 0; i < maps.size(); i++)
        for (size_t j = i + 1; j < maps.size(); j++) {
            double share = SharedCellShare(*maps[i].Map, *maps[j].Map);
            // Each pair updates both of its maps; the strict comparison keeps the lower index on
            // ties.
            if (nearest[i].Other < 0 || share > nearest[i].Share) nearest[i] = {static_cast<int>(j), share};
            if (nearest[j].Other < 0 || share > nearest[j].Share) nearest[j] = {static_cast<int>(i), share};
        }
    return nearest;
}

double Median(std::vector<int> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // Sorting {5, 1, 3, 2} gives 1 2 3 5, and the even count yields (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
