// The menu: item syntax, tokens, levels, keys, option values and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Menu.h"
#include "WidgetTestSupport.h"

namespace {
// The options screen of the game.
const std::string kOptions1 =
    "X=320|Y=240|Width=520|Height=144|AlignX=center|AlignY=center|CycleOptions=N|"
    "Font1=0|Font2=5|Font3=3|TextAlign=Center|TextOffsetY=0|RowHeight=36|"
    "KeyUp=Up|KeyDown=Down|KeyLeft=Left|KeyRight=Right|KeySelect=Return|KeyEscape=Escape";
const std::string kOptions2 =
    "ItemExt=\"@OPTIONS\" \"Back=B\" \"%MV%Music volume: "
    "{0%=0|10%=1|20%=2|30%=3|40%=4|50%=5|60%=6|70%=7|80%=8|90%=9|100%=10}\"";
const std::string kOptions3 =
    "ItemExt=\"%SV%Effects volume {0%=0|10%=1|20%=2|30%=3|40%=4|50%=5|60%=6|70%=7|80%=8|90%=9|100%=10}\"";
const std::string kKeys = "KeyUp=Up|KeyDown=Down|KeyLeft=Left|KeyRight=Right|KeySelect=Return|KeyEscape=Escape";

constexpr uint32_t kHeaderColor = Rgb(255, 255, 0);    // font 3
constexpr uint32_t kSelectedColor = Rgb(255, 0, 255);  // font 5

std::vector<std::string> Rows(const TMenu& m) {
    std::vector<std::string> r;
    for (size_t i = 0; i < m.ShownItems.size(); ++i) r.push_back(m.RowText(static_cast<int32_t>(i)));
    return r;
}

// Holds the key for one ProcessKeys.
void Press(TMenu& m, SDLKey key) {
    KeyStates[key] = 1;
    m.ProcessKeys();
}
}  // namespace

class MenuTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        AddFonts();
        // Fonts 2..5; the options menu prints headers in 3 and the selected row in 5.
        for (uint32_t color : {Rgb(255, 0, 0), kHeaderColor, Rgb(128, 128, 128), kSelectedColor}) {
            auto font = std::make_unique<TQVRFont>("solid.qvr");
            font->SetColor((color >> 16) & 255, (color >> 8) & 255, color & 255);
            FontCollection->Add(std::move(font), "Solid");
        }
    }
    void SetupOptions(TMenu& m) {
        m.Setup(kOptions1);
        m.Setup(kOptions2);
        m.Setup(kOptions3);
    }
};

TEST_F(MenuTest, OptionsMenuShowsHeaderBackAndVolumes) {
    TMenu m;
    SetupOptions(m);
    m.Draw();
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"OPTIONS", "Back", "Music volume: 0%", "Effects volume 0%"}));
    EXPECT_EQ(m.HeaderCount, 1);
    EXPECT_EQ(m.Cursor, 1);
    EXPECT_EQ(m.SelectedID(), "B");
    EXPECT_EQ(m.GetOptionValue("MV"), "0");

    m.SetOptionValue("MV", "1");
    EXPECT_EQ(m.GetOptionValue("MV"), "1");
    EXPECT_EQ(m.RowText(2), "Music volume: 10%");
    m.SetOptionValue("SV", "10");
    EXPECT_EQ(m.RowText(3), "Effects volume 100%");
    // Unknown values and identifiers change nothing.
    m.SetOptionValue("MV", "11");
    m.SetOptionValue("XX", "1");
    EXPECT_EQ(m.GetOptionValue("MV"), "1");
    EXPECT_EQ(m.GetOptionValue("XX"), "");
    EXPECT_EQ(m.GetOptionValue("B"), "");  // a plain choice has no options
}

