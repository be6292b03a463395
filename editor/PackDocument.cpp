/*
 * Holds the pack being edited and the selected map, and turns each user edit into an undo command
 * pushed on its QUndoStack. The editing operations check their bounds, build the values before and
 * after, and push a command. The command's redo and undo then call the raw setters, and those
 * setters change PackData and emit the signals that the views redraw from. Undoing and redoing
 * therefore take the same path as the first edit. The static helpers only compute new cell sets or
 * cell lists; they never touch the document.
 */
#include "PackDocument.h"

#include <algorithm>

#include "EditCommands.h"
#include "MapTemplates.h"
#include "Toolbox.h"

TPackDocument::TPackDocument(QObject* parent) : QObject(parent), PackData(TMapPack::NewPack()) {
    // The stack's clean state is the saved state, so each change of that state is passed on as the
    // opposite modified flag.
    connect(&Undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit ModifiedChanged(!clean); });
}

void TPackDocument::Reset(TMapPack pack) {
    PackData = std::move(pack);
    // Normalize runs before selection is reset to 0, so the views reading the pack after these
    // signals see it in its normalized form.
    PackData.Normalize();
    SelectedMap = 0;
    NextNonameNumber = 1;
    LockedOnDisk = false;
    // Clearing the stack also makes it clean; the explicit ModifiedChanged(false) below still
    // tells listeners even when the stack was clean already and so raised no signal.
    Undo.clear();
    emit MapListChanged();
    emit SelectionChanged();
    emit PackInfoChanged();
    emit ModifiedChanged(false);
}

void TPackDocument::SetFileName(const std::string& fileName) {
    PackData.FileName = fileName;
    emit PackInfoChanged();
}

void TPackDocument::Select(int index) {
    // Selecting the map that is already selected emits nothing, so raw setters can call this
    // freely without extra redraws.
    if (index < 0 || index >= MapCount() || index == SelectedMap) return;
    SelectedMap = index;
    emit SelectionChanged();
}

// ------------------------------------------------------------ editing operations

void TPackDocument::PaintCells(const TMapCells& after, const QString& text, int stroke) {
    // A paint that leaves the cells as they are pushes no command, so clicks that change nothing
    // add no undo steps.
    if (after == Current()) return;
    Undo.push(new TPaintCellsCommand(this, SelectedMap, after, text, stroke));
}

void TPackDocument::Scroll(TScrollDirection direction) {
    // Indexed by the enum's value, so the order must follow TScrollDirection: Up, Down, Left,
    // Right.
    static const char* const names[] = {"Scroll up", "Scroll down", "Scroll left", "Scroll right"};
    PaintCells(Scrolled(Current(), direction), names[static_cast<int>(direction)]);
}

bool TPackDocument::AddMap(bool blank) {
    if (MapCount() >= MaxMapsInPack) return false;
    // The counter is copied into number and passed to NewMap, and the value of number after the
    // call is stored back. The new map goes at index MapCount(), the end of the list.
    int number = NextNonameNumber;
    TPackMap map = NewMap(PackData, blank, number);
    NextNonameNumber = number;  // the command counts on from the name it takes
    Undo.push(new TInsertRemoveMapCommand(this, MapCount(), std::move(map), false, blank ? "Add blank map" : "Add map"));
    return true;
}

bool TPackDocument::DuplicateSelected() {
    if (MapCount() >= MaxMapsInPack) return false;
    // The copy is inserted at SelectedMap + 1, just after the map it was made from.
    Undo.push(new TInsertRemoveMapCommand(this, SelectedMap + 1, DuplicateMap(PackData, SelectedMap), false,
                                          "Duplicate map", false));
    return true;
}

TPackDocument::TRemoveResult TPackDocument::RemoveMap() {
    // A pack always keeps at least one map; this also keeps TakeMapAt's clamp range valid.
    if (MapCount() <= 1) return TRemoveResult::LastMap;
    // The command is given a copy of the map, so undo can insert it again at the same index.
    Undo.push(new TInsertRemoveMapCommand(this, SelectedMap, MapAt(PackData, SelectedMap), true, "Remove map"));
    return TRemoveResult::Removed;
}

