// The editor window's selection and clipboard actions, its ways to a new map
// and between maps, and the settings it keeps between runs.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QSettings>

#include "MainForm.h"
#include "MapClipboard.h"

// Fills the edit menu with the clipboard and selection entries and the three turn keys. Escape is
// added to the window as an action.
void TMainForm::BuildSelectionActions(QMenu* edit) {
    edit->addAction("Cu&t", QKeySequence::Cut, this, &TMainForm::CutClick);
    edit->addAction("&Copy", QKeySequence::Copy, this, &TMainForm::CopyClick);
    edit->addAction("&Paste", QKeySequence::Paste, this, &TMainForm::PasteClick);
    edit->addAction("De&lete cells", QKeySequence::Delete, this, &TMainForm::DeleteClick);
    edit->addAction("Select a&ll", QKeySequence::SelectAll, this, &TMainForm::SelectAllClick);
    struct TTurn {
        const char* Text;
        const char* Key;
        TStampTurn Turn;
    };
    // Single keys as in other tile editors; no block or tool uses them.
    const TTurn turns[] = {{"Flip &horizontally", "X", TStampTurn::FlipHorizontal},
                           {"Flip &vertically", "Y", TStampTurn::FlipVertical},
                           {"R&otate 180\u00B0", "Z", TStampTurn::Rotate180}};
    for (const TTurn& t : turns) {
        // The turn is copied out of t because t refers into the local array, which is gone by the
        // time the lambda runs.
        const TStampTurn turn = t.Turn;
        edit->addAction(t.Text, QKeySequence(t.Key), this, [this, turn] { TurnClick(turn); });
    }
    // Escape drops the floating stamp or the selection (no menu entry).
    auto* cancel = new QAction("Cancel", this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAction::triggered, this, &TMainForm::CancelClick);
    // Added to the window itself, so the shortcut works even though no menu holds it.
    addAction(cancel);
}

void TMainForm::CopyClick() {
    // With no selected area, only the status line changes.
    if (!Sel.Area()) return ShowStatus("Nothing selected to copy: S selects cells, Ctrl+A the whole map");
    // The status line uses the stamp's own width and height.
    const TStamp stamp = CopyStamp(Doc.Current(), *Sel.Area());
    PutStampOnClipboard(stamp);
    ShowStatus(QString("Copied %1 \u00D7 %2 cells").arg(stamp.Width).arg(stamp.Height));
}

void TMainForm::CutClick() {
    if (!Sel.Area()) return ShowStatus("Nothing selected to cut: S selects cells, Ctrl+A the whole map");
    PutStampOnClipboard(CopyStamp(Doc.Current(), *Sel.Area()));
    // The cells are put on the clipboard first, then cleared; PaintCells gets the cleared cells
    // under the name "Cut".
    Doc.PaintCells(Cleared(Doc.Current(), *Sel.Area()), "Cut");
    ShowStatus("Cut: Ctrl+V pastes the cells");
}

void TMainForm::DeleteClick() {
    // Unlike copy and cut, Delete with nothing selected does nothing and shows no message.
    if (!Sel.Area()) return;
    Doc.PaintCells(Cleared(Doc.Current(), *Sel.Area()), "Delete cells");
}

// One area from 0,0 covering every column and row.
void TMainForm::SelectAllClick() { Sel.SetArea(TCellRect{0, 0, MapColumns, MapRows}); }

void TMainForm::PasteClick() {
    const auto stamp = StampFromClipboard();
    if (!stamp) return ShowStatus("The clipboard holds no map cells");
    // The drag button is reset so that a held button does not carry over into the stamp tool.
    DragButton = Qt::NoButton;
    Sel.SetArea(std::nullopt);
    Sel.SetStamp(stamp);
    // The stamp tool works on Sel, so the floating stamp set just above is the one it places.
    Tool = std::make_unique<TStampTool>(Sel);
    ShowStatus(QString("Pasting %1 \u00D7 %2 cells: click to place them (X, Y, Z flip and turn them), Escape ends")
                   .arg(stamp->Width)
                   .arg(stamp->Height));
}

