// The list boxes: key repeat and scrolling, the pulsing cursor bar, drawing
// (checked on the back surface), the scroll bar and the mouse handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Image.h"
#include "ListBox.h"
#include "ListPainter.h"
#include "WidgetTestSupport.h"

namespace {
// The map selection's list box: 520 x 240 at (60, 180), 40-pixel rows.
const char* const kMapList[] = {"X=60|Y=180|Width=520|Height=240|AlignX=Left", "AlignY=Top|Font=0|TextAlign=Center|TextOffsetY=0",
                                "RowHeight=40|Background=101010|Cursor1=601000", "Cursor2=602040|KeyUp=Up",
                                "KeyDown=Down|KeySelect=Return|KeyEscape=Escape"};
constexpr uint32_t kBackground = Rgb(0x10, 0x10, 0x10);
constexpr uint32_t kCursor1 = Rgb(0x60, 0x10, 0x00);

void SetupMapList(TListBox& box, int items) {
    for (const char* s : kMapList) box.Setup(s);
    for (int i = 0; i < items; ++i) box.Items.push_back("Map " + std::to_string(i));
}
}  // namespace

class ListBoxTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        AddFonts();
    }
};

TEST_F(ListBoxTest, HeldKeyRepeatsAfterSixteenFramesThenEveryThird) {
    TListBox box;
    SetupMapList(box, 10);
    KeyStates[SDLK_DOWN] = 1;
    std::vector<int> movesAt;
    for (int frame = 1; frame <= 45; ++frame) {
        const int before = box.ItemIndex;
        box.ProcessKeys();
        if (box.ItemIndex != before) movesAt.push_back(frame);
        if (box.ItemIndex == 5) {
            EXPECT_EQ(box.TopItem, 0);
        }
        if (box.ItemIndex == 6) {
            EXPECT_EQ(box.TopItem, 1);
        }
    }
    EXPECT_EQ(movesAt, (std::vector<int>{1, 17, 20, 23, 26, 29, 32, 35, 38}));
    EXPECT_EQ(box.ItemIndex, 9);
    EXPECT_EQ(box.TopItem, 4);
    EXPECT_EQ(KeyStates[SDLK_DOWN], 1);  // the list box leaves the key table alone

    // Up from the bottom scrolls back once the selection leaves the first row.
    KeyStates[SDLK_DOWN] = 0;
    KeyStates[SDLK_UP] = 1;
    for (int frame = 0; frame < 100; ++frame) box.ProcessKeys();
    EXPECT_EQ(box.ItemIndex, 0);
    EXPECT_EQ(box.TopItem, 0);
}

// A release ends the repeat wait, so every tap moves the selection once,
// also a tap that went down and up between two frames.
TEST_F(ListBoxTest, EveryTapMovesOnce) {
    TListBox box;
    SetupMapList(box, 10);
    for (int tap = 0; tap < 4; ++tap) {  // one frame down, one frame up
        KeyStates[SDLK_DOWN] = 1;
        box.ProcessKeys();
        KeyStates[SDLK_DOWN] = 0;
        box.ProcessKeys();
    }
    EXPECT_EQ(box.ItemIndex, 4);
    for (int tap = 0; tap < 3; ++tap) {  // down and up before the frame: only the tap is left
        KeyTaps[SDLK_DOWN] = TAP_KEYBOARD;
        box.ProcessKeys();
        EXPECT_EQ(KeyTaps[SDLK_DOWN], 0);
    }
    EXPECT_EQ(box.ItemIndex, 7);
    // A tap with nothing to do is used up and does not act later.
    box.SetItemIndex(0);
    KeyTaps[SDLK_UP] = TAP_KEYBOARD;
    box.ProcessKeys();
    box.ProcessKeys();
    EXPECT_EQ(box.ItemIndex, 0);
    EXPECT_EQ(KeyTaps[SDLK_UP], 0);
    // Held again, the key repeats as before: at once, then 16 frames later.
    KeyStates[SDLK_DOWN] = 1;
    KeyTaps[SDLK_DOWN] = TAP_KEYBOARD;
    std::vector<int> movesAt;
    for (int frame = 1; frame <= 20; ++frame) {
        const int before = box.ItemIndex;
        box.ProcessKeys();
        if (box.ItemIndex != before) movesAt.push_back(frame);
    }
    EXPECT_EQ(movesAt, (std::vector<int>{1, 17, 20}));
}

