// The four drawing tools of the drawing area: pencil, fill, rectangle and
// filled rectangle. They get cells (column, row), never pixels, and change the
// document's selected map; each returns whether the area needs a repaint.
#pragma once

#include <memory>
#include <vector>

#include "PackDocument.h"

// What the tools share: the block to draw and the state of a drag.
struct TToolState {
    uint8_t SelectedBlock = 0;
    bool Drawing = false;
    TCell LastCell;    // pencil: the cell painted last; rectangle: the corner under the mouse
    TCell AnchorCell;  // rectangle: where the drag began
};

class TDrawTool {
public:
    virtual ~TDrawTool() = default;
    virtual bool MouseDown(TPackDocument& doc, TToolState& st, TCell cell) = 0;
    virtual bool MouseMove(TPackDocument& doc, TToolState& st, TCell cell) = 0;
    virtual bool MouseUp(TPackDocument& doc, TToolState& st) = 0;
    // Cells to mark with white squares while dragging (rectangles only).
    virtual std::vector<TCell> Marks(const TToolState&) const { return {}; }
};

// Draws one block at a time; dragging draws a line of cells. One undo snapshot
// covers the whole stroke.
class TPencilTool : public TDrawTool {
public:
    bool MouseDown(TPackDocument& doc, TToolState& st, TCell cell) override;
    bool MouseMove(TPackDocument& doc, TToolState& st, TCell cell) override;
    bool MouseUp(TPackDocument& doc, TToolState& st) override;
};

class TFillTool : public TDrawTool {
public:
    bool MouseDown(TPackDocument& doc, TToolState& st, TCell cell) override;
    bool MouseMove(TPackDocument&, TToolState&, TCell) override { return false; }
    bool MouseUp(TPackDocument&, TToolState&) override { return false; }
};

// Rectangle outline (Filled false) or filled rectangle, set when the button is
// released.
class TRectTool : public TDrawTool {
public:
    explicit TRectTool(bool filled) : Filled(filled) {}
    bool MouseDown(TPackDocument& doc, TToolState& st, TCell cell) override;
    bool MouseMove(TPackDocument& doc, TToolState& st, TCell cell) override;
    bool MouseUp(TPackDocument& doc, TToolState& st) override;
    std::vector<TCell> Marks(const TToolState& st) const override;

private:
    bool Filled;
};

// Tool for draw mode 0 pencil, 1 fill, 2 rectangle, 3 filled rectangle.
std::unique_ptr<TDrawTool> MakeDrawTool(int drawMode);
