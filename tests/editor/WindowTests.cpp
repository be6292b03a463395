// The real editor window on the offscreen platform, driven with mouse and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Blocks.h"
#include "CheckDialogs.h"
#include "Logger.h"
#include "MainForm.h"
#include "PackMessages.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "Parameters.h"
#include "PropsForm.h"
#include "ReachOverlay.h"

namespace fs = std::filesystem;

namespace {

// Answers every question from a script and records what the window said.
class TScriptedDialogs : public TEditorDialogs {
public:
    std::vector<std::string> Errors, Infos, Questions;
    std::vector<std::string> FileNames;  // answers of the file dialogs, in order
    bool YesNo = true, OkCancel = true;
    TSaveAnswer SaveAnswer = TSaveAnswer::Discard;
    std::string PropsName, PropsAuthor, PropsHint, LastCaption;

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
    bool EditProperties(QWidget*, const std::string& caption, std::string& name, std::string& author,
                        std::string* hint) override {
        LastCaption = caption;
        if (PropsName.empty()) return false;
        name = PropsName;
        author = PropsAuthor;
        if (hint) *hint = PropsHint;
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

std::vector<uint8_t> FileBytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every file under a folder with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderState(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().string()] = FileBytes(e.path().string());
    return out;
}

TMapPack ThreeMapPack() {
    TMapPack pack = TMapPack::NewPack();
    pack.PackName = "Hard";
    pack.PackAuthor = "Ann";
    pack.MapList = {MakeMapItem("One", "Ann"), MakeMapItem("Two", "Bob"), MakeMapItem("Three", "Cy")};
    pack.Maps.resize(3);
    for (int m = 0; m < 3; ++m) {
        pack.Maps[static_cast<size_t>(m)].Set(m, 0, 5);
        pack.Maps[static_cast<size_t>(m)].Set(m, 1, 6);
        pack.Maps[static_cast<size_t>(m)].Set(m, 2, 4);
    }
    pack.Normalize();
    pack.Notes[1].Hint = "Bob's hint";
    pack.Notes[2] = ParseMapNotes("solution=RRDD\r\npar=4\r\nidea=kept\r\n");
    return pack;
}

// Map cells from rows of map characters (missing cells blank).
TMapCells CellsOf(const std::vector<std::string>& rows) {
    TMapCells cells;
    for (int y = 0; y < MapRows && y < static_cast<int>(rows.size()); y++)
        for (int x = 0; x < MapColumns && x < static_cast<int>(rows[static_cast<size_t>(y)].size()); x++)
            cells.Set(x, y, static_cast<uint8_t>(BlockOfCode(static_cast<uint8_t>(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]))));
    return cells;
}

// The last diamond far enough from the door that its opening time shows.
const std::vector<std::string> CorridorRows = {"%%%%%%%%%%%%%%%%%%%%", "%*...$......$.....!%", "%%%%%%%%%%%%%%%%%%%%"};
// A barrel falls down the shaft over the cell before the door and blows up
// whoever waits there too long.
const std::vector<std::string> BarrelShaftRows = {"%%%%%%%%", "%%%&%%%%", "%%% %%%%", "%%% %%%%", "%%% %%%%", "%%% %%%%",
                                                  "%%% %%%%", "%%% %%%%", "%%% %%%%", "%*$ !%%%", "%%%%%%%%"};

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
        fs::create_directories(Folder + "programs");
        Form = std::make_unique<TMainForm>();
        auto d = std::make_unique<TScriptedDialogs>();
        Dialogs = d.get();
        Form->SetDialogs(std::move(d));
        Form->SetEditorFolder(Folder + "programs");
        Form->SetSettingsFile(QString::fromStdString(Folder + "programs/settings.ini"));
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override {
        Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Discard;
        Form->close();
        Form.reset();
    }

    QPoint CellCentre(int x, int y) {
        const double size = 32 * Form->PaintBox()->Scale();
        return {static_cast<int>((x + 0.5) * size), static_cast<int>((y + 0.5) * size)};
    }
    void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(Form->PaintBox(), b, m, CellCentre(x, y));
    }
    void Move(int x, int y) { MoveTo(CellCentre(x, y)); }
    void MoveTo(QPoint p) {
        // QTest::mouseMove carries no buttons; send the event as a held drag.
        QMouseEvent e(QEvent::MouseMove, p, Form->PaintBox()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(Form->PaintBox(), &e);
    }
    void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(Form->PaintBox(), b, {}, CellCentre(x, y));
    }
    void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
        Press(x, y, b, m);
        Release(x, y, b);
    }
    void Drag(TCell from, TCell to) {
        Press(from.X, from.Y);
        Move(to.X, to.Y);
        Release(to.X, to.Y);
    }
    void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(Form.get(), static_cast<Qt::Key>(key), m); }
    void ChooseBlock(int block) { Form->BlockAction(block)->trigger(); }
    void ChooseMode(int mode) { Form->ModeAction(mode)->trigger(); }
    void ClickButton(const char* button) { QTest::mouseClick(Form->Button(button), Qt::LeftButton); }
    const TMapCells& Map() { return Form->Document().Current(); }
    int Count(uint8_t block) {
        int n = 0;
        for (uint8_t b : Map().Cells) n += b == block;
        return n;
    }
    // A fake program that records its arguments and working folder and then
    // runs the shell lines of body.
    void WriteProgram(const std::string& name, const std::string& body = "") {
        const std::string path = Folder + "programs/" + name;
        const std::string record = Folder + name + ".args";
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record << ".tmp\"\npwd >> \"" << record
                            << ".tmp\"\nmv \"" << record << ".tmp\" \"" << record << "\"\n"
                            << body;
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
    // The real solver beside the editor, with the game's pictures beside it
    // (they give the exit door its real opening time).
    void UseRealMapcheck() {
        const char* bin = std::getenv("PW_BIN_DIR");
        ASSERT_TRUE(bin && fs::exists(std::string(bin) + "/mapcheck"));
        fs::copy_file(std::string(bin) + "/mapcheck", Folder + "programs/mapcheck");
        const std::string data = std::string(bin) + "/Pebblewick.vev4";
        if (fs::exists(data)) fs::create_symlink(data, Folder + "programs/Pebblewick.vev4");
    }
    void UseRealBoxpress() {
        const char* bin = std::getenv("PW_BIN_DIR");
        ASSERT_TRUE(bin && fs::exists(std::string(bin) + "/Boxpress"));
        fs::copy_file(std::string(bin) + "/Boxpress", Folder + "programs/Boxpress");
    }
    std::string Saved(const std::string& name, const TMapPack& pack) {
        const std::string file = Folder + name;
        fs::create_directories(fs::path(file).parent_path());
        SavePack(pack, file);
        return file;
    }

    std::string Folder;
    std::unique_ptr<TMainForm> Form;
    TScriptedDialogs* Dialogs = nullptr;
};

}  // namespace

