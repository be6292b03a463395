/*
 * TMenu reads its settings lazily: Draw, ProcessKeys, SetOptionValue and SelectItem first call
 * Apply while Dirty is set. Apply places the box, reads colours, fonts and keys, and rebuilds
 * Items from the Item and ItemExt values. FillItems picks the rows of one level into ShownItems,
 * headers first, and Cursor indexes those rows. ProcessKeys consumes each key it acts on in the
 * global key state, so one press acts once, and sets Finished and EndKey when the menu is left.
 */
#include "Menu.h"

#include <algorithm>

#include "Logger.h"
#include "QV_SDL.h"
#include "WidgetFonts.h"

namespace {
// Context tag for FillItems's debug log lines.
const char* const kFillItems = "vcc_Menu, TMenu.FillItems";

// -1 for an empty or absent colour setting, else its number.
int32_t ColorNumber(const TVisualComponent& w, const std::string& key) {
    const std::string v = w.GetValue(key);
    return v.empty() ? -1 : static_cast<int32_t>(HexToInt(v));
}

// Held, or tapped (down and up again) since the menu last looked.
bool Held(uint16_t key) { return key < KEY_STATE_COUNT && KeyHeldOrTapped(key); }
// Clears both the held state and any pending tap, so Held stays false for this key until it is
// pressed again.
void Release(uint16_t key) {
    if (key < KEY_STATE_COUNT) {
        KeyStates[key] = 0;
        KeyTaps[key] = 0;
    }
}
}  // namespace

TMenu::TMenu() {
    Kind = "Menu";
    Clear();
}

TMenu::~TMenu() = default;  // the base forgets the settings

// Setting Dirty makes the next Draw or ProcessKeys call Apply again, which rebuilds the items from
// whatever settings are set by then.
void TMenu::Clear() {
    ClearSetup();
    Items.clear();
    ShownItems.clear();
    HeaderCount = 0;
    FShownParent = -1;
    Cursor = 0;
    Dirty = true;
}

// ---------------------------------------------------------------------------
// Item syntax

TLineData TMenu::ParseItem(const std::string& t) {
    // The first character picks the kind. For example, "%snd%Sound {On=1|Off}" gives ItemID "snd"
    // and Caption "Sound " (the blank before the brace stays), OptionNames On and Off, and
    // OptionValues 1 and Off.
    TLineData e;
    if (!t.empty() && t[0] == '@') {
        e.ItemKind = MENU_HEADER;
        e.Caption = t.substr(1);
    } else if (!t.empty() && t[0] == '%') {
        // %ID%Caption{name=value|name=value|...}
        e.ItemKind = MENU_OPTION;
        const size_t second = t.find('%', 1);
        const size_t brace = t.find('{', second == std::string::npos ? 1 : second + 1);
        // Without a second '%', everything up to the brace becomes the ID and the caption stays
        // empty: "%vol{1|2}" gives ID "vol".
        if (second == std::string::npos) {
            e.ItemID = t.substr(1, brace == std::string::npos ? std::string::npos : brace - 1);
        } else {
            e.ItemID = t.substr(1, second - 1);
            e.Caption = t.substr(second + 1, brace == std::string::npos ? std::string::npos : brace - second - 1);
        }
        if (brace != std::string::npos) {
            // A missing '}' takes the rest of the text as the option list.
            const size_t close = t.find('}', brace + 1);
            const std::string list =
                t.substr(brace + 1, close == std::string::npos ? std::string::npos : close - brace - 1);
            // Empty braces give no options; RowText then shows only the caption, and
            // GetOptionValue returns empty.
            if (!list.empty()) {
                size_t start = 0;
                for (;;) {
                    const size_t bar = list.find('|', start);
                    const std::string option =
                        list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
                    const size_t eq = option.find('=');
                    // An option without "=" shows its text and has it as its value.
                    e.OptionNames.push_back(eq == std::string::npos ? option : option.substr(0, eq));
                    e.OptionValues.push_back(eq == std::string::npos ? option : option.substr(eq + 1));
                    if (bar == std::string::npos) break;
                    start = bar + 1;
                }
            }
        }
        e.OptionIndex = 0;
    } else {
        e.ItemKind = MENU_CHOICE;
        // The split is at the first '=': "Start=go" gives caption Start and ID go.
        const size_t eq = t.find('=');
        if (eq == std::string::npos) {
            e.Caption = e.ItemID = t;
        } else {
            e.Caption = t.substr(0, eq);
            e.ItemID = t.substr(eq + 1);
        }
    }
    return e;
}

