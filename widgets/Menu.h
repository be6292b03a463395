// vcc_Menu: a keyboard-driven menu of plain choices, option items that cycle
// through a list of options, and headers; choices may open sub-menus. The
// items come from setup strings in a compact item syntax:
//   @TITLE                         a header showing TITLE
//   %ID%Caption {name=value|...}   an option item ID
//   Caption=ID or Caption          a plain choice
// An ItemExt value holds several items separated by blanks (quote an item
// that holds blanks); ">" opens the sub-menu of the item before it and "<"
// closes it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Toolbox.h"
#include "VisualComponent.h"

class TFont;

struct TLineData {
    std::string Caption;
    uint8_t ItemKind = 0;  // 0 plain choice, 1 option item, 2 header
    bool HasSubmenu = false;
    int32_t Parent = -1;  // the item whose sub-menu holds this one; -1 top level
    std::string ItemID;
    int32_t OptionIndex = 0;
    std::vector<std::string> OptionNames;
    std::vector<std::string> OptionValues;
};

enum : uint8_t { MENU_CHOICE = 0, MENU_OPTION = 1, MENU_HEADER = 2 };

class TMenu : public TVisualComponent {
public:
    TMenu();
    ~TMenu() override;

    std::vector<TLineData> Items;     // every item, in the order of definition
    std::vector<int32_t> ShownItems;  // the rows of the level shown, headers first
    int32_t Cursor = 0;               // row of ShownItems that is selected
    int32_t HeaderCount = 0;
    TFont* Font1 = nullptr;  // normal rows (not owned)
    TFont* Font2 = nullptr;  // the selected row
    TFont* Font3 = nullptr;  // headers
    int32_t Background = -1, SelectedBackground = -1, HeaderBackground = -1;  // 0xRRGGBB; -1 no fill
    int32_t TextAlign = 0, TextX = 0;
    int32_t RowHeight = 1;
    int32_t TextOffset = 0;
    bool CycleOptions = false;
    // An option item of two options flips with Left, Right and the select
    // key (which then does not finish the menu).
    bool ToggleTwoOptions = false;
    // 0xRRGGBB of the bars and arrows at both ends of the selected row, so
    // that it stands out by more than its colour; -1 none.
    int32_t SelectedMark = -1;
    uint16_t UpKey = 0, DownKey = 0, LeftKey = 0, RightKey = 0, SelectKey = 0, EscapeKey = 0;
    bool Finished = false;  // left by the select or escape key; the caller clears it
    int32_t EndKey = 0;     // the key that finished the menu

    // Forgets the settings, the items and the rows.
    void Clear();
    void Draw() override;
    // Acts on the held keys, one action per key press (the key is released
    // in KeyStates once it has acted).
    virtual void ProcessKeys();
    // Shows the items whose parent is that item (-1: the top level).
    void FillItems(int32_t parent);
    // The value of the current option of the first option item with that ID;
    // empty when there is none. Uses the items as last applied.
    std::string GetOptionValue(const std::string& id) const;
    // Makes the option with that value current in the first option item with
    // that ID that has it; nothing changes when none has.
    void SetOptionValue(const std::string& id, const std::string& value);
    // The text Draw prints on a shown row: the caption, followed by the name
    // of the current option for an option item; empty outside the rows.
    std::string RowText(int32_t row) const;
    // ID of the selected row; empty when no row is selected.
    std::string SelectedID() const;
    // Shows the level of the first item with that ID and puts the cursor on it.
    void SelectItem(const std::string& id);
    // The parent of the level now shown.
    int32_t ShownParent() const { return FShownParent; }

    bool MouseMove(int x, int y, int state) override;
    bool MouseDown(int x, int y, int button) override;

    // One item text of the item syntax (Parent and HasSubmenu left at -1, false).
    static TLineData ParseItem(const std::string& text);
    // Takes the next token off an ItemExt value (see the header comment).
    static std::string NextToken(std::string& value);

private:
    void Apply();
    void DrawSelectedMark(int32_t y) const;
    // Index into Items of the selected row, or -1.
    int32_t SelectedItem() const;

    TStack LevelStack;
    int32_t FShownParent = -1;
};
