// The map pack as the editor keeps it: file name, pack name and author, and per
// map a 240-byte cell block, a map list item and the map's notes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MapNotes.h"

constexpr int MapColumns = 20;
constexpr int MapRows = 12;
constexpr int MapCellCount = MapColumns * MapRows;
// Map entries are named by three digits, so a pack holds at most 999 maps.
constexpr int MaxMapsInPack = 999;
// Longest map name, author, pack name or pack author that a saved line can hold
// (a line is at most 255 characters, its identifier and line end included).
constexpr size_t MaxTextLength = 251;

extern const char* const UntitledFileName;   // "Untitled.pw"
extern const char* const DefaultMapAuthor;   // "Mr. Anonymous"

// Block indices of one map, column by column: cell (x, y) is byte x * 12 + y.
struct TMapCells {
    std::array<uint8_t, MapCellCount> Cells{};

    uint8_t Get(int x, int y) const { return Cells[static_cast<size_t>(x * MapRows + y)]; }
    void Set(int x, int y, uint8_t block) { Cells[static_cast<size_t>(x * MapRows + y)] = block; }
    bool operator==(const TMapCells&) const = default;
};

// An entry of the pack file that is none of the editor's own (info, NNN.mpp,
// NNN.txt): its name and bytes as they were read, written back unchanged.
struct TPackEntry {
    std::string Name;
    std::string Data;
    bool operator==(const TPackEntry&) const = default;
};

struct TMapPack {
    std::string FileName = UntitledFileName;
    std::string PackName;
    std::string PackAuthor;
    std::vector<TMapCells> Maps;        // one block per map, in pack order
    std::vector<std::string> MapList;   // What a map check counts: player starts, exits and diamonds.
struct TMapSummary {
    int Players = 0, Exits = 0, Diamonds = 0;
};
TMapSummary SummarizeMap(const TMapCells& cells);
// What keeps a map from being playable in principle ("no player start", "no
// exit", "no diamonds", joined by ", "); empty when nothing is missing.
std::string MapProblems(const TMapSummary& summary);

// "name \001 author", same order as Maps
    std::vector<TMapNotes> Notes;       // same order as Maps (missing ones count as empty)
    std::vector<TPackEntry> OtherEntries;  // in the order of the file

    // A fresh pack: the single empty map "Noname0 \001 Mr. Anonymous", untitled.
    static TMapPack NewPack();
    // Makes the map list, the cell blocks and the notes agree in number (an
    // empty block for every item that has none, empty notes for every map
    // without), and gives an empty pack one empty map.
    void Normalize();
};

// Everything the pack holds of one map.
struct TPackMap {
    TMapCells Cells;
    std::string Item;
    TMapNotes Notes;
    bool operator==(const TPackMap&) const = default;
};
// The map at index, removed from the pack or put in at index; a map moved from
// one position to another. The pack must be normalised and the indices inside.
TPackMap MapAt(const TMapPack& pack, int index);
TPackMap TakeMap(TMapPack& pack, int index);
void InsertMap(TMapPack& pack, int index, TPackMap map);
void MoveMap(TMapPack& pack, int from, int to);

// What a map check counts: player starts, exits and diamonds.
struct TMapSummary {
    int Players = 0, Exits = 0, Diamonds = 0;
};
TMapSummary SummarizeMap(const TMapCells& cells);
// What keeps a map from being playable in principle ("no player start", "no
// exit", "no diamonds", joined by ", "); empty when nothing is missing.
std::string MapProblems(const TMapSummary& summary);

// "name \001 author"
std::string MakeMapItem(const std::string& name, const std::string& author);
// Splits an item at its first byte 1; both parts trimmed of blanks. An item
// without the byte 1 is all name and no author.
void SplitMapItem(const std::string& item, std::string& name, std::string& author);
// A text made fit for one line of a saved pack: line breaks and other control
// characters become blanks and the text is cut to MaxTextLength characters.
std::string LineSafeText(const std::string& text);
