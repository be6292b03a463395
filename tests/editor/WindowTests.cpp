// The real editor window on the offscreen platform, driven with mouse and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Logger.h"
#include "MainForm.h"
#include "PackMessages.h"
#include "Parameters.h"

namespace fs = std::filesystem;

namespace {

// Answers every question from a script and records what the window said.
class TScriptedDialogs : public TEditorDialogs {
public:
    std::vector<std::string> Errors, Infos, Questions;
    std::vector<std::string> FileNames;  // answers of the file dialogs, in order
    bool YesNo = true, OkCancel = true;
    TSaveAnswer SaveAnswer = TSaveAnswer::Discard;
    std::string PropsName, PropsAuthor, LastCaption;

    void Error(QWidget*, const std::string& t) override { Errors.push_back(t); }
    void Information(QWidget*, const std::string& t) override { Infos.push_back(t); }
    bool AskYesNo(QWidget*, const std::string& t) override { return Questions.push_back(t), YesNo; }
    bool AskOkCancel(QWidget*, const std::string& t) override { return Questions.push_back(t), OkCancel; }
    TSaveAnswer AskSaveChanges(QWidget*, const std::string& t) override {
        Questions.push_back(t);
        return SaveAnswer;
    }
    std::optional<std::string> SaveFileName(QWidget*) override { return NextName(); }
    std::optional<std::string> OpenFileName(QWidget*) override { return NextName(); }
    bool EditProperties(QWidget*, const std::string& caption, std::string& name, std::string& author) override {
        LastCaption = caption;
        if (PropsName.empty()) return false;
        name = PropsName;
        author = PropsAuthor;
        return true;
    }

private:
    std::optional<std::string> NextName() {
        if (FileNames.empty()) return std::nullopt;
        std::string n = FileNames.front();
        FileNames.erase(FileNames.begin());
        return n;
    }
};

class EditorWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "editorwindow_tests";
        static char* argv[] = {name, nullptr};
        // Never a real display, whatever the environment says.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qApp) new QApplication(argc, argv);
        if (!Coder) Code1732UnitStart();
    }

    void SetUp() override {
        Folder = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name()).string() + "/";
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        Form = std::make_unique<TMainForm>();
        auto d = std::make_unique<TScriptedDialogs>();
        Dialogs = d.get();
        Form->SetDialogs(std::move(d));
        Form->SetEditorFolder(Folder);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override {
        Form->Document().Modified = false;
        Form->close();
        Form.reset();
    }

    QPoint CellCentre(int x, int y) { return {x * 32 + 16, y * 32 + 16}; }
    void Press(int x, int y) { QTest::mousePress(Form->PaintBox(), Qt::LeftButton, {}, CellCentre(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(Form->PaintBox(), CellCentre(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(Form->PaintBox(), Qt::LeftButton, {}, CellCentre(x, y)); }
    void Drag(TCell from, TCell to) {
        Press(from.X, from.Y);
        Move(to.X, to.Y);
        Release(to.X, to.Y);
    }
    void ChooseBlock(int block) { Form->BlockAction(block)->trigger(); }
    void ChooseMode(int mode) { Form->ModeAction(mode)->trigger(); }
    void Click(const char* button) { QTest::mouseClick(Form->Button(button), Qt::LeftButton); }
    TMapCells& Map() { return Form->Document().Current(); }
    int Count(uint8_t block) {
        int n = 0;
        for (uint8_t b : Map().Cells) n += b == block;
        return n;
    }
    void WriteScript(const std::string& name) {
        const std::string path = Folder + name;
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << Folder << name
                            << ".args.tmp\"\npwd >> \"" << Folder << name << ".args.tmp\"\nmv \"" << Folder << name
                            << ".args.tmp\" \"" << Folder << name << ".args\"\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // The arguments the fake program recorded (the last line is its working folder).
    std::vector<std::string> RecordedArgs(const std::string& name) {
        const std::string path = Folder + name + ".args";
        for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> lines;
        std::ifstream f(path);
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        return lines;
    }

    std::string Folder;
    std::unique_ptr<TMainForm> Form;
    TScriptedDialogs* Dialogs = nullptr;
};

}  // namespace

TEST_F(EditorWindow, StartsWithOneUntitledMapAndTheToolBarInOrder) {
    EXPECT_EQ(Form->windowTitle(), "Pebblewick Map Editor - Untitled.pw[*]");
    ASSERT_EQ(Form->MapListBox()->count(), 1);
    EXPECT_EQ(Form->Document().Pack.MapList[0], "Noname0 \001 Mr. Anonymous");
    EXPECT_TRUE(Form->ModeAction(0)->isChecked());
    EXPECT_EQ(Form->PaintBox()->geometry(), QRect(8, 42, 640, 384));

    const auto actions = Form->MainToolBar()->actions();
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12};
    for (int pos = 0; pos < 13; ++pos) EXPECT_EQ(actions[pos], Form->BlockAction(order[pos])) << pos;
    EXPECT_EQ(Form->BlockAction(7)->toolTip(), "Sand. Prevents everything from falling down. You can eat it.");
    EXPECT_EQ(Form->Button("PPrps")->toolTip(), "Map pack properties");
}

TEST_F(EditorWindow, PencilStrokeTakesOneSnapshot) {
    ChooseBlock(12);
    Press(0, 0);
    Move(1, 0);
    Move(2, 0);
    Move(2, 1);
    Release(2, 1);
    EXPECT_EQ(Count(12), 4);
    EXPECT_EQ(Map().Get(2, 1), 12);
    EXPECT_EQ(Form->Document().Undo.Size(), 1u);
    EXPECT_TRUE(Form->isWindowModified());

    Press(3, 3);  // a second stroke, another snapshot
    Release(3, 3);
    EXPECT_EQ(Form->Document().Undo.Size(), 2u);
}

TEST_F(EditorWindow, SeventeenStrokesThenSeventeenUndos) {
    ChooseBlock(7);
    for (int i = 0; i < 17; ++i) {
        Press(i, 5);
        Release(i, 5);
    }
    EXPECT_EQ(Count(7), 17);
    for (int i = 0; i < 17; ++i) QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(7), 1);  // the 16 newest strokes undone, the 17th undo does nothing
    EXPECT_EQ(Map().Get(0, 5), 7);

    // Choosing another map empties the undo stack.
    Click("Add");
    Press(0, 0);
    Release(0, 0);
    Form->MapListBox()->setCurrentRow(1);
    EXPECT_EQ(Form->Document().Undo.Size(), 0u);
}

TEST_F(EditorWindow, FillStopsAtAClosedRing) {
    ChooseBlock(9);
    ChooseMode(2);
    Drag({4, 2}, {8, 6});
    EXPECT_EQ(Count(9), 16);
    ChooseBlock(7);
    ChooseMode(1);
    Press(0, 0);
    Release(0, 0);
    EXPECT_EQ(Count(0), 9);  // the inside of the ring stays empty
    EXPECT_EQ(Map().Get(6, 4), 0);
    EXPECT_EQ(Count(7), 240 - 25);
}

TEST_F(EditorWindow, RectangleDraggedEitherWaySetsTheSameCells) {
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        ChooseBlock(12);
        ChooseMode(mode);
        Press(2, 3);
        Move(4, 4);
        Move(6, 7);
        // While dragging, the cells to be set carry marks; nothing is set yet.
        EXPECT_EQ(Form->ToolMarks().size(), mode == 3 ? 25u : 16u);
        EXPECT_EQ(Count(12), 0);
        Release(6, 7);
        const TMapCells forward = Map();
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Count(12), 0);
        Drag({6, 7}, {2, 3});
        EXPECT_EQ(Map(), forward);
        EXPECT_EQ(Count(12), mode == 3 ? 25 : 16);
        QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    }
}

