// The map list of the editor window: one row per map with a small picture of
// it, "3. name · author" and, when its notes hold them, a solved mark with the
// par. Rows are dragged to reorder the maps; the list only reports the move
// (OnMove) and the document makes it, so every drag is one undo step.
#pragma once

#include <QListWidget>
#include <QPixmap>
#include <array>
#include <functional>

#include "Blocks.h"
#include "PackModel.h"

class TMapListBox : public QListWidget {
public:
    explicit TMapListBox(QWidget* parent);
    // Where a row dropped at pos (viewport coordinates) ends up: the index
    // the dragged map from gets.
    int DropRow(QPoint pos, int from) const;
    std::function<void(int from, int to)> OnMove;

protected:
    void dropEvent(QDropEvent* event) override;
};

// The row text of a map.
QString MapRowText(int index, const std::string& item, const TMapNotes& notes);
// A picture of the map with one square of dots per cell, each in the mean
// colour of its block picture (colours by block index).
QPixmap MapThumbnail(const TMapCells& cells, const std::array<QColor, BlockCount>& colours);
constexpr int ThumbnailCellSize = 3;
