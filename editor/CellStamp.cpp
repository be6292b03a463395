/*
 * Copies rectangles of map cells into stamps, places stamps back, clears and turns areas, and
 * converts stamps to and from the text and byte forms. Every map function works on a copy of the
 * cells it is given and returns the new cells, leaving the caller to decide whether to keep them.
 * Cleared and TurnedArea are built from CopyStamp and Stamped, and both go through
 * TCellRect::Span, so an area reaching past the map is cut to it before anything is read or
 * written.
 */
#include "CellStamp.h"

#include <algorithm>

#include "Blocks.h"

namespace {
const char StampMagic[] = "PWC1";
// The two one-way tunnel blocks; a left-right mirror swaps one for the other.
constexpr uint8_t TunnelLeft = 10, TunnelRight = 11;

// Swaps the two tunnel directions and keeps every other block; used by the horizontal flip and the
// half turn, not by the vertical flip.
uint8_t Mirrored(uint8_t block) {
    if (block == TunnelLeft) return TunnelRight;
    if (block == TunnelRight) return TunnelLeft;
    return block;
}

// Splits on LF and drops one CR at a line's end; a final LF adds no empty last line, so
// "ab\n\ncd\n" gives "ab", "", "cd".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}
}  // namespace

// Orders the corners first, then clamps each bound, so width and height are at least 1; e.g.
// a=(5,3), b=(2,7) gives Left 2, Top 3, Width 4, Height 5.
TCellRect TCellRect::Span(TCell a, TCell b) {
    const int x1 = std::clamp(std::min(a.X, b.X), 0, MapColumns - 1), x2 = std::clamp(std::max(a.X, b.X), 0, MapColumns - 1);
    const int y1 = std::clamp(std::min(a.Y, b.Y), 0, MapRows - 1), y2 = std::clamp(std::max(a.Y, b.Y), 0, MapRows - 1);
    return {x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

TStamp CopyStamp(const TMapCells& cells, const TCellRect& area) {
    // Passes the area's corners through Span so a rectangle partly outside the map is cut to it.
    const TCellRect r = TCellRect::Span({area.Left, area.Top}, {area.Left + area.Width - 1, area.Top + area.Height - 1});
    TStamp s{r.Width, r.Height, {}};
    for (int y = 0; y < r.Height; ++y)
        for (int x = 0; x < r.Width; ++x) s.Blocks.push_back(cells.Get(r.Left + x, r.Top + y));
    return s;
}

TMapCells Stamped(const TMapCells& source, const TStamp& stamp, TCell topLeft) {
    TMapCells cells = source;
    for (int y = 0; y < stamp.Height; ++y)
        for (int x = 0; x < stamp.Width; ++x) {
            const TCell c{topLeft.X + x, topLeft.Y + y};
            // Cells off the map are skipped, so a paste near an edge keeps only its part inside.
            if (c.Inside()) cells.Set(c.X, c.Y, stamp.At(x, y));
        }
    return cells;
}

TMapCells Cleared(const TMapCells& cells, const TCellRect& area) {
    // The copy is only taken to learn the size after cutting; the stamp then placed is all block
    // 0, the empty cell.
    const TStamp s = CopyStamp(cells, area);
    return Stamped(cells, TStamp{s.Width, s.Height, std::vector<uint8_t>(s.Blocks.size(), 0)}, {area.Left, area.Top});
}

TStamp Turned(const TStamp& stamp, TStampTurn turn) {
    // Starts as a copy so Blocks already has the right size; each cell is then overwritten.
    TStamp out = stamp;
    for (int y = 0; y < stamp.Height; ++y)
        for (int x = 0; x < stamp.Width; ++x) {
            // The mirrored coordinates: with Width 5, x=1 reads from mx=3.
            const int mx = stamp.Width - 1 - x, my = stamp.Height - 1 - y;
            uint8_t b = 0;
            switch (turn) {
                case TStampTurn::FlipHorizontal: b = Mirrored(stamp.At(mx, y)); break;
                case TStampTurn::FlipVertical: b = stamp.At(x, my); break;
                // The half turn is both flips together; tunnels swap because its horizontal half
                // reverses them.
                case TStampTurn::Rotate180: b = Mirrored(stamp.At(mx, my)); break;
            }
            out.Blocks[static_cast<size_t>(y * stamp.Width + x)] = b;
        }
    return out;
}

TMapCells TurnedArea(const TMapCells& cells, const TCellRect& area, TStampTurn turn) {
    return Stamped(cells, Turned(CopyStamp(cells, area), turn), {area.Left, area.Top});
}

std::string StampText(const TStamp& stamp) {
    std::string out;
    for (int y = 0; y < stamp.Height; ++y) {
        out += '|';
        for (int x = 0; x < stamp.Width; ++x) {
            const uint8_t b = stamp.At(x, y);
            // A block index outside BlockCount is written as the code of block 0, so the text is
            // always made of map characters.
            out += static_cast<char>(b < BlockCount ? BlockCodes[b] : BlockCodes[0]);
        }
        out += "|\n";
    }
    return out;
}

std::optional<TStamp> StampFromText(std::string_view text) {
    std::vector<std::string_view> rows = Lines(text);
    auto blank = [](std::string_view l) { return l.find_first_not_of(" \t") == std::string_view::npos; };
    // Blank lines around the rows; inside, a blank line is a row of empty cells
    // only between bars.
    while (!rows.empty() && blank(rows.back())) rows.pop_back();
    while (!rows.empty() && blank(rows.front())) rows.erase(rows.begin());
    // More rows than the map holds is no stamp.
    if (rows.empty() || rows.size() > static_cast<size_t>(MapRows)) return std::nullopt;
    // Stays true only when every row has bars; then all rows must share one width, otherwise short
    // rows are padded with 0.
    bool barred = true;
    for (std::string_view& r : rows) {
        // A lone "|" is not barred; "||" becomes an empty row.
        const bool bars = r.size() >= 2 && r.front() == '|' && r.back() == '|';
        barred = barred && bars;
        if (bars) r = r.substr(1, r.size() - 2);
    }
    size_t width = 0;
    for (std::string_view r : rows) width = std::max(width, r.size());
    // Width 0 means every row was empty.
    if (width == 0 || width > static_cast<size_t>(MapColumns)) return std::nullopt;
    TStamp s{static_cast<int>(width), static_cast<int>(rows.size()), {}};
    for (std::string_view r : rows) {
        if (r.size() != width && barred) return std::nullopt;
        for (size_t x = 0; x < width; ++x) {
            // A negative result means an unknown character, and one such character rejects the
            // whole text.
            const int block = x < r.size() ? BlockOfCode(static_cast<unsigned char>(r[x])) : 0;
            if (block < 0) return std::nullopt;
            s.Blocks.push_back(static_cast<uint8_t>(block));
        }
    }
    return s;
}

std::string StampBytes(const TStamp& stamp) {
    // The four magic bytes, without a terminating zero.
    std::string out(StampMagic, 4);
    // Width and height take one byte each; StampFromBytes reads them back as unsigned.
    out += static_cast<char>(stamp.Width);
    out += static_cast<char>(stamp.Height);
    out.append(stamp.Blocks.begin(), stamp.Blocks.end());
    return out;
}

std::optional<TStamp> StampFromBytes(std::string_view bytes) {
    if (bytes.size() < 6 || bytes.substr(0, 4) != std::string_view(StampMagic, 4)) return std::nullopt;
    const int w = static_cast<unsigned char>(bytes[4]), h = static_cast<unsigned char>(bytes[5]);
    // The size must match exactly: a 3 x 2 stamp has 6 header bytes plus 6 cells, 12 in all.
    if (w < 1 || w > MapColumns || h < 1 || h > MapRows || bytes.size() != 6 + static_cast<size_t>(w * h))
        return std::nullopt;
    TStamp s{w, h, std::vector<uint8_t>(bytes.begin() + 6, bytes.end())};
    return s;
}