TEST_F(EditorWindow, TwentyLeftScrollsRestoreTheMap) {
    ChooseBlock(4);
    Press(0, 0);
    Move(5, 3);
    Release(5, 3);
    const TMapCells start = Map();
    Click("SLeft");
    EXPECT_EQ(Map().Get(19, 0), 4);
    for (int i = 1; i < 20; ++i) Click("SLeft");
    EXPECT_EQ(Map(), start);
    Click("SUp");
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);  // each scroll is undone on its own
    EXPECT_EQ(Map(), start);
}

TEST_F(EditorWindow, MapListButtons) {
    Click("Remove");
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_EQ(Dialogs->Errors[0], "Can't remove last map!");

    Click("Add");
    Click("Add");
    ASSERT_EQ(Form->MapListBox()->count(), 3);
    EXPECT_EQ(Form->Document().Pack.MapList[1], "Noname1 \001 Mr. Anonymous");
    EXPECT_EQ(Form->Document().Pack.MapList[2], "Noname2 \001 Mr. Anonymous");
    EXPECT_EQ(Form->MapListBox()->currentRow(), 0);

    Click("Dn");
    EXPECT_EQ(Form->MapListBox()->currentRow(), 1);
    EXPECT_EQ(Form->Document().Pack.MapList[1], "Noname0 \001 Mr. Anonymous");
    Form->MapListBox()->setCurrentRow(2);
    Click("Remove");
    EXPECT_EQ(Form->MapListBox()->count(), 2);
    EXPECT_EQ(Form->MapListBox()->currentRow(), 1);

    Dialogs->PropsName = "  Cave ";
    Dialogs->PropsAuthor = " Ann ";
    Click("MPrps");
    EXPECT_EQ(Dialogs->LastCaption, "Map 2 properties");
    EXPECT_EQ(Form->Document().Pack.MapList[1], "Cave \001 Ann");
    Click("PPrps");
    EXPECT_EQ(Dialogs->LastCaption, "MapPack properties");
    EXPECT_EQ(Form->Document().Pack.PackName, "Cave");
}

