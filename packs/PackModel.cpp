/*
 * Keeps each map's cell block, list item and notes at the same index in three parallel vectors of
 * TMapPack. Every function that adds, removes or moves a map changes all three vectors together.
 * Normalize repairs packs whose vectors differ in length. A map list item holds the name and
 * author, split by byte 1, and LineSafeText makes a text fit one saved line.
 */
#include "PackModel.h"

#include "Toolbox.h"

const char* const UntitledFileName = "Untitled.pw";
const char* const DefaultMapAuthor = "Mr. Anonymous";

TMapPack TMapPack::NewPack() {
    TMapPack pack;
    pack.MapList.push_back(MakeMapItem("Noname0", DefaultMapAuthor));
    pack.Maps.emplace_back();
    pack.Notes.emplace_back();
    return pack;
}

// The items are handled first, so an empty pack gets its one item, and then the cell blocks are
// padded up to that count.
void TMapPack::Normalize() {
    if (MapList.empty()) MapList.push_back(MakeMapItem("Noname0", DefaultMapAuthor));
    while (Maps.size() < MapList.size()) Maps.emplace_back();
    // More blocks than items cannot come from the readers; give them items anyway.
    while (MapList.size() < Maps.size()) MapList.push_back(MakeMapItem("Noname0", DefaultMapAuthor));
    // The notes follow the number of cell blocks, and resize pads them with empty notes or drops
    // any extras.
    Notes.resize(Maps.size());
}

TPackMap MapAt(const TMapPack& pack, int index) {
    const auto i = static_cast<size_t>(index);
    // Each part is copied, so the result stays valid after the pack changes.
    return {pack.Maps[i], pack.MapList[i], pack.Notes[i]};
}

TPackMap TakeMap(TMapPack& pack, int index) {
    // The map is copied before the three erases, which shift every later map down by one.
    TPackMap map = MapAt(pack, index);
    pack.Maps.erase(pack.Maps.begin() + index);
    pack.MapList.erase(pack.MapList.begin() + index);
    pack.Notes.erase(pack.Notes.begin() + index);
    return map;
}

void InsertMap(TMapPack& pack, int index, TPackMap map) {
    // An index equal to the size appends the map; the cells are copied and the other two parts are
    // moved.
    pack.Maps.insert(pack.Maps.begin() + index, map.Cells);
    pack.MapList.insert(pack.MapList.begin() + index, std::move(map.Item));
    pack.Notes.insert(pack.Notes.begin() + index, std::move(map.Notes));
}

void MoveMap(TMapPack& pack, int from, int to) {
    if (from == to) return;
    // "to" counts positions after the removal; with maps A, B, C, moving 0 to 2 gives B, C, A.
    InsertMap(pack, to, TakeMap(pack, from));
}

TMapSummary SummarizeMap(const TMapCells& cells) {
    TMapSummary s;
    for (const uint8_t block : cells.Cells) {
        s.Players += block == 5;
        s.Exits += block == 6;
        s.Diamonds += block == 4;
    }
    return s;
}

std::string MapProblems(const TMapSummary& s) {
    std::string out;
    // Joins the problems with ", " and puts no separator before the first.
    auto add = [&out](const char* problem) { out += (out.empty() ? "" : ", ") + std::string(problem); };
    if (s.Players == 0) add("no player start");
    if (s.Exits == 0) add("no exit");
    if (s.Diamonds == 0) add("no diamonds");
    return out;
}

// The blanks around byte 1 are removed again by the trimming in SplitMapItem.
std::string MakeMapItem(const std::string& name, const std::string& author) { return name + " \001 " + author; }

void SplitMapItem(const std::string& item, std::string& name, std::string& author) {
    // Only the first byte 1 splits the item, so any later one stays in the author.
    const size_t p = item.find('\001');
    if (p == std::string::npos) {
        name = TrimSpaces(item);
        author.clear();
        return;
    }
    name = TrimSpaces(item.substr(0, p));
    author = TrimSpaces(item.substr(p + 1));
}

std::string LineSafeText(const std::string& text) {
    // The cut comes first, and then bytes below 32 become blanks; bytes 127 and above are kept.
    std::string out = text.substr(0, MaxTextLength);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return out;
}