TEST_F(EditorWindow, StartsUntitledWithToolsMenusAndStatusBar) {
    EXPECT_EQ(Form->windowTitle(), "Untitled.pw[*] \u2014 Pebblewick Map Editor");
    ASSERT_EQ(Form->MapListBox()->count(), 1);
    EXPECT_EQ(Form->Document().MapItem(0), "Noname0 \001 Mr. Anonymous");
    EXPECT_TRUE(Form->ModeAction(0)->isChecked());

    const auto actions = Form->MainToolBar()->actions();
    const int order[] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12};
    for (int pos = 0; pos < 13; ++pos) EXPECT_EQ(actions[pos], Form->BlockAction(order[pos])) << pos;
    EXPECT_EQ(Form->BlockAction(7)->toolTip(), "Sand. Prevents everything from falling down. You can eat it. (8)");
    EXPECT_EQ(Form->ModeAction(3)->toolTip().right(9), "(Shift+R)");
    EXPECT_EQ(Form->Button("PPrps")->text(), "Pack properties");
    EXPECT_EQ(Form->Button("Up")->text(), "Move up");

    QStringList menus;
    for (QAction* a : Form->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    EXPECT_EQ(Form->MapStatus(), "Map 1 of 1 \u00B7 0 diamonds \u00B7 no player start, no exit, no diamonds");
}

// ----------------------------------------------------- a pack is never lost

// Refused opens change nothing, and Quit afterwards writes no file.
TEST_F(EditorWindow, RefusedOpensChangeNothingAndQuitWritesNothing) {
    const std::string hard = Saved("Hard.pw", ThreeMapPack());
    // A locked pack (compressed entries), a damaged one (its info names a map
    // that is not there, after two that are), a missing path and a text file.
    std::vector<uint8_t> locked = BuildPackImage(ThreeMapPack());
    std::copy_n("COMP", 4, locked.begin() + 8);
    std::ofstream(Folder + "locked.pw", std::ios::binary).write(reinterpret_cast<const char*>(locked.data()),
                                                                 static_cast<std::streamsize>(locked.size()));
    TMapPack twoMaps = ThreeMapPack();
    twoMaps.Maps.resize(2);
    std::vector<uint8_t> damaged = BuildPackImage(twoMaps);
    const std::string order = "  0\r\n  1\r\n\r\n!END";
    const auto at = std::search(damaged.begin(), damaged.end(), order.begin(), order.end());
    ASSERT_NE(at, damaged.end());
    *(at + 7) = '2';  // "  0\r\n  2": the map 003.mpp is not in the file
    std::ofstream(Folder + "damaged.pw", std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                                  static_cast<std::streamsize>(damaged.size()));
    std::ofstream(Folder + "notes.pw") << "just some text";

    ASSERT_TRUE(Form->OpenFile(hard));
    const TMapPack opened = Form->Document().Pack();
    ASSERT_EQ(opened.Maps.size(), 3u);
    const auto before = FolderState(Folder);

    struct TCase {
        std::string File;
        std::string Message;
    };
    const TCase cases[] = {{Folder + "locked.pw", PackMsg::Locked},
                           {Folder + "damaged.pw", PackMsg::MapNotFound},
                           {Folder + "missing.pw", "The file \"" + Folder + "missing.pw\" does not exist."},
                           {Folder + "notes.pw", PackMsg::IllegalFileId}};
    for (const bool modified : {false, true}) {
        if (modified) {  // a change of its own: still modified afterwards
            ChooseBlock(12);
            Click(10, 10);
        }
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.File);
            Dialogs->Errors.clear();
            Dialogs->FileNames = {c.File};
            Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Discard;
            Form->OpenClick();
            ASSERT_EQ(Dialogs->Errors.size(), 1u);
            EXPECT_EQ(Dialogs->Errors[0].substr(0, c.Message.size()), c.Message);
            EXPECT_EQ(Form->Document().FileName(), hard);
            EXPECT_EQ(Form->Document().Pack().MapList, opened.MapList);
            EXPECT_EQ(Form->Document().Pack().Notes, opened.Notes);
            EXPECT_EQ(Form->Document().IsModified(), modified);
            EXPECT_EQ(Form->isWindowModified(), modified);
            EXPECT_EQ(Form->windowTitle(), "Hard.pw[*] \u2014 Pebblewick Map Editor");
        }
    }
    Form->UndoClick();  // back to the state as opened
    EXPECT_FALSE(Form->isWindowModified());
    // Ctrl+Q with the default answers writes nothing.
    Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Save;
    Dialogs->Questions.clear();
    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Dialogs->Questions.empty());
    auto after = FolderState(Folder);
    after.erase(Folder + "programs/settings.ini");  // the recent list of the first open
    auto expected = before;
    expected.erase(Folder + "programs/settings.ini");
    EXPECT_EQ(after, expected);
}

