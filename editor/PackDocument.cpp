#include "PackDocument.h"

#include <algorithm>
#include <utility>

#include "Toolbox.h"

void TUndoStack::Push(const TMapCells& cells) {
    if (Items.size() >= Capacity) Items.pop_front();
    Items.push_back(cells);
}

bool TUndoStack::Pop(TMapCells& cells) {
    if (Items.empty()) return false;
    cells = Items.back();
    Items.pop_back();
    return true;
}

TPackDocument::TPackDocument() : Pack(TMapPack::NewPack()) {}

void TPackDocument::NewPack() {
    Pack = TMapPack::NewPack();
    Selected = 0;
    Undo.Clear();
    NextNonameNumber = 1;
    Modified = false;
}

TMapCells& TPackDocument::Current() {
    Pack.Normalize();
    Selected = std::clamp(Selected, 0, static_cast<int>(Pack.Maps.size()) - 1);
    return Pack.Maps[static_cast<size_t>(Selected)];
}

void TPackDocument::Select(int index) {
    if (index >= 0 && index < static_cast<int>(Pack.Maps.size())) Selected = index;
    Undo.Clear();
}

void TPackDocument::PushUndo() { Undo.Push(Current()); }

bool TPackDocument::UndoLast() {
    if (!Undo.Pop(Current())) return false;
    Modified = true;
    return true;
}

void TPackDocument::SetCell(TCell cell, uint8_t block) {
    if (cell.X < 0 || cell.X >= MapColumns || cell.Y < 0 || cell.Y >= MapRows) return;
    Current().Set(cell.X, cell.Y, block);
    Modified = true;
}

void TPackDocument::Fill(TCell start, uint8_t block) {
    TMapCells& cells = Current();
    if (start.X < 0 || start.X >= MapColumns || start.Y < 0 || start.Y >= MapRows) return;
    const uint8_t old = cells.Get(start.X, start.Y);
    if (old == block) return;
    // Depth-first with an explicit stack, neighbours in the order left, up,
    // right, down (pushed in reverse so that left is taken first).
    std::vector<TCell> todo{start};
    while (!todo.empty()) {
        const TCell c = todo.back();
        todo.pop_back();
        if (c.X < 0 || c.X >= MapColumns || c.Y < 0 || c.Y >= MapRows) continue;
        if (cells.Get(c.X, c.Y) != old) continue;
        cells.Set(c.X, c.Y, block);
        todo.push_back({c.X, c.Y + 1});
        todo.push_back({c.X + 1, c.Y});
        todo.push_back({c.X, c.Y - 1});
        todo.push_back({c.X - 1, c.Y});
    }
    Modified = true;
}

std::vector<TCell> TPackDocument::RectCells(TCell a, TCell b, bool filled) {
    const int x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
    const int y1 = std::min(a.Y, b.Y), y2 = std::max(a.Y, b.Y);
    std::vector<TCell> out;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            if (filled || x == x1 || x == x2 || y == y1 || y == y2) out.push_back({x, y});
    return out;
}

void TPackDocument::Scroll(TScrollDirection direction) {
    const TMapCells old = Current();
    TMapCells& cells = Current();
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y) {
            int sx = x, sy = y;  // the cell that moves into (x, y)
            switch (direction) {
                case TScrollDirection::Up: sy = (y + 1) % MapRows; break;
                case TScrollDirection::Down: sy = (y + MapRows - 1) % MapRows; break;
                case TScrollDirection::Left: sx = (x + 1) % MapColumns; break;
                case TScrollDirection::Right: sx = (x + MapColumns - 1) % MapColumns; break;
            }
            cells.Set(x, y, old.Get(sx, sy));
        }
    Modified = true;
}

bool TPackDocument::AddMap() {
    if (Pack.Maps.size() >= static_cast<size_t>(MaxMapsInPack)) return false;
    Pack.Maps.emplace_back();
    Pack.MapList.push_back(MakeMapItem("Noname" + std::to_string(NextNonameNumber), DefaultMapAuthor));
    ++NextNonameNumber;
    Modified = true;
    return true;
}

TPackDocument::TRemoveResult TPackDocument::RemoveMap() {
    if (Selected < 0 || Selected >= static_cast<int>(Pack.Maps.size())) return TRemoveResult::NothingSelected;
    if (Pack.Maps.size() == 1) return TRemoveResult::LastMap;
    Pack.Maps.erase(Pack.Maps.begin() + Selected);
    Pack.MapList.erase(Pack.MapList.begin() + Selected);
    if (Selected >= static_cast<int>(Pack.Maps.size())) Selected = static_cast<int>(Pack.Maps.size()) - 1;
    // The snapshots were of the removed map; keeping them would let undo write
    // them into another one.
    Undo.Clear();
    Modified = true;
    return TRemoveResult::Removed;
}

bool TPackDocument::MoveUp() {
    if (Selected <= 0 || Selected >= static_cast<int>(Pack.Maps.size())) return false;
    std::swap(Pack.Maps[Selected], Pack.Maps[Selected - 1]);
    std::swap(Pack.MapList[Selected], Pack.MapList[Selected - 1]);
    --Selected;
    Modified = true;
    return true;
}

bool TPackDocument::MoveDown() {
    if (Selected < 0 || Selected + 1 >= static_cast<int>(Pack.Maps.size())) return false;
    std::swap(Pack.Maps[Selected], Pack.Maps[Selected + 1]);
    std::swap(Pack.MapList[Selected], Pack.MapList[Selected + 1]);
    ++Selected;
    Modified = true;
    return true;
}

void TPackDocument::SetMapProperties(const std::string& name, const std::string& author) {
    Current();
    Pack.MapList[static_cast<size_t>(Selected)] =
        MakeMapItem(TrimSpaces(LineSafeText(name)), TrimSpaces(LineSafeText(author)));
    Modified = true;
}

void TPackDocument::SetPackProperties(const std::string& name, const std::string& author) {
    Pack.PackName = TrimSpaces(LineSafeText(name));
    Pack.PackAuthor = TrimSpaces(LineSafeText(author));
    Modified = true;
}

void TPackDocument::AfterOpen(bool success) {
    Pack.Normalize();
    Selected = 0;
    // The snapshots belong to a map of the previous pack.
    Undo.Clear();
    // A failed read leaves a mix of the old pack and the new file's maps under
    // the new file's name: that content is not what the file holds.
    Modified = !success;
}