TEST_F(MenuTest, OptionsMenuDrawsItsRowsInTheirFonts) {
    TMenu m;
    SetupOptions(m);
    m.Setup("SelectedBackground=400000");
    ClearScreen(0, 0, 0);
    m.Draw();
    // Box 60..579 x 168..311, 36-pixel rows, text 10 below a row's top.
    // Header "OPTIONS" (56 wide, centred at 320) in font 3 on row 0.
    EXPECT_TRUE(Filled(292, 178, 347, 193, kHeaderColor));
    EXPECT_EQ(Pixel(291, 178), 0u);
    // "Back", the selected row, in font 5 on its fill.
    EXPECT_TRUE(Filled(60, 204, 303, 239, Rgb(0x40, 0, 0)));
    EXPECT_TRUE(Filled(304, 214, 335, 229, kSelectedColor));
    EXPECT_TRUE(Filled(336, 204, 579, 239, Rgb(0x40, 0, 0)));
    // The other rows in font 1 (the blue font 0) without a fill.
    EXPECT_EQ(Pixel(320, 250), kFont0Color);
    EXPECT_EQ(Pixel(60, 250), 0u);
    EXPECT_EQ(Pixel(320, 286), kFont0Color);
    EXPECT_EQ(Pixel(320, 312 + 10), 0u);
}

TEST_F(MenuTest, HeaderBackgroundFillsHeaderRows) {
    TMenu m;
    m.Setup("X=0|Y=0|Width=100|Height=40|RowHeight=20|Background=000040|HeaderBackground=004000|Font1=9|Font2=9|Font3=9");
    m.Setup("ItemExt=A B @H");
    ClearScreen(0, 0, 0);
    m.Draw();
    EXPECT_TRUE(Filled(0, 0, 99, 19, Rgb(0, 0x40, 0)));   // the header
    EXPECT_TRUE(Filled(0, 20, 99, 39, 0));                // selected: no SelectedBackground
    EXPECT_TRUE(Filled(0, 40, 99, 59, Rgb(0, 0, 0x40)));  // all rows are drawn, past the box too
    EXPECT_EQ(Pixel(100, 0), 0u);
}

TEST_F(MenuTest, OptionsStopOrWrapAtTheEnds) {
    struct Case {
        std::string Cycle;
        SDLKey Key;
        std::string From, To;
    } cases[] = {
        {"N", SDLK_LEFT, "0", "0"},  {"N", SDLK_RIGHT, "10", "10"}, {"Y", SDLK_LEFT, "0", "10"},
        {"Y", SDLK_RIGHT, "10", "0"}, {"N", SDLK_RIGHT, "4", "5"},  {"Y", SDLK_LEFT, "4", "3"},
    };
    for (const Case& c : cases) {
        TMenu m;
        SetupOptions(m);
        m.Setup("CycleOptions=" + c.Cycle);
        m.SelectItem("MV");
        m.SetOptionValue("MV", c.From);
        Press(m, c.Key);
        EXPECT_EQ(m.GetOptionValue("MV"), c.To) << c.Cycle << " " << c.Key << " from " << c.From;
        EXPECT_EQ(KeyStates[c.Key], 0);
        EXPECT_FALSE(m.Finished);
    }
    // Left and Right do nothing on a plain choice.
    TMenu m;
    SetupOptions(m);
    Press(m, SDLK_RIGHT);
    EXPECT_EQ(m.GetOptionValue("MV"), "0");
    KeyStates[SDLK_RIGHT] = 0;
}

TEST_F(MenuTest, UpAndDownMoveOneRowPerPressAndSkipHeaders) {
    TMenu m;
    SetupOptions(m);
    Press(m, SDLK_UP);  // Back is the first row after the header
    EXPECT_EQ(m.Cursor, 1);
    KeyStates[SDLK_UP] = 0;
    Press(m, SDLK_DOWN);
    EXPECT_EQ(m.Cursor, 2);
    EXPECT_EQ(KeyStates[SDLK_DOWN], 0);
    m.ProcessKeys();  // no new press: no move
    EXPECT_EQ(m.Cursor, 2);
    Press(m, SDLK_DOWN);
    Press(m, SDLK_DOWN);  // already on the last row
    EXPECT_EQ(m.Cursor, 3);
    EXPECT_EQ(m.SelectedID(), "SV");
    KeyStates[SDLK_DOWN] = 0;
}

