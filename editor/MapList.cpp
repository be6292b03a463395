#include "MapList.h"

#include <QDropEvent>
#include <QPainter>

TMapListBox::TMapListBox(QWidget* parent) : QListWidget(parent) {
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setIconSize(QSize(MapColumns * ThumbnailCellSize, MapRows * ThumbnailCellSize));
}

int TMapListBox::DropRow(QPoint pos, int from) const {
    const QModelIndex index = indexAt(pos);
    // The row the map goes before, in the list as it is.
    int before = count();
    if (index.isValid()) {
        const QRect r = visualRect(index);
        before = pos.y() < r.center().y() ? index.row() : index.row() + 1;
    }
    return before > from ? before - 1 : before;
}

void TMapListBox::dropEvent(QDropEvent* event) {
    // Only rows of this list move; the list is rebuilt from the document.
    if (event->source() != this) return event->ignore();
    const int from = currentRow();
    const int to = DropRow(event->position().toPoint(), from);
    // Not a move for the drag itself: it must not take the row away afterwards.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (from >= 0 && to != from && OnMove) OnMove(from, to);
}

QString MapRowText(int index, const std::string& item, const TMapNotes& notes) {
    std::string name, author;
    SplitMapItem(item, name, author);
    QString text = QString("%1. %2 \u00B7 %3").arg(index + 1).arg(QString::fromLatin1(name.c_str()),
                                                               QString::fromLatin1(author.c_str()));
    if (!notes.Solution.empty()) text += "  \u2713";
    if (notes.Par >= 0) text += QString(" par %1").arg(notes.Par);
    return text;
}

QPixmap MapThumbnail(const TMapCells& cells, const std::array<QColor, BlockCount>& colours) {
    QPixmap pixmap(MapColumns * ThumbnailCellSize, MapRows * ThumbnailCellSize);
    QPainter p(&pixmap);
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y) {
            const uint8_t b = cells.Get(x, y);
            p.fillRect(x * ThumbnailCellSize, y * ThumbnailCellSize, ThumbnailCellSize, ThumbnailCellSize,
                       b < BlockCount ? colours[b] : QColor(255, 0, 255));
        }
    return pixmap;
}
