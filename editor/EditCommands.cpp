/*
 * Carries out the undo commands declared beside it by calling the TPackDocument's setters. The
 * paint command swaps whole cell sets of one map. The insert/remove command moves one TPackMap in
 * and out of the document and restores the selection and the Noname counter. The move command
 * reorders maps and selects the moved one. Commands keep a raw document pointer, so the document
 * must outlive them.
 */
#include "EditCommands.h"

#include "PackDocument.h"

// Before is taken from the map as the document holds it when the command is built, so the command
// must be constructed before the cells change.
TPaintCellsCommand::TPaintCellsCommand(TPackDocument* doc, int map, const TMapCells& after, const QString& text,
                                       int stroke)
    : QUndoCommand(text), Doc(doc), Map(map), Stroke(stroke), Before(doc->Pack().Maps[static_cast<size_t>(map)]),
      After(after) {}

void TPaintCellsCommand::undo() { Doc->SetCellsOf(Map, Before); }

void TPaintCellsCommand::redo() { Doc->SetCellsOf(Map, After); }

bool TPaintCellsCommand::mergeWith(const QUndoCommand* other) {
    const auto* o = static_cast<const TPaintCellsCommand*>(other);
    // Stroke 0 never merges. A merge keeps this command's Before and takes the later After, so a
    // whole drag undoes back to where it started.
    if (Stroke == 0 || o->Stroke != Stroke || o->Map != Map) return false;
    After = o->After;
    // A stroke that ends where it began changes nothing and leaves no step.
    setObsolete(After == Before);
    return true;
}

TInsertRemoveMapCommand::TInsertRemoveMapCommand(TPackDocument* doc, int index, TPackMap map, bool remove,
                                                 const QString& text, bool countsNoname)
    : QUndoCommand(text), Doc(doc), Index(index), SelectedBefore(doc->Selected()),
      NonameBefore(doc->NextNonameNumber), Map(std::move(map)), Remove(remove), CountsNoname(countsNoname) {}

void TInsertRemoveMapCommand::Insert() {
    Doc->InsertMapAt(Index, Map);
    Doc->Select(Index);
}

void TInsertRemoveMapCommand::Take() {
    Map = Doc->TakeMapAt(Index);
    // Removing the last map selects the new last one, e.g. removing index 4 of 5 selects index 3.
    Doc->Select(std::min(Index, Doc->MapCount() - 1));
}

void TInsertRemoveMapCommand::redo() {
    if (Remove) {
        Take();
    } else {
        Insert();
        Doc->NextNonameNumber = NonameBefore + (CountsNoname ? 1 : 0);
    }
}

void TInsertRemoveMapCommand::undo() {
    if (Remove) {
        Insert();
    } else {
        Take();
        Doc->NextNonameNumber = NonameBefore;
        Doc->Select(SelectedBefore);
    }
}

TMoveMapCommand::TMoveMapCommand(TPackDocument* doc, int from, int to)
    : QUndoCommand(to < from ? "Move map up" : "Move map down"), Doc(doc), From(from), To(to) {}

void TMoveMapCommand::redo() {
    Doc->MoveMap(From, To);
    Doc->Select(To);
}

void TMoveMapCommand::undo() {
    Doc->MoveMap(To, From);
    Doc->Select(From);
}
