// The edit box: typing rules, the shown text, drawing with the blinking
// cursor, and the self-contained input loop.
#include <gtest/gtest.h>

#include <string>

#include "EditBox.h"
#include "WidgetTestSupport.h"

namespace {
// The new-player edit box of the game.
const char* const kNewPlayer[] = {"X=0|Y=240|Width=640|Height=30|AlignX=Left|AlignY=Top",
                                  "Font=0|TextAlign=Center|TextOffsetY=0|TextCase=Normal",
                                  "MaxLength=16|Background=000000|Transparent=0", "CursorChar=.|CursorBlinkRate=30"};

void Type(const std::string& keys) {
    for (char c : keys) BufferKey(static_cast<uint8_t>(c));
}

// ProcessKeys until the key buffer is empty.
void TakeAll(TEditBox& box) {
    while (KeyReadIndex != KeyWriteIndex) box.ProcessKeys();
}
}  // namespace

class EditBoxTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        AddFonts();
        for (const char* s : kNewPlayer) Box.Setup(s);
    }
    TEditBox Box;
};

TEST_F(EditBoxTest, MaxLengthLimitsTheText) {
    Type("ABCDEFGHIJKLMNOPQ");
    TakeAll(Box);
    EXPECT_EQ(Box.Text, "ABCDEFGHIJKLMNOP");
    EXPECT_FALSE(Box.Done);
    // Backspace makes room again; Backspace on an empty text does nothing.
    Type("\b" "Z");
    TakeAll(Box);
    EXPECT_EQ(Box.Text, "ABCDEFGHIJKLMNOZ");
    Box.Text.clear();
    Type("\b\b");
    TakeAll(Box);
    EXPECT_EQ(Box.Text, "");
}

TEST_F(EditBoxTest, TextCaseAndCharacterClasses) {
    struct Case {
        std::string Setting, Typed, Stored;
    } cases[] = {
        {"TextCase=UPPER", "a", "A"},
        {"TextCase=upper", "aZ1 ", "AZ1 "},
        {"TextCase=Lower", "AbC", "abc"},
        {"TextCase=Normal", "aB", "aB"},
        // Control characters are ignored; bytes from 127 up are text.
        {"TextCase=Normal", "a\x01\t\x1f" "b\x7f\xe9", "ab\x7f\xe9"},
        // A 0 drops the byte after it.
        {"TextCase=Normal", std::string("x\0yz", 4), "xz"},
    };
    for (const Case& c : cases) {
        TEditBox box;
        box.Setup("MaxLength=16|" + c.Setting);
        ClearKeyBuffer();
        Type(c.Typed);
        TakeAll(box);
        EXPECT_EQ(box.Text, c.Stored) << c.Setting;
    }
}

TEST_F(EditBoxTest, ReturnAndEscapeFinishWithoutMaxLength) {
    for (char end : {'\r', '\x1b'}) {
        TEditBox box;
        box.Setup("Font=0");
        ClearKeyBuffer();
        Type(std::string("abc") + end + "d");
        TakeAll(box);
        EXPECT_EQ(box.Text, "");
        EXPECT_TRUE(box.Done);
    }
    EXPECT_EQ(Box.ShownText(), "");
}

TEST_F(EditBoxTest, PasswordCharacterHidesTheText) {
    Box.Setup("PasswordChar=*");
    Box.Text = "abc";
    Box.Draw();
    EXPECT_EQ(Box.ShownText(), "***");
    EXPECT_EQ(Box.PasswordChar, '*');
}

TEST_F(EditBoxTest, KeyEventsFromTheVideoLayer) {
    PushKey(SDLK_h, true, KMOD_LSHIFT);
    PushKey(SDLK_h, false);
    PushKey(SDLK_i);
    PushKey(SDLK_UP);  // no character
    PushKey(SDLK_1);
    for (int i = 0; i < 5; ++i) Box.ProcessKeys();
    EXPECT_EQ(Box.Text, "Hi1");
}

TEST_F(EditBoxTest, RunLoopsUntilReturn) {
    PushKey(SDLK_o);
    PushKey(SDLK_k);
    PushKey(SDLK_RETURN);
    Box.Active = true;
    Box.Run();
    EXPECT_EQ(Box.Text, "ok");
    EXPECT_TRUE(Box.Done);
    EXPECT_GE(FramesFlipped, 3u);
}

