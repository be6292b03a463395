// The pack document, its undo commands and the drawing tools, without a window.
#include <gtest/gtest.h>

#include "DrawTools.h"
#include "PackDocument.h"

namespace {

class DocumentTest : public ::testing::Test {
protected:
    TPackDocument Doc;

    void Stroke(TDrawTool& tool, uint8_t block, std::initializer_list<TCell> cells) {
        bool first = true;
        for (const TCell& c : cells) {
            if (first)
                tool.Press(Doc, c, block);
            else
                tool.Move(Doc, c);
            first = false;
        }
        tool.Release(Doc);
    }
    int CountBlock(uint8_t block, int map = -1) {
        const TMapCells& cells = map < 0 ? Doc.Current() : Doc.Pack().Maps[static_cast<size_t>(map)];
        int n = 0;
        for (uint8_t b : cells.Cells) n += b == block;
        return n;
    }
    QUndoStack& Undo() { return *Doc.UndoStack(); }
};

}  // namespace

TEST_F(DocumentTest, PencilStrokeIsOneStepWithoutGapsAndNeverOutside) {
    TPencilTool pencil;
    // A fast drag: the mouse jumps from (0, 0) to (9, 3), then leaves the map.
    Stroke(pencil, 12, {{0, 0}, {9, 3}, {25, 3}, {-4, 20}});
    EXPECT_EQ(Undo().count(), 1);
    EXPECT_EQ(Doc.Current().Get(0, 0), 12);
    EXPECT_EQ(Doc.Current().Get(9, 3), 12);
    // Every column from 0 to 19 got a cell on the way (no gaps), and the line
    // back from (25, 3) to (-4, 20) only painted the cells inside the map.
    for (int x = 0; x < MapColumns; ++x) {
        int inColumn = 0;
        for (int y = 0; y < MapRows; ++y) inColumn += Doc.Current().Get(x, y) == 12;
        EXPECT_GE(inColumn, 1) << x;
    }
    Undo().undo();
    EXPECT_EQ(CountBlock(12), 0);
    Undo().redo();
    EXPECT_EQ(Doc.Current().Get(9, 3), 12);

    // A stroke that changes nothing leaves no step.
    Stroke(pencil, 12, {{0, 0}});
    EXPECT_EQ(Undo().count(), 1);
}

TEST_F(DocumentTest, LineCellsTouchEachOther) {
    const std::vector<TCell> line = LineCells({0, 0}, {7, -3});
    ASSERT_EQ(line.front(), (TCell{0, 0}));
    ASSERT_EQ(line.back(), (TCell{7, -3}));
    for (size_t i = 1; i < line.size(); ++i) {
        EXPECT_LE(std::abs(line[i].X - line[i - 1].X), 1);
        EXPECT_LE(std::abs(line[i].Y - line[i - 1].Y), 1);
    }
    EXPECT_EQ(LineCells({3, 3}, {3, 3}).size(), 1u);
}

TEST_F(DocumentTest, UnlimitedUndoAndRedoAcrossMaps) {
    TPencilTool pencil;
    Doc.AddMap();  // selects the new map
    ASSERT_EQ(Doc.Selected(), 1);
    for (int i = 0; i < 30; ++i) {
        Doc.Select(i % 2);
        Stroke(pencil, 7, {{i % 20, i / 20}});
    }
    EXPECT_EQ(CountBlock(7, 0) + CountBlock(7, 1), 30);
    for (int i = 0; i < 31; ++i) Undo().undo();  // 30 strokes and the added map
    EXPECT_EQ(Doc.MapCount(), 1);
    EXPECT_EQ(CountBlock(7, 0), 0);
    EXPECT_FALSE(Doc.IsModified());  // back at the state it started in
    for (int i = 0; i < 31; ++i) Undo().redo();
    EXPECT_EQ(Doc.MapCount(), 2);
    EXPECT_EQ(CountBlock(7, 0), 15);
    EXPECT_EQ(CountBlock(7, 1), 15);
    // Undoing a stroke shows the map it changed.
    Doc.Select(0);
    Undo().undo();
    EXPECT_EQ(Doc.Selected(), 1);
}

TEST_F(DocumentTest, UndoingToTheSavedStateClearsModified) {
    TPencilTool pencil;
    Stroke(pencil, 3, {{1, 1}});
    Doc.MarkSaved();
    EXPECT_FALSE(Doc.IsModified());
    Stroke(pencil, 3, {{2, 2}});
    EXPECT_TRUE(Doc.IsModified());
    Undo().undo();
    EXPECT_FALSE(Doc.IsModified());
    Undo().undo();
    EXPECT_TRUE(Doc.IsModified());
}

TEST_F(DocumentTest, FillStopsAtAClosedRingAndChangesNothingOnItsOwnBlock) {
    TRectTool rect(false);
    Stroke(rect, 9, {{4, 2}, {8, 6}});
    TFillTool fill;
    Stroke(fill, 7, {{0, 0}});
    EXPECT_EQ(CountBlock(0), 9);  // the inside of the ring stays empty
    EXPECT_EQ(CountBlock(7), 240 - 25);
    const int steps = Undo().count();
    Stroke(fill, 7, {{0, 0}});
    EXPECT_EQ(Undo().count(), steps);
}

