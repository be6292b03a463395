/*
 * Checks the shared text and number routines. They cover line reading from streams, hex and
 * decimal conversion that raises EConvertError, padding and hex formatting, trimming, repeated
 * replacement, counting from the right and comma-list lookup. The test also covers the check
 * functions for numbers, colours and extensions, and two small containers: TStack, which logs
 * underflow instead of failing, and TFIFOStringList, which hands out the oldest item first.
 */
#include <gtest/gtest.h>

#include "Logger.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
// Reads count lines whether or not the stream holds that many; reads past the end come back empty.
std::vector<std::string> AllLines(TStream& s, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(ReadLine(s));
    return lines;
}
}  // namespace

TEST(ReadLine, SplitsOnLineFeedAndDropsOneCarriageReturn) {
    const uint8_t bytes[] = {97, 13, 10, 10, 98};
    TMemoryStream s(bytes, sizeof bytes);
    // CR LF ends "a", a lone LF gives an empty line, "b" ends at end of stream, and further reads
    // give "".
    EXPECT_EQ(AllLines(s, 5), (std::vector<std::string>{"a", "", "b", "", ""}));
}

TEST(ReadLine, LongLinesAndCrLfAcrossTheBlockBoundary) {
    // The CR is the last byte of the first 512-byte block, the LF the first of the next.
    for (size_t length : {600u, 511u, 512u, 1100u}) {
        std::string text(length, 'x');
        text += "\r\nnext";
        TMemoryStream s(text.data(), text.size());
        EXPECT_EQ(ReadLine(s), std::string(length, 'x')) << length;
        // ReadLine works in 512-byte blocks, yet the position ends just past the LF at length + 2,
        // so the next read starts at "next".
        EXPECT_EQ(s.Position(), static_cast<int64_t>(length + 2)) << length;
        EXPECT_EQ(ReadLine(s), "next");
    }
}

TEST(ReadLine, LastLineWithoutLineFeedKeepsItsCarriageReturn) {
    const std::string text = "one\ntwo\r";
    TMemoryStream s(text.data(), text.size());
    EXPECT_EQ(ReadLine(s), "one");
    // A CR is dropped only before an LF, so the final "\r" stays.
    EXPECT_EQ(ReadLine(s), "two\r");
    EXPECT_EQ(ReadLine(s), "");
}

TEST(HexToInt, ConvertsAndRejects) {
    EXPECT_EQ(HexToInt("ff"), 255u);
    EXPECT_EQ(HexToInt(""), 0u);
    EXPECT_EQ(HexToInt("FFFFFFFF"), 0xFFFFFFFFu);
    // "100000001" has nine digits; the top one falls off.
    EXPECT_EQ(HexToInt("100000001"), 1u);  // wraps modulo 2^32
    try {
        HexToInt("1g");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        // The message shows the input in upper case.
        EXPECT_STREQ(e.what(), "Not a hexadecimal expression! ('1G')");
    }
    // The NUL inside the string is rejected, so the whole string length is checked.
    EXPECT_THROW(HexToInt(std::string("1\0", 2)), EConvertError);
}