TEST_F(EditorWindow, SaveThenOpenRoundTrips) {
    ChooseBlock(3);
    Press(1, 1);
    Release(1, 1);
    Click("Add");
    const std::string file = Folder + "mine.pw";
    Dialogs->FileNames = {file};
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Dialogs->Infos, std::vector<std::string>{"Map pack saved successfully!"});
    EXPECT_EQ(Form->windowTitle().toStdString(), "Pebblewick Map Editor - " + file + "[*]");
    EXPECT_FALSE(Form->isWindowModified());
    const TMapPack saved = Form->Document().Pack;

    QTest::keyClick(Form.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().Pack.Maps.size(), 1u);
    Dialogs->FileNames = {file};
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Dialogs->Infos.back(), "Map pack loaded successfully!");
    EXPECT_EQ(Form->Document().Pack.Maps, saved.Maps);
    EXPECT_EQ(Form->Document().Pack.MapList, saved.MapList);
    EXPECT_EQ(Form->MapListBox()->count(), 2);

    // Saving over an existing file under a new name asks first; No keeps it.
    Dialogs->FileNames = {file};
    Dialogs->YesNo = false;
    Form->SaveAsClick();
    EXPECT_EQ(Dialogs->Questions.back(), PackMsg::Overwrite);
    EXPECT_EQ(Dialogs->Infos.size(), 2u);
}

