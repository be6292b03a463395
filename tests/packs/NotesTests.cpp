// The per-map notes entry: hint, solution and par, with every other line kept.
#include <gtest/gtest.h>

#include "MapNotes.h"

TEST(MapNotes, ReadsKnownKeysAndKeepsTheRest) {
    // Keys match whatever their letter case and the spaces around the key and "=" ("Solution =
    // ..."), and spaces and tabs inside a solution are dropped, so "RRRR DDD\tLL..U " reads as
    // RRRRDDDLL..U. Only the first line of each known key is taken.
    const TMapNotes n = ParseMapNotes(
        "hint=Dig under the boulder first.\r\n"
        "Solution = RRRR DDD\tLL..U \r\n"
        "par=12\n"  // a bare line feed ends a line too
        "author=someone\r\n"
        "no key here\r\n"
        "\r\n"
        "hint=a second hint is not taken\r\n"
        "par=7");  // the last line needs no line end
    EXPECT_EQ(n.Hint, "Dig under the boulder first.");
    EXPECT_EQ(n.Solution, "RRRRDDDLL..U");
    EXPECT_EQ(n.Par, 12);
    // Other keeps the lines that were not taken in file order, with their line ends stripped; the
    // blank line is dropped, while the repeated hint and par stay.
    EXPECT_EQ(n.Other, (std::vector<std::string>{"author=someone", "no key here", "hint=a second hint is not taken",
                                                 "par=7"}));
}

TEST(MapNotes, ValuesThatDoNotFitStayAsOtherLines) {
    struct TCase {
        const char* Line;
        const char* Why;
    };
    // One byte past MaxHintLength, so the whole line must be refused rather than cut to fit.
    const std::string longHint = "hint=" + std::string(MaxHintLength + 1, 'x');
    const TCase cases[] = {
        {"hint=tab\there", "a control character cannot be printed"},
        {"hint=\x85 is no printable Latin-1", "bytes 127..159 cannot be printed"},
        {longHint.c_str(), "longer than a hint may be"},
        {"solution=RRxL", "a letter that is no key"},
        {"solution=rrdd", "keys are capital letters"},
        {"par=-3", "a par is a whole number of ticks"},
        {"par=12 ticks", "a par is only digits"},
        {"par=99999999999", "too large"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Each bad line leaves every known field at its empty value, with Par at -1, and lands in
        // Other exactly as written.
        const TMapNotes n = ParseMapNotes(std::string(c.Line) + "\r\n");
        EXPECT_TRUE(n.Hint.empty());
        EXPECT_TRUE(n.Solution.empty());
        EXPECT_EQ(n.Par, -1);
        EXPECT_EQ(n.Other, std::vector<std::string>{c.Line});
    }
    // The longest hint and Latin-1 letters are fine.
    const std::string longest(MaxHintLength, '\xE9');
    EXPECT_EQ(ParseMapNotes("hint=" + longest).Hint, longest);
}

TEST(MapNotes, FormatReadsBackTheSameNotes) {
    TMapNotes n;
    n.Hint = "Caf\xE9 = the place where the diamonds are";
    n.Solution = "RRDD..LU";
    n.Par = 0;
    n.Other = {"idea=balloons lift boulders", "hint=kept as it was"};
    const std::string text = FormatMapNotes(n);
    // Format writes hint, solution and par in that order, each ending in CR LF, then the Other
    // lines as they stand. A par of 0 is still written, so only notes with nothing in them format
    // to an empty text.
    EXPECT_EQ(text,
              "hint=Caf\xE9 = the place where the diamonds are\r\nsolution=RRDD..LU\r\npar=0\r\n"
              "idea=balloons lift boulders\r\nhint=kept as it was\r\n");
    // The hint holds a second "=", and it still reads back whole, so only the first "=" splits the
    // key from the value.
    EXPECT_EQ(ParseMapNotes(text), n);
    EXPECT_EQ(FormatMapNotes(TMapNotes{}), "");
    EXPECT_TRUE(ParseMapNotes("").Empty());
}

// start=moving is a line of its own; anything else about the start is kept as it was.
TEST(MapNotes, MovingStartReadsAndFormats) {
    // Only the first start line whose value is exactly "moving", once its spaces are trimmed, sets
    // MovingStart. The second start=moving is a repeat and stays in Other, as do "still" and the
    // capitalised "Moving".
    const TMapNotes n = ParseMapNotes("par=5\r\nstart = moving \r\nstart=moving\r\nstart=still\r\nstart=Moving\r\n");
    EXPECT_TRUE(n.MovingStart);
    EXPECT_EQ(n.Other, (std::vector<std::string>{"start=moving", "start=still", "start=Moving"}));
    TMapNotes only;
    only.MovingStart = true;
    // MovingStart alone makes the notes non-empty, so it gets a line of its own.
    EXPECT_FALSE(only.Empty());
    EXPECT_EQ(FormatMapNotes(only), "start=moving\r\n");
    EXPECT_EQ(ParseMapNotes(FormatMapNotes(only)), only);
    EXPECT_FALSE(ParseMapNotes("hint=x\r\n").MovingStart);
}

TEST(MapNotes, EntryNames) {
    EXPECT_EQ(MapNotesEntryName(1), "001.txt");
    EXPECT_EQ(MapNotesEntryName(42), "042.txt");
    EXPECT_EQ(MapNotesEntryName(999), "999.txt");
    // The number is taken modulo 1000 and written in three digits, so 1000 wraps to 000.
    EXPECT_EQ(MapNotesEntryName(1000), "000.txt");
}