TEST_F(ListBoxTest, SetItemIndexScrollsTheItemIntoView) {
    struct Case {
        int Index, Top;
    } cases[] = {{7, 2}, {3, 0}, {5, 0}, {6, 1}, {0, 0}};
    for (const Case& c : cases) {
        TListBox box;
        SetupMapList(box, 10);
        box.SetItemIndex(c.Index);
        EXPECT_EQ(box.VisibleRows, 6);
        EXPECT_EQ(box.ItemIndex, c.Index);
        EXPECT_EQ(box.TopItem, c.Top) << c.Index;
    }
}

TEST_F(ListBoxTest, CursorColourPulses) {
    TListBox box;
    box.Setup("Font=0");  // default cursor colours
    for (int i = 0; i < 16; ++i) box.ProcessKeys();
    EXPECT_EQ(box.Phase, 16);
    const TListBoxColor c = box.CursorColor();
    EXPECT_EQ(c.R, 60);
    EXPECT_EQ(c.G, 20);
    EXPECT_EQ(c.B, 0);
    for (int i = 0; i < 16; ++i) box.ProcessKeys();
    EXPECT_EQ(box.Phase, 32);
    box.ProcessKeys();
    EXPECT_EQ(box.Phase, 31);
    for (int i = 0; i < 31; ++i) box.ProcessKeys();
    EXPECT_EQ(box.Phase, 0);
    box.ProcessKeys();
    EXPECT_EQ(box.Phase, 1);
}

TEST_F(ListBoxTest, DrawsRowsTextAndCursorBar) {
    TListBox box;
    SetupMapList(box, 5);
    box.Setup("Background2=202020");
    box.SetItemIndex(2);
    ClearScreen(255, 255, 255);
    box.Draw();
    // Rows are 40 pixels from y 180; the text (16 high) starts 12 below a row's top.
    // "Map 0" is 40 pixels wide (blanks advance 8): x 300..339.
    EXPECT_TRUE(Filled(60, 180, 299, 219, kBackground));
    EXPECT_TRUE(Filled(340, 180, 579, 219, kBackground));
    EXPECT_TRUE(Filled(300, 192, 323, 207, kFont0Color));
    EXPECT_TRUE(Filled(324, 192, 331, 207, kBackground));
    EXPECT_TRUE(Filled(332, 192, 339, 207, kFont0Color));
    EXPECT_TRUE(Filled(60, 220, 100, 259, Rgb(0x20, 0x20, 0x20)));  // odd item
    EXPECT_TRUE(Filled(60, 260, 100, 299, kCursor1));
    EXPECT_TRUE(Filled(540, 260, 579, 299, kCursor1));
    EXPECT_EQ(Pixel(320, 260 + 12), kFont0Color);
    EXPECT_EQ(Pixel(320, 260 + 11), kCursor1);
    // Five items in six rows: the last row stays in the background colour.
    EXPECT_EQ(Pixel(320, 340 + 12), kFont0Color);
    EXPECT_TRUE(Filled(60, 380, 579, 419, kBackground));
    EXPECT_EQ(Pixel(59, 200), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(580, 200), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(60, 420), Rgb(255, 255, 255));
}

TEST_F(ListBoxTest, GameListBoxPrintsThroughTheFontCollection) {
    TPWListBox box;
    SetupMapList(box, 10);
    box.Setup("Background2=202020|ScrollBar=8");
    box.Items[7] = "\x01" "AB";
    box.SetItemIndex(7);
    ClearScreen(255, 255, 255);
    box.Draw();
    // Item 7 stands in the last row (y 380..419) under the cursor bar, which
    // spans the whole box; item 6 has no alternate colour.
    EXPECT_EQ(box.TopItem, 2);
    EXPECT_TRUE(Filled(60, 380, 100, 419, kCursor1));
    EXPECT_TRUE(Filled(560, 380, 579, 419, kCursor1));
    EXPECT_TRUE(Filled(312, 392, 327, 407, kFont1Color));  // the switch byte picked font 1
    EXPECT_EQ(Pixel(311, 392), kCursor1);
    EXPECT_TRUE(Filled(60, 340, 100, 379, kBackground));
    EXPECT_EQ(Pixel(320, 352), kFont0Color);
}

