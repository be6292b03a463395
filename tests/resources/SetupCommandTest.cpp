/*
 * Tests the setup command handler, which takes a control kind, a control name and
 * "Key=Value|Key=Value" text. It checks each value against the kind's schema and stores it as a
 * Name.Key entry. Most keys keep their last value; the collecting keys keep every value in order.
 * A bad pair raises ESetupCommandError with a message that shows the upper-cased key and the
 * value, and parsing stops there. The fixture starts the setup command unit before each test and
 * ends it afterwards, so each test gets a fresh global SetupCommandHandler. The SDL key name table
 * is tested at the end.
 */
#include <gtest/gtest.h>

#include "SDLKeyNames.h"
#include "SetupCommand.h"

namespace {

class SetupCommandTest : public ::testing::Test {
protected:
    void SetUp() override { SetupCommandUnitStart(); }
    void TearDown() override { SetupCommandUnitEnd(); }
    TSetupCommandHandler& H() { return *SetupCommandHandler; }
    // Parses with the fixed control name "w" and returns the error text, or "(no error)" when the
    // text was accepted.
    std::string ErrorOf(const std::string& kind, const std::string& text) {
        try {
            H().Parse(kind, "w", text);
        } catch (const ESetupCommandError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(SetupCommandTest, SchemaAndCollectingKeys) {
    // Schema entries read "KIND.KEY=T" in upper case, where the letter after = gives the value
    // type.
    EXPECT_EQ(H().Schema().front(), "EDITBOX.X=N");
    EXPECT_EQ(H().Schema().back(), "BUTTON.ONMOUSELEAVE=S");
    EXPECT_EQ(H().Schema().size(), 19u + 26u + 26u + 10u + 17u);
    EXPECT_EQ(H().CollectingKeys(), (std::vector<std::string>{"LISTBOX.ITEM", "MENU.ITEM", "MENU.ITEMEXT"}));
}

TEST_F(SetupCommandTest, PlainKeysKeepTheirLastValue) {
    // Parse returns the index of the last entry it stored, here Edit1.Y. Control names and keys
    // are looked up regardless of case.
    const int i = H().Parse("EditBox", "Edit1", "X=10|Y=20");
    EXPECT_EQ(H().EntryName(i), "Edit1.Y");
    EXPECT_EQ(H().GetValue("edit1", "x"), "10");
    EXPECT_EQ(H().GetValue("Edit1", "Y"), "20");
    // A trailing | is accepted. Setting X again replaces its value, so two entries remain.
    H().Parse("editbox", "Edit1", "X=30|");
    EXPECT_EQ(H().GetValues("Edit1", "X"), std::vector<std::string>{"30"});
    EXPECT_EQ(H().Count(), 2);
    EXPECT_FALSE(H().Exists("Edit1", "Width"));
    // A missing key reads as an empty string, and a missing control gives no values at all.
    EXPECT_EQ(H().GetValue("Edit1", "Width"), "");
    EXPECT_TRUE(H().GetValues("Edit2", "X").empty());
}

TEST_F(SetupCommandTest, CollectingKeysAndQuotes) {
    // For a collecting key, GetValue gives the first value and GetValues gives them all in order.
    // "-1.5" passes as a numeric value.
    H().Parse("ListBox", "List1", "Item=One|Item=Two|X=-1.5");
    EXPECT_EQ(H().GetValue("List1", "Item"), "One");
    EXPECT_EQ(H().GetValues("List1", "ITEM"), (std::vector<std::string>{"One", "Two"}));
    H().Parse("Menu", "M", "Item=a|ItemExt=b|ItemExt=c|Item=d");
    EXPECT_EQ(H().GetValues("M", "ItemExt"), (std::vector<std::string>{"b", "c"}));
    // Inside quotes, | does not split pairs, and the quotes stay part of the stored value.
    H().Parse("Button", "B", "Caption=\"Save | Quit\"|Border=2");
    EXPECT_EQ(H().GetValue("B", "Caption"), "\"Save | Quit\"");
    EXPECT_EQ(H().GetValue("B", "Border"), "2");
}

TEST_F(SetupCommandTest, KeyNames) {
    // Key names are taken with or without the SDLK_ prefix and in any case, and are stored as
    // their numeric code in text.
    const std::pair<const char*, const char*> cases[] = {
        {"SDLK_UP", "273"}, {"up", "273"}, {"Up", "273"}, {"sdlk_escape", "27"}, {"9", "57"},
        {"a", "97"},        {"F15", "296"}, {"KP_ENTER", "271"}, {"euro", "321"}, {"first", "0"},
    };
    for (const auto& [value, code] : cases) {
        H().Parse("ListBox", "L", std::string("KeyUp=") + value);
        EXPECT_EQ(H().GetValue("L", "KeyUp"), code) << value;
    }
    // A bare code is refused. The message drops a leading SDLK_ from a name ("WORLD_0") but shows
    // a bare "SDLK_" as given.
    EXPECT_EQ(ErrorOf("ListBox", "KeyUp=273"), "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYUP=273)");
    EXPECT_EQ(ErrorOf("Menu", "KeyLeft=SDLK_WORLD_0"), "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYLEFT=WORLD_0)");
    EXPECT_EQ(ErrorOf("Menu", "KeyLeft=SDLK_"), "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYLEFT=SDLK_)");
    EXPECT_EQ(ErrorOf("Menu", "KeyLeft=UNDO"), "SDLK_KeyName value expected (see them in SDL.PAS)! (KEYLEFT=UNDO)");
}

TEST_F(SetupCommandTest, ValueTypes) {
    // A bare key with no = stores "Y". A negative number is accepted for CursorBlinkRate.
    H().Parse("EditBox", "E", "Background=FF0000|Transparent|PasswordChar=*|CursorBlinkRate=-3");
    EXPECT_EQ(H().GetValue("E", "Background"), "FF0000");
    EXPECT_EQ(H().GetValue("E", "Transparent"), "Y");
    EXPECT_EQ(H().GetValue("E", "PasswordChar"), "*");
    // These are the boolean spellings accepted, in any case.
    for (const char* word : {"true", "YES", "y", "i", "1", "False", "no", "N", "0"})
        EXPECT_NO_THROW(H().Parse("Menu", "M", std::string("CycleOptions=") + word)) << word;
}

TEST_F(SetupCommandTest, ErrorMessages) {
    // The RGB check wants exactly six upper-case hex digits. A doubled | is not skipped like a
    // trailing one, and its error shows "(=Y)". The quote error repeats the text in its own case.
    const std::pair<const char*, const char*> cases[] = {
        {"Background=ff0000", "RGB value expected (6 hex digits: rrggbb)! (BACKGROUND=ff0000)"},
        {"Background=FF00", "RGB value expected (6 hex digits: rrggbb)! (BACKGROUND=FF00)"},
        {"Transparent=maybe", "Boolean value expected! (TRANSPARENT=maybe)"},
        {"X=ten", "Numeric value expected! (X=ten)"},
        {"X=", "Numeric value expected! (X=)"},
        {"X=-", "Numeric value expected! (X=-)"},
        {"PasswordChar=**", "Char value expected! (PASSWORDCHAR=**)"},
        {"PasswordChar=", "Char value expected! (PASSWORDCHAR=)"},
        {"Colour=FF0000", "Unknown identifier! (COLOUR=FF0000)"},
        {"Item=x", "Unknown identifier! (ITEM=x)"},  // lists are not edit box keys
        {"X=1||Y=2", "Unknown identifier! (=Y)"},
        {"Caption=\"open", "Unterminated quotes in setup text! (Caption=\"open)"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(ErrorOf("EditBox", text), message) << text;
}

TEST_F(SetupCommandTest, ErrorStopsTheRestButKeepsWhatCameBefore) {
    // Pairs before the bad one stay stored; pairs after it are never read.
    EXPECT_THROW(H().Parse("EditBox", "E", "X=1|Y=bad|Width=5"), ESetupCommandError);
    EXPECT_EQ(H().GetValue("E", "X"), "1");
    EXPECT_FALSE(H().Exists("E", "Y"));
    EXPECT_FALSE(H().Exists("E", "Width"));
    EXPECT_THROW(H().Parse("Gadget", "G", "X=1"), EConvertError);  // unknown kind: every key is unknown
}

TEST_F(SetupCommandTest, EmptyTextAndClear) {
    // Empty text stores nothing and returns -1.
    EXPECT_EQ(H().Parse("EditBox", "E", ""), -1);
    EXPECT_EQ(H().Count(), 0);
    H().Parse("EditBox", "E", "X=1|Y=2");
    H().Parse("EditBox", "E.2", "X=1");
    H().Parse("EditBox", "F", "X=1");
    // Clear matches the control name regardless of case but only as a whole, so "E.2" and "F"
    // stay.
    H().Clear("e");
    EXPECT_FALSE(H().Exists("E", "X"));
    EXPECT_TRUE(H().Exists("E.2", "X"));
    EXPECT_TRUE(H().Exists("F", "X"));
    EXPECT_EQ(H().Count(), 2);
}

TEST(SDLKeyNames, TableHasAllNames) {
    // The table text holds 136 lines. Lookups ignore case, and unknown or empty names give an
    // empty string.
    const std::string& text = SDLKeyNamesText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 136);
    EXPECT_EQ(SDLKeyCode("backspace"), "8");
    EXPECT_EQ(SDLKeyCode("Z"), "122");
    EXPECT_EQ(SDLKeyCode("KP9"), "265");
    EXPECT_EQ(SDLKeyCode("NUMLOCK"), "300");
    EXPECT_EQ(SDLKeyCode("world_0"), "");
    EXPECT_EQ(SDLKeyCode(""), "");
}

}  // namespace