bool TPackDocument::MoveUp() {
    if (SelectedMap <= 0) return false;
    Undo.push(new TMoveMapCommand(this, SelectedMap, SelectedMap - 1));
    return true;
}

bool TPackDocument::MoveDown() {
    if (SelectedMap + 1 >= MapCount()) return false;
    Undo.push(new TMoveMapCommand(this, SelectedMap, SelectedMap + 1));
    return true;
}

bool TPackDocument::MoveMapTo(int from, int to) {
    // Both indices must be valid and different. The command gets the two indices, not a copy of
    // the map.
    if (from == to || from < 0 || to < 0 || from >= MapCount() || to >= MapCount()) return false;
    Undo.push(new TMoveMapCommand(this, from, to));
    return true;
}

void TPackDocument::SetMapProperties(const std::string& name, const std::string& author, const std::string& hint) {
    // Pairs the map list item with the notes so that one command sets and restores both together,
    // and one comparison finds a change in either.
    struct TInfo {
        std::string Item;
        TMapNotes Notes;
        bool operator==(const TInfo&) const = default;
    };
    // The index is copied at this point, so undoing later writes to this map even after another
    // map has been selected.
    const int map = SelectedMap;
    TInfo old{PackData.MapList[static_cast<size_t>(map)], PackData.Notes[static_cast<size_t>(map)]};
    TInfo now{MakeMapItem(TrimSpaces(LineSafeText(name)), TrimSpaces(LineSafeText(author))), old.Notes};
    // The hint is cut after trimming: a cleaned hint MaxHintLength + 5 characters long keeps only
    // its first MaxHintLength characters.
    now.Notes.Hint = TrimSpaces(LineSafeText(hint)).substr(0, MaxHintLength);
    if (now == old) return;
    Undo.push(new TChangeValueCommand<TInfo>("Map properties", old, now,
                                             [this, map](const TInfo& v) { SetMapInfo(map, v.Item, v.Notes); }));
}

void TPackDocument::SetMapSolution(int map, const std::string& solution, int par) {
    if (map < 0 || map >= static_cast<int>(PackData.Notes.size())) return;
    // The item is captured as it is now, so the command rewrites it unchanged and only the
    // solution and par differ between undo and redo.
    const std::string item = PackData.MapList[static_cast<size_t>(map)];
    const TMapNotes old = PackData.Notes[static_cast<size_t>(map)];
    TMapNotes now = old;
    now.Solution = solution;
    now.Par = par;
    // Only the two fields set here are compared, since the rest of now is copied from old.
    if (now.Solution == old.Solution && now.Par == old.Par) return;
    Undo.push(new TChangeValueCommand<TMapNotes>("Store solution", old, now,
                                                 [this, map, item](const TMapNotes& v) { SetMapInfo(map, item, v); }));
}

void TPackDocument::SetPackProperties(const std::string& name, const std::string& author) {
    using TInfo = std::pair<std::string, std::string>;
    const TInfo old{PackData.PackName, PackData.PackAuthor};
    const TInfo now{TrimSpaces(LineSafeText(name)), TrimSpaces(LineSafeText(author))};
    if (now == old) return;
    Undo.push(new TChangeValueCommand<TInfo>("Map pack properties", old, now,
                                             [this](const TInfo& v) { SetPackInfo(v.first, v.second); }));
}

// ------------------------------------------------------------------ raw changes

void TPackDocument::SetCellsOf(int map, const TMapCells& cells) {
    // The map this command touches becomes the selected one, so undoing a paint on another map
    // shows that map again. SelectionChanged is emitted only when the selection really moved, and
    // always before CellsChanged.
    PackData.Maps[static_cast<size_t>(map)] = cells;
    const bool other = map != SelectedMap;
    SelectedMap = map;
    if (other) emit SelectionChanged();
    emit CellsChanged();
}

