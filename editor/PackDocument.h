// The pack being edited: the pack model, the map being edited, the file it came
// from and its undo stack. It draws nothing; the window, the map view and the
// map list listen to its signals. Every change of the pack goes through an undo
// command (EditCommands.h); undoing back to the saved state clears the
// modified mark.
#pragma once

#include <QObject>
#include <QUndoStack>
#include <string>
#include <vector>

#include "PackModel.h"

struct TCell {
    int X = -1, Y = -1;
    bool operator==(const TCell&) const = default;
    bool Inside() const { return X >= 0 && X < MapColumns && Y >= 0 && Y < MapRows; }
};

enum class TScrollDirection { Up, Down, Left, Right };

class TPackDocument : public QObject {
    Q_OBJECT
public:
    explicit TPackDocument(QObject* parent = nullptr);

    const TMapPack& Pack() const { return PackData; }
    const std::string& FileName() const { return PackData.FileName; }
    int MapCount() const { return static_cast<int>(PackData.Maps.size()); }
    int Selected() const { return SelectedMap; }
    const TMapCells& Current() const { return PackData.Maps[static_cast<size_t>(SelectedMap)]; }
    const std::string& MapItem(int index) const { return PackData.MapList[static_cast<size_t>(index)]; }
    QUndoStack* UndoStack() { return &Undo; }
    bool IsModified() const { return !Undo.isClean(); }

    int NextNonameNumber = 1;  // number of the next "NonameN"
    // The file was locked by the repack tool after the last save: the next save
    // over it writes an editable pack again.
    bool LockedOnDisk = false;

    // A fresh document for pack (new or just read): first map selected, undo
    // emptied, not modified.
    void Reset(TMapPack pack);
    void SetFileName(const std::string& fileName);
    // The pack is now as on disk.
    void MarkSaved() { Undo.setClean(); }
    // Chooses the map to edit (not an undo step); out-of-range indices are ignored.
    void Select(int index);

    // ---- editing operations, each one undo step
    // Sets the selected map's cells; paints of one drag share a stroke number
    // (from NewStroke) and undo as one step. No step when nothing changes.
    void PaintCells(const TMapCells& after, const QString& text, int stroke = 0);
    int NewStroke() { return ++LastStroke; }
    void Scroll(TScrollDirection direction);
    // Appends a new map "NonameN" (a free name) by the pack's author, made
    // from the template or blank, and selects it; false at 999 maps.
    bool AddMap(bool blank = false);
    // Puts a copy of the selected map after it and selects it; false at 999 maps.
    bool DuplicateSelected();
    enum class TRemoveResult { Removed, LastMap };
    TRemoveResult RemoveMap();
    bool MoveUp();
    bool MoveDown();
    // Moves map from to position to (the map list's drag); false when nothing moves.
    bool MoveMapTo(int from, int to);
    // Name, author and hint of the selected map (texts as the pack stores them).
    void SetMapProperties(const std::string& name, const std::string& author, const std::string& hint);
    void SetPackProperties(const std::string& name, const std::string& author);
    // Stores a solution (script letters) and its par in the notes of map.
    void SetMapSolution(int map, const std::string& solution, int par);

    // ---- raw changes, for the commands only
    void SetCellsOf(int map, const TMapCells& cells);
    void InsertMapAt(int index, TPackMap map);
    TPackMap TakeMapAt(int index);
    void MoveMap(int from, int to);
    void SetMapInfo(int map, const std::string& item, const TMapNotes& notes);
    void SetPackInfo(const std::string& name, const std::string& author);

    // Helpers of the tools.
    static TMapCells Filled(const TMapCells& cells, TCell start, uint8_t block);
    static std::vector<TCell> RectCells(TCell a, TCell b, bool filled);
    static TMapCells Scrolled(const TMapCells& cells, TScrollDirection direction);

signals:
    void CellsChanged();      // the cells of the selected map
    void MapListChanged();    // maps added, removed, moved or renamed
    void SelectionChanged();  // another map is selected
    void PackInfoChanged();   // pack name, author or file name
    void ModifiedChanged(bool modified);

private:
    TMapPack PackData;
    int SelectedMap = 0;
    int LastStroke = 0;
    QUndoStack Undo;
};
