/*
 * Turns mouse presses, drags and releases on map cells into edits of the document through
 * PaintCells. The pencil paints at once and on every move, and all paints of one drag carry the
 * stroke it got from NewStroke. The fill paints on press only. The rectangle only remembers the
 * anchor and the last cell while dragging, shows them through Marks, and paints on release.
 * MakeDrawTool picks the tool by mode number.
 */
#include "DrawTools.h"

#include <algorithm>
#include <cstdlib>

namespace {
TCell ClampToMap(TCell c) { return {std::clamp(c.X, 0, MapColumns - 1), std::clamp(c.Y, 0, MapRows - 1)}; }
}  // namespace

// Both ends are included: from (0,0) to (3,1) it gives (0,0), (1,0), (2,1), (3,1).
std::vector<TCell> LineCells(TCell a, TCell b) {
    // Bresenham: steps along the longer axis, the other follows.
    std::vector<TCell> out;
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    TCell c = a;
    for (;;) {
        out.push_back(c);
        if (c == b) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            c.X += sx;
        }
        if (e2 <= dx) {
            err += dx;
            c.Y += sy;
        }
    }
    return out;
}

// ------------------------------------------------------------------------ pencil

void TPencilTool::Paint(TPackDocument& doc, const std::vector<TCell>& cells) {
    // Cells off the map are skipped.
    TMapCells after = doc.Current();
    for (const TCell& c : cells)
        if (c.Inside()) after.Set(c.X, c.Y, Block);
    // Each paint of one drag passes the stroke from Press.
    doc.PaintCells(after, "Pencil", Stroke);
}

void TPencilTool::Press(TPackDocument& doc, TCell cell, uint8_t block) {
    Drawing = true;
    Block = block;
    Stroke = doc.NewStroke();
    Last = cell;
    Paint(doc, {cell});
}

void TPencilTool::Move(TPackDocument& doc, TCell cell) {
    if (!Drawing || cell == Last) return;
    // Every cell between the last mouse position and this one, so a fast drag
    // leaves no gaps.
    std::vector<TCell> line = LineCells(Last, cell);
    // The first cell is Last, which is already painted.
    line.erase(line.begin());
    Last = cell;
    Paint(doc, line);
}

void TPencilTool::Release(TPackDocument&) {
    Drawing = false;
    Last = TCell{};
}

// -------------------------------------------------------------------------- fill

void TFillTool::Press(TPackDocument& doc, TCell cell, uint8_t block) {
    doc.PaintCells(TPackDocument::Filled(doc.Current(), cell, block), "Fill");
}

// --------------------------------------------------------------------- rectangle

void TRectTool::Press(TPackDocument&, TCell cell, uint8_t block) {
    // A press outside the map starts no rectangle.
    if (!cell.Inside()) return;
    Block = block;
    Anchor = Last = cell;
    Drawing = true;
}

void TRectTool::Move(TPackDocument&, TCell cell) {
    // Clamped so that dragging past the edge stops the rectangle at the border.
    if (Drawing) Last = ClampToMap(cell);
}

void TRectTool::Release(TPackDocument& doc) {
    // A release without a press in the map (the press began elsewhere) draws nothing.
    if (!Drawing) return;
    Drawing = false;
    TMapCells after = doc.Current();
    for (const TCell& c : TPackDocument::RectCells(Anchor, Last, Filled)) after.Set(c.X, c.Y, Block);
    doc.PaintCells(after, Filled ? "Filled rectangle" : "Rectangle");
}

// The cells the rectangle would cover if released now; none when no drag is going on.
std::vector<TCell> TRectTool::Marks() const {
    if (!Drawing) return {};
    return TPackDocument::RectCells(Anchor, Last, Filled);
}

// Mode 0 or any unknown number gives the pencil.
std::unique_ptr<TDrawTool> MakeDrawTool(int drawMode) {
    switch (drawMode) {
        case 1: return std::make_unique<TFillTool>();
        case 2: return std::make_unique<TRectTool>(false);
        case 3: return std::make_unique<TRectTool>(true);
        default: return std::make_unique<TPencilTool>();
    }
}