// Characters are collected up to the first unquoted blank. A ' or " starts quoting up to the same
// quote character, and the quotes themselves are dropped. An unclosed quote runs to the end of the
// value. For example, from the value "Load game=load" > Slot1 it returns Load game=load and leaves
// > Slot1 in value.
std::string TMenu::NextToken(std::string& value) {
    value = TrimSpaces(value);
    std::string token;
    char quote = 0;
    size_t i = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                token.push_back(c);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ' ') {
            break;
        } else {
            token.push_back(c);
        }
    }
    value = TrimLeftSpaces(value.substr(i));
    return token;
}

// ---------------------------------------------------------------------------
// Apply step

void TMenu::Apply() {
    const TBoxPlacement b = PlaceBox();
    Left = b.Left;
    Top = b.Top;
    Right = b.Right;
    Bottom = b.Bottom;
    TextAlign = b.TextAlign;
    TextX = b.TextX;

    Background = ColorNumber(*this, "Background");
    SelectedBackground = ColorNumber(*this, "SelectedBackground");
    HeaderBackground = ColorNumber(*this, "HeaderBackground");

    CycleOptions = GetBool("CycleOptions");
    ToggleTwoOptions = GetBool("ToggleTwoOptions");
    SelectedMark = ColorNumber(*this, "SelectedMark");
    Font1 = WidgetFont(GetInt("Font1"));
    Font2 = WidgetFont(GetInt("Font2"));
    Font3 = WidgetFont(GetInt("Font3"));
    // A row is at least one pixel high, whatever the setting says.
    RowHeight = GetInt("RowHeight");
    if (RowHeight < 1) RowHeight = 1;
    // Centres Font1 in the row, plus the setting: with RowHeight 20, a font height of 12 and
    // TextOffsetY 0, the offset is (20-12)/2 = 4. A font taller than the row gives a negative
    // offset.
    TextOffset = GetInt("TextOffsetY") + (RowHeight - WidgetFontHeight(Font1)) / 2;

    UpKey = static_cast<uint16_t>(GetInt("KeyUp"));
    DownKey = static_cast<uint16_t>(GetInt("KeyDown"));
    LeftKey = static_cast<uint16_t>(GetInt("KeyLeft"));
    RightKey = static_cast<uint16_t>(GetInt("KeyRight"));
    SelectKey = static_cast<uint16_t>(GetInt("KeySelect"));
    EscapeKey = static_cast<uint16_t>(GetInt("KeyEscape"));

    // Item values first, then the item trees of the ItemExt values; the
    // current parent carries over from one ItemExt value to the next.
    Items.clear();
    for (const std::string& v : GetValues("Item")) Items.push_back(ParseItem(v));
    // The stack is reset on every Apply, so a '>' left unclosed by an earlier run carries nothing
    // over.
    LevelStack = TStack();
    int32_t parent = -1;
    // Example: the single value Options > Sound Music < Quit gives Options (index 0, HasSubmenu),
    // Sound and Music with parent 0, and then Quit at the top level.
    for (std::string v : GetValues("ItemExt")) {
        while (!TrimSpaces(v).empty()) {
            const std::string token = NextToken(v);
            if (token == ">") {
                // '>' makes the last item parsed so far the parent; with no items yet the parent
                // becomes -1 and no item is marked.
                LevelStack.Push4(parent);
                parent = static_cast<int32_t>(Items.size()) - 1;
                if (parent >= 0) Items[static_cast<size_t>(parent)].HasSubmenu = true;
            } else if (token == "<") {
                // A '<' with nothing left to pop keeps the current parent.
                if (LevelStack.Size() >= 4) parent = LevelStack.Pop4();
            } else {
                TLineData e = ParseItem(token);
                e.Parent = parent;
                Items.push_back(std::move(e));
            }
        }
    }

    // Each Apply starts again at the top level, with the cursor on the first row after the
    // headers, and clears Finished.
    FillItems(-1);
    Cursor = HeaderCount;
    Dirty = false;
    Finished = false;
}

