// The editing operations and drawing tools, without a window.
#include <gtest/gtest.h>

#include "DrawTools.h"
#include "PackDocument.h"

namespace {

class DocumentTest : public ::testing::Test {
protected:
    TPackDocument Doc;
    TToolState State;

    void Stroke(TDrawTool& tool, std::initializer_list<TCell> cells) {
        bool first = true;
        for (const TCell& c : cells) {
            if (first)
                tool.MouseDown(Doc, State, c);
            else
                tool.MouseMove(Doc, State, c);
            first = false;
        }
        tool.MouseUp(Doc, State);
    }
    int CountBlock(uint8_t block) {
        int n = 0;
        for (uint8_t b : Doc.Current().Cells) n += b == block;
        return n;
    }
};

}  // namespace

TEST_F(DocumentTest, PencilTakesOneSnapshotPerStroke) {
    TPencilTool pencil;
    State.SelectedBlock = 12;
    Stroke(pencil, {{0, 0}, {1, 0}, {2, 0}, {2, 1}});
    EXPECT_EQ(Doc.Undo.Size(), 1u);
    EXPECT_EQ(CountBlock(12), 4);

    // Pressing again on the cell painted last, without releasing, paints nothing.
    pencil.MouseDown(Doc, State, {5, 5});
    pencil.MouseDown(Doc, State, {5, 5});
    EXPECT_EQ(Doc.Undo.Size(), 2u);
    pencil.MouseUp(Doc, State);
    // After the release the same cell paints and takes a snapshot again.
    pencil.MouseDown(Doc, State, {5, 5});
    EXPECT_EQ(Doc.Undo.Size(), 3u);
    pencil.MouseUp(Doc, State);

    ASSERT_TRUE(Doc.UndoLast());
    ASSERT_TRUE(Doc.UndoLast());
    ASSERT_TRUE(Doc.UndoLast());
    EXPECT_EQ(CountBlock(12), 0);
    EXPECT_FALSE(Doc.UndoLast());
}

TEST_F(DocumentTest, UndoKeepsTheNewestSixteen) {
    TPencilTool pencil;
    State.SelectedBlock = 7;
    for (int i = 0; i < 17; ++i) Stroke(pencil, {{i, 0}});
    EXPECT_EQ(Doc.Undo.Size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(Doc.UndoLast());
    EXPECT_FALSE(Doc.UndoLast());
    EXPECT_EQ(CountBlock(7), 1);  // the first stroke's snapshot was dropped
    EXPECT_EQ(Doc.Current().Get(0, 0), 7);
}

TEST_F(DocumentTest, FillStopsAtAClosedRing) {
    TRectTool rect(false);
    State.SelectedBlock = 12;
    Stroke(rect, {{5, 3}, {9, 7}});  // ring around 3 x 3 empty cells
    TFillTool fill;
    State.SelectedBlock = 7;
    Stroke(fill, {{0, 0}});
    EXPECT_EQ(Doc.Current().Get(7, 5), 0);
    EXPECT_EQ(CountBlock(0), 9);
    EXPECT_EQ(CountBlock(12), 16);
    EXPECT_EQ(CountBlock(7), 240 - 25);

    const TMapCells before = Doc.Current();
    Stroke(fill, {{1, 1}});  // already sand: nothing changes
    EXPECT_EQ(Doc.Current(), before);
}

TEST_F(DocumentTest, RectangleEitherWaySetsTheSameCells) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "outline");
        TRectTool rect(filled);
        State.SelectedBlock = 9;
        Doc.NewPack();
        Stroke(rect, {{2, 2}, {4, 3}, {6, 5}});
        const TMapCells forward = Doc.Current();
        Doc.NewPack();
        Stroke(rect, {{6, 5}, {3, 3}, {2, 2}});
        EXPECT_EQ(Doc.Current(), forward);
        EXPECT_EQ(CountBlock(9), filled ? 20 : 14);

        Doc.NewPack();
        rect.MouseDown(Doc, State, {8, 8});
        EXPECT_EQ(rect.Marks(State).size(), 1u);
        rect.MouseUp(Doc, State);
        EXPECT_EQ(CountBlock(9), 1);
        EXPECT_TRUE(rect.Marks(State).empty());
    }
}

TEST_F(DocumentTest, ScrollingWrapsAround) {
    Doc.Current().Set(0, 0, 12);
    Doc.Current().Set(19, 11, 4);
    Doc.Current().Set(3, 4, 1);
    const TMapCells start = Doc.Current();

    Doc.Scroll(TScrollDirection::Left);
    EXPECT_EQ(Doc.Current().Get(19, 0), 12);
    Doc.Scroll(TScrollDirection::Right);
    EXPECT_EQ(Doc.Current(), start);
    Doc.Scroll(TScrollDirection::Up);
    EXPECT_EQ(Doc.Current().Get(0, 11), 12);
    EXPECT_EQ(Doc.Current().Get(19, 10), 4);
    Doc.Scroll(TScrollDirection::Down);
    EXPECT_EQ(Doc.Current(), start);

    for (int i = 0; i < 20; ++i) Doc.Scroll(TScrollDirection::Left);
    EXPECT_EQ(Doc.Current(), start);
    for (int i = 0; i < 12; ++i) Doc.Scroll(TScrollDirection::Down);
    EXPECT_EQ(Doc.Current(), start);
}

TEST_F(DocumentTest, MapListOperations) {
    EXPECT_EQ(Doc.RemoveMap(), TPackDocument::TRemoveResult::LastMap);
    ASSERT_TRUE(Doc.AddMap());
    ASSERT_TRUE(Doc.AddMap());
    EXPECT_EQ(Doc.Pack.MapList[1], "Noname1 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.Pack.MapList[2], "Noname2 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.Selected, 0);

    Doc.Current().Set(0, 0, 3);
    EXPECT_FALSE(Doc.MoveUp());
    EXPECT_TRUE(Doc.MoveDown());
    EXPECT_EQ(Doc.Selected, 1);
    EXPECT_EQ(Doc.Pack.MapList[1], "Noname0 \001 Mr. Anonymous");
    EXPECT_EQ(Doc.Pack.Maps[1].Get(0, 0), 3);

    Doc.Select(2);
    EXPECT_EQ(Doc.RemoveMap(), TPackDocument::TRemoveResult::Removed);
    EXPECT_EQ(Doc.Selected, 1);  // the removed one was last: the new last is selected
    EXPECT_EQ(Doc.Pack.Maps.size(), 2u);
    EXPECT_EQ(Doc.Pack.MapList.size(), 2u);
}

TEST_F(DocumentTest, PackHoldsAtMost999Maps) {
    for (int i = 1; i < MaxMapsInPack; ++i) ASSERT_TRUE(Doc.AddMap());
    EXPECT_FALSE(Doc.AddMap());
    EXPECT_EQ(Doc.Pack.Maps.size(), 999u);
}

TEST_F(DocumentTest, PropertiesAreTrimmedAndFitOneLine) {
    Doc.SetMapProperties("  Cave  ", std::string(300, 'a'));
    EXPECT_EQ(Doc.Pack.MapList[0], "Cave \001 " + std::string(251, 'a'));
    Doc.SetPackProperties(" Pack\r\n", " Me ");
    EXPECT_EQ(Doc.Pack.PackName, "Pack");
    EXPECT_EQ(Doc.Pack.PackAuthor, "Me");
}