TEST_F(EditorWindow, AddSelectsTheNewMapAndRemoveIsUndoable) {
    ClickButton("Remove");
    ASSERT_EQ(Dialogs->Errors, std::vector<std::string>{"Can't remove last map!"});

    ChooseBlock(12);
    Click(3, 3);
    ClickButton("Add");
    EXPECT_EQ(Form->MapListBox()->currentRow(), 1);
    EXPECT_EQ(Form->MapStatus().left(11), "Map 2 of 2 ");
    ClickButton("Remove");  // removes the new map, not the one drawn on
    ASSERT_EQ(Form->MapListBox()->count(), 1);
    EXPECT_EQ(Map().Get(3, 3), 12);
    EXPECT_TRUE(Form->StatusMessage().startsWith("Removed Map 2 \"Noname1\""));

    ClickButton("Remove");  // the last map stays
    Key(Qt::Key_Z, Qt::ControlModifier);  // brings back Noname1
    ASSERT_EQ(Form->MapListBox()->count(), 2);
    EXPECT_EQ(Form->MapListBox()->currentRow(), 1);
    EXPECT_EQ(Form->Document().MapItem(1), "Noname1 \001 Mr. Anonymous");

    ClickButton("Dn");  // nothing below
    Form->MapListBox()->setCurrentRow(0);
    ClickButton("Dn");
    EXPECT_EQ(Form->Document().MapItem(1), "Noname0 \001 Mr. Anonymous");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().MapItem(0), "Noname0 \001 Mr. Anonymous");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().MapItem(1), "Noname0 \001 Mr. Anonymous");

    Dialogs->PropsName = "  Cave ";
    Dialogs->PropsAuthor = " Ann ";
    Dialogs->PropsHint = "Dig.";
    ClickButton("MPrps");
    EXPECT_EQ(Dialogs->LastCaption, "Map 2 properties");
    EXPECT_EQ(Form->Document().MapItem(1), "Cave \001 Ann");
    EXPECT_EQ(Form->Document().Pack().Notes[1].Hint, "Dig.");
    ClickButton("PPrps");
    EXPECT_EQ(Dialogs->LastCaption, "MapPack properties");
    EXPECT_EQ(Form->Document().Pack().PackName, "Cave");
    EXPECT_EQ(Form->PackCaption(), "<b>Cave</b> by Ann");
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().Pack().PackName, "");
    EXPECT_EQ(Form->Document().MapItem(1), "Noname0 \001 Mr. Anonymous");
}

// A pack in a folder with non-ASCII letters: the fake Boxpress does nothing, so
// the lock fails and says so; the real one locks it, with list.txt beside it.
TEST_F(EditorWindow, LockChecksBoxpressAndHandlesNonAsciiPaths) {
    const std::string dir = Folder + "P\u00E4sse/";
    const std::string file = Saved("P\u00E4sse/\u00DCber.pw", ThreeMapPack());
    ASSERT_TRUE(Form->OpenFile(file));
    EXPECT_EQ(Form->windowTitle(), "\u00DCber.pw[*] \u2014 Pebblewick Map Editor");

    WriteProgram("Boxpress");
    Form->LockClick();
    const auto args = RecordedArgs("Boxpress");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], file);  // the path arrives as it is on disk
    EXPECT_EQ(fs::canonical(args[1]), fs::canonical(dir));
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_NE(Dialogs->Errors[0].find("failed"), std::string::npos);
    EXPECT_NE(Dialogs->Errors[0].find("not locked"), std::string::npos);
    EXPECT_FALSE(Form->StatusMessage().contains("locked successfully"));

    WriteProgram("Boxpress", "exit 3\n");
    Form->LockClick();
    ASSERT_EQ(Dialogs->Errors.size(), 2u);
    EXPECT_NE(Dialogs->Errors[1].find("exit code 3"), std::string::npos);

    fs::remove(Folder + "programs/Boxpress");
    UseRealBoxpress();
    Form->LockClick();
    EXPECT_EQ(Dialogs->Errors.size(), 2u);
    EXPECT_TRUE(Form->StatusMessage().startsWith("Level pack saved and locked successfully!"));
    EXPECT_TRUE(fs::exists(dir + "list.txt"));
    EXPECT_FALSE(fs::exists(Folder + "programs/list.txt"));
    TMapPack probe;
    EXPECT_EQ(OpenPackFile(file, probe)->Text, PackMsg::Locked);

    // Saving after the lock says it unlocks the pack; Cancel keeps the file.
    const auto lockedBytes = FileBytes(file);
    ChooseBlock(12);
    Click(10, 10);
    Dialogs->OkCancel = false;
    Dialogs->Questions.clear();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Dialogs->Questions.size(), 1u);
    EXPECT_NE(Dialogs->Questions[0].find("editable (unlocked)"), std::string::npos);
    EXPECT_EQ(FileBytes(file), lockedBytes);
    EXPECT_TRUE(Form->isWindowModified());
    Dialogs->OkCancel = true;
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Form->isWindowModified());
    ASSERT_TRUE(OpenPackFile(file, probe)->Success);
    EXPECT_EQ(probe.Maps, Form->Document().Pack().Maps);
}

TEST_F(EditorWindow, PropertiesRefuseCharactersAPackCannotHold) {
    TPropsForm form(Form.get(), true);
    form.NameEdit->setText(QString::fromUtf8("\u0141\u00F3d\u017A"));  // "Łódź"
    form.AuthorEdit->setText(QString::fromUtf8("Jos\u00E9"));
    form.show();
    form.accept();
    EXPECT_TRUE(form.isVisible());  // refused: the dialog stays
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.Problem->text().contains(QString::fromUtf8("\u0141")));
    EXPECT_TRUE(form.Problem->text().contains(QString::fromUtf8("\u017A")));
    EXPECT_FALSE(form.Problem->text().contains(QString::fromUtf8("\u00F3")));  // Latin-1 is fine

    form.NameEdit->setText(QString::fromUtf8("L\u00F3dz"));
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(UnstorableCharacters(QString::fromUtf8("a\tb\u20AC\u00FF")), QString::fromUtf8("\t\u20AC"));
}