// ---------------------------------------------------------------------------
// Levels and drawing

void TMenu::FillItems(int32_t parent) {
    Log->Debug("Parent=" + std::to_string(parent), kFillItems);
    ShownItems.clear();
    HeaderCount = 0;
    // ShownItems holds indexes into Items, in definition order until the sort below.
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Parent != parent) continue;
        ShownItems.push_back(static_cast<int32_t>(i));
        if (Items[i].ItemKind == MENU_HEADER) ++HeaderCount;
        Log->Debug("Item added:" + std::to_string(i), kFillItems);
    }
    FShownParent = parent;
    // Headers go to the front; a stable bubble sort keeps both groups in order.
    if (HeaderCount > 0) {
        // Example: the rows choice A, header H, choice B become H, A, B.
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (size_t r = 0; r + 1 < ShownItems.size(); ++r) {
                const bool here = Items[static_cast<size_t>(ShownItems[r])].ItemKind == MENU_HEADER;
                const bool next = Items[static_cast<size_t>(ShownItems[r + 1])].ItemKind == MENU_HEADER;
                if (!here && next) {
                    std::swap(ShownItems[r], ShownItems[r + 1]);
                    swapped = true;
                }
            }
        }
    }
}

void TMenu::Draw() {
    if (Dirty) Apply();
    // Every shown row is drawn downward from Top; nothing scrolls or stops at Bottom.
    for (size_t r = 0; r < ShownItems.size(); ++r) {
        const TLineData& e = Items[static_cast<size_t>(ShownItems[r])];
        const int32_t y = Top + static_cast<int32_t>(r) * RowHeight;
        const bool selected = static_cast<int32_t>(r) == Cursor;
        TFont* font = selected ? Font2 : Font1;
        const int32_t fill = selected ? SelectedBackground : Background;
        // Colour numbers are pixel values of the game's 32-bit drawing target.
        if (fill != -1) FillBoxValue(Left, y, Right, y + RowHeight - 1, static_cast<uint32_t>(fill));
        // A header is printed in Font3, and HeaderBackground is painted over the normal or
        // selected fill.
        if (e.ItemKind == MENU_HEADER) {
            font = Font3;
            if (HeaderBackground != -1)
                FillBoxValue(Left, y, Right, y + RowHeight - 1, static_cast<uint32_t>(HeaderBackground));
        }
        WidgetOutText(font, RowText(static_cast<int32_t>(r)), TextX, y + TextOffset, TextAlign);
        if (selected && SelectedMark != -1 && e.ItemKind != MENU_HEADER) DrawSelectedMark(y);
    }
}

// Splits the 0xRRGGBB value into bytes for FillBox. With RowHeight 24: top = y+4, bottom = y+19,
// middle = y+11 and reach = min(6, 7) = 6. The column at Left+13 then spans middle-6 to middle+6,
// and the columns narrow to one pixel at Left+19, mirrored at the right end.
void TMenu::DrawSelectedMark(int32_t y) const {
    const auto c = static_cast<uint32_t>(SelectedMark);
    const uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c);
    const int32_t top = y + 4, bottom = y + RowHeight - 5, middle = (top + bottom) / 2;
    const int32_t reach = std::min(6, (bottom - top) / 2);
    // A bar at each end with an arrow pointing in at the text.
    FillBox(Left + 6, top, Left + 9, bottom, r, g, b);
    FillBox(Right - 9, top, Right - 6, bottom, r, g, b);
    for (int32_t i = 0; i <= reach; ++i) {
        FillBox(Left + 13 + i, middle - (reach - i), Left + 13 + i, middle + (reach - i), r, g, b);
        FillBox(Right - 13 - i, middle - (reach - i), Right - 13 - i, middle + (reach - i), r, g, b);
    }
}