TEST_F(DocumentTest, RectangleEitherWaySetsTheSameCellsAndStaysInside) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        TRectTool rect(filled);
        rect.Press(Doc, {2, 3}, 12);
        rect.Move(Doc, {6, 7});
        EXPECT_EQ(rect.Marks().size(), filled ? 25u : 16u);
        EXPECT_EQ(CountBlock(12), 0);  // nothing is set while dragging
        rect.Release(Doc);
        const TMapCells forward = Doc.Current();
        Undo().undo();
        Stroke(rect, 12, {{6, 7}, {2, 3}});
        EXPECT_EQ(Doc.Current(), forward);
        Undo().undo();
        // Dragged beyond the map, the corner stays on the edge.
        Stroke(rect, 12, {{18, 10}, {40, 30}});
        EXPECT_EQ(CountBlock(12), 4);
        Undo().undo();
    }
}

TEST_F(DocumentTest, ScrollingWrapsAroundAndEachScrollIsAStep) {
    TPencilTool pencil;
    Stroke(pencil, 4, {{0, 0}, {5, 3}});
    const TMapCells start = Doc.Current();
    Doc.Scroll(TScrollDirection::Left);
    EXPECT_EQ(Doc.Current().Get(19, 0), 4);
    for (int i = 1; i < 20; ++i) Doc.Scroll(TScrollDirection::Left);
    EXPECT_EQ(Doc.Current(), start);
    Doc.Scroll(TScrollDirection::Up);
    Undo().undo();
    EXPECT_EQ(Doc.Current(), start);
}

TEST_F(DocumentTest, MapListOperationsAreStepsThatKeepEachMapWhole) {
    TPencilTool pencil;
    Stroke(pencil, 5, {{0, 0}});
    Doc.SetMapProperties(" First ", " Ann ", "Go right.");
    ASSERT_TRUE(Doc.AddMap());
    ASSERT_TRUE(Doc.AddMap());
    EXPECT_EQ(Doc.Selected(), 2);  // Add selects the new map
    EXPECT_EQ(Doc.MapItem(1), "Noname1 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.MapItem(2), "Noname2 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.RemoveMap(), TPackDocument::TRemoveResult::Removed);  // removes the new map, not the first
    EXPECT_EQ(Doc.MapCount(), 2);
    EXPECT_EQ(Doc.Selected(), 1);

    Doc.Select(0);
    EXPECT_FALSE(Doc.MoveUp());
    ASSERT_TRUE(Doc.MoveDown());
    EXPECT_EQ(Doc.Selected(), 1);
    EXPECT_EQ(Doc.MapItem(1), "First \001 Ann");
    EXPECT_EQ(Doc.Pack().Notes[1].Hint, "Go right.");  // the notes move with their map
    EXPECT_EQ(Doc.Pack().Maps[1].Get(0, 0), 5);

    Undo().undo();  // the move
    EXPECT_EQ(Doc.MapItem(0), "First \001 Ann");
    EXPECT_EQ(Doc.Pack().Notes[0].Hint, "Go right.");
    Undo().undo();  // the removal: Noname2 comes back, selected
    ASSERT_EQ(Doc.MapCount(), 3);
    EXPECT_EQ(Doc.MapItem(2), "Noname2 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.Selected(), 2);
    Undo().undo();
    Undo().undo();  // both adds
    EXPECT_EQ(Doc.MapCount(), 1);
    EXPECT_EQ(Doc.NextNonameNumber, 1);
    Undo().undo();  // the properties
    EXPECT_EQ(Doc.MapItem(0), "Noname0 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.Pack().Notes[0].Hint, "");

    Doc.Reset(TMapPack::NewPack());
    EXPECT_EQ(Doc.RemoveMap(), TPackDocument::TRemoveResult::LastMap);
    EXPECT_EQ(Undo().count(), 0);
}

TEST_F(DocumentTest, PackHoldsAtMost999Maps) {
    for (int i = 1; i < MaxMapsInPack; ++i) ASSERT_TRUE(Doc.AddMap());
    EXPECT_FALSE(Doc.AddMap());
    EXPECT_EQ(Doc.MapCount(), MaxMapsInPack);
}

TEST_F(DocumentTest, PropertiesAreTrimmedFitOneLineAndSameValuesAreNoStep) {
    Doc.SetMapProperties("  a\r\nb  ", std::string(300, 'x'), std::string(300, 'h'));
    EXPECT_EQ(Doc.MapItem(0), "a  b \001 " + std::string(MaxTextLength, 'x'));
    EXPECT_EQ(Doc.Pack().Notes[0].Hint, std::string(MaxHintLength, 'h'));
    Doc.SetPackProperties(" Caves ", " Ann ");
    EXPECT_EQ(Doc.Pack().PackName, "Caves");
    EXPECT_EQ(Doc.Pack().PackAuthor, "Ann");
    const int steps = Undo().count();
    Doc.SetPackProperties("Caves", "Ann");
    EXPECT_EQ(Undo().count(), steps);
    Undo().undo();
    EXPECT_EQ(Doc.Pack().PackName, "");
}