void TPackDocument::InsertMapAt(int index, TPackMap map) {
    // The selection index is not changed here; the commands choose which map is selected after an
    // insert.
    InsertMap(PackData, index, std::move(map));
    emit MapListChanged();
}

TPackMap TPackDocument::TakeMapAt(int index) {
    TPackMap map = TakeMap(PackData, index);
    // Keeps the selection inside the shorter list: with 3 maps and map 2 selected, taking a map
    // leaves 2 maps and selects map 1. Callers leave at least one map.
    SelectedMap = std::clamp(SelectedMap, 0, MapCount() - 1);
    emit MapListChanged();
    return map;
}

void TPackDocument::MoveMap(int from, int to) {
    ::MoveMap(PackData, from, to);
    emit MapListChanged();
}

void TPackDocument::SetMapInfo(int map, const std::string& item, const TMapNotes& notes) {
    PackData.MapList[static_cast<size_t>(map)] = item;
    PackData.Notes[static_cast<size_t>(map)] = notes;
    emit MapListChanged();
    // Emitted before selecting, so the list already shows the new item when the selection signal
    // arrives.
    Select(map);
}

void TPackDocument::SetPackInfo(const std::string& name, const std::string& author) {
    PackData.PackName = name;
    PackData.PackAuthor = author;
    emit PackInfoChanged();
}

// ----------------------------------------------------------------------- helpers

TMapCells TPackDocument::Filled(const TMapCells& source, TCell start, uint8_t block) {
    TMapCells cells = source;
    // Works on a copy and returns it; a start outside the map returns the copy unchanged.
    if (!start.Inside()) return cells;
    const uint8_t old = cells.Get(start.X, start.Y);
    // This early return is also what ends the loop. If block equalled old, every filled cell would
    // still match old and would be pushed again forever.
    if (old == block) return cells;
    // Depth-first with an explicit stack, neighbours in the order left, up,
    // right, down (pushed in reverse so that left is taken first).
    std::vector<TCell> todo{start};
    while (!todo.empty()) {
        const TCell c = todo.back();
        todo.pop_back();
        // Cells can be pushed more than once or pushed outside the map; each is checked when it is
        // popped, and once recoloured it no longer matches old.
        if (!c.Inside() || cells.Get(c.X, c.Y) != old) continue;
        cells.Set(c.X, c.Y, block);
        todo.push_back({c.X, c.Y + 1});
        todo.push_back({c.X + 1, c.Y});
        todo.push_back({c.X, c.Y - 1});
        todo.push_back({c.X - 1, c.Y});
    }
    return cells;
}

std::vector<TCell> TPackDocument::RectCells(TCell a, TCell b, bool filled) {
    // The corners are sorted first, so a drag in any direction gives the same rectangle.
    const int x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
    const int y1 = std::min(a.Y, b.Y), y2 = std::max(a.Y, b.Y);
    std::vector<TCell> out;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            if (filled || x == x1 || x == x2 || y == y1 || y == y2) out.push_back({x, y});
    return out;
}

TMapCells TPackDocument::Scrolled(const TMapCells& old, TScrollDirection direction) {
    TMapCells cells;
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y) {
            // Contents wrap around: scrolling Up gives row 0 the old row 1 and the last row the
            // old row 0. Adding MapRows or MapColumns before subtracting 1 keeps the remainder
            // from going negative.
            int sx = x, sy = y;  // the cell that moves into (x, y)
            switch (direction) {
                case TScrollDirection::Up: sy = (y + 1) % MapRows; break;
                case TScrollDirection::Down: sy = (y + MapRows - 1) % MapRows; break;
                case TScrollDirection::Left: sx = (x + 1) % MapColumns; break;
                case TScrollDirection::Right: sx = (x + MapColumns - 1) % MapColumns; break;
            }
            cells.Set(x, y, old.Get(sx, sy));
        }
    return cells;
}