// A key that went down and up between two frames still acts, once; a tap
// that found nothing to do does not act later.
TEST_F(MenuTest, QuickTapsActOnce) {
    TMenu m;
    SetupOptions(m);
    m.ProcessKeys();
    KeyTaps[SDLK_DOWN] = TAP_KEYBOARD;
    m.ProcessKeys();
    EXPECT_EQ(m.Cursor, 2);
    m.ProcessKeys();
    EXPECT_EQ(m.Cursor, 2);
    KeyTaps[SDLK_RIGHT] = TAP_KEYBOARD;
    m.ProcessKeys();
    EXPECT_EQ(m.GetOptionValue("MV"), "1");
    m.SelectItem("B");
    KeyTaps[SDLK_UP] = TAP_KEYBOARD;  // already on the first row
    m.ProcessKeys();
    KeyTaps[SDLK_DOWN] = TAP_KEYBOARD;
    m.ProcessKeys();
    EXPECT_EQ(m.Cursor, 2);  // one row down, the stale Up did not act
    KeyTaps[SDLK_ESCAPE] = TAP_KEYBOARD;
    m.ProcessKeys();
    EXPECT_TRUE(m.Finished);
    EXPECT_EQ(KeyTaps[SDLK_ESCAPE], 0);
}

TEST_F(MenuTest, SubMenusOpenWithReturnAndCloseWithEscape) {
    TMenu m;
    m.Setup("X=0|Y=0|Width=200|Height=100|RowHeight=20|" + kKeys);
    m.Setup("ItemExt=Start Sound > \"%SV%Volume {Low=1|High=2}\" Back=X < Quit");
    m.Draw();
    ASSERT_EQ(m.Items.size(), 5u);
    EXPECT_TRUE(m.Items[1].HasSubmenu);
    EXPECT_EQ(m.Items[2].Parent, 1);
    EXPECT_EQ(m.Items[3].Parent, 1);
    EXPECT_EQ(m.Items[4].Parent, -1);
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Start", "Sound", "Quit"}));

    Press(m, SDLK_DOWN);
    Press(m, SDLK_RETURN);
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Volume Low", "Back"}));
    EXPECT_EQ(m.Cursor, 0);
    EXPECT_FALSE(m.Finished);
    Press(m, SDLK_DOWN);
    Press(m, SDLK_ESCAPE);
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Start", "Sound", "Quit"}));
    EXPECT_EQ(m.Cursor, 1);
    EXPECT_EQ(m.SelectedID(), "Sound");
    EXPECT_FALSE(m.Finished);

    Press(m, SDLK_ESCAPE);
    EXPECT_TRUE(m.Finished);
    EXPECT_EQ(m.EndKey, SDLK_ESCAPE);
    // Nothing happens while the menu is finished.
    Press(m, SDLK_DOWN);
    EXPECT_EQ(m.Cursor, 1);
    KeyStates[SDLK_DOWN] = 0;

    m.Finished = false;
    Press(m, SDLK_DOWN);
    Press(m, SDLK_RETURN);
    EXPECT_TRUE(m.Finished);
    EXPECT_EQ(m.EndKey, SDLK_RETURN);
    EXPECT_EQ(m.SelectedID(), "Quit");
}

TEST_F(MenuTest, HeadersStandFirstInTheirOrder) {
    TMenu m;
    m.Setup("RowHeight=10|ItemExt=A=1 @HEAD B=2 @TWO");
    m.Draw();
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"HEAD", "TWO", "A", "B"}));
    EXPECT_EQ(m.HeaderCount, 2);
    EXPECT_EQ(m.Cursor, 2);
    EXPECT_EQ(m.SelectedID(), "1");
}

TEST_F(MenuTest, ItemValuesComeBeforeItemExtValues) {
    TMenu m;
    m.Setup("ItemExt=Later");
    m.Setup("Item=Start|Item=Go=G");
    m.Draw();
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Start", "Go", "Later"}));
    EXPECT_EQ(m.Items[0].ItemID, "Start");
    EXPECT_EQ(m.Items[1].ItemID, "G");
}