// ------------------------------------------------------------- undo and redo

TEST_F(EditorWindow, ThirtyStepsUndoAndRedoAcrossTwoMaps) {
    ChooseBlock(7);
    ClickButton("Add");
    for (int i = 0; i < 30; ++i) {
        Form->MapListBox()->setCurrentRow(i % 2);
        Click(i % 20, i / 20);
    }
    const TMapPack drawn = Form->Document().Pack();
    for (int i = 0; i < 31; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->MapListBox()->count(), 1);
    EXPECT_EQ(Count(7), 0);
    EXPECT_FALSE(Form->isWindowModified());
    for (int i = 0; i < 15; ++i) Key(Qt::Key_Y, Qt::ControlModifier);
    for (int i = 0; i < 16; ++i) Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->Document().Pack().Maps, drawn.Maps);
    EXPECT_TRUE(Form->StatusMessage().startsWith("Redone: Pencil"));
}

// ------------------------------------------------------------------ drawing

TEST_F(EditorWindow, DraggingBeyondTheMapNeverPaintsItsEdge) {
    ChooseBlock(12);
    Press(19, 0);
    // Over the map list, to the right of the map and further down.
    const int right = Form->PaintBox()->width() + 150;
    for (int y = 0; y < 12; ++y) MoveTo(QPoint(right, CellCentre(0, y).y()));
    Release(19, 11);
    EXPECT_EQ(Count(12), 1);
    EXPECT_EQ(Map().Get(19, 0), 12);
}

TEST_F(EditorWindow, RightButtonPicksShiftLeftErasesMiddleDoesNothing) {
    ChooseBlock(4);
    Click(2, 2);
    ChooseBlock(9);
    Click(5, 5, Qt::RightButton);  // empty cell
    EXPECT_EQ(Form->SelectedBlock(), 0);
    Click(2, 2, Qt::RightButton);
    EXPECT_EQ(Form->SelectedBlock(), 4);
    EXPECT_TRUE(Form->BlockAction(4)->isChecked());
    Click(3, 3, Qt::LeftButton, Qt::ShiftModifier);
    Click(2, 2, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Map().Get(2, 2), 0);
    Click(7, 7, Qt::MiddleButton);
    EXPECT_EQ(Count(0), 240);
}

TEST_F(EditorWindow, ToolsAndBlocksByKey) {
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Mods;
        int Mode, Block;
    };
    const TCase cases[] = {{Qt::Key_F, {}, 1, -1},  {Qt::Key_R, {}, 2, -1},          {Qt::Key_R, Qt::ShiftModifier, 3, -1},
                           {Qt::Key_P, {}, 0, -1},  {Qt::Key_4, {}, -1, 4},          {Qt::Key_7, {}, -1, 8},
                           {Qt::Key_W, {}, -1, 12}, {Qt::Key_BracketRight, {}, -1, 11}};
    for (const TCase& c : cases) {
        Key(c.Key, c.Mods);
        SCOPED_TRACE(c.Key);
        if (c.Mode >= 0) {
            EXPECT_EQ(Form->DrawMode(), c.Mode);
        }
        if (c.Block >= 0) {
            EXPECT_EQ(Form->SelectedBlock(), c.Block);
        }
    }
}

TEST_F(EditorWindow, RectangleAndFillThroughTheView) {
    ChooseBlock(9);
    ChooseMode(2);
    Press(4, 2);
    Move(8, 6);
    EXPECT_EQ(Form->ToolMarks().size(), 16u);
    Release(8, 6);
    EXPECT_EQ(Count(9), 16);
    ChooseBlock(7);
    ChooseMode(1);
    Click(0, 0);
    EXPECT_EQ(Count(0), 9);
}

TEST_F(EditorWindow, ZoomGridAndStatusBar) {
    Form->resize(1200, 800);
    QApplication::processEvents();
    EXPECT_TRUE(Form->FitsWindow());
    const double fitted = Form->PaintBox()->Scale();
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(Form->PaintBox()->Scale(), fitted);
    EXPECT_FALSE(Form->FitsWindow());
    Key(Qt::Key_Plus, Qt::ControlModifier);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(Form->PaintBox()->Scale(), fitted);
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Form->PaintBox()->Scale(), fitted);
    Form->resize(900, 500);
    QApplication::processEvents();
    EXPECT_LT(Form->PaintBox()->Scale(), fitted);  // the map follows the window

    // Drawing at any zoom hits the cell under the mouse.
    ChooseBlock(4);
    Click(6, 4);
    EXPECT_EQ(Map().Get(6, 4), 4);
    QTest::mouseMove(Form->PaintBox(), CellCentre(6, 4));
    EXPECT_EQ(Form->CellStatus(), "6, 4: Diamond. Collect them all!");
    EXPECT_TRUE(Form->MapStatus().contains("1 diamond "));

    EXPECT_FALSE(Form->GridAction()->isChecked());
    Key(Qt::Key_G);
    EXPECT_TRUE(Form->GridAction()->isChecked());
}

// ------------------------------------------------------------------- files

