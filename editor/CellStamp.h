// A rectangle of map cells taken out of a map: what the selection copies, what
// a paste places, and what travels through the clipboard. Two forms leave the
// editor: a private byte form (exact block indices) and plain text in the map
// characters of the map sources (data/maps/*.txt), one line per row between
// bars, so a copied map can be pasted into a source file and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PackDocument.h"

// A rectangle of cells: Left, Top and its size (never empty once made by Span).
struct TCellRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TCellRect&) const = default;
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool Contains(TCell c) const { return c.X >= Left && c.X < Left + Width && c.Y >= Top && c.Y < Top + Height; }
    // The rectangle with corners a and b (both inside), cut to the map.
    static TCellRect Span(TCell a, TCell b);
};

struct TStamp {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Blocks;  // row by row: (x, y) is Blocks[y * Width + x]

    bool Empty() const { return Width <= 0 || Height <= 0; }
    uint8_t At(int x, int y) const { return Blocks[static_cast<size_t>(y * Width + x)]; }
    bool operator==(const TStamp&) const = default;
};

// The cells of area (cut to the map).
TStamp CopyStamp(const TMapCells& cells, const TCellRect& area);
// Cells with stamp placed at its top-left cell; what falls outside the map is dropped.
TMapCells Stamped(const TMapCells& cells, const TStamp& stamp, TCell topLeft);
// Cells with area set to empty.
TMapCells Cleared(const TMapCells& cells, const TCellRect& area);

// Mirror images and the half turn. One-way tunnels point the other way after a
// left-right flip or a half turn; everything else keeps its block.
enum class TStampTurn { FlipHorizontal, FlipVertical, Rotate180 };
TStamp Turned(const TStamp& stamp, TStampTurn turn);
// The cells with area turned in place.
TMapCells TurnedArea(const TMapCells& cells, const TCellRect& area, TStampTurn turn);

// The plain text: one line per row of map characters between bars, each
// line ending in a line feed.
std::string StampText(const TStamp& stamp);
// Reads plain text: lines of map characters, with or without the bars; CR LF
// or LF; blank lines before and after are skipped. Rows without bars that are
// shorter than the longest one are filled up with empty cells (trailing blanks
// get lost easily). Nothing when the text is no stamp of at most 20 x 12 cells.
std::optional<TStamp> StampFromText(std::string_view text);

// The private byte form: "PWC1", width, height, then one block index per cell.
std::string StampBytes(const TStamp& stamp);
// Nothing unless bytes are exactly such a form with a size that fits the map.
// Block bytes are taken as they are, like the map's own cells.
std::optional<TStamp> StampFromBytes(std::string_view bytes);