// The option name is appended with no separator, so a blank at the end of the caption is what
// keeps the two apart.
std::string TMenu::RowText(int32_t row) const {
    if (row < 0 || row >= static_cast<int32_t>(ShownItems.size())) return std::string();
    const TLineData& e = Items[static_cast<size_t>(ShownItems[static_cast<size_t>(row)])];
    std::string text = e.Caption;
    if (e.ItemKind == MENU_OPTION && e.OptionIndex >= 0 && e.OptionIndex < static_cast<int32_t>(e.OptionNames.size()))
        text += e.OptionNames[static_cast<size_t>(e.OptionIndex)];
    return text;
}

// ---------------------------------------------------------------------------
// Keys

int32_t TMenu::SelectedItem() const {
    if (Cursor < 0 || Cursor >= static_cast<int32_t>(ShownItems.size())) return -1;
    return ShownItems[static_cast<size_t>(Cursor)];
}

void TMenu::ProcessKeys() {
    if (Dirty) Apply();
    // Nothing happens once the menu has finished (until the caller clears Finished) or when the
    // level has no rows.
    if (Finished || ShownItems.empty()) return;
    const int32_t rows = static_cast<int32_t>(ShownItems.size());

    // Up stops at the first row after the headers; Down stops at the last row.
    if (Held(UpKey) && Cursor > HeaderCount) {
        --Cursor;
        Release(UpKey);
    }
    if (Held(DownKey) && Cursor < rows - 1) {
        ++Cursor;
        Release(DownKey);
    }
    int32_t sel = SelectedItem();
    const bool toggle = ToggleTwoOptions && sel >= 0 && Items[static_cast<size_t>(sel)].ItemKind == MENU_OPTION &&
                        Items[static_cast<size_t>(sel)].OptionNames.size() == 2;
    // The toggle releases Left, Right and Select, so the steps below and the select action do not
    // also act on this press.
    if (toggle && (Held(LeftKey) || Held(RightKey) || Held(SelectKey))) {
        TLineData& e = Items[static_cast<size_t>(sel)];
        e.OptionIndex = e.OptionIndex == 0 ? 1 : 0;
        for (uint16_t key : {LeftKey, RightKey, SelectKey}) Release(key);
    }
    // Left and Right step through the options; at an end they wrap when CycleOptions is set and
    // stay put otherwise. With three options at index 0, Left gives 2 with cycling and 0 without.
    if (Held(LeftKey) && sel >= 0 && Items[static_cast<size_t>(sel)].ItemKind == MENU_OPTION) {
        TLineData& e = Items[static_cast<size_t>(sel)];
        const int32_t n = static_cast<int32_t>(e.OptionNames.size());
        if (n > 0) {
            --e.OptionIndex;
            if (e.OptionIndex < 0) e.OptionIndex = CycleOptions ? n - 1 : 0;
        }
        Release(LeftKey);
    }
    if (Held(RightKey) && sel >= 0 && Items[static_cast<size_t>(sel)].ItemKind == MENU_OPTION) {
        TLineData& e = Items[static_cast<size_t>(sel)];
        const int32_t n = static_cast<int32_t>(e.OptionNames.size());
        if (n > 0) {
            ++e.OptionIndex;
            if (e.OptionIndex >= n) e.OptionIndex = CycleOptions ? 0 : n - 1;
        }
        Release(RightKey);
    }
    if (Held(SelectKey)) {
        // A sub-menu without items would leave nothing to select or leave:
        // such an item acts as a plain choice.
        bool entered = false;
        // The sub-menu is entered only when some item actually names this one as its parent.
        if (sel >= 0 && Items[static_cast<size_t>(sel)].HasSubmenu) {
            for (const TLineData& e : Items)
                if (e.Parent == sel) {
                    entered = true;
                    break;
                }
        }
        if (entered) {
            FillItems(sel);
            Cursor = HeaderCount;
        } else {
            Finished = true;
            EndKey = SelectKey;
        }
        Release(SelectKey);
    }
    if (Held(EscapeKey)) {
        // The level shown is the sub-menu of item p (the selected item's parent).
        const int32_t p = FShownParent;
        if (p >= 0 && p < static_cast<int32_t>(Items.size())) {
            FillItems(Items[static_cast<size_t>(p)].Parent);
            Cursor = HeaderCount;
            for (size_t r = 0; r < ShownItems.size(); ++r)
                if (ShownItems[r] == p) Cursor = static_cast<int32_t>(r);
        } else {
            Finished = true;
            EndKey = EscapeKey;
        }
        Release(EscapeKey);
    }
    // A tap that found nothing to do is over; it must not act later.
    for (uint16_t key : {UpKey, DownKey, LeftKey, RightKey})
        if (key < KEY_STATE_COUNT) KeyTaps[key] = 0;
}

