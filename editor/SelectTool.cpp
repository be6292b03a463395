/*
 * Keeps the selected rectangle and the floating paste stamp in one QObject whose Changed signal
 * makes the map view repaint. The select tool changes only the rectangle. The stamp tool reads the
 * stamp and pushes one paint command through the document. Paint draws both in map pixels, using a
 * callback for each block's picture.
 */
#include "SelectTool.h"

#include <QPainter>
#include <QPixmap>

void TSelection::SetArea(std::optional<TCellRect> area) {
    // Emits only on a real change, so a drag within one cell repaints nothing.
    if (area == SelectedArea) return;
    SelectedArea = area;
    emit Changed();
}

void TSelection::SetStamp(std::optional<TStamp> stamp) {
    // Always emits, since any new stamp, or its removal, changes what is drawn.
    Floating = std::move(stamp);
    emit Changed();
}

void TSelection::Hover(TCell cell) {
    if (cell == Under) return;
    Under = cell;
    // The hover cell only matters for drawing the floating stamp, so without one nothing is
    // repainted.
    if (Floating) emit Changed();
}

TCell TSelection::StampTopLeft(TCell cell) const {
    if (!Floating) return cell;
    // The middle cell rounds toward the top-left: a stamp 3 wide under column 5 starts at column
    // 4, and one 4 wide also starts at column 4.
    return {cell.X - (Floating->Width - 1) / 2, cell.Y - (Floating->Height - 1) / 2};
}

void TSelection::Paint(QPainter& p, const std::function<const QPixmap&(int)>& picture) const {
    auto outline = [&p](QRect r) {
        // Black under white dashes: seen on every block.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(r);
        QPen dashes(Qt::white, 2, Qt::DashLine);
        p.setPen(dashes);
        p.drawRect(r);
    };
    if (SelectedArea) {
        const TCellRect& a = *SelectedArea;
        const QRect r(a.Left * 32, a.Top * 32, a.Width * 32, a.Height * 32);
        p.fillRect(r, QColor(90, 160, 255, 60));
        // Drawn 1 pixel inside the rectangle so that the 2-pixel pen stays within the cells.
        outline(r.adjusted(1, 1, -1, -1));
    }
    if (Floating && Under.Inside()) {
        const TCell at = StampTopLeft(Under);
        p.save();
        p.setOpacity(0.65);
        for (int y = 0; y < Floating->Height; ++y)
            for (int x = 0; x < Floating->Width; ++x) {
                const TCell c{at.X + x, at.Y + y};
                // Stamp cells past the map's edge are not drawn; the outline below still shows the
                // stamp's full size.
                if (c.Inside()) p.drawPixmap(c.X * 32, c.Y * 32, picture(Floating->At(x, y)));
            }
        p.restore();
        outline(QRect(at.X * 32, at.Y * 32, Floating->Width * 32, Floating->Height * 32).adjusted(1, 1, -1, -1));
    }
}

void TSelectTool::Press(TPackDocument&, TCell cell, uint8_t) {
    Drawing = true;
    Moved = false;
    // A press only records the anchor; the area appears when the mouse reaches another cell.
    Anchor = Last = cell;
}

void TSelectTool::Move(TPackDocument&, TCell cell) {
    if (!Drawing || cell == Last) return;
    Last = cell;
    Moved = true;
    Sel.SetArea(TCellRect::Span(Anchor, Last));
}

void TSelectTool::Release(TPackDocument&) {
    if (!Drawing) return;
    Drawing = false;
    // Press and release in the same cell clears the selection.
    Sel.SetArea(Moved ? std::optional(TCellRect::Span(Anchor, Last)) : std::nullopt);
}

void TStampTool::Press(TPackDocument& doc, TCell cell, uint8_t) {
    if (!Sel.Stamp()) return;
    // Nothing happens without a stamp. The paste goes through PaintCells, so a click that changes
    // no cell adds no undo step, and the stamp stays floating for further clicks.
    doc.PaintCells(Stamped(doc.Current(), *Sel.Stamp(), Sel.StampTopLeft(cell)), "Paste");
}