TEST_F(ListBoxTest, ScrollBarWithArrowsAndThumb) {
    TListBox box;
    SetupMapList(box, 10);
    box.Setup("ScrollBar=8|SBColor1=FFFFFF|SBColor2=000080");
    box.SetItemIndex(9);
    ClearScreen(255, 0, 0);
    box.Draw();
    const uint32_t white = Rgb(255, 255, 255), navy = Rgb(0, 0, 0x80);
    ASSERT_EQ(box.ScrollBarWidth, 8);
    // The rows stop left of the bar (x 572..579).
    EXPECT_EQ(Pixel(571, 200), kBackground);
    EXPECT_EQ(Pixel(571, 400), kCursor1);
    // Up arrow at the top: columns x 573..578 of heights 2, 4, 6, 6, 4, 2, point up.
    EXPECT_EQ(Pixel(572, 181), navy);
    EXPECT_EQ(Pixel(573, 184), navy);
    EXPECT_TRUE(Filled(573, 185, 573, 186, white));
    EXPECT_TRUE(Filled(575, 181, 576, 186, white));
    EXPECT_EQ(Pixel(575, 180), navy);
    EXPECT_EQ(Pixel(575, 187), navy);
    // Down arrow at the bottom (y 412..419), point down.
    EXPECT_TRUE(Filled(573, 413, 573, 414, white));
    EXPECT_EQ(Pixel(573, 415), navy);
    // Track between the arrows, thumb at the end for the last item:
    // 9 * (419 - 26 - 180) div 9 + 180 + 9 = 402.
    EXPECT_EQ(Pixel(572, 300), white);
    EXPECT_TRUE(Filled(573, 402, 578, 409, navy));
    EXPECT_EQ(Pixel(573, 401), white);
    EXPECT_EQ(Pixel(579, 405), white);
}

