// The undoable changes of a pack document, one small command class each. Every
// command knows the map it changes and shows it again when undone or redone.
#pragma once

#include <QUndoCommand>
#include <functional>

#include "PackModel.h"

class TPackDocument;

// Command ids for merging: the paints of one drag stroke merge into one step.
enum TCommandId { PaintCellsId = 1 };

// Replaces the cells of one map (pencil, fill, rectangles, scrolling). Paints
// with the same non-zero stroke number merge, so a drag is one undo step.
class TPaintCellsCommand : public QUndoCommand {
public:
    TPaintCellsCommand(TPackDocument* doc, int map, const TMapCells& after, const QString& text, int stroke);
    void undo() override;
    void redo() override;
    int id() const override { return PaintCellsId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    TPackDocument* Doc;
    int Map, Stroke;
    TMapCells Before, After;
};

// Inserts a map at a position (Remove false) or removes the map there
// (Remove true); each is the other's undo.
class TInsertRemoveMapCommand : public QUndoCommand {
public:
    // A new "NonameN" map (countsNoname) moves the document's Noname number on.
    TInsertRemoveMapCommand(TPackDocument* doc, int index, TPackMap map, bool remove, const QString& text,
                            bool countsNoname = true);
    void undo() override;
    void redo() override;

private:
    void Insert();
    void Take();
    TPackDocument* Doc;
    int Index, SelectedBefore, NonameBefore;
    TPackMap Map;
    bool Remove, CountsNoname;
};

// Moves a map from one position to another.
class TMoveMapCommand : public QUndoCommand {
public:
    TMoveMapCommand(TPackDocument* doc, int from, int to);
    void undo() override;
    void redo() override;

private:
    TPackDocument* Doc;
    int From, To;
};

// Swaps a value between its old and new state through a setter: map and pack
// properties.
template <typename T>
class TChangeValueCommand : public QUndoCommand {
public:
    using TSetter = std::function<void(const T&)>;
    TChangeValueCommand(const QString& text, T oldValue, T newValue, TSetter set)
        : QUndoCommand(text), Old(std::move(oldValue)), New(std::move(newValue)), Set(std::move(set)) {}
    void undo() override { Set(Old); }
    void redo() override { Set(New); }

private:
    T Old, New;
    TSetter Set;
};