TEST_F(EditorWindow, NotesStayWithTheirMapsThroughEditReorderSaveAndReopen) {
    const std::string file = Saved("notes.pw", ThreeMapPack());
    ASSERT_TRUE(Form->OpenFile(file));
    EXPECT_TRUE(Form->StatusMessage().startsWith("Opened notes.pw: 3 maps"));
    EXPECT_TRUE(Dialogs->Infos.empty());  // success goes to the status bar

    Form->MapListBox()->setCurrentRow(0);
    Dialogs->PropsName = "One";
    Dialogs->PropsAuthor = "Ann";
    Dialogs->PropsHint = "First hint";
    ClickButton("MPrps");
    ClickButton("Dn");  // One moves below Two
    Form->MapListBox()->setCurrentRow(2);
    ClickButton("Up");  // Three moves above One
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(Form->StatusMessage().startsWith("Saved notes.pw"));

    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(Form->OpenFile(file));
    const TMapPack& back = Form->Document().Pack();
    ASSERT_EQ(back.MapList.size(), 3u);
    EXPECT_EQ(back.MapList[0], MakeMapItem("Two", "Bob"));
    EXPECT_EQ(back.Notes[0].Hint, "Bob's hint");
    EXPECT_EQ(back.MapList[1], MakeMapItem("Three", "Cy"));
    EXPECT_EQ(back.Notes[1], ThreeMapPack().Notes[2]);  // unknown lines kept too
    EXPECT_EQ(back.MapList[2], MakeMapItem("One", "Ann"));
    EXPECT_EQ(back.Notes[2].Hint, "First hint");
    EXPECT_EQ(back.Maps[2].Get(0, 0), 5);
}

TEST_F(EditorWindow, UnsavedChangesAndTheMapCheckAreAskedAbout) {
    ChooseBlock(12);
    Click(0, 0);
    ASSERT_TRUE(Form->isWindowModified());
    Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Cancel;
    EXPECT_FALSE(Form->close());
    Form->NewClick();
    EXPECT_EQ(Map().Get(0, 0), 12);  // Cancel keeps everything as it was
    EXPECT_EQ(Dialogs->Questions.size(), 2u);

    // Saving a map without player, exit or diamonds warns; Cancel writes nothing.
    Dialogs->Questions.clear();
    Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Save;
    Dialogs->OkCancel = false;
    Dialogs->FileNames = {Folder + "kept.pw"};
    Form->NewClick();
    ASSERT_EQ(Dialogs->Questions.size(), 2u);
    EXPECT_NE(Dialogs->Questions[1].find("Map 1 \"Noname0\": no player start, no exit, no diamonds (0 diamonds)"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(Folder + "kept.pw"));
    EXPECT_EQ(Map().Get(0, 0), 12);

    Dialogs->OkCancel = true;
    Dialogs->FileNames = {Folder + "kept.pw"};
    Form->NewClick();
    EXPECT_TRUE(fs::exists(Folder + "kept.pw"));
    EXPECT_EQ(Map().Get(0, 0), 0);
    EXPECT_FALSE(Form->isWindowModified());
}

TEST_F(EditorWindow, TestMapUsesATemporaryFolderAndPassesThePosition) {
    WriteProgram("Pebblewick");
    ClickButton("Add");
    ClickButton("Add");
    Form->MapListBox()->setCurrentRow(2);
    Form->TestClick();
    EXPECT_TRUE(Dialogs->Errors.empty());
    ASSERT_EQ(Dialogs->Questions.size(), 1u);  // the empty map is warned about
    const auto args = RecordedArgs("Pebblewick");
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "-testmap");
    const int value = Coder->Decode(args[1]);
    EXPECT_EQ(value % 1024, 2);
    EXPECT_EQ(value / 1024, TestMapCheck);
    const std::string temp = Form->TestFolder().toStdString();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(args[2], temp + "/$Temp$.pw");
    EXPECT_TRUE(fs::exists(args[2]));
    EXPECT_EQ(args[3], "-record");
    EXPECT_EQ(args[4], temp + "/run-003.pwr");
    EXPECT_EQ(fs::canonical(args[5]), fs::canonical(Folder + "programs"));
    EXPECT_FALSE(fs::exists(Folder + "programs/$Temp$.pw"));  // nothing beside the programs
    EXPECT_EQ(Form->Document().FileName(), "Untitled.pw");

    Form->close();
    EXPECT_FALSE(fs::exists(temp));  // the test folder goes with the window
}

