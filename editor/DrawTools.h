// The drawing tools of the map view: pencil, fill, rectangle and filled
// rectangle, one small class each. A tool gets cells (column, row), never
// pixels; a cell may lie outside the map while the mouse is dragged beyond it,
// and nothing is ever painted there. Every change goes to the document as an
// undo step; the paints of one pencil stroke make one step.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "PackDocument.h"

class TDrawTool {
public:
    virtual ~TDrawTool() = default;
    // A drag begins on cell with block to draw.
    virtual void Press(TPackDocument& doc, TCell cell, uint8_t block) = 0;
    virtual void Move(TPackDocument&, TCell) {}
    virtual void Release(TPackDocument&) {}
    // Cells to mark while dragging (rectangles only).
    virtual std::vector<TCell> Marks() const { return {}; }
    bool Dragging() const { return Drawing; }

protected:
    bool Drawing = false;
    uint8_t Block = 0;
};

// Draws one block at a time; a drag draws a gapless line of cells.
class TPencilTool : public TDrawTool {
public:
    void Press(TPackDocument& doc, TCell cell, uint8_t block) override;
    void Move(TPackDocument& doc, TCell cell) override;
    void Release(TPackDocument& doc) override;

private:
    void Paint(TPackDocument& doc, const std::vector<TCell>& cells);
    TCell Last;
    int Stroke = 0;
};

// Fills the four-connected region of the clicked cell's block.
class TFillTool : public TDrawTool {
public:
    void Press(TPackDocument& doc, TCell cell, uint8_t block) override;
};

// Rectangle outline (filled false) or filled rectangle, set on release; the
// corners stay inside the map.
class TRectTool : public TDrawTool {
public:
    explicit TRectTool(bool filled) : Filled(filled) {}
    void Press(TPackDocument& doc, TCell cell, uint8_t block) override;
    void Move(TPackDocument& doc, TCell cell) override;
    void Release(TPackDocument& doc) override;
    std::vector<TCell> Marks() const override;

private:
    bool Filled;
    TCell Anchor, Last;
};

// Tool for draw mode 0 pencil, 1 fill, 2 rectangle, 3 filled rectangle.
std::unique_ptr<TDrawTool> MakeDrawTool(int drawMode);

// The cells of the line from a to b, both included, each next to the one
// before (through a side or a corner).
std::vector<TCell> LineCells(TCell a, TCell b);
