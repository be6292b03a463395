#include "DrawTools.h"

bool TPencilTool::MouseDown(TPackDocument& doc, TToolState& st, TCell cell) {
    st.Drawing = true;
    if (cell == st.LastCell) return false;
    st.LastCell = cell;
    doc.PushUndo();
    doc.SetCell(cell, st.SelectedBlock);
    return true;
}

bool TPencilTool::MouseMove(TPackDocument& doc, TToolState& st, TCell cell) {
    if (!st.Drawing || cell == st.LastCell) return false;
    st.LastCell = cell;
    doc.SetCell(cell, st.SelectedBlock);
    return true;
}

bool TPencilTool::MouseUp(TPackDocument&, TToolState& st) {
    st.Drawing = false;
    st.LastCell = TCell{};
    return false;
}

bool TFillTool::MouseDown(TPackDocument& doc, TToolState& st, TCell cell) {
    doc.PushUndo();
    doc.Fill(cell, st.SelectedBlock);
    return true;
}

bool TRectTool::MouseDown(TPackDocument&, TToolState& st, TCell cell) {
    st.AnchorCell = st.LastCell = cell;
    st.Drawing = true;
    return true;
}

bool TRectTool::MouseMove(TPackDocument&, TToolState& st, TCell cell) {
    if (!st.Drawing || cell == st.LastCell) return false;
    st.LastCell = cell;
    return true;
}

bool TRectTool::MouseUp(TPackDocument& doc, TToolState& st) {
    // A release without a press in the area (the press began elsewhere) draws nothing.
    if (!st.Drawing) return false;
    st.Drawing = false;
    doc.PushUndo();
    for (const TCell& c : TPackDocument::RectCells(st.AnchorCell, st.LastCell, Filled))
        doc.SetCell(c, st.SelectedBlock);
    return true;
}

std::vector<TCell> TRectTool::Marks(const TToolState& st) const {
    if (!st.Drawing) return {};
    return TPackDocument::RectCells(st.AnchorCell, st.LastCell, Filled);
}

std::unique_ptr<TDrawTool> MakeDrawTool(int drawMode) {
    switch (drawMode) {
        case 1: return std::make_unique<TFillTool>();
        case 2: return std::make_unique<TRectTool>(false);
        case 3: return std::make_unique<TRectTool>(true);
        default: return std::make_unique<TPencilTool>();
    }
}
