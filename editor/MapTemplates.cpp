/*
 * Builds new maps: the template's cells, free "NonameN" names, and copies with free "copy" names.
 * NameTaken compares only the name part of each map item, so the authors play no part.
 */
#include "MapTemplates.h"

#include <algorithm>

namespace {
// Block indices used by the template.
constexpr uint8_t Diamond = 4, Hero = 5, Exit = 6, Steel = 9;

bool NameTaken(const TMapPack& pack, const std::string& name) {
    return std::any_of(pack.MapList.begin(), pack.MapList.end(), [&](const std::string& item) {
        std::string n, a;
        SplitMapItem(item, n, a);
        return n == name;
    });
}
}  // namespace

TMapCells TemplateMapCells() {
    TMapCells cells;
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y)
            if (x == 0 || y == 0 || x == MapColumns - 1 || y == MapRows - 1) cells.Set(x, y, Steel);
    // The floor is the row just above the bottom steel border.
    const int floor = MapRows - 2;
    cells.Set(2, floor, Hero);
    cells.Set(MapColumns / 2, floor, Diamond);
    cells.Set(MapColumns - 3, floor, Exit);
    return cells;
}

// Number is advanced in place and ends at the number returned, not past it, so a later call checks
// that name again first.
std::string FreeNonameName(const TMapPack& pack, int& number) {
    for (;; ++number) {
        const std::string name = "Noname" + std::to_string(number);
        if (!NameTaken(pack, name)) return name;
    }
}

std::string NewMapAuthor(const TMapPack& pack) { return pack.PackAuthor.empty() ? DefaultMapAuthor : pack.PackAuthor; }

TPackMap NewMap(const TMapPack& pack, bool blank, int& number) {
    TPackMap map;
    if (!blank) map.Cells = TemplateMapCells();
    map.Item = MakeMapItem(FreeNonameName(pack, number), NewMapAuthor(pack));
    return map;
}

TPackMap DuplicateMap(const TMapPack& pack, int index) {
    TPackMap map = MapAt(pack, index);
    std::string name, author;
    SplitMapItem(map.Item, name, author);
    // The base is cut to MaxTextLength. A number suffix then replaces the end of the base, so the
    // name never grows past that length.
    const std::string base = (name + " copy").substr(0, MaxTextLength);
    std::string copy = base;
    // For example, "Cave" gives "Cave copy"; if that is taken, "Cave copy 2", then "Cave copy 3"
    // and so on.
    for (int n = 2; NameTaken(pack, copy); ++n) {
        const std::string suffix = " " + std::to_string(n);
        copy = base.substr(0, MaxTextLength - suffix.size()) + suffix;
    }
    map.Item = MakeMapItem(copy, author);
    return map;
}

TMapPack NewTemplatePack() {
    TMapPack pack = TMapPack::NewPack();
    // Only the first map's cells change; its name stays as NewPack gave it.
    pack.Maps[0] = TemplateMapCells();
    return pack;
}
