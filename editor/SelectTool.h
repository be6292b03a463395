// The selection of the map view: the selected rectangle of cells and the
// floating stamp of a paste, with the two tools that make them: the
// rectangle select tool and the stamp that a click places (one undo step).
// Neither is part of the pack: both go when another map or pack is shown
// (the stamp stays, so it can be placed on another map).
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "CellStamp.h"
#include "DrawTools.h"

class QPainter;
class QPixmap;

class TSelection : public QObject {
    Q_OBJECT
public:
    const std::optional<TCellRect>& Area() const { return SelectedArea; }
    void SetArea(std::optional<TCellRect> area);

    // The floating stamp: it follows the mouse (its middle cell under the
    // cursor) until it is placed or dropped.
    const std::optional<TStamp>& Stamp() const { return Floating; }
    void SetStamp(std::optional<TStamp> stamp);
    void Hover(TCell cell);
    TCell HoverCell() const { return Under; }
    // The cell where the stamp's top-left corner lands when the cursor is on cell.
    TCell StampTopLeft(TCell cell) const;

    // Draws the selected area's outline and the floating stamp (its blocks
    // half seen through) in map pixels (32 per cell).
    void Paint(QPainter& p, const std::function<const QPixmap&(int)>& picture) const;

signals:
    void Changed();

private:
    std::optional<TCellRect> SelectedArea;
    std::optional<TStamp> Floating;
    TCell Under;
};

// Drag a rectangle to select it; a click without a drag clears the selection.
class TSelectTool : public TDrawTool {
public:
    explicit TSelectTool(TSelection& selection) : Sel(selection) {}
    void Press(TPackDocument& doc, TCell cell, uint8_t block) override;
    void Move(TPackDocument& doc, TCell cell) override;
    void Release(TPackDocument& doc) override;

private:
    TSelection& Sel;
    TCell Anchor, Last;
    bool Moved = false;
};

// Places the floating stamp where it is shown; one undo step per click.
class TStampTool : public TDrawTool {
public:
    explicit TStampTool(TSelection& selection) : Sel(selection) {}
    void Press(TPackDocument& doc, TCell cell, uint8_t block) override;

private:
    TSelection& Sel;
};