// The game records the completed test run; the editor plays it from every
// start with the real mapcheck (the door's opening time varies with the
// start) and offers it as the map's solution (one undo step) only when it
// completes from every one, lengthened at the door where need be. A run of a
// map changed since the test is not offered, and a damaged run file is reported.
TEST_F(EditorWindow, TheRecordedTestRunIsStoredOnlyWhenItCompletesFromEveryStart) {
    UseRealMapcheck();
    auto gameWrites = [&](const std::string& keys) {
        fs::remove(Folder + "Pebblewick.args");
        WriteProgram("Pebblewick", "printf '# map=2\\r\\n" + keys + "\\r\\n' > \"$5.tmp\" && mv \"$5.tmp\" \"$5\"\n");
    };
    auto offers = [&] {
        return std::count_if(Dialogs->Questions.begin(), Dialogs->Questions.end(),
                             [](const std::string& q) { return q.find("as the map's solution?") != std::string::npos; });
    };
    TMapPack pack = ThreeMapPack();
    pack.Maps[1] = CellsOf(CorridorRows);
    pack.Maps[2] = CellsOf(BarrelShaftRows);
    Form->Document().Reset(pack);
    Form->MapListBox()->setCurrentRow(1);
    const std::string solution = Form->Document().Pack().Notes[1].Solution;

    // Long enough from every start: offered as it is.
    const std::string relaxed(30, 'R');
    gameWrites(relaxed);
    Form->TestClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offers() == 1; }, 10000));
    EXPECT_EQ(Dialogs->Questions.back().rfind("Map 2 was completed in the game in 30 ticks (3.3 s).\r\n"
                                              "The run completes from every start (16 seeds",
                                              0),
              0u)
        << Dialogs->Questions.back();
    EXPECT_NE(Dialogs->Questions.back().find("Store this run as the map's solution?"), std::string::npos);
    EXPECT_EQ(Form->Document().Pack().Notes[1].Solution, relaxed);
    EXPECT_EQ(Form->Document().Pack().Notes[1].Par, 30);
    EXPECT_TRUE(Form->StatusMessage().startsWith("Map 2: the run is stored as its solution"));
    QTest::qWait(700);
    EXPECT_EQ(offers(), 1);  // offered once
    Form->UndoClick();
    EXPECT_EQ(Form->Document().Pack().Notes[1].Solution, solution);

    // Into the door at the first tick it opens from some start: offered held
    // longer at the door, and what is stored completes from seeds 0 to 15.
    const std::string justInTime(17, 'R');
    gameWrites(justInTime);
    Form->TestClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offers() == 2; }, 10000));
    EXPECT_NE(Dialogs->Questions.back().find("From some starts the door opens later: waiting "), std::string::npos)
        << Dialogs->Questions.back();
    const std::string stored = Form->Document().Pack().Notes[1].Solution;
    EXPECT_GT(stored.size(), justInTime.size());
    EXPECT_EQ(stored.substr(0, justInTime.size()), justInTime);
    EXPECT_EQ(Form->Document().Pack().Notes[1].Par, static_cast<int>(stored.size()));
    const std::string saved = Saved("stored.pw", Form->Document().Pack());
    for (int seed = 0; seed < 16; seed++) {
        QProcess check;
        check.start(QString::fromStdString(Folder + "programs/mapcheck"),
                    {"--seed", QString::number(seed), QString::fromStdString(saved), "2", "--stored"});
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0) << "seed " << seed << ": " << check.readAllStandardOutput().toStdString();
    }

    // Waiting at the door under a falling barrel: not offered, and said why.
    Form->MapListBox()->setCurrentRow(2);
    gameWrites("RRR");
    Form->TestClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs->Infos.empty(); }, 10000));
    EXPECT_NE(Dialogs->Infos.back().find("does not complete from every start (seed "), std::string::npos)
        << Dialogs->Infos.back();
    EXPECT_NE(Dialogs->Infos.back().find(": died at tick "), std::string::npos) << Dialogs->Infos.back();
    EXPECT_EQ(offers(), 2);
    EXPECT_EQ(Form->Document().Pack().Notes[2].Solution, pack.Notes[2].Solution);

    gameWrites(relaxed);
    Form->TestClick();
    ChooseBlock(7);
    Click(3, 3);  // changed while the game runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->StatusMessage().contains("has changed since"); }, 5000));
    EXPECT_EQ(offers(), 2);

    gameWrites("RRXX");
    Form->TestClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialogs->Errors.empty(); }, 5000));
    EXPECT_NE(Dialogs->Errors[0].find("The run recorded by the game cannot be read"), std::string::npos);

    // Without the solver beside the editor the run cannot be checked: not stored.
    fs::remove(Folder + "programs/mapcheck");
    Form->UndoClick();  // the cell drawn above
    gameWrites(relaxed);
    Form->TestClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialogs->Errors.size() == 2; }, 5000));
    EXPECT_NE(Dialogs->Errors[1].find("cannot be checked from every start"), std::string::npos) << Dialogs->Errors[1];
    EXPECT_EQ(offers(), 2);
}

TEST_F(EditorWindow, MissingSiblingProgramsAreReported) {
    Form->TestClick();
    Form->LockClick();
    ASSERT_EQ(Dialogs->Errors.size(), 2u);
    EXPECT_EQ(Dialogs->Errors[0], "Game executable (Pebblewick) not found!\r\nIs should be beside the editor executable.");
    EXPECT_EQ(Dialogs->Errors[1], "Boxpress not found!\r\nIs should be beside the editor executable.");
    EXPECT_TRUE(Form->TestFolder().isEmpty());
}

TEST_F(EditorWindow, MouseMovesAreNotLogged) {
    TLogCapture cap;
    QTest::mouseMove(Form->PaintBox(), QPoint(40, 50));
    EXPECT_TRUE(cap.Lines().empty());
}

TEST(EditorCommandLine, PackFileArgument) {
    const std::string existing = fs::absolute("cmdline.pw").string();
    std::ofstream(existing) << "x";
    struct TCase {
        std::vector<std::string> Args;
        std::string File;
    };
    const TCase cases[] = {
        {{"mapeditor"}, ""},
        {{"mapeditor", "Hard.pw"}, "Hard.pw"},
        {{"mapeditor", "-nolog", "/waitlog", "x.pw"}, "x.pw"},
        {{"mapeditor", "-mainlog", "ed.log", "x.pw"}, "x.pw"},
        {{"mapeditor", "/mainlog", "ed.log"}, ""},
        {{"mapeditor", existing}, existing},
    };
    for (const TCase& c : cases) EXPECT_EQ(PackFileArgument(c.Args), c.File) << c.Args.size();
}

// Acts inside the check dialog's own loop once it holds count results, then
// closes it.
void WhenChecked(TMainForm* form, size_t count, std::function<void(TCheckDialog&)> act) {
    auto* timer = new QTimer(form);
    QObject::connect(timer, &QTimer::timeout, form, [form, timer, count, act] {
        TCheckDialog* dialog = form->CheckDialog;
        if (!dialog || dialog->Results().size() < count) return;
        timer->stop();
        timer->deleteLater();
        act(*dialog);
        dialog->accept();
    });
    timer->start(20);
}