TEST_F(MenuTest, AnotherSetupPutsOptionsBackOnTheirFirst) {
    TMenu m;
    SetupOptions(m);
    m.SetOptionValue("MV", "7");
    m.SelectItem("SV");
    m.Setup("CycleOptions=Y");
    EXPECT_EQ(m.GetOptionValue("MV"), "7");  // the pending setup is not applied by a read
    m.Draw();
    EXPECT_EQ(m.GetOptionValue("MV"), "0");
    EXPECT_EQ(m.Cursor, 1);
    EXPECT_TRUE(m.CycleOptions);
}

TEST_F(MenuTest, TokensOfAnItemExtValue) {
    struct Case {
        std::string Value;
        std::vector<std::string> Tokens;
    } cases[] = {
        {"  a  b c ", {"a", "b", "c"}},
        {"\"@OPTIONS\" \"Back=B\" \"%MV%Music volume: {0%=0|10%=1}\"",
         {"@OPTIONS", "Back=B", "%MV%Music volume: {0%=0|10%=1}"}},
        {"'it''s' \"say 'hi'\" 'a \"b\"'", {"its", "say 'hi'", "a \"b\""}},
        {"x\"y z\"w >", {"xy zw", ">"}},
        {"\"open end", {"open end"}},
        {"\"\" a", {"", "a"}},
    };
    for (const Case& c : cases) {
        std::string v = c.Value;
        std::vector<std::string> got;
        while (!v.empty()) got.push_back(TMenu::NextToken(v));
        EXPECT_EQ(got, c.Tokens) << c.Value;
    }
}

TEST_F(MenuTest, ItemSyntax) {
    struct Case {
        std::string Text;
        uint8_t Kind;
        std::string Caption, ID;
        std::vector<std::string> Names, Values;
    } cases[] = {
        {"@OPTIONS", MENU_HEADER, "OPTIONS", "", {}, {}},
        {"%MV%Music volume: {0%=0|10%=1|20%=2}", MENU_OPTION, "Music volume: ", "MV", {"0%", "10%", "20%"}, {"0", "1", "2"}},
        {"%A%Mode {on|off=0}", MENU_OPTION, "Mode ", "A", {"on", "off"}, {"on", "0"}},
        {"%A%No options", MENU_OPTION, "No options", "A", {}, {}},
        {"%A%Empty {}", MENU_OPTION, "Empty ", "A", {}, {}},
        {"%broken", MENU_OPTION, "", "broken", {}, {}},
        {"%X%Open {a=1|b=2", MENU_OPTION, "Open ", "X", {"a", "b"}, {"1", "2"}},
        {"Back=B", MENU_CHOICE, "Back", "B", {}, {}},
        {"a=b=c", MENU_CHOICE, "a", "b=c", {}, {}},
        {"Start", MENU_CHOICE, "Start", "Start", {}, {}},
        {"", MENU_CHOICE, "", "", {}, {}},
    };
    for (const Case& c : cases) {
        const TLineData e = TMenu::ParseItem(c.Text);
        EXPECT_EQ(e.ItemKind, c.Kind) << c.Text;
        EXPECT_EQ(e.Caption, c.Caption) << c.Text;
        EXPECT_EQ(e.ItemID, c.ID) << c.Text;
        EXPECT_EQ(e.OptionNames, c.Names) << c.Text;
        EXPECT_EQ(e.OptionValues, c.Values) << c.Text;
        EXPECT_EQ(e.OptionIndex, 0);
        EXPECT_EQ(e.Parent, -1);
        EXPECT_FALSE(e.HasSubmenu);
    }
}

TEST_F(MenuTest, UnbalancedSubMenuMarks) {
    TMenu m;
    // "<" without ">" is ignored; ">" before any item stays at the top level;
    // the parent carries over into the next ItemExt value.
    m.Setup("ItemExt=< > A > B");
    m.Setup("ItemExt=C < < D");
    m.Draw();
    ASSERT_EQ(m.Items.size(), 4u);
    EXPECT_EQ(m.Items[0].Parent, -1);
    EXPECT_TRUE(m.Items[0].HasSubmenu);
    EXPECT_EQ(m.Items[1].Parent, 0);
    EXPECT_EQ(m.Items[2].Parent, 0);
    EXPECT_EQ(m.Items[3].Parent, -1);
    // A second apply reads the same tree (no marks left over from the first).
    m.Setup("RowHeight=5");
    m.Draw();
    EXPECT_EQ(m.Items[3].Parent, -1);
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"A", "D"}));
}