TEST(StrToInt, AcceptsSignedDecimalsOnly) {
    const struct {
        const char* text;
        int value;
    } good[] = {{"0", 0}, {"  42", 42}, {"-7", -7}, {"+5", 5}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    // Leading blanks are accepted but a trailing one is not, and out-of-range values are rejected.
    for (const char* bad : {"", "-", "12a", "1 ", "2147483648", "-2147483649", "99999999999999999999"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
}

TEST(NumberFormatting, HexAndPadding) {
    EXPECT_EQ(IntToHex(0), "00");
    EXPECT_EQ(IntToHex(5), "05");
    EXPECT_EQ(IntToHex(291), "0123");
    // IntToHex pads to an even digit count: 0x123 gives "0123" and 0xABCDE gives "0ABCDE".
    EXPECT_EQ(IntToHex(0xABCDE), "0ABCDE");
    EXPECT_EQ(IntToHexPadded(0x1F, 8), "0000001F");
    // A number longer than the width is not cut.
    EXPECT_EQ(IntToStrPad(1000, 3, '0'), "1000");
    EXPECT_EQ(IntToStrPad(7, 3, '0'), "007");
    EXPECT_EQ(IntToStrPad(1, 3, ' '), "  1");
    EXPECT_EQ(StringOfChar('x', 0), "");
    EXPECT_EQ(StringOfChar('x', 3), "xxx");
}

TEST(TextRoutines, TrimCountReplaceAndRPos) {
    // Only spaces are trimmed, so the trailing tab stays.
    EXPECT_EQ(TrimSpaces("  a b \t "), "a b \t");
    EXPECT_EQ(TrimLeftSpaces("  a "), "a ");
    EXPECT_EQ(TrimRightSpaces("  a "), "  a");
    EXPECT_EQ(TrimSpaces("   "), "");
    // The count wraps at 256: 300 a's give 44.
    EXPECT_EQ(CountChar('a', std::string(300, 'a')), 300 % 256);
    EXPECT_EQ(ReplaceAll("a++b+", "+", ""), "ab");
    EXPECT_EQ(ReplaceAll("aaab", "ab", "b"), "b");  // passes repeat until nothing changes
    // Positions are 1-based and counted from the right: the dots are at 4 and 2, and a third
    // occurrence gives 0.
    EXPECT_EQ(RPos(".", "a.b.c", 1), 4);
    EXPECT_EQ(RPos(".", "a.b.c", 2), 2);
    EXPECT_EQ(RPos(".", "a.b.c", 3), 0);
}

TEST(LookupPair, MatchesAndDefaults) {
    struct Case {
        const char *key, *list;
        bool ignoreCase;
        const char* expected;
    } cases[] = {
        {"center", "CENTER,1,RIGHT,2,0", true, "1"},
        {"LEFT", "CENTER,1,RIGHT,2,0", true, "0"},
        {"center", "CENTER,1,RIGHT,2,0", false, "0"},
        {"X", "A,1,B,2", true, "2"},
        {"X", "A,1,B,2,9", true, "9"},
        {"FNT", "BMP,1,GSD,2,QVR,3,TGA,4,0", true, "0"},
    };
    // A missing key gets the list's final item, so "X" in "A,1,B,2" returns "2". With case
    // sensitivity on, "center" misses "CENTER".
    for (const Case& c : cases) EXPECT_EQ(LookupPair(c.key, c.list, c.ignoreCase), c.expected) << c.key << " in " << c.list;
}

TEST(TextRoutines, NumbersColoursAndExtensions) {
    EXPECT_TRUE(IsNumber("-12.5"));
    EXPECT_FALSE(IsNumber("-"));
    EXPECT_FALSE(IsNumber(""));
    EXPECT_FALSE(IsNumber("1a"));
    EXPECT_TRUE(IsHexRGB("FF00AA"));
    // Only six upper-case hex digits count as a colour.
    EXPECT_FALSE(IsHexRGB("ff00aa"));
    EXPECT_FALSE(IsHexRGB("FF00A"));
    uint8_t r, g, b;
    // The text is trimmed and read right-aligned, so " ff " is 0x0000FF and only blue is 255.
    HexToRGB(" ff ", r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(AddDefaultExt("logo", "tga"), "logo.tga");
    EXPECT_EQ(AddDefaultExt("logo", ".tga"), "logo.tga");
    EXPECT_EQ(AddDefaultExt("pic.bmp", "tga"), "pic.bmp");
    // A name that already ends in the extension text is kept even without a dot, while a leading
    // dot does not count as an extension.
    EXPECT_EQ(AddDefaultExt("mytga", "tga"), "mytga");
    EXPECT_EQ(AddDefaultExt(".x", "tga"), ".x.tga");
    // 0xB7 is 1011 0111, which has six set bits.
    EXPECT_EQ(BitCount(0xB7), 6);
}

TEST(TStack, PushPopAndUnderflow) {
    TLogCapture cap;
    TStack stack;
    stack.Push4(-2);
    EXPECT_EQ(stack.Size(), 4);
    EXPECT_EQ(stack.Pop4(), -2);
    // Popping an empty stack returns 0 and writes the underflow message to the log.
    EXPECT_EQ(stack.Pop4(), 0);
    EXPECT_TRUE(cap.Contains("[StackUnit, TStack.Pop4] Stack underflow!"));
}

TEST(TFIFOStringList, TakesOldestFirst) {
    TFIFOStringList list;
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.Get(), "a");
    EXPECT_EQ(list.Get(), "b");
    // An empty list yields "".
    EXPECT_EQ(list.Get(), "");
}