QPushButton* DialogButton(QDialog& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

QString StatusBarSays(TMainForm& form, const QString& text) {
    for (QLabel* label : form.statusBar()->findChildren<QLabel*>())
        if (label->text() == text) return text;
    return "not said: " + text;
}

// A diamond walled in by steel at (12, 4).
const std::vector<std::string> SealedRows = {"%%%%%%%%%%%%%%%%%%%%", "%*.........%%%%%%%%%", "%..........%%%%%%%%%",
                                             "%.........!%%%%%%%%%", "%..........%$%%%%%%%", "%%%%%%%%%%%%%%%%%%%%"};

// Check map and Check pack run the real solver beside the editor on a copy of
// the pack: the result per map with its name, search time and ticks, the
// reason of a map that cannot be solved, and found solutions stored as one
// undo step.
TEST_F(EditorWindow, CheckMapAndCheckPackRunTheSolver) {
    UseRealMapcheck();
    TMapPack pack = ThreeMapPack();
    pack.Maps[1] = CellsOf(SealedRows);
    Form->Document().Reset(pack);
    Form->CheckSeconds = 20;

    std::vector<TCheckResult> results;
    WhenChecked(Form.get(), 1, [&](TCheckDialog& d) {
        results = d.Results();
        ASSERT_TRUE(d.OnStore);
        QPushButton* store = DialogButton(d, "Store as the map's solution");
        ASSERT_TRUE(store && store->isVisible());
        QTest::mouseClick(store, Qt::LeftButton);
    });
    Form->CheckMapClick();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Kind, TCheckResult::TKind::Solvable) << results[0].Text().toStdString();
    EXPECT_TRUE(results[0].Text().endsWith(" s of play)")) << results[0].Text().toStdString();
    EXPECT_TRUE(results[0].Proof.startsWith("from every start (16 seeds")) << results[0].Proof.toStdString();
    const TMapNotes& stored = Form->Document().Pack().Notes[0];
    EXPECT_EQ(stored.Solution, results[0].Solution.toStdString());
    EXPECT_EQ(stored.Par, static_cast<int>(stored.Solution.size()));
    EXPECT_TRUE(Form->Document().IsModified());
    Form->UndoClick();  // storing is one undo step
    EXPECT_TRUE(Form->Document().Pack().Notes[0].Solution.empty());

    QTableWidget* table = nullptr;
    std::vector<QStringList> rows;
    WhenChecked(Form.get(), 3, [&](TCheckDialog& d) {
        results = d.Results();
        table = d.findChild<QTableWidget*>();
        for (int r = 0; table && r < table->rowCount(); r++) {
            QStringList row;
            for (int c = 0; c < table->columnCount(); c++) row << (table->item(r, c) ? table->item(r, c)->text() : "");
            rows.push_back(row);
        }
        QPushButton* store = DialogButton(d, "Store all found solutions");
        ASSERT_TRUE(store && store->isVisible());
        QTest::mouseClick(store, Qt::LeftButton);
    });
    Form->CheckPackClick();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Kind, TCheckResult::TKind::Solvable);
    EXPECT_EQ(results[1].Text().toStdString(), "Impossible: 1 diamond sealed in (12, 4)");
    EXPECT_EQ(results[2].Kind, TCheckResult::TKind::Solvable);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mid(0, 2), (QStringList{"1", "One"}));
    EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"2", "Two", "Impossible: 1 diamond sealed in (12, 4)"}));
    EXPECT_TRUE(rows[0][3].endsWith(" s")) << rows[0][3].toStdString();  // the search time
    EXPECT_EQ(rows[0][4], QString::number(results[0].Solution.size()));
    EXPECT_EQ(rows[2][5], "4");  // the stored solution's ticks
    EXPECT_EQ(rows[1][5], "none");
    EXPECT_EQ(StatusBarSays(*Form, "2 of 3 maps solvable"), "2 of 3 maps solvable");
    // Both found solutions are stored, and undone, as one step.
    EXPECT_EQ(Form->Document().Pack().Notes[0].Solution, results[0].Solution.toStdString());
    EXPECT_EQ(Form->Document().Pack().Notes[2].Solution, results[2].Solution.toStdString());
    Form->UndoClick();
    EXPECT_TRUE(Form->Document().Pack().Notes[0].Solution.empty());
    EXPECT_EQ(Form->Document().Pack().Notes[2].Solution, "RRDD");
    EXPECT_FALSE(Form->Document().IsModified());
}

// Cancel stops the check: the maps not searched count as not checked, not as failures.
TEST_F(EditorWindow, CancelledCheckPackCountsTheMapsNotChecked) {
    UseRealMapcheck();
    TMapPack pack = ThreeMapPack();
    // Boulders everywhere: the search goes on until its limit.
    std::vector<std::string> slow(12, std::string(20, '%'));
    for (int y = 1; y < 10; y++)
        for (int x = 1; x < 19; x++) slow[static_cast<size_t>(y)][static_cast<size_t>(x)] = (x + y) % 2 ? ' ' : '@';
    slow[1][1] = '*';
    slow[9][17] = '$';
    slow[10][18] = '!';
    pack.Maps[1] = CellsOf(slow);
    Form->Document().Reset(pack);
    Form->CheckSeconds = 30;

    std::vector<TCheckResult> results;
    QString status;
    QStringList column;
    WhenChecked(Form.get(), 1, [&](TCheckDialog& d) {
        QPushButton* cancel = DialogButton(d, "Cancel");
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.Results().size() == 2; }, 5000));
        results = d.Results();
        status = d.Summary();
        auto* table = d.findChild<QTableWidget*>();
        for (int r = 0; table && r < table->rowCount(); r++) column << table->item(r, 2)->text();
    });
    Form->CheckPackClick();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].Kind, TCheckResult::TKind::Solvable);
    EXPECT_EQ(results[1].Kind, TCheckResult::TKind::Cancelled);
    EXPECT_EQ(status, "1 of 1 checked maps solvable (1 checked, 2 not checked)");
    EXPECT_EQ(column.mid(1), (QStringList{"Not checked", "Not checked"}));
    EXPECT_EQ(StatusBarSays(*Form, status), status);
}

