/*
 * Implements TListPainter's choice between a full drawing, a single-row drawing and no drawing,
 * plus the clip helper for the single-row case. Each full drawing records the selection, scroll
 * position, items, key and cursor colour, and the next frame is compared against that record.
 */
#include "ListPainter.h"

#include <SDL/SDL.h>

#include "Image.h"
#include "QV_SDL.h"

void DrawClipped(int x, int y, int width, int height, const std::function<void()>& draw) {
    TImage* target = DrawingTarget();
    SDL_Surface* surface = target ? target->Surface : nullptr;
    // No surface or an empty rectangle skips draw altogether.
    if (!surface || width <= 0 || height <= 0) return;
    SDL_Rect old;
    // The previous clip rectangle is put back after draw, so drawing after this call is not
    // confined to the row.
    SDL_GetClipRect(surface, &old);
    SDL_Rect clip{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width), static_cast<Uint16>(height)};
    SDL_SetClipRect(surface, &clip);
    draw();
    SDL_SetClipRect(surface, &old);
}

void TListPainter::Frame(TListBox& box, const std::function<void()>& draw, const std::string& key) {
    const TListBoxColor cursor = box.CursorColor();
    const bool same = Valid && box.ItemIndex == ItemIndex && box.TopItem == TopItem && key == Key && box.Items == Items;
    if (!same) {
        draw();
        Flip();
        Valid = true;
        ItemIndex = box.ItemIndex;
        TopItem = box.TopItem;
        Items = box.Items;
        Key = key;
        Cursor = cursor;
        return;
    }
    const int32_t row = box.ItemIndex - box.TopItem;
    const bool pulsed = cursor.R != Cursor.R || cursor.G != Cursor.G || cursor.B != Cursor.B;
    Cursor = cursor;
    // A frame with the same colour, or whose selected row is scrolled out of view, redraws nothing
    // and presents an empty area.
    if (!pulsed || row < 0 || row >= box.VisibleRows) {
        FlipPart(0, 0, 0, 0);
        return;
    }
    const int y = box.Top + row * box.RowHeight, width = box.Right - box.Left + 1;
    DrawClipped(box.Left, y, width, box.RowHeight, draw);
    FlipPart(box.Left, y, width, box.RowHeight);
}
