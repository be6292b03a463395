/*
 * Paints each editor icon with QPainter into a transparent, antialiased 32 by 32 pixmap, one
 * switch case per TEditorIcon. EditorIcon wraps that picture as the fallback for a theme icon of
 * the desktop. Undo and Redo share one arrow drawing, which Redo mirrors.
 */
#include "EditorIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor Ink(40, 40, 48);

void Arrow(QPainter& p, bool redo) {
    // A bent arrow: an arc over the top, its head pointing down at one end.
    if (redo) {
        // Mirrors about x = 16: translating by the width and then flipping x sends a point at x to
        // 32 - x. The Undo head at the left therefore ends up at the right for Redo.
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    // The arc starts low at the right, rises over the top and ends at (7, 16), just inside the
    // arrow head drawn below.
    arc.moveTo(25, 25);
    arc.cubicTo(27, 10, 12, 5, 7, 16);
    p.setPen(QPen(QColor(40, 110, 210), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPainterPath head;
    // The head is a filled triangle with no pen, so its tip stays sharp. It is drawn after the arc
    // so that it covers the arc's rounded end.
    head.moveTo(1, 12);
    head.lineTo(13, 13);
    head.lineTo(5, 23);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 210));
    p.drawPath(head);
}
}  // namespace

QPixmap DrawnEditorIcon(TEditorIcon icon) {
    QPixmap pixmap(32, 32);
    // A new QPixmap holds undefined contents, so it is cleared to transparent before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (icon) {
        case TEditorIcon::Save:
            p.setPen(QPen(Ink, 1.5));
            p.setBrush(QColor(60, 90, 170));
            p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2, 2);
            p.setBrush(QColor(230, 230, 235));  // the shutter
            p.drawRect(QRectF(9.5, 3.5, 13, 9));
            p.setBrush(QColor(40, 60, 120));
            p.drawRect(QRectF(18, 5, 3, 6));
            p.setBrush(Qt::white);  // the label
            p.drawRect(QRectF(7.5, 16.5, 17, 12));
            p.setPen(QPen(QColor(150, 150, 160), 1));
            for (int y : {20, 23, 26}) p.drawLine(QPointF(10, y), QPointF(22, y));
            break;
        case TEditorIcon::Open: {
            p.setPen(QPen(QColor(120, 80, 10), 1.5));
            p.setBrush(QColor(220, 170, 60));
            QPainterPath back;
            back.moveTo(2.5, 8.5);
            back.lineTo(11, 8.5);
            back.lineTo(14, 11.5);
            back.lineTo(27.5, 11.5);
            back.lineTo(27.5, 26.5);
            back.lineTo(2.5, 26.5);
            back.closeSubpath();
            p.drawPath(back);
            p.setBrush(QColor(250, 210, 100));  // the open flap in front
            QPainterPath front;
            front.moveTo(2.5, 26.5);
            front.lineTo(7.5, 15.5);
            front.lineTo(30.5, 15.5);
            front.lineTo(26.5, 26.5);
            front.closeSubpath();
            p.drawPath(front);
            break;
        }
        case TEditorIcon::Undo: Arrow(p, false); break;
        case TEditorIcon::Redo: Arrow(p, true); break;
        case TEditorIcon::Check: {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 150, 60));
            p.drawEllipse(QRectF(2, 2, 28, 28));
            p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(9, 16.5);
            tick.lineTo(14, 22);
            tick.lineTo(23, 10);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        case TEditorIcon::Select:
            p.setPen(QPen(QColor(230, 230, 230), 2, Qt::DashLine));
            p.setBrush(QColor(90, 160, 255, 70));
            p.drawRect(QRectF(4, 4, 24, 20));
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);  // the mouse pointer at the corner it drags
            p.drawPolygon(QPolygonF({QPointF(20, 17), QPointF(20, 31), QPointF(23.5, 27.5), QPointF(27, 31.5),
                                     QPointF(29, 30), QPointF(25.5, 26), QPointF(30, 25.5)}));
            break;
    }
    return pixmap;
}

QIcon EditorIcon(TEditorIcon icon) {
    // The entries are indexed by the enum's value, so their order must follow TEditorIcon. The
    // empty last entry means Select looks up no theme icon.
    static const char* const themeNames[] = {"document-save", "document-open", "edit-undo", "edit-redo",
                                             "dialog-ok-apply", ""};
    const QIcon drawn(DrawnEditorIcon(icon));
    const char* name = themeNames[static_cast<int>(icon)];
    // QIcon::fromTheme returns the drawn icon when the current theme has no icon of that name.
    return *name ? QIcon::fromTheme(name, drawn) : drawn;
}