// View > Show unreachable cells (U) marks the open cells the player can never
// reach: here a diamond walled in by steel and the open rows under the steel.
TEST_F(EditorWindow, TheCellsThePlayerCannotReachAreMarkedOnRequest) {
    TMapPack pack = ThreeMapPack();
    pack.Maps[0] = CellsOf(SealedRows);
    Form->Document().Reset(pack);
    const std::vector<TCell> marked = UnreachableCells(Form->Document().Current());
    EXPECT_EQ(marked.size(), 1u + 6 * 20);
    auto isMarked = [&](TCell c) { return std::find(marked.begin(), marked.end(), c) != marked.end(); };
    EXPECT_TRUE(isMarked({12, 4}));
    EXPECT_TRUE(isMarked({0, 6}));
    EXPECT_FALSE(isMarked({1, 1}));   // the player's own cell
    EXPECT_FALSE(isMarked({10, 3}));  // the door
    EXPECT_FALSE(isMarked({13, 4}));  // steel is a wall, not a place

    Form->ZoomToFit();
    auto colourAt = [&](TCell c) { return Form->PaintBox()->grab().toImage().pixelColor(CellCentre(c.X, c.Y) + QPoint(3, 0)); };
    const QColor diamond = colourAt({12, 4}), sand = colourAt({2, 2});
    EXPECT_FALSE(Form->UnreachableAction()->isChecked());
    Key(Qt::Key_U);
    EXPECT_TRUE(Form->UnreachableAction()->isChecked());
    EXPECT_NE(colourAt({12, 4}), diamond);
    EXPECT_EQ(colourAt({2, 2}), sand);
    Key(Qt::Key_U);
    EXPECT_EQ(colourAt({12, 4}), diamond);

    // Without a player start nothing can be told.
    EXPECT_TRUE(UnreachableCells(CellsOf({"%%%%", "%$ %", "%%%%"})).empty());
}

TEST(CheckResults, SolverOutputIsReadAsAPersonWouldSayIt) {
    struct TCase {
        const char* Out;
        int Exit;
        TCheckResult::TKind Kind;
        const char* Text;
    } cases[] = {
        {"solution: RRR\n          DD.\ncompleted at tick 55\ncompletes from every start (16 seeds), by tick 57\n", 0,
         TCheckResult::TKind::Solvable, "Solvable: completed at tick 55 (6.1 s of play)"},
        {"no solution found (time limit reached)\n12 states explored\n", 1, TCheckResult::TKind::NotFound,
         "No solution found within the limit (time limit reached)"},
        {"no solution found (every reachable state within 3000 ticks tried)\n", 1, TCheckResult::TKind::NotFound,
         "No solution found within the limit (every reachable state within 3000 ticks tried)"},
        {"no solution found (no exit)\n0 states explored\n", 1, TCheckResult::TKind::Impossible, "Impossible: no exit"},
        {"no solution found (the exit cannot be reached)\n", 1, TCheckResult::TKind::Impossible,
         "Impossible: the exit cannot be reached"},
        {"no solution found (1 diamond sealed in (12, 4))\n", 1, TCheckResult::TKind::Impossible,
         "Impossible: 1 diamond sealed in (12, 4)"},
        {"no solution found (7 diamonds sealed in (1, 2), (3, 4), (5, 6), (7, 8) and 3 more)\n", 1,
         TCheckResult::TKind::Impossible, "Impossible: 7 diamonds sealed in (1, 2), (3, 4), (5, 6), (7, 8) and 3 more"},
        {"no solution found (more diamonds needed than the map holds)\n", 1, TCheckResult::TKind::Impossible,
         "Impossible: more diamonds needed than the map holds"},
        {"solution: RXR\ncompleted at tick 3\n", 0, TCheckResult::TKind::Failed, "The solver failed: solution: RXR"},
        {"", 2, TCheckResult::TKind::Failed, "The solver failed: mapcheck ended with exit code 2"},
    };
    for (const auto& c : cases) {
        TCheckResult r = ParseSolverOutput(c.Out, c.Exit);
        EXPECT_EQ(r.Kind, c.Kind) << c.Out;
        EXPECT_EQ(r.Text().toStdString(), c.Text) << c.Out;
    }
    const TCheckResult solved = ParseSolverOutput(cases[0].Out, 0);
    EXPECT_EQ(solved.Solution, "RRRDD.");
    EXPECT_EQ(solved.Proof, "from every start (16 seeds), by tick 57");
}

TEST(CheckResults, EverySeedOutputIsRead) {
    struct TCase {
        const char* Out;
        int Exit;
        TRunProof::TKind Kind;
        const char* Keys;
        const char* Starts;
        const char* Reason;
    } cases[] = {
        {"completed from every start (16 seeds, 2 door phases), by tick 20\n", 0, TRunProof::TKind::Holds, "",
         "from every start (16 seeds, 2 door phases), by tick 20", ""},
        {"not completed from every start (16 seeds, 2 door phases): 12 starts need the last key held up to 3 ticks "
         "longer\nsolution: RRRR\n          RR\ncompletes from every start (16 seeds, 2 door phases), by tick 20\n",
         1, TRunProof::TKind::Lengthened, "RRRRRR", "from every start (16 seeds, 2 door phases), by tick 20",
         "12 starts need the last key held up to 3 ticks longer"},
        {"not completed from every start (16 seeds): seed 6: died at tick 58\n", 1, TRunProof::TKind::Fails, "", "",
         "seed 6: died at tick 58"},
        {"mapcheck: cannot load the pack x.pw\n", 2, TRunProof::TKind::Failed, "", "",
         "mapcheck: cannot load the pack x.pw"},
        {"completed from every start (16 seeds), by tick 20\n", 1, TRunProof::TKind::Failed, "", "",
         "completed from every start (16 seeds), by tick 20"},
    };
    for (const auto& c : cases) {
        const TRunProof p = ParseProofOutput(c.Out, c.Exit);
        EXPECT_EQ(p.Kind, c.Kind) << c.Out;
        EXPECT_EQ(p.Keys.toStdString(), c.Keys) << c.Out;
        EXPECT_EQ(p.Starts.toStdString(), c.Starts) << c.Out;
        EXPECT_EQ(p.Reason.toStdString(), c.Reason) << c.Out;
    }
}