void TMainForm::TurnClick(TStampTurn turn) {
    // With a floating stamp, only the stamp turns and the map is untouched; otherwise the selected
    // cells are turned in place on the map.
    if (Sel.Stamp()) return Sel.SetStamp(Turned(*Sel.Stamp(), turn));
    if (!Sel.Area()) return ShowStatus("Select cells (S) or paste (Ctrl+V) to flip or turn them");
    // Indexed by the TStampTurn value, so the order of these names must follow the order of the
    // enum's values.
    static const char* const names[] = {"Flip horizontally", "Flip vertically", "Rotate 180\u00B0"};
    Doc.PaintCells(TurnedArea(Doc.Current(), *Sel.Area(), turn), names[static_cast<int>(turn)]);
}

void TMainForm::CancelClick() {
    // Escape first ends a paste; only when no stamp is floating does it drop the selection.
    if (Sel.Stamp()) return EndStamp();
    Sel.SetArea(std::nullopt);
}

void TMainForm::EndStamp() {
    // Back to the tool of the chosen mode.
    SetDrawMode(Mode);
    ShowStatus("Paste ended");
}

// At the first map this asks for -1, and at the last map NextMapClick asks for MapCount;
// Doc.Select decides what those do.
void TMainForm::PreviousMapClick() { Doc.Select(Doc.Selected() - 1); }

void TMainForm::NextMapClick() { Doc.Select(Doc.Selected() + 1); }

void TMainForm::RefreshCellStatus() {
    const TCell cell = HoverCell;
    // Outside the map, the label is emptied.
    if (!cell.Inside()) return CellLabel->clear();
    const uint8_t block = Doc.Current().Get(cell.X, cell.Y);
    // Shown as "X, Y: text", with unknown blocks described by UnknownBlockText.
    CellLabel->setText(QString("%1, %2: %3").arg(cell.X).arg(cell.Y).arg(IsUnknownCell(block) ? UnknownBlockText(block)
                                                                                             : BlockHint(block)));
}

void TMainForm::RefreshThumbnail(int map) {
    QListWidgetItem* item = ListBox->item(map);
    if (!item || map >= Doc.MapCount()) return;
    // Drawn again only when the cells differ from the ones it shows.
    const TMapCells& cells = Doc.Pack().Maps[static_cast<size_t>(map)];
    // The key is a copy of the raw cell bytes, kept in the item's UserRole. Equal bytes mean the
    // icon already shows these cells.
    const QByteArray key(reinterpret_cast<const char*>(cells.Cells.data()), static_cast<qsizetype>(cells.Cells.size()));
    if (item->data(Qt::UserRole).toByteArray() == key) return;
    item->setData(Qt::UserRole, key);
    item->setIcon(QIcon(MapThumbnail(cells, BlockColours)));
}

// ----------------------------------------------------------------- settings

void TMainForm::LoadSettings() {
    const QByteArray geometry = Settings->value("WindowGeometry").toByteArray();
    // Room for the whole tool bar at first.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) resize(1200, 640);
    const bool grid = Settings->value("ShowGrid", false).toBool();
    GridAct->setChecked(grid);
    View->ShowGrid = grid;
    bool number = false;
    // The "fit" text that SaveViewSettings writes does not convert to a number, so it ends in
    // ZoomToFit, as does a number outside MinZoom to MaxZoom.
    const double zoom = Settings->value("Zoom").toDouble(&number);
    if (number && zoom >= MinZoom && zoom <= MaxZoom) {
        // Fit is cleared so that a fixed zoom is saved back as a number.
        Fit = false;
        ApplyZoom(zoom);
    } else {
        ZoomToFit();
    }
    View->update();
}

void TMainForm::SaveViewSettings() {
    // Stores "fit" while fitting, otherwise the scale; LoadSettings reads "fit" back as no number.
    Settings->setValue("Zoom", Fit ? QVariant("fit") : QVariant(View->Scale()));
    Settings->setValue("ShowGrid", View->ShowGrid);
}

// Returns the open pack's folder when the pack has a name and that folder exists. Otherwise it
// returns LastFolder if that is still a folder. Otherwise it returns an empty string.
std::string TMainForm::DialogFolder() const {
    if (Doc.FileName() != UntitledFileName) {
        const QFileInfo pack(QString::fromStdString(Doc.FileName()));
        if (pack.absoluteDir().exists()) return pack.absolutePath().toStdString();
    }
    const QString last = Settings->value("LastFolder").toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last.toStdString() : std::string();
}

void TMainForm::RememberFolder(const std::string& fileName) {
    // Only the folder is kept, not the file name.
    Settings->setValue("LastFolder", QFileInfo(QString::fromStdString(fileName)).absolutePath());
}