TEST_F(MenuTest, SelectItemShowsTheLevelOfTheItem) {
    TMenu m;
    m.Setup("ItemExt=Start Sound > \"%SV%Volume {Low=1|High=2}\" Back=X Same=X < Quit Back=B");
    m.SelectItem("X");  // the last row of the first item's level with that ID
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Volume Low", "Back", "Same"}));
    EXPECT_EQ(m.Cursor, 2);
    m.SelectItem("B");
    EXPECT_EQ(Rows(m), (std::vector<std::string>{"Start", "Sound", "Quit", "Back"}));
    EXPECT_EQ(m.Cursor, 3);
    m.SelectItem("nothing");
    EXPECT_EQ(m.Cursor, 3);
    EXPECT_EQ(m.ShownParent(), -1);
}

TEST_F(MenuTest, FillItemsWritesDebugEntries) {
    TMenu m;
    m.Setup("ItemExt=A @H");
    TLogCapture cap;
    m.Draw();
    EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"<vcc_Menu, TMenu.FillItems> Parent=-1",
                                                     "<vcc_Menu, TMenu.FillItems> Item added:0",
                                                     "<vcc_Menu, TMenu.FillItems> Item added:1"}));
}

TEST_F(MenuTest, MenusWithNothingToSelect) {
    // An empty sub-menu acts as a plain choice instead of showing nothing.
    TMenu m;
    m.Setup(kKeys + "|ItemExt=Sound > < Quit");
    Press(m, SDLK_RETURN);
    EXPECT_TRUE(m.Finished);
    EXPECT_EQ(m.SelectedID(), "Sound");

    // Only headers: the cursor is on no row.
    TMenu h;
    h.Setup(kKeys + "|ItemExt=@ONLY");
    Press(h, SDLK_DOWN);
    Press(h, SDLK_LEFT);
    Press(h, SDLK_RETURN);
    h.Draw();
    EXPECT_TRUE(h.Finished);
    EXPECT_EQ(h.SelectedID(), "");

    // A sub-menu that holds only a header can still be left with Escape.
    ClearKeyStates();  // h left Down and Left held: they had nothing to act on
    TMenu s;
    s.Setup(kKeys + "|ItemExt=Info > @ABOUT < Quit");
    Press(s, SDLK_RETURN);
    EXPECT_EQ(Rows(s), std::vector<std::string>{"ABOUT"});
    EXPECT_FALSE(s.Finished);
    Press(s, SDLK_ESCAPE);
    EXPECT_EQ(Rows(s), (std::vector<std::string>{"Info", "Quit"}));
    EXPECT_EQ(s.Cursor, 0);
    EXPECT_FALSE(s.Finished);

    // No items at all: the keys are left alone.
    TMenu e;
    e.Setup(kKeys);
    KeyStates[SDLK_RETURN] = 1;
    e.ProcessKeys();
    e.Draw();
    EXPECT_FALSE(e.Finished);
    EXPECT_EQ(e.SelectedID(), "");
    EXPECT_EQ(e.RowText(0), "");
    KeyStates[SDLK_RETURN] = 0;
    KeyStates[SDLK_DOWN] = KeyStates[SDLK_LEFT] = 0;
}

TEST_F(MenuTest, ZeroRowHeightAndMissingFonts) {
    TMenu m;
    m.Setup("X=0|Y=0|Width=50|Height=50|RowHeight=0|Font1=40|Font2=-1|Font3=99|TextOffsetY=2|Background=102030");
    m.Setup("ItemExt=A B C");
    ClearScreen(0, 0, 0);
    m.Draw();
    EXPECT_EQ(m.RowHeight, 1);
    EXPECT_EQ(m.Font1, nullptr);
    EXPECT_EQ(m.TextOffset, 2);
    EXPECT_EQ(Pixel(0, 1), Rgb(0x10, 0x20, 0x30));  // row 1 is one pixel high
    EXPECT_EQ(Pixel(0, 3), 0u);
    EXPECT_TRUE(m.MouseMove(5, 2, 0));
    EXPECT_EQ(m.Cursor, 2);
}