TEST_F(EditorWindow, UnsavedChangesAreAskedAbout) {
    Press(0, 0);
    Release(0, 0);
    ChooseBlock(12);
    Press(0, 0);
    Release(0, 0);
    ASSERT_TRUE(Form->isWindowModified());

    Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Cancel;
    EXPECT_FALSE(Form->close());
    Form->NewClick();
    EXPECT_EQ(Map().Get(0, 0), 12);  // Cancel keeps everything as it was
    EXPECT_EQ(Dialogs->Questions.size(), 2u);

    Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Save;
    Dialogs->FileNames = {Folder + "kept.pw"};
    Form->NewClick();
    EXPECT_TRUE(fs::exists(Folder + "kept.pw"));
    EXPECT_EQ(Map().Get(0, 0), 0);
    EXPECT_FALSE(Form->isWindowModified());
}

TEST_F(EditorWindow, OpeningABrokenPackReportsAndKeepsAWorkablePack) {
    const std::string file = Folder + "broken.pw";
    std::ofstream(file, std::ios::binary) << "VEV4\x00\x00\x00\x00RAWD";
    Dialogs->FileNames = {file};
    Form->OpenClick();
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_EQ(Dialogs->Errors[0], PackMsg::InfoNotFound);
    EXPECT_EQ(Form->Document().Pack.FileName, file);
    EXPECT_EQ(Form->MapListBox()->count(), 1);
    Press(0, 0);  // still drawable
    Release(0, 0);
}

TEST_F(EditorWindow, TestingMapThreeStartsTheGameWithItsPosition) {
    WriteScript("Pebblewick");
    Click("Add");
    Click("Add");
    Form->MapListBox()->setCurrentRow(2);
    Form->TestClick();
    EXPECT_TRUE(Dialogs->Errors.empty());
    const auto args = RecordedArgs("Pebblewick");
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "-testmap");
    const int value = Coder->Decode(args[1]);
    EXPECT_EQ(value % 1024, 2);
    EXPECT_EQ(value / 1024, TestMapCheck);
    EXPECT_EQ(args[2], "$Temp$.pw");
    EXPECT_EQ(fs::canonical(args[3]), fs::canonical(Folder));
    EXPECT_TRUE(fs::exists(Folder + "$Temp$.pw"));
    EXPECT_EQ(Form->Document().Pack.FileName, "Untitled.pw");

    Form->Document().Modified = false;
    Form->close();
    EXPECT_FALSE(fs::exists(Folder + "$Temp$.pw"));  // the test pack goes with the window
}

TEST_F(EditorWindow, MissingSiblingProgramsAreReported) {
    Form->TestClick();
    Form->LockClick();
    ASSERT_EQ(Dialogs->Errors.size(), 2u);
    EXPECT_EQ(Dialogs->Errors[0], "Game executable (Pebblewick) not found!\r\nIs should be beside the editor executable.");
    EXPECT_EQ(Dialogs->Errors[1], "Boxpress not found!\r\nIs should be beside the editor executable.");
    EXPECT_FALSE(fs::exists(Folder + "$Temp$.pw"));
}

TEST_F(EditorWindow, LockSavesAndStartsBoxpressWithTheFullPath) {
    WriteScript("Boxpress");
    // Cancelling the file dialog starts nothing and reports nothing.
    Form->LockClick();
    EXPECT_EQ(Dialogs->Questions.size(), 1u);
    EXPECT_TRUE(Dialogs->Infos.empty());
    EXPECT_FALSE(fs::exists(Folder + "Boxpress.args"));

    Dialogs->FileNames = {Folder + "pub.pw"};
    Form->LockClick();
    EXPECT_EQ(Dialogs->Infos, std::vector<std::string>{"Level pack saved and locked successfully!"});
    const auto args = RecordedArgs("Boxpress");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], Folder + "pub.pw");
    EXPECT_TRUE(fs::exists(Folder + "pub.pw"));
}

TEST_F(EditorWindow, MouseMovesAreLogged) {
    TLogCapture cap;
    QTest::mouseMove(Form->PaintBox(), QPoint(40, 50));
    EXPECT_TRUE(cap.ContainsPart("X=40  Y=50")) << (cap.Lines().empty() ? "" : cap.Lines().back());
}
