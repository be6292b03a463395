/*
 * A scrolling list widget. Apply turns the settings into geometry, colours, key codes and optional
 * scroll-bar arrow images. Draw paints the visible rows with stripes, a pulsing cursor bar and the
 * scroll bar, while ProcessKeys and the mouse handlers move ItemIndex and TopItem. All of these
 * share TopItem (the first shown item), ItemIndex (the cursor) and Phase (the cursor's pulse), and
 * each calls Apply first while Dirty is set. TPWListBox draws the same rows without stripes or
 * scroll bar.
 */
#include "ListBox.h"

#include <algorithm>

#include "Image.h"
#include "Logger.h"
#include "QV_SDL.h"
#include "Toolbox.h"
#include "WidgetFonts.h"

namespace {
// A missing key gives the fallback. A present but invalid value raises EConvertError from
// HexToRGB.
TListBoxColor ColorSetting(const TVisualComponent& w, const std::string& key, TListBoxColor fallback) {
    if (!w.Exists(key)) return fallback;
    uint8_t r, g, b;
    HexToRGB(w.GetValue(key), r, g, b);
    return {r, g, b};
}

// Clamps to 0..255, so interpolated or oversized component values cannot wrap when narrowed to a
// byte.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

TListBox::TListBox() {
    Kind = "ListBox";
    // Dirty starts true, so the first Draw, key or mouse call reads the settings.
    Dirty = true;
}

TListBox::~TListBox() = default;

void TListBox::Apply() {
    const TBoxPlacement b = PlaceBox();
    Left = b.Left;
    Top = b.Top;
    Right = b.Right;
    Bottom = b.Bottom;
    TextAlign = b.TextAlign;
    TextX = b.TextX;

    Font = WidgetFont(GetInt("Font"));
    // A row is at least one pixel high, whatever the setting says.
    RowHeight = GetInt("RowHeight");
    if (RowHeight < 1) RowHeight = 1;
    TextOffset = GetInt("TextOffsetY") + (RowHeight - WidgetFontHeight(Font)) / 2;
    // Counts whole rows only: Top 10, Bottom 109 and RowHeight 20 give 100 / 20 = 5 rows.
    VisibleRows = (Bottom - Top + 1) / RowHeight;
    if (VisibleRows < 0) VisibleRows = 0;

    Colors[Background] = ColorSetting(*this, "Background", {0, 0, 0});
    Colors[Cursor1] = ColorSetting(*this, "Cursor1", {40, 0, 0});
    Colors[Cursor2] = ColorSetting(*this, "Cursor2", {80, 40, 0});
    // Without Background2, alternate rows take the background colour and no stripes show.
    Colors[Background2] = ColorSetting(*this, "Background2", Colors[Background]);

    ScrollBarWidth = 0;
    UpArrow.reset();
    DownArrow.reset();
    // The bar is dropped when its width is under 4, when the box is under 32 pixels high (two
    // 8-pixel arrows plus a track), or when it would leave no room for the rows.
    if (Exists("ScrollBar")) {
        ScrollBarWidth = GetInt("ScrollBar");
        Log->Trace(ScrollBarWidth);
        if (ScrollBarWidth < 4) ScrollBarWidth = 0;
        Log->Trace(ScrollBarWidth);
        if (Bottom - Top < 32) ScrollBarWidth = 0;
        Log->Trace(ScrollBarWidth);
        if (Right - ScrollBarWidth <= Left) ScrollBarWidth = 0;
        Log->Trace(ScrollBarWidth);
        if (ScrollBarWidth != 0) {
            Colors[SBColor1] = ColorSetting(*this, "SBColor1", {255, 255, 255});
            Colors[SBColor2] = ColorSetting(*this, "SBColor2", {0, 0, 0});
            MakeArrows();
        }
    }

    UpKey = static_cast<uint16_t>(GetInt("KeyUp"));
    DownKey = static_cast<uint16_t>(GetInt("KeyDown"));
    SelectKey = static_cast<uint16_t>(GetInt("KeySelect"));
    EscapeKey = static_cast<uint16_t>(GetInt("KeyEscape"));
    HomeKey = static_cast<uint16_t>(GetInt("KeyHome"));
    EndKey = static_cast<uint16_t>(GetInt("KeyEnd"));
    PageUpKey = static_cast<uint16_t>(GetInt("KeyPageUp"));
    PageDownKey = static_cast<uint16_t>(GetInt("KeyPageDown"));
    Dirty = false;
}

void TListBox::MakeArrows() {
    // Column heights of the arrow's triangle by the scroll bar's width.
    std::vector<int> heights;
    int firstX = 1;
    switch (ScrollBarWidth) {
        case 4: heights = {3, 6}; break;
        case 5: heights = {3, 6, 3}; break;
        case 6: heights = {2, 4, 6, 3}; break;
        case 7: heights = {2, 4, 6, 4, 2}; break;
        default:
            heights = {2, 4, 6, 6, 4, 2};
            // Widths from 8 up centre the six fixed columns: width 10 gives firstX 2 and columns 2
            // to 7.
            firstX = (ScrollBarWidth - 6) / 2;
            break;
    }
    const TListBoxColor& fg = Colors[SBColor1];
    const TListBoxColor& bg = Colors[SBColor2];
    UpArrow = std::make_unique<TImage>(ScrollBarWidth, 8);
    DownArrow = std::make_unique<TImage>(ScrollBarWidth, 8);
    UpArrow->FillRect(0, 0, ScrollBarWidth, 8, Byte(bg.R), Byte(bg.G), Byte(bg.B));
    DownArrow->FillRect(0, 0, ScrollBarWidth, 8, Byte(bg.R), Byte(bg.G), Byte(bg.B));
    // Each column is drawn in both images from opposite ends, so the two arrows mirror each other
    // top to bottom.
    for (size_t i = 0; i < heights.size(); ++i) {
        const int x = firstX + static_cast<int>(i), t = heights[i];
        DownArrow->VerticalLine(x, 1, t, Byte(fg.R), Byte(fg.G), Byte(fg.B));  // point at the bottom
        UpArrow->VerticalLine(x, 7 - t, t, Byte(fg.R), Byte(fg.G), Byte(fg.B));  // point at the top
    }
}

// Phases of the cursor's pulse per change of the bar's colour.
constexpr int32_t CursorPhaseStep = 16;

TListBoxColor TListBox::CursorColor() const {
    const TListBoxColor& a = Colors[Cursor1];
    const TListBoxColor& b = Colors[Cursor2];
    // The bar changes its colour every CursorPhaseStep phases of its pulse,
    // so that a list nobody touches reaches the window only a few times a
    // second (every change of the picture is sent whole).
    const int32_t phase = Phase / CursorPhaseStep * CursorPhaseStep;
    return {a.R + (b.R - a.R) * phase / 32, a.G + (b.G - a.G) * phase / 32, a.B + (b.B - a.B) * phase / 32};
}

void TListBox::FillRow(int32_t x1, int32_t y, int32_t x2, const TListBoxColor& c) const {
    FillBox(x1, y, x2, y + RowHeight - 1, Byte(c.R), Byte(c.G), Byte(c.B));
}

void TListBox::Draw() {
    if (Dirty) Apply();
    const int32_t right = Right - ScrollBarWidth;
    const TListBoxColor& bg = Colors[Background];
    FillBox(Left, Top, right, Bottom, Byte(bg.R), Byte(bg.G), Byte(bg.B));
    const int32_t count = static_cast<int32_t>(Items.size());
    // Stripes follow the item index, not the screen row, so each stripe stays with its item when
    // the list scrolls.
    for (int32_t r = 0; r < VisibleRows && TopItem + r < count; ++r) {
        const int32_t i = TopItem + r, y = Top + r * RowHeight;
        if (i < 0) continue;
        if (i % 2 == 1) FillRow(Left, y, right, Colors[Background2]);
        // The cursor bar is drawn after the stripe and covers it.
        if (i == ItemIndex) FillRow(Left, y, right, CursorColor());
        WidgetOutText(Font, Items[static_cast<size_t>(i)], TextX, y + TextOffset, TextAlign);
    }
    if (ScrollBarWidth > 3 && UpArrow && DownArrow) {
        const int32_t sx = Right - ScrollBarWidth + 1;
        const TListBoxColor& c1 = Colors[SBColor1];
        const TListBoxColor& c2 = Colors[SBColor2];
        DrawImage(sx, Top, UpArrow.get());
        FillBox(sx, Top + 8, Right, Bottom - 8, Byte(c1.R), Byte(c1.G), Byte(c1.B));
        DrawImage(sx, Bottom - 7, DownArrow.get());
        // The thumb's position scales ItemIndex over the track between the arrows: the first item
        // puts it at Top + 9 and the last at Bottom - 17, so its 8 pixels stay clear of both
        // arrows. With Top 0, Bottom 99, 11 items and ItemIndex 5, the result is 5 * 73 / 10 = 36,
        // plus 9, giving 45.
        const int32_t ty = count < 2 ? Top + 9 : ItemIndex * (Bottom - 26 - Top) / (count - 1) + Top + 9;
        FillBox(sx + 1, ty, Right - 1, ty + 7, Byte(c2.R), Byte(c2.G), Byte(c2.B));
    }
}

void TListBox::ProcessKeys() {
    if (Dirty) Apply();
    // The cursor bar pulses from Cursor1 to Cursor2 and back every 64 frames.
    Phase += PhaseDirection == 1 ? 1 : -1;
    if (Phase >= 32) PhaseDirection = 0;
    if (Phase <= 0) PhaseDirection = 1;

    // A held key acts at once, again after 16 frames, then every third frame.
    // Releasing the keys ends the wait, so each tap acts once, also a tap
    // that went down and up between two frames.
    const bool upTap = UpKey < KEY_STATE_COUNT && TakeKeyTap(UpKey) != 0;
    const bool downTap = DownKey < KEY_STATE_COUNT && TakeKeyTap(DownKey) != 0;
    const bool up = upTap || (UpKey < KEY_STATE_COUNT && KeyStates[UpKey]);
    const bool down = downTap || (DownKey < KEY_STATE_COUNT && KeyStates[DownKey]);
    // A RepeatDelay of 255 means ready for a first step. A fresh tap, or no key held, resets it so
    // the next step acts at once.
    if (upTap || downTap || (!up && !down)) RepeatDelay = 255;
    if (RepeatDelay == 0 || RepeatDelay == 255) {
        const int32_t count = static_cast<int32_t>(Items.size());
        if (up && ItemIndex > 0) {
            --ItemIndex;
            if (ItemIndex < TopItem) TopItem = ItemIndex;
            // After a first step the counter waits 15 calls, so a held key acts again on the 16th
            // call. After a repeat it waits 2 calls, so the key then acts every third call.
            RepeatDelay = RepeatDelay == 255 ? 15 : 2;
        }
        if (down && ItemIndex < count - 1) {
            ++ItemIndex;
            if (TopItem + ScrollRows() - 1 < ItemIndex) TopItem = ItemIndex - ScrollRows() + 1;
            RepeatDelay = RepeatDelay == 255 ? 15 : 2;
        }
        // A held key that could not move, at either end of the list, returns to the ready state
        // instead of counting down again.
        if (RepeatDelay == 0) RepeatDelay = 255;
    } else {
        --RepeatDelay;
    }

    // The jumps act once per press: the key is let go of once it has acted.
    const int32_t last = static_cast<int32_t>(Items.size()) - 1;
    const auto jump = [&](uint16_t key, int32_t target) {
        // A key code of 0, or one beyond the tracked range, means no key. Clearing its state makes
        // each press jump only once.
        if (key == 0 || key >= KEY_STATE_COUNT || (!KeyStates[key] && !KeyTaps[key])) return;
        KeyStates[key] = 0;
        KeyTaps[key] = 0;
        // For an empty list, last is -1: the key is still taken, but nothing moves.
        if (last < 0) return;
        const int32_t index = std::clamp(target, int32_t{0}, last);
        ItemIndex = index;
        if (index < TopItem) TopItem = index;
        if (TopItem + ScrollRows() - 1 < index) TopItem = index - ScrollRows() + 1;
    };
    jump(HomeKey, 0);
    jump(EndKey, last);
    // Page jumps move by ScrollRows() items and are clamped to the list: from item 3 with 5 scroll
    // rows, PageUp goes to item 0.
    jump(PageUpKey, ItemIndex - ScrollRows());
    jump(PageDownKey, ItemIndex + ScrollRows());
}

void TListBox::SetItemIndex(int32_t index) {
    if (Dirty) Apply();
    ItemIndex = index;
    TopItem = 0;
    // The chosen item ends up on the last scroll row: with ScrollRows() 5, index 7 gives TopItem
    // 3. An index within the first rows keeps TopItem at 0.
    if (index > ScrollRows() - 1) TopItem = index - ScrollRows() + 1;
}

bool TListBox::MouseMove(int x, int y, int) {
    if (Dirty) Apply();
    const bool inScrollBar = x >= Right - ScrollBarWidth + 1 && x <= Right;
    if (!inScrollBar) {
        // Rows are counted from TopItem. A row outside the item list leaves the cursor where it
        // is.
        const int32_t row = (y - Top) / RowHeight + TopItem;
        if (row >= 0 && row < static_cast<int32_t>(Items.size())) {
            ItemIndex = row;
            if (TopItem + ScrollRows() - 1 < ItemIndex) TopItem = ItemIndex - ScrollRows() + 1;
        }
    }
    return true;
}

bool TListBox::MouseDown(int x, int y, int) {
    if (Dirty) Apply();
    Log->Trace("--");
    Log->Trace(x);
    Log->Trace(Right);
    Log->Trace(ScrollBarWidth);
    const bool inScrollBar = ScrollBarWidth > 0 && x >= Right - ScrollBarWidth + 1 && x <= Right;
    if (inScrollBar) {
        // The top and bottom 8 pixels of the bar are the arrows, and each click scrolls by one
        // item; clicks on the track do nothing. Scrolling down stops once the last item is shown.
        if (y >= Top && y <= Top + 7 && TopItem > 0) --TopItem;
        if (y >= Bottom - 7 && y <= Bottom && TopItem + VisibleRows < static_cast<int32_t>(Items.size())) ++TopItem;
    } else {
        // A click on the rows reports SelectKey through ClickedKey without changing ItemIndex.
        ClickedKey = SelectKey;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TPWListBox

void TPWListBox::Draw() {
    // Unlike TListBox::Draw, there are no stripes and no scroll bar, the rows span all the way to
    // Right, and text goes through WidgetCollectionOutText rather than Font.
    if (Dirty) Apply();
    const TListBoxColor& bg = Colors[Background];
    FillBox(Left, Top, Right, Bottom, Byte(bg.R), Byte(bg.G), Byte(bg.B));
    const int32_t count = static_cast<int32_t>(Items.size());
    for (int32_t r = 0; r < VisibleRows && TopItem + r < count; ++r) {
        const int32_t i = TopItem + r, y = Top + r * RowHeight;
        if (i < 0) continue;
        if (i == ItemIndex) FillRow(Left, y, Right, CursorColor());
        WidgetCollectionOutText(Items[static_cast<size_t>(i)], TextX, y + TextOffset, TextAlign);
    }
}