TEST_F(MenuTest, MouseMovesTheCursorAndPressSetsReturn) {
    TMenu m;
    SetupOptions(m);
    m.Draw();
    EXPECT_TRUE(m.MouseMove(100, 168 + 2 * 36 + 1, 0));
    EXPECT_EQ(m.Cursor, 2);
    EXPECT_TRUE(m.MouseMove(100, 168 + 9 * 36, 0));  // below the rows
    EXPECT_EQ(m.Cursor, 2);
    EXPECT_TRUE(m.MouseDown(100, 200, 1));
    EXPECT_EQ(m.EndKey, 13);
    EXPECT_FALSE(m.Finished);
}

TEST_F(MenuTest, ClearForgetsItemsAndSettings) {
    TMenu m;
    SetupOptions(m);
    m.Draw();
    m.Clear();
    EXPECT_TRUE(m.Items.empty());
    EXPECT_TRUE(m.ShownItems.empty());
    EXPECT_TRUE(m.Dirty);
    EXPECT_FALSE(m.Exists("ItemExt"));
    m.Draw();
    EXPECT_TRUE(m.Items.empty());
}

// With ToggleTwoOptions an item of two options flips with Left, Right and
// Return (which then does not finish the menu), at either end; items of more
// options still stop at their ends, and plain choices still finish.
TEST_F(MenuTest, TwoOptionItemsFlipWithLeftRightAndReturn) {
    TMenu m;
    SetupOptions(m);
    m.Setup("ToggleTwoOptions=Y|ItemExt=\"%RW%Rewind: {On=On|Off=Off}\"");
    m.SelectItem("RW");
    const char* expected[] = {"Off", "On", "Off", "On", "Off", "On"};
    int n = 0;
    for (SDLKey key : {SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_LEFT, SDLK_RETURN, SDLK_RETURN}) {
        Press(m, key);
        EXPECT_EQ(m.GetOptionValue("RW"), expected[n++]) << key;
        EXPECT_EQ(KeyStates[key], 0);
        EXPECT_FALSE(m.Finished);
    }
    m.SelectItem("MV");
    Press(m, SDLK_LEFT);
    EXPECT_EQ(m.GetOptionValue("MV"), "0");
    Press(m, SDLK_RETURN);
    EXPECT_TRUE(m.Finished);

    // Without the setting Return on the item finishes the menu as before.
    TMenu old;
    SetupOptions(old);
    old.Setup("ItemExt=\"%RW%Rewind: {On=On|Off=Off}\"");
    old.SelectItem("RW");
    Press(old, SDLK_RIGHT);
    Press(old, SDLK_RIGHT);
    EXPECT_EQ(old.GetOptionValue("RW"), "Off");
    Press(old, SDLK_RETURN);
    EXPECT_TRUE(old.Finished);
    EXPECT_EQ(old.GetOptionValue("RW"), "Off");
}

// SelectedMark draws a bar and an arrow at each end of the selected row
// only (never on a header), so the row stands out without its colour.
TEST_F(MenuTest, TheSelectedRowHasBarsAndArrows) {
    TMenu m;
    SetupOptions(m);
    m.Setup("SelectedMark=FFC040");
    const uint32_t mark = Rgb(0xFF, 0xC0, 0x40);
    ClearScreen(0, 0, 0);
    m.Draw();
    // Box 60..579; rows of 36 from 168: header, Back (selected), music, effects.
    const int row = 168 + 36;
    EXPECT_TRUE(Filled(66, row + 4, 69, row + 31, mark));
    EXPECT_TRUE(Filled(570, row + 4, 573, row + 31, mark));
    EXPECT_EQ(Pixel(73, row + 17), mark);  // the arrows' points lie on the middle line
    EXPECT_EQ(Pixel(566, row + 17), mark);
    for (int other : {168, 168 + 72, 168 + 108}) {
        EXPECT_NE(Pixel(67, other + 17), mark) << other;
        EXPECT_NE(Pixel(571, other + 17), mark) << other;
    }
}