TEST_F(EditBoxTest, DrawsBoxTextAndBlinkingCursor) {
    Box.Setup("Background=402000|CursorBlinkRate=4");
    Box.Text = "ab";
    Box.Active = true;
    // Centred at x 320: the two 8-pixel blocks cover 312..327; rows 247..262
    // ((30 - 16) div 2 below the top at 240). The cursor follows at 328.
    const uint32_t bg = Rgb(0x40, 0x20, 0);
    const bool visible[] = {true, true, false, false, true};
    for (bool cursorShown : visible) {
        ClearScreen(0, 0, 0);
        Box.Draw();
        EXPECT_TRUE(Filled(0, 240, 311, 269, bg));
        EXPECT_TRUE(Filled(312, 247, 327, 262, kFont0Color));
        EXPECT_TRUE(Filled(328, 247, 335, 262, cursorShown ? kFont0Color : bg));
        EXPECT_TRUE(Filled(336, 240, 639, 269, bg));
        EXPECT_EQ(Pixel(0, 239), 0u);
        EXPECT_EQ(Pixel(0, 270), 0u);
    }
    // Inactive: no cursor.
    Box.Active = false;
    Box.BlinkCounter = 0;
    Box.Draw();
    EXPECT_TRUE(Filled(328, 247, 335, 262, bg));
}

TEST_F(EditBoxTest, CursorPositionFollowsTheAlignment) {
    struct Case {
        std::string Align;
        int CursorX, ClearX;  // where the cursor starts; a pixel outside text and cursor
    } cases[] = {{"TextAlign=Left", 16, 24}, {"TextAlign=Right", 639, 622}};
    for (const Case& c : cases) {
        TEditBox box;
        box.Setup(std::string(kNewPlayer[0]) + "|Font=0|MaxLength=4|" + c.Align);
        box.Text = "ab";
        box.Active = true;
        ClearScreen(0, 0, 0);
        box.Draw();
        EXPECT_EQ(Pixel(c.CursorX, 250), kFont0Color) << c.Align;
        EXPECT_EQ(Pixel(c.ClearX, 250), 0u) << c.Align;
    }
}

TEST_F(EditBoxTest, TransparentBoxKeepsWhatIsBehindIt) {
    TLogCapture cap;
    Box.Setup("Transparent=Y");
    ClearScreen(255, 0, 0);
    Box.Draw();
    EXPECT_EQ(Pixel(0, 240), Rgb(255, 0, 0));
    EXPECT_TRUE(cap.Contains("< Trace > *** Y"));
    EXPECT_TRUE(cap.Contains("< Trace > ++Transparent++"));
}

TEST_F(EditBoxTest, BoxLeftOfTheScreenWrapsAround) {
    TEditBox box;
    box.Setup("X=-10|Y=5|Width=20|Height=10");
    box.Draw();
    EXPECT_EQ(box.BoxLeft, 65526);
    EXPECT_EQ(box.BoxRight, 9);
    EXPECT_EQ(box.BoxTop, 5);
}

TEST_F(EditBoxTest, MissingFontAndOddBlinkRatesDrawWithoutText) {
    TEditBox box;
    box.Setup("X=0|Y=0|Width=40|Height=20|Font=7|Background=102030|MaxLength=3|CursorBlinkRate=0");
    box.Active = true;
    box.Text = "abc";
    for (int i = 0; i < 3; ++i) box.Draw();
    EXPECT_EQ(box.Font, nullptr);
    EXPECT_EQ(box.TextY, 10);  // a missing font counts as 0 pixels high
    EXPECT_TRUE(Filled(0, 0, 39, 19, Rgb(0x10, 0x20, 0x30)));
}

// The framed field with a block cursor: the frame lies on the box's edge, the
// block is as wide as an M and as high as the font, one pixel after the text,
// in its own colour, and it blinks like the character cursor.
TEST_F(EditBoxTest, FramedFieldWithABlockCursor) {
    TEditBox box;
    box.Setup("X=160|Y=232|Width=320|Height=40|AlignX=Left|AlignY=Top|Font=0|TextAlign=Center|MaxLength=16");
    box.Setup("Background=101010|Frame=C0C0C0|CursorBlock=Y|CursorColor=FFC040|CursorBlinkRate=4|CursorChar=.");
    box.Text = "ab";
    box.Active = true;
    const uint32_t frame = Rgb(0xC0, 0xC0, 0xC0), fill = Rgb(0x10, 0x10, 0x10), block = Rgb(0xFF, 0xC0, 0x40);
    // Text 312..327 on rows 244..259; the block 329..336.
    for (bool shown : {true, true, false, false}) {
        ClearScreen(0, 0, 0);
        box.Draw();
        EXPECT_TRUE(Filled(160, 232, 479, 232, frame));
        EXPECT_TRUE(Filled(160, 271, 479, 271, frame));
        EXPECT_TRUE(Filled(160, 232, 160, 271, frame));
        EXPECT_TRUE(Filled(479, 232, 479, 271, frame));
        EXPECT_EQ(Pixel(159, 250), 0u);
        EXPECT_TRUE(Filled(312, 244, 327, 259, kFont0Color));
        EXPECT_TRUE(Filled(328, 244, 328, 259, fill));
        EXPECT_TRUE(Filled(329, 244, 336, 259, shown ? block : fill));
        EXPECT_TRUE(Filled(337, 244, 340, 259, fill));
    }
}
