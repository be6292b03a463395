// The pack being edited with its selected map, the undo snapshots and the map
// list operations; free of any window toolkit so the window only calls it.
#pragma once

#include <deque>
#include <vector>

#include "PackModel.h"

struct TCell {
    int X = -1, Y = -1;
    bool operator==(const TCell&) const = default;
};

// Up to 16 copies of a map's cells, newest last; the oldest drops out first.
class TUndoStack {
public:
    static constexpr size_t Capacity = 16;
    void Push(const TMapCells& cells);
    bool Pop(TMapCells& cells);  // false when empty
    void Clear() { Items.clear(); }
    size_t Size() const { return Items.size(); }

private:
    std::deque<TMapCells> Items;
};

enum class TScrollDirection { Up, Down, Left, Right };

class TPackDocument {
public:
    TPackDocument();

    TMapPack Pack;
    int Selected = 0;           // position of the map being edited
    TUndoStack Undo;
    int NextNonameNumber = 1;   // number of the next "NonameN"
    bool Modified = false;      // changed since the last new, open or save

    // Starts a fresh untitled pack with one empty map.
    void NewPack();
    TMapCells& Current();
    // Chooses the map to edit; the undo snapshots belong to the old one and go.
    void Select(int index);

    void PushUndo();
    bool UndoLast();  // false (no change) when there is nothing to undo

    void SetCell(TCell cell, uint8_t block);
    // Sets the four-connected region of the cell's block to block.
    void Fill(TCell cell, uint8_t block);
    // The cells of the rectangle spanned by a and b (both included): all of them
    // when filled, otherwise only its border.
    static std::vector<TCell> RectCells(TCell a, TCell b, bool filled);
    void Scroll(TScrollDirection direction);

    // Appends an empty map "NonameN"; false when the pack already has 999 maps.
    bool AddMap();
    enum class TRemoveResult { Removed, NothingSelected, LastMap };
    TRemoveResult RemoveMap();
    bool MoveUp();
    bool MoveDown();
    // Replaces the selected map's list item (name and author trimmed).
    void SetMapProperties(const std::string& name, const std::string& author);
    void SetPackProperties(const std::string& name, const std::string& author);
    // After a pack has been read into Pack: the first map selected, undo emptied.
    void AfterOpen(bool success);
};