// ---------------------------------------------------------------------------
// Lookups by identifier

std::string TMenu::GetOptionValue(const std::string& id) const {
    // Only the first option item with the ID is consulted, even when its index has no value. No
    // Apply is done here.
    for (const TLineData& e : Items)
        if (e.ItemKind == MENU_OPTION && e.ItemID == id) {
            if (e.OptionIndex >= 0 && e.OptionIndex < static_cast<int32_t>(e.OptionValues.size()))
                return e.OptionValues[static_cast<size_t>(e.OptionIndex)];
            return std::string();
        }
    return std::string();
}

void TMenu::SetOptionValue(const std::string& id, const std::string& value) {
    // Apply rebuilds Items with every OptionIndex at 0, so applying first keeps a pending Apply
    // from undoing this choice.
    if (Dirty) Apply();
    for (TLineData& e : Items) {
        // Unlike GetOptionValue, the search moves on to later option items with the same ID when
        // this one lacks the value.
        if (e.ItemKind != MENU_OPTION || e.ItemID != id) continue;
        for (size_t k = 0; k < e.OptionValues.size(); ++k)
            if (e.OptionValues[k] == value) {
                e.OptionIndex = static_cast<int32_t>(k);
                return;
            }
    }
}

std::string TMenu::SelectedID() const {
    const int32_t sel = SelectedItem();
    return sel >= 0 ? Items[static_cast<size_t>(sel)].ItemID : std::string();
}

void TMenu::SelectItem(const std::string& id) {
    // Applies first so that the level and cursor set here are not reset by a pending Apply.
    if (Dirty) Apply();
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].ItemID != id) continue;
        FillItems(Items[i].Parent);
        // The item's own row is always among the rows, since FillItems used its parent; an unknown
        // ID changes nothing.
        for (size_t r = 0; r < ShownItems.size(); ++r)
            if (Items[static_cast<size_t>(ShownItems[r])].ItemID == id) Cursor = static_cast<int32_t>(r);
        return;
    }
}

// ---------------------------------------------------------------------------
// Mouse

bool TMenu::MouseMove(int, int y, int) {
    // The y >= Top test is needed because the division truncates toward zero: with Top 100 and
    // RowHeight 20, y 95 gives row 0. Header rows can be selected this way.
    const int32_t row = (y - Top) / RowHeight;
    if (y >= Top && row >= 0 && row < static_cast<int32_t>(ShownItems.size())) Cursor = row;
    return true;
}

bool TMenu::MouseDown(int, int, int) {
    // Only EndKey is set; Finished stays as it was.
    EndKey = 13;  // Return
    return true;
}
