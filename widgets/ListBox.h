// vcc_ListBox: a scrolling list of text rows with a pulsing cursor bar, an
// optional alternate row colour and an optional scroll bar; and the game's
// variant TPWListBox (PWListBoxUnit), which prints its rows through the font
// collection so that each item may switch fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VisualComponent.h"

class TFont;
class TImage;

struct TListBoxColor {
    int32_t R = 0, G = 0, B = 0;
};

class TListBox : public TVisualComponent {
public:
    // Indexes into Colors.
    enum { Background = 0, Cursor1 = 1, Cursor2 = 2, Background2 = 3, SBColor1 = 4, SBColor2 = 5 };

    TListBox();
    ~TListBox() override;

    std::vector<std::string> Items;  // the rows' texts, filled by the caller
    int32_t ItemIndex = 0;           // the selected item
    int32_t TopItem = 0;             // the item in the first visible row
    int32_t TextAlign = 0;
    int32_t TextX = 0;
    TFont* Font = nullptr;  // not owned
    int32_t RowHeight = 1;
    int32_t TextOffset = 0;
    int32_t VisibleRows = 0;
    TListBoxColor Colors[6];
    int32_t ScrollBarWidth = 0;  // 0: no scroll bar
    std::unique_ptr<TImage> UpArrow, DownArrow;
    uint16_t UpKey = 0, DownKey = 0, SelectKey = 0, EscapeKey = 0;
    // Optional: to the first or last item, a page of rows up or down (once
    // per press; 0 for none).
    uint16_t HomeKey = 0, EndKey = 0, PageUpKey = 0, PageDownKey = 0;
    int32_t Phase = 0;           // cursor colour between Cursor1 (0) and Cursor2 (32)
    int32_t PhaseDirection = 1;  // 1 up, 0 down
    int32_t RepeatDelay = 255;   // 255: no held key is being repeated
    uint16_t ClickedKey = 0;     // SelectKey after a mouse press on a row

    void Draw() override;
    // One frame's step: pulses the cursor colour and moves the selection by
    // the held keys, with key repeat (Home, End, Page Up and Page Down act
    // once per press).
    virtual void ProcessKeys();
    // Selects the index and scrolls it into view.
    void SetItemIndex(int32_t index);
    // The cursor bar's colour at the current Phase.
    TListBoxColor CursorColor() const;

    bool MouseMove(int x, int y, int state) override;
    bool MouseDown(int x, int y, int button) override;

protected:
    void Apply();
    // Rows that count for scrolling: at least one, so that a box lower than a
    // row still keeps the selection in its first row.
    int32_t ScrollRows() const { return VisibleRows > 0 ? VisibleRows : 1; }
    void FillRow(int32_t x1, int32_t y, int32_t x2, const TListBoxColor& c) const;

private:
    void MakeArrows();
};

class TPWListBox : public TListBox {
public:
    // Fills the whole box, draws the cursor bar across it and prints the rows
    // through the font collection; no alternate rows, no scroll bar.
    void Draw() override;
};
