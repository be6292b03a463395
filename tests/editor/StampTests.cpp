// Cells taken out of a map and put back: the turns, the clipboard forms, new
// maps from the template and the map warnings, without a window.
#include <gtest/gtest.h>

#include "Blocks.h"
#include "CellStamp.h"
#include "MapTemplates.h"
#include "MapWarnings.h"
#include "PackDocument.h"

namespace {
// A stamp from rows of map characters (no bars).
TStamp Rows(std::initializer_list<const char*> rows) {
    TStamp s;
    for (const char* r : rows) {
        s.Width = static_cast<int>(std::string(r).size());
        ++s.Height;
        for (const char* c = r; *c; ++c) s.Blocks.push_back(static_cast<uint8_t>(BlockOfCode(static_cast<unsigned char>(*c))));
    }
    return s;
}
}  // namespace

// Tunnels are one-way: a left-right mirror or a half turn makes a left
// tunnel a right one; upside down they keep their way.
TEST(Stamp, FlipsAndTheHalfTurnMoveCellsAndTurnTunnels) {
    const TStamp s = Rows({"<@$", "*.>"});
    struct TCase {
        TStampTurn Turn;
        TStamp Expected;
    };
    const TCase cases[] = {{TStampTurn::FlipHorizontal, Rows({"$@>", "<.*"})},
                           {TStampTurn::FlipVertical, Rows({"*.>", "<@$"})},
                           {TStampTurn::Rotate180, Rows({"<.*", "$@>"})}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Turn));
        EXPECT_EQ(Turned(s, c.Turn), c.Expected);
        EXPECT_EQ(Turned(Turned(s, c.Turn), c.Turn), s);
    }
    EXPECT_EQ(Turned(Turned(s, TStampTurn::FlipHorizontal), TStampTurn::FlipVertical), Turned(s, TStampTurn::Rotate180));
}

// Copy, place and clear work on a rectangle of the map; what a stamp would
// put outside the map is dropped, nothing wraps round.
TEST(Stamp, CopyPlaceClearAndTurnInPlaceStayInsideTheMap) {
    TMapCells cells;
    cells.Set(0, 0, 9);
    cells.Set(1, 0, 10);
    cells.Set(0, 1, 5);
    const TCellRect area = TCellRect::Span({1, 1}, {0, 0});
    EXPECT_EQ(area, (TCellRect{0, 0, 2, 2}));
    const TStamp s = CopyStamp(cells, area);
    EXPECT_EQ(s, Rows({"%<", "* "}));
    EXPECT_EQ(TCellRect::Span({-3, 5}, {30, 40}), (TCellRect{0, 5, MapColumns, MapRows - 5}));

    const TMapCells placed = Stamped(TMapCells{}, s, {MapColumns - 1, MapRows - 1});
    int set = 0;
    for (uint8_t b : placed.Cells) set += b != 0;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(placed.Get(MapColumns - 1, MapRows - 1), 9);

    const TMapCells turned = TurnedArea(cells, area, TStampTurn::Rotate180);
    EXPECT_EQ(CopyStamp(turned, area), Rows({" *", ">%"}));
    EXPECT_EQ(turned.Get(2, 2), 0);
    EXPECT_EQ(Cleared(cells, {1, 0, 1, 2}).Get(1, 0), 0);
    EXPECT_EQ(Cleared(cells, {1, 0, 1, 2}).Get(0, 0), 9);
}

// The plain text is the map sources' row format; text from elsewhere is read
// when it is made of map characters and fits the map, and refused otherwise.
TEST(Stamp, PlainTextInTheMapSourcesRowFormat) {
    const TStamp s = Rows({" 0&@$*!", ".=%<>##"});  // every block
    EXPECT_EQ(StampText(s), "| 0&@$*!|\n|.=%<>##|\n");
    EXPECT_EQ(StampFromText(StampText(s)), s);
    EXPECT_EQ(StampFromText("\r\n|%%|\r\n|*!|\r\n\r\n"), Rows({"%%", "*!"}));
    // Without bars, short rows (their trailing blanks lost) are filled up.
    EXPECT_EQ(StampFromText("%%%\n%\n"), Rows({"%%%", "%  "}));

    const std::string wide(MapColumns + 1, '%');
    std::string tall;
    for (int i = 0; i <= MapRows; ++i) tall += "|%|\n";
    for (const std::string& bad : {std::string(), std::string("\n \n"), std::string("hello"), std::string("|%%|\n|%|\n"),
                                   wide, tall, std::string("|%\t|")})
        EXPECT_FALSE(StampFromText(bad)) << bad;
}

