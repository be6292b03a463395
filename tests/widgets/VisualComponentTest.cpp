// The widget base: unique numbers, settings through the setup handler, the
// getters and the shared box placement rule.
#include <gtest/gtest.h>

#include <string>

#include "EditBox.h"
#include "ListBox.h"
#include "Menu.h"
#include "WidgetTestSupport.h"

class VisualComponentTest : public WidgetFixture {};

// IDs rise by one per widget, and the decimal ID is the instance name under which
// SetupCommandHandler files that widget's settings, which keeps the two widgets' keys apart.
TEST_F(VisualComponentTest, NumbersAreConsecutiveAndSettingsNeverMix) {
    auto a = std::make_unique<TEditBox>();
    auto b = std::make_unique<TEditBox>();
    EXPECT_EQ(b->ID, a->ID + 1);
    EXPECT_EQ(a->InstanceName(), std::to_string(a->ID));
    a->Setup("X=10|MaxLength=5");
    b->Setup("X=20");
    EXPECT_EQ(a->GetInt("X"), 10);
    EXPECT_EQ(b->GetInt("X"), 20);
    EXPECT_FALSE(b->Exists("MaxLength"));

    // A freed widget leaves no settings behind.
    const std::string name = a->InstanceName();
    a.reset();
    // Destroying a widget removes every setting stored under its instance name.
    EXPECT_FALSE(SetupCommandHandler->Exists(name, "X"));
    EXPECT_TRUE(b->Exists("X"));
}

TEST_F(VisualComponentTest, GettersReadTheSettings) {
    struct Case {
        std::string Value;
        int32_t Int;
    } ints[] = {{"12", 12}, {"-3", -3}, {"1.5", 0}, {"99999999999", 0}, {"-2147483648", INT32_MIN}};
    for (const Case& c : ints) {
        TEditBox w;
        w.Setup("X=" + c.Value);
        EXPECT_EQ(w.GetInt("X"), c.Int) << c.Value;
    }
    struct BoolCase {
        std::string Value;
        bool Expected;
    } bools[] = {{"i", true}, {"Yes", true}, {"TRUE", true}, {"1", true}, {"0", false}, {"N", false}};
    for (const BoolCase& c : bools) {
        TEditBox w;
        w.Setup("Transparent=" + c.Value);
        EXPECT_EQ(w.GetBool("Transparent"), c.Expected) << c.Value;
    }
    TEditBox w;
    w.Setup("PasswordChar=*");
    EXPECT_EQ(w.GetChar("PasswordChar"), '*');
    EXPECT_EQ(w.GetChar("CursorChar"), '\0');
    EXPECT_EQ(w.GetInt("Y"), 0);
    EXPECT_FALSE(w.GetBool("Transparent"));
    EXPECT_EQ(w.GetValue("Font"), "");
}

TEST_F(VisualComponentTest, SetupErrorsReachTheCallerAndEarlierItemsStay) {
    TListBox w;
    w.Dirty = false;
    // Items are applied left to right: X=5 is stored and Dirty is set, then Y=abc throws, so Width
    // is never reached.
    EXPECT_THROW(w.Setup("X=5|Y=abc|Width=7"), ESetupCommandError);
    EXPECT_TRUE(w.Dirty);
    EXPECT_EQ(w.GetInt("X"), 5);
    EXPECT_FALSE(w.Exists("Width"));
    // A key of another widget kind is unknown here.
    EXPECT_THROW(w.Setup("CycleOptions=Y"), ESetupCommandError);

    TMenu m;
    m.Setup("Item=One|Item=Two");
    // A repeated key keeps all its values in order; GetValue returns the first.
    EXPECT_EQ(m.GetValues("Item"), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(m.GetValue("Item"), "One");
}

TEST_F(VisualComponentTest, BoxPlacementByAlignment) {
    struct Case {
        std::string Align;
        int32_t Left, Top, Right, Bottom, TextX;
    } cases[] = {
        {"AlignX=center|AlignY=center|TextAlign=Center", 60, 168, 579, 311, 320},
        {"AlignX=RIGHT|AlignY=bottom|TextAlign=right", -200, 96, 319, 239, 319},
        {"AlignX=Left|AlignY=Top|TextAlign=Left", 320, 240, 839, 383, 320},
        {"AlignX=middle|TextAlign=whatever", 320, 240, 839, 383, 320},
    };
    // With Width 520 and Height 144 at (320,240): centre gives Left 320-260 = 60 and Right
    // 60+520-1 = 579. RIGHT/bottom gives -200..319 and 96..239. Left/Top, and the unknown
    // "middle", put the box's top-left corner at (320,240). TextX is the box centre, its right
    // edge or its left edge.
    for (const Case& c : cases) {
        TMenu m;
        m.Setup("X=320|Y=240|Width=520|Height=144|" + c.Align);
        m.Draw();
        EXPECT_EQ(m.Left, c.Left) << c.Align;
        EXPECT_EQ(m.Top, c.Top) << c.Align;
        EXPECT_EQ(m.Right, c.Right) << c.Align;
        EXPECT_EQ(m.Bottom, c.Bottom) << c.Align;
        EXPECT_EQ(m.TextX, c.TextX) << c.Align;
    }
}