TEST_F(ListBoxTest, ArrowPicturesByWidth) {
    struct Case {
        int Width, FirstX;
        std::vector<int> Heights;
    } cases[] = {{4, 1, {3, 6}},          {5, 1, {3, 6, 3}},          {6, 1, {2, 4, 6, 3}},
                 {7, 1, {2, 4, 6, 4, 2}}, {8, 1, {2, 4, 6, 6, 4, 2}}, {11, 2, {2, 4, 6, 6, 4, 2}}};
    for (const Case& c : cases) {
        TListBox box;
        box.Setup("X=0|Y=0|Width=100|Height=100|SBColor1=FFFFFF|ScrollBar=" + std::to_string(c.Width));
        box.Draw();
        ASSERT_TRUE(box.UpArrow && box.DownArrow) << c.Width;
        ASSERT_EQ(box.UpArrow->Width(), c.Width);
        for (int x = 0; x < c.Width; ++x) {
            const int i = x - c.FirstX;
            const int t = i >= 0 && i < static_cast<int>(c.Heights.size()) ? c.Heights[static_cast<size_t>(i)] : 0;
            for (int y = 0; y < 8; ++y) {
                const bool down = t > 0 && y >= 1 && y <= t, up = t > 0 && y >= 7 - t && y <= 6;
                EXPECT_EQ(box.DownArrow->GetPixel(x, y) & 0xFFFFFF, down ? 0xFFFFFFu : 0u)
                    << "width " << c.Width << " at " << x << "," << y;
                EXPECT_EQ(box.UpArrow->GetPixel(x, y) & 0xFFFFFF, up ? 0xFFFFFFu : 0u)
                    << "width " << c.Width << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(ListBoxTest, ScrollBarThatDoesNotFit) {
    struct Case {
        std::string Setup;
        std::vector<std::string> Traces;
    } cases[] = {
        {"Width=100|Height=100|ScrollBar=3", {"3", "0", "0", "0"}},
        {"Width=100|Height=32|ScrollBar=8", {"8", "8", "0", "0"}},
        {"Width=8|Height=100|ScrollBar=8", {"8", "8", "8", "0"}},
        {"Width=100|Height=33|ScrollBar=8", {"8", "8", "8", "8"}},
    };
    for (const Case& c : cases) {
        TListBox box;
        box.Setup("X=0|Y=0|" + c.Setup);
        TLogCapture cap;
        box.Draw();
        std::vector<std::string> expected;
        for (const std::string& t : c.Traces) expected.push_back("< Trace > " + t);
        EXPECT_EQ(cap.Lines(), expected) << c.Setup;
        EXPECT_EQ(box.ScrollBarWidth, std::stoi(c.Traces.back())) << c.Setup;
        EXPECT_EQ(box.UpArrow != nullptr, box.ScrollBarWidth != 0) << c.Setup;
    }
}

TEST_F(ListBoxTest, MouseSelectsRowsAndScrolls) {
    TListBox box;
    SetupMapList(box, 10);
    box.Setup("ScrollBar=8");
    box.Draw();
    EXPECT_TRUE(box.MouseMove(100, 180 + 3 * 40 + 5, 0));
    EXPECT_EQ(box.ItemIndex, 3);
    EXPECT_TRUE(box.MouseMove(575, 180 + 4 * 40, 0));  // on the scroll bar: no change
    EXPECT_EQ(box.ItemIndex, 3);

    // The down arrow scrolls until the last item is in view; the up arrow back.
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(box.MouseDown(575, 415, 1));
    EXPECT_EQ(box.TopItem, 4);
    EXPECT_TRUE(box.MouseDown(575, 182, 1));
    EXPECT_EQ(box.TopItem, 3);
    EXPECT_EQ(box.ClickedKey, 0);

    TLogCapture cap;
    EXPECT_TRUE(box.MouseDown(100, 200, 1));
    EXPECT_EQ(box.ClickedKey, SDLK_RETURN);
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"< Trace > --", "< Trace > 100", "< Trace > 579", "< Trace > 8"}));

    // Through the mouse object list and the video layer.
    box.Draw();
    MouseObjects->Add(&box);
    PushMouse(SDL_MOUSEMOTION, 100, 180 + 5 * 40 + 1, 0);
    PumpEvents();
    EXPECT_EQ(box.ItemIndex, 8);
    MouseObjects->Remove(&box);
}

TEST_F(ListBoxTest, ZeroRowHeightAndMissingFontAreSafe) {
    TListBox box;
    box.Setup("X=0|Y=0|Width=100|Height=10|RowHeight=0|Font=12|KeyDown=Down");
    for (int i = 0; i < 20; ++i) box.Items.push_back("x");
    box.Draw();
    EXPECT_EQ(box.RowHeight, 1);
    EXPECT_EQ(box.VisibleRows, 10);
    EXPECT_EQ(box.Font, nullptr);
    EXPECT_EQ(box.TextOffset, 0);
    EXPECT_TRUE(box.MouseMove(5, 9, 0));
    EXPECT_EQ(box.ItemIndex, 9);

    // A box lower than one row still keeps the selection in view.
    TListBox flat;
    flat.Setup("X=0|Y=0|Width=100|Height=0|RowHeight=40|KeyDown=Down");
    flat.Items = {"a", "b", "c"};
    KeyStates[SDLK_DOWN] = 1;
    flat.ProcessKeys();
    flat.Draw();
    EXPECT_EQ(flat.VisibleRows, 0);
    EXPECT_EQ(flat.ItemIndex, 1);
    EXPECT_EQ(flat.TopItem, 1);
    flat.SetItemIndex(2);
    EXPECT_EQ(flat.TopItem, 2);

    // An empty list ignores the keys.
    TListBox empty;
    empty.Setup("KeyDown=Down|KeyUp=Up");
    KeyStates[SDLK_UP] = 1;
    empty.ProcessKeys();
    empty.Draw();
    EXPECT_EQ(empty.ItemIndex, 0);
}

// Home and End go to the ends, Page Up and Page Down a screen of rows (six
// here) and stop at the ends; each acts once per press, held or tapped, and
// scrolls the selection into view.
TEST_F(ListBoxTest, HomeEndAndPageKeysJumpOncePerPress) {
    TListBox box;
    SetupMapList(box, 20);
    box.Setup("KeyHome=Home|KeyEnd=End|KeyPageUp=PageUp|KeyPageDown=PageDown");
    struct Step {
        SDLKey Key;
        bool Tap;
        int Index, Top;
    } steps[] = {{SDLK_PAGEDOWN, false, 6, 1},  {SDLK_PAGEDOWN, true, 12, 7},  {SDLK_END, false, 19, 14},
                 {SDLK_PAGEDOWN, false, 19, 14}, {SDLK_PAGEUP, true, 13, 13},  {SDLK_HOME, false, 0, 0},
                 {SDLK_PAGEUP, false, 0, 0},     {SDLK_END, true, 19, 14}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.Key) + (s.Tap ? " tapped" : " held"));
        if (s.Tap) KeyTaps[s.Key] = TAP_KEYBOARD;
        else KeyStates[s.Key] = 1;
        for (int frame = 0; frame < 20; ++frame) box.ProcessKeys();  // held on: still one jump
        EXPECT_EQ(box.ItemIndex, s.Index);
        EXPECT_EQ(box.TopItem, s.Top);
        KeyStates[s.Key] = 0;
    }
    // Without the settings the keys do nothing; an empty list stays empty.
    TListBox plain;
    SetupMapList(plain, 20);
    KeyStates[SDLK_END] = 1;
    plain.ProcessKeys();
    EXPECT_EQ(plain.ItemIndex, 0);
    TListBox empty;
    SetupMapList(empty, 0);
    empty.Setup("KeyEnd=End");
    empty.ProcessKeys();
    EXPECT_EQ(empty.ItemIndex, 0);
    KeyStates[SDLK_END] = 0;
}