TEST(Stamp, PrivateBytesKeepEveryCellAndRefuseOtherData) {
    TStamp s = Rows({"#<>", "$$*"});
    s.Blocks[0] = 200;  // a cell byte the editor does not know travels as it is
    const std::string bytes = StampBytes(s);
    EXPECT_EQ(StampFromBytes(bytes), s);
    std::string wrongMagic = bytes, tooLong = bytes + "x", zeroWide = bytes, tooWide = bytes;
    wrongMagic[0] = 'X';
    zeroWide[4] = 0;
    tooWide[4] = static_cast<char>(MapColumns + 1);
    for (const std::string& bad : {wrongMagic, tooLong, bytes.substr(0, 8), zeroWide, tooWide, std::string("PWC1")})
        EXPECT_FALSE(StampFromBytes(bad)) << bad.size();
}

// A new map is ready to play: hero, exit and a diamond inside a steel border,
// named so that no two maps share a name, by the pack's author.
TEST(NewMaps, TemplateUniqueNamesAuthorAndDuplicates) {
    const TMapCells t = TemplateMapCells();
    const TMapSummary s = SummarizeMap(t);
    EXPECT_EQ(s.Players, 1);
    EXPECT_EQ(s.Exits, 1);
    EXPECT_EQ(s.Diamonds, 1);
    EXPECT_EQ(MapIssues(t, {}), "");
    for (int x = 0; x < MapColumns; ++x) EXPECT_EQ(t.Get(x, 0), 9) << x;
    for (int y = 0; y < MapRows; ++y) EXPECT_EQ(t.Get(MapColumns - 1, y), 9) << y;

    TPackDocument doc;
    TMapPack pack = TMapPack::NewPack();
    pack.PackAuthor = "Ann";
    pack.MapList = {MakeMapItem("Noname1", "Bob"), MakeMapItem("Cave", "Bob"), MakeMapItem("Cave copy", "Bob")};
    pack.Normalize();
    pack.Notes[1].Hint = "Dig.";
    doc.Reset(pack);
    ASSERT_TRUE(doc.AddMap());
    EXPECT_EQ(doc.MapItem(3), "Noname2 \001 Ann");  // Noname1 is taken
    EXPECT_EQ(doc.Current(), t);
    ASSERT_TRUE(doc.AddMap(true));
    EXPECT_EQ(doc.MapItem(4), "Noname3 \001 Ann");
    EXPECT_EQ(doc.Current(), TMapCells{});

    doc.Select(1);
    ASSERT_TRUE(doc.DuplicateSelected());
    EXPECT_EQ(doc.Selected(), 2);
    EXPECT_EQ(doc.MapItem(2), "Cave copy 2 \001 Bob");
    EXPECT_EQ(doc.Pack().Notes[2].Hint, "Dig.");
    EXPECT_EQ(doc.MapCount(), 6);
    doc.UndoStack()->undo();
    EXPECT_EQ(doc.MapCount(), 5);
    EXPECT_EQ(doc.MapItem(2), "Cave copy \001 Bob");

    // The map list's drag: one step, undone in one.
    ASSERT_TRUE(doc.MoveMapTo(4, 0));
    EXPECT_EQ(doc.MapItem(0), "Noname3 \001 Ann");
    EXPECT_EQ(doc.Selected(), 0);
    EXPECT_FALSE(doc.MoveMapTo(0, 0));
    EXPECT_FALSE(doc.MoveMapTo(0, 5));
    doc.UndoStack()->undo();
    EXPECT_EQ(doc.MapItem(4), "Noname3 \001 Ann");
    EXPECT_EQ(doc.MapItem(0), "Noname1 \001 Bob");
}

TEST(MapWarnings, SecondHeroAndHintBeyondTheGamesTwoLines) {
    TMapCells cells = TemplateMapCells();
    TMapNotes notes;
    notes.Hint = "Dig the sand under the boulder first.";
    EXPECT_EQ(MapWarnings(cells, notes), "");
    cells.Set(5, 5, 5);
    notes.Hint = std::string(100, 'a') + " " + std::string(70, 'b');  // two lines of 78 cannot hold it
    EXPECT_EQ(MapWarnings(cells, notes),
              "2 hero start places (the second one blocks the hero), hint longer than the game's two lines");
    cells.Set(2, MapRows - 2, 0);
    cells.Set(5, 5, 0);
    EXPECT_EQ(MapIssues(cells, notes), "no player start, hint longer than the game's two lines");
}