namespace {
// The first pixel where the two 32-bit surfaces differ, as "x,y"; empty when equal.
std::string FirstDifference(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const uint32_t pa = static_cast<const uint32_t*>(a->pixels)[y * a->pitch / 4 + x] & 0xFFFFFF;
            const uint32_t pb = static_cast<const uint32_t*>(b->pixels)[y * b->pitch / 4 + x] & 0xFFFFFF;
            if (pa != pb) return std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}
}  // namespace

// Frame by frame, a screen drawn through the painter is what drawing all of it
// would give, on the back surface and in the window, through pulses, moves,
// scrolling and a change of what else the screen shows. A frame in which
// only the cursor bar pulsed touches nothing outside the selected row.
TEST_F(ListBoxTest, PainterFramesEqualWholeDrawings) {
    TListBox box;
    SetupMapList(box, 10);
    std::string key = "red";
    const auto draw = [&] {
        box.Draw();
        FillBox(0, 0, 9, 9, key == "red" ? 255 : 0, 0, key == "red" ? 0 : 255);
    };
    TImage painted(640, 480);
    TListPainter painter;
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 20 || frame == 21 || frame == 22) KeyTaps[SDLK_DOWN] = TAP_KEYBOARD;
        if (frame == 30) KeyStates[SDLK_DOWN] = 1;  // held: repeats and scrolls
        if (frame == 60) KeyStates[SDLK_DOWN] = 0;
        if (frame == 70) key = "blue";
        painter.Frame(box, draw, key);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(FirstDifference(ScreenSurface, BackSurface), "");
        GrabScreen(0, 0, &painted);
        draw();
        ASSERT_EQ(FirstDifference(painted.Surface, BackSurface), "");
        box.ProcessKeys();
    }
    EXPECT_EQ(box.ItemIndex, 9);
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);

    // A mark in another row stays through a pulse; the selected row takes the new colour.
    painter.Frame(box, draw, key);
    box.ProcessKeys();
    FillBox(100, 190, 101, 191, 255, 255, 255);
    const uint32_t rowY = static_cast<uint32_t>(box.Top + (box.ItemIndex - box.TopItem) * box.RowHeight);
    painter.Frame(box, draw, key);
    const TListBoxColor c = box.CursorColor();
    EXPECT_EQ(Pixel(61, static_cast<int>(rowY)), Rgb(static_cast<uint8_t>(c.R), static_cast<uint8_t>(c.G), static_cast<uint8_t>(c.B)));
    EXPECT_EQ(Pixel(100, 190), 0xFFFFFFu);
    // After Forget the whole screen is drawn again.
    painter.Forget();
    painter.Frame(box, draw, key);
    EXPECT_EQ(Pixel(100, 190), kBackground);
}
