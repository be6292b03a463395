// The real editor window on the offscreen platform, driven with mouse and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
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
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Blocks.h"
#include "CheckDialogs.h"
#include "Logger.h"
#include "MainForm.h"
#include "MapClipboard.h"
#include "MapTemplates.h"
#include "MessageListDialog.h"
#include "PackMessages.h"
#include "PackReader.h"
#include "PackWriter.h"
#include "Parameters.h"
#include "PropsForm.h"
#include "TestGame.h"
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
    std::vector<bool> Answers;  // answers of the next Yes/No and OK/Cancel questions, before YesNo and OkCancel
    bool AskYesNo(QWidget*, const std::string& t) override { return Questions.push_back(t), NextAnswer(YesNo); }
    bool AskOkCancel(QWidget*, const std::string& t) override { return Questions.push_back(t), NextAnswer(OkCancel); }
    TSaveAnswer AskSaveChanges(QWidget*, const std::string& t) override {
        Questions.push_back(t);
        return SaveAnswer;
    }
    std::vector<std::string> StartFolders;  // where each file dialog would have opened
    std::optional<std::string> SaveFileName(QWidget*) override { return StartFolders.push_back(StartFolder), NextName(); }
    std::optional<std::string> OpenFileName(QWidget*) override { return StartFolders.push_back(StartFolder), NextName(); }
    std::optional<std::string> ExportFileName(QWidget*) override { return StartFolders.push_back(StartFolder), NextName(); }
    bool Recover = false;  // the answer to the error box of a pack that does not open
    bool OfferRecovery(QWidget*, const std::string& t) override { return Errors.push_back(t), Recover; }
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
    bool NextAnswer(bool otherwise) {
        if (Answers.empty()) return otherwise;
        const bool answer = Answers.front();
        Answers.erase(Answers.begin());
        return answer;
    }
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
        // The drawing tests start from a blank map, not from the new map template.
        Form->Document().Reset(TMapPack::NewPack());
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
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Map", "&View", "&Help"}));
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
    EXPECT_EQ(Dialogs->LastCaption, "Map pack properties");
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
    EXPECT_TRUE(Form->StatusMessage().startsWith("Map pack saved and locked successfully!"));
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

// ------------------------------------------------------- selection and clipboard

// Select (S) a rectangle, copy, paste as a floating stamp, flip it and place it
// with clicks; turn, cut and delete cells in place. Every change of the map is
// one undo step; selecting, copying and turning the stamp are none.
TEST_F(EditorWindow, SelectCopyPasteFlipTurnCutAndDeleteAreOneStepEach) {
    ChooseBlock(10);  // a left tunnel and a boulder over a diamond
    Click(2, 2);
    ChooseBlock(3);
    Click(3, 2);
    ChooseBlock(4);
    Click(3, 3);
    QUndoStack& undo = *Form->Document().UndoStack();
    const int drawn = undo.count();
    const TMapCells before = Map();

    Key(Qt::Key_X);  // nothing selected or pasted: the keys change nothing
    EXPECT_EQ(Map(), before);
    Key(Qt::Key_S);
    EXPECT_EQ(Form->DrawMode(), TMainForm::SelectMode);
    Drag({3, 3}, {2, 2});
    ASSERT_TRUE(Form->Selection().Area());
    EXPECT_EQ(*Form->Selection().Area(), (TCellRect{2, 2, 2, 2}));
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Form->StampFloating());
    Key(Qt::Key_X);  // flips the stamp: tunnel and boulder swap sides, the tunnel points right
    EXPECT_EQ(undo.count(), drawn);
    EXPECT_EQ(Map(), before);
    Click(10, 6);  // the stamp's top-left cell lands there
    Click(14, 6);  // and again
    EXPECT_EQ(undo.count(), drawn + 2);
    for (const int x : {10, 14}) {
        EXPECT_EQ(Map().Get(x, 6), 3) << x;
        EXPECT_EQ(Map().Get(x + 1, 6), 11) << x;
        EXPECT_EQ(Map().Get(x, 7), 4) << x;
        EXPECT_EQ(Map().Get(x + 1, 7), 0) << x;
    }
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form->StampFloating());
    EXPECT_EQ(Form->DrawMode(), TMainForm::SelectMode);
    Click(16, 9);  // selects nothing, draws nothing
    EXPECT_EQ(undo.count(), drawn + 2);
    EXPECT_FALSE(Form->Selection().Area());

    // In place: a half turn, an upside-down flip, then cut.
    Drag({10, 6}, {11, 7});
    Key(Qt::Key_Z);
    EXPECT_EQ(Map().Get(10, 6), 0);
    EXPECT_EQ(Map().Get(11, 6), 4);
    EXPECT_EQ(Map().Get(10, 7), 10);
    EXPECT_EQ(Map().Get(11, 7), 3);
    Key(Qt::Key_Y);
    EXPECT_EQ(Map().Get(10, 6), 10);
    EXPECT_EQ(Map().Get(11, 7), 4);
    EXPECT_EQ(undo.count(), drawn + 4);
    EXPECT_TRUE(Form->Selection().Area());  // the selection stays for the next change
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Map().Get(10, 6), 0);
    EXPECT_EQ(Map().Get(11, 6), 0);
    EXPECT_EQ(undo.count(), drawn + 5);
    Drag({14, 6}, {15, 7});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Count(3), 1);  // only the first boulder is left
    EXPECT_EQ(undo.count(), drawn + 6);
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Map(), before);
    // What was cut is on the clipboard.
    Key(Qt::Key_V, Qt::ControlModifier);
    Click(0, 0);
    EXPECT_EQ(Map().Get(0, 0), 10);
    EXPECT_EQ(Map().Get(1, 0), 3);
    EXPECT_EQ(Map().Get(1, 1), 4);
}

// The clipboard holds the private form and the map characters: another editor
// window (another pack) pastes either, and other text is refused.
TEST_F(EditorWindow, CellsGoBetweenWindowsThroughTheClipboardAndAsText) {
    ChooseBlock(9);
    Click(0, 0);
    ChooseBlock(5);
    Click(1, 0);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(StampMimeType));
    const QStringList rows = data->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0], "|%*                  |");

    TMainForm other;
    auto d = std::make_unique<TScriptedDialogs>();
    other.SetDialogs(std::move(d));
    other.SetSettingsFile(QString::fromStdString(Folder + "programs/other.ini"));
    ASSERT_NE(other.Document().Current(), Map());
    auto place = [&other](TCell cell) {
        other.ViewPress(cell, Qt::LeftButton, {});
        other.ViewRelease(Qt::LeftButton);
    };
    other.PasteClick();
    place({9, 5});  // the middle cell of a whole map
    EXPECT_EQ(other.Document().Current(), Map());
    other.UndoClick();
    EXPECT_EQ(other.Document().Current(), TemplateMapCells());

    QGuiApplication::clipboard()->setText("|!$|\r\n|@@|\r\n");  // rows of a map source
    other.PasteClick();
    place({5, 5});
    EXPECT_EQ(other.Document().Current().Get(5, 5), 6);
    EXPECT_EQ(other.Document().Current().Get(6, 5), 4);
    EXPECT_EQ(other.Document().Current().Get(6, 6), 3);
    QGuiApplication::clipboard()->setText("hello");
    other.CancelClick();
    other.PasteClick();
    EXPECT_FALSE(other.StampFloating());
    EXPECT_EQ(other.StatusMessage(), "The clipboard holds no map cells");
}

// ------------------------------------------------------------ new maps

TEST_F(EditorWindow, NewMapsStartFromThePlayableTemplateWithThePacksAuthor) {
    TMainForm fresh;  // what the editor shows when it starts
    fresh.SetSettingsFile(QString::fromStdString(Folder + "programs/fresh.ini"));
    EXPECT_EQ(fresh.Document().Current(), TemplateMapCells());
    EXPECT_EQ(fresh.MapStatus(), "Map 1 of 1 \u00B7 1 diamond");

    Dialogs->PropsName = "Caves";
    Dialogs->PropsAuthor = "Ann";
    ClickButton("PPrps");
    ClickButton("Add");
    EXPECT_EQ(Form->Document().MapItem(1), "Noname1 \001 Ann");
    EXPECT_EQ(Map(), TemplateMapCells());
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().MapItem(2), "Noname1 copy \001 Ann");
    EXPECT_EQ(Form->Document().Selected(), 2);
    Form->AddBlankMapClick();
    EXPECT_EQ(Form->Document().MapItem(3), "Noname2 \001 Ann");
    EXPECT_EQ(Count(0), 240);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().MapCount(), 2);

    // The template plays: walking right collects the diamond and leaves by the exit.
    const char* bin = std::getenv("PW_BIN_DIR");
    ASSERT_TRUE(bin && fs::exists(std::string(bin) + "/mapcheck"));
    const std::string pack = Saved("template.pw", Form->Document().Pack());
    QProcess run;
    run.start(QString::fromStdString(std::string(bin) + "/mapcheck"),
              {QString::fromStdString(pack), "2", QString(60, 'R')});
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_TRUE(run.readAllStandardOutput().contains("completed at tick")) << run.readAllStandardError().toStdString();
}

// ------------------------------------------------------------ the map list

TEST_F(EditorWindow, MapListPicturesMarksDoubleClickPagesAndDragging) {
    Form->Document().Reset(ThreeMapPack());
    auto* list = static_cast<TMapListBox*>(Form->MapListBox());
    EXPECT_EQ(list->item(0)->text(), "1. One \u00B7 Ann");
    EXPECT_EQ(list->item(2)->text(), "3. Three \u00B7 Cy  \u2713 par 4");  // its notes hold a solution
    const QImage before = list->item(0)->icon().pixmap(list->iconSize()).toImage();
    ASSERT_FALSE(before.isNull());
    EXPECT_NE(before, list->item(1)->icon().pixmap(list->iconSize()).toImage());
    ChooseBlock(9);
    Click(10, 6);
    EXPECT_NE(list->item(0)->icon().pixmap(list->iconSize()).toImage(), before);  // the picture follows the edit

    Key(Qt::Key_PageDown);
    EXPECT_EQ(Form->Document().Selected(), 1);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Form->Document().Selected(), 2);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Form->Document().Selected(), 1);

    Dialogs->PropsName = "Second";
    Dialogs->PropsAuthor = "Bob";
    const QRect third = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(Dialogs->LastCaption, "Map 3 properties");
    EXPECT_EQ(Form->Document().MapItem(2), "Second \001 Bob");

    // A row let go on the lower half of a row goes below it, on the upper half above it.
    const QRect first = list->visualItemRect(list->item(0));
    struct TCase {
        QPoint At;
        int From, To;
    };
    const TCase cases[] = {{third.center() + QPoint(0, third.height() / 4), 0, 2},
                           {third.center() - QPoint(0, third.height() / 4), 0, 1},
                           {first.center() - QPoint(0, first.height() / 4), 2, 0},
                           {first.center() + QPoint(0, first.height() / 4), 2, 1},
                           {QPoint(first.center().x(), list->viewport()->height() - 2), 0, 2}};
    for (const TCase& c : cases) EXPECT_EQ(list->DropRow(c.At, c.From), c.To) << c.From << " " << c.At.y();
    const int steps = Form->Document().UndoStack()->count();
    list->OnMove(0, 2);
    EXPECT_EQ(Form->Document().MapItem(2), "One \001 Ann");
    EXPECT_EQ(list->item(2)->text(), "3. One \u00B7 Ann");
    EXPECT_EQ(Form->Document().Selected(), 2);
    EXPECT_EQ(Form->Document().UndoStack()->count(), steps + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->Document().MapItem(0), "One \001 Ann");
}

// ------------------------------------------------------------------ checks

TEST_F(EditorWindow, TwoHeroesAndLongHintsAreWarnedAboutInAListThatScrolls) {
    ChooseBlock(5);
    Click(1, 1);
    Click(3, 3);
    ChooseBlock(6);
    Click(5, 5);
    ChooseBlock(4);
    Click(7, 7);
    EXPECT_EQ(Form->MapStatus(), "Map 1 of 1 \u00B7 1 diamond \u00B7 2 hero start places (the second one blocks the hero)");
    Dialogs->PropsName = "Cave";
    Dialogs->PropsAuthor = "Ann";
    Dialogs->PropsHint = std::string(100, 'a') + " " + std::string(70, 'b');
    ClickButton("MPrps");
    Dialogs->FileNames = {Folder + "warned.pw"};
    Dialogs->OkCancel = false;
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Dialogs->Questions.empty());
    EXPECT_NE(Dialogs->Questions.back().find("Map 1 \"Cave\": 2 hero start places (the second one blocks the hero), "
                                             "hint longer than the game's two lines (1 diamond)"),
              std::string::npos) << Dialogs->Questions.back();
    EXPECT_FALSE(fs::exists(Folder + "warned.pw"));

    // 998 maps with problems: one dialog that fits the screen, its lines in a list.
    std::string text = "These maps are not ready to play:\r\n";
    for (int m = 2; m <= 999; ++m) text += "Map " + std::to_string(m) + " \"Noname\": no player start (0 diamonds)\r\n";
    text += "\r\nSave anyway?";
    ASSERT_TRUE(IsLongMessage(text));
    EXPECT_FALSE(IsLongMessage("Map 1: no exit\r\n\r\nSave anyway?"));
    TMessageListDialog dialog(Form.get(), "Warning", text, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                              QDialogButtonBox::Cancel);
    dialog.show();
    EXPECT_EQ(dialog.List->count(), 998);
    EXPECT_LE(dialog.frameGeometry().height(), Form->screen()->availableGeometry().height());
    EXPECT_GT(dialog.List->verticalScrollBar()->maximum(), 0);
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_EQ(labels, (QStringList{"These maps are not ready to play:", "Save anyway?"}));
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.Answer, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ------------------------------------------------------------------ habits

TEST_F(EditorWindow, ZoomKeepsTheCellUnderTheMouseAndFitUsesHalfFactors) {
    for (const QSize size : {QSize(1200, 800), QSize(1000, 600), QSize(1900, 1000)}) {
        Form->resize(size);
        QApplication::processEvents();
        const double fitted = Form->PaintBox()->Scale();
        EXPECT_DOUBLE_EQ(fitted * 2, std::round(fitted * 2)) << size.width();
    }
    // Once the map is larger than the window (a smaller one sits in the
    // middle), the mouse stays on the same spot of the window and the cell
    // under it too.
    Form->resize(1000, 600);
    for (int i = 0; i < 3; ++i) Key(Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_GE(Form->PaintBox()->Scale(), 1.5);
    const QPoint spot = Form->PaintBox()->mapTo(Form.get(), CellCentre(15, 9));
    for (const int steps : {1, 1, -1, 1, 1}) {
        QWheelEvent wheel(Form->PaintBox()->mapFrom(Form.get(), spot), QPoint(), QPoint(), QPoint(0, 120 * steps),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Form->PaintBox(), &wheel);
        EXPECT_EQ(Form->PaintBox()->CellAt(Form->PaintBox()->mapFrom(Form.get(), spot)), (TCell{15, 9}))
            << Form->PaintBox()->Scale();
    }
    EXPECT_DOUBLE_EQ(Form->PaintBox()->Scale(), TMainForm::MaxZoom);
}

// Zoom, grid, window size and the last folder come back in the next run; the
// file dialogs open in the pack's folder; Open Recent forgets files that are
// gone; the cell readout follows an edit under a still mouse.
TEST_F(EditorWindow, SettingsFoldersRecentFilesAndTheCellReadout) {
    const std::string a = Saved("packs/a.pw", ThreeMapPack());
    const std::string b = Saved("packs/b.pw", ThreeMapPack());
    ASSERT_TRUE(Form->OpenFile(b));
    ASSERT_TRUE(Form->OpenFile(a));
    Dialogs->FileNames = {};
    Form->SaveAsClick();
    Form->OpenClick();
    ASSERT_EQ(Dialogs->StartFolders.size(), 2u);
    EXPECT_EQ(fs::path(Dialogs->StartFolders[0]), fs::path(Folder + "packs"));
    EXPECT_EQ(Dialogs->StartFolders[1], Dialogs->StartFolders[0]);

    fs::remove(b);
    QMenu* recent = nullptr;
    for (QMenu* m : Form->findChildren<QMenu*>())
        if (m->title() == "Open &Recent") recent = m;
    ASSERT_TRUE(recent);
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_TRUE(recent->actions()[0]->text().startsWith("a.pw"));

    QTest::mouseMove(Form->PaintBox(), CellCentre(6, 4));
    EXPECT_EQ(Form->CellStatus(), "6, 4: Empty block");
    ChooseBlock(4);
    Click(6, 4);
    EXPECT_EQ(Form->CellStatus(), "6, 4: Diamond. Collect them all!");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Form->CellStatus(), "6, 4: Empty block");

    Form->resize(1100, 700);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    const double zoom = Form->PaintBox()->Scale();
    Key(Qt::Key_G);
    Form->close();
    TMainForm next;
    auto d = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* nextDialogs = d.get();
    next.SetDialogs(std::move(d));
    next.SetSettingsFile(QString::fromStdString(Folder + "programs/settings.ini"));
    EXPECT_DOUBLE_EQ(next.PaintBox()->Scale(), zoom);
    EXPECT_TRUE(next.GridAction()->isChecked());
    EXPECT_EQ(next.size(), QSize(1100, 700));
    next.SaveAsClick();  // an untitled pack: the last folder
    ASSERT_EQ(nextDialogs->StartFolders.size(), 1u);
    EXPECT_EQ(fs::path(nextDialogs->StartFolders[0]), fs::path(Folder + "packs"));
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
    EXPECT_EQ(Map().Get(0, 0), 9);  // the new pack's map is the template
    EXPECT_FALSE(Form->isWindowModified());
}

TEST_F(EditorWindow, TestMapUsesATemporaryFolderAndPassesThePosition) {
    WriteProgram("Pebblewick");
    Form->AddBlankMapClick();
    Form->AddBlankMapClick();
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
    EXPECT_EQ(Dialogs->Errors[0], "Game executable (Pebblewick) not found!\r\nIt should be beside the editor executable.");
    EXPECT_EQ(Dialogs->Errors[1], "Boxpress not found!\r\nIt should be beside the editor executable.");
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

// ------------------------------------------- nothing of the author's is lost

namespace {

void PutBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The data of the stored entry name in a pack file; nothing when it has none.
std::optional<std::string> EntryData(const std::vector<uint8_t>& b, const std::string& name) {
    size_t pos = 8;
    while (pos + 9 <= b.size() && std::string(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos) + 4) == "RAWD") {
        const size_t size = b[pos + 4] | b[pos + 5] << 8 | b[pos + 6] << 16 | static_cast<size_t>(b[pos + 7]) << 24;
        const size_t length = b[pos + 8];
        const auto body = b.begin() + static_cast<long>(pos) + 9;
        if (std::string(body, body + static_cast<long>(length)) == name)
            return std::string(body + static_cast<long>(length), b.begin() + static_cast<long>(pos + 8 + size));
        pos += 8 + size;
    }
    return std::nullopt;
}

mode_t ModeOf(const std::string& file) {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_mode & 07777;
}

bool Alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

}  // namespace

// Lock in place writes list.txt and PACK.pw.bak beside the pack: the author's
// own files of those names are asked about and kept under free names, byte for
// byte; the ones a lock of this run made are replaced without a question.
TEST_F(EditorWindow, LockInPlaceKeepsTheAuthorsFilesBesideThePack) {
    UseRealBoxpress();
    const std::string dir = Folder + "pub/";
    const std::string file = Saved("pub/pack.pw", ThreeMapPack());
    const std::vector<uint8_t> ownList = {'m', 'y', ' ', 'l', 'i', 's', 't', '\n'};
    const std::vector<uint8_t> ownBackup = {'o', 'l', 'd', 0, 0xFF, '\r', '\n'};
    PutBytes(dir + "list.txt", ownList);
    PutBytes(dir + "pack.pw.bak", ownBackup);
    ASSERT_TRUE(Form->OpenFile(file));
    const auto before = FolderState(dir);

    Dialogs->Answers = {true, false};  // lock: yes; the files beside: cancel
    Form->LockClick();
    ASSERT_EQ(Dialogs->Questions.size(), 2u);
    const std::string& asked = Dialogs->Questions[1];
    for (const char* named : {"list.txt", "pack.pw.bak", "\"list (1).txt\"", "\"pack (1).pw.bak\""})
        EXPECT_NE(asked.find(named), std::string::npos) << named << " in " << asked;
    EXPECT_EQ(FolderState(dir), before);

    Dialogs->Answers = {true, true};
    Form->LockClick();
    EXPECT_TRUE(Dialogs->Errors.empty());
    EXPECT_EQ(FileBytes(dir + "list (1).txt"), ownList);
    EXPECT_EQ(FileBytes(dir + "pack (1).pw.bak"), ownBackup);
    EXPECT_NE(FileBytes(dir + "list.txt"), ownList);
    TMapPack probe;
    EXPECT_EQ(OpenPackFile(file, probe)->Text, PackMsg::Locked);
    ASSERT_TRUE(OpenPackFile(dir + "pack.pw.bak", probe)->Success);  // the editable pack
    EXPECT_EQ(probe.Maps, ThreeMapPack().Maps);
    EXPECT_TRUE(Form->StatusMessage().contains("old list.txt kept as list (1).txt"));

    // Locking again replaces what the first lock made, with only the lock question.
    Dialogs->Questions.clear();
    Form->LockClick();
    EXPECT_EQ(Dialogs->Questions.size(), 1u);
    EXPECT_FALSE(fs::exists(dir + "list (2).txt"));
    EXPECT_EQ(FileBytes(dir + "list (1).txt"), ownList);
}

// Export locked copy writes one locked file where the author chose, with the
// pack as it is in the editor; the editable pack and its folder stay as they were.
TEST_F(EditorWindow, ExportLockedCopyLeavesTheEditablePackAsItIs) {
    UseRealBoxpress();
    const std::string dir = Folder + "pub/";
    const std::string file = Saved("pub/pack.pw", ThreeMapPack());
    std::ofstream(dir + "list.txt") << "my own list\n";
    ASSERT_TRUE(Form->OpenFile(file));
    ChooseBlock(12);
    Click(10, 10);  // an unsaved change
    const auto before = FolderState(dir);
    fs::create_directories(Folder + "out");

    Dialogs->FileNames = {Folder + "out/Published.pw"};
    Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs->Errors.empty());
    EXPECT_EQ(FolderState(dir), before);
    EXPECT_EQ(FolderState(Folder + "out").size(), 1u);  // no backup or list beside the copy
    TMapPack probe;
    EXPECT_EQ(OpenPackFile(Folder + "out/Published.pw", probe)->Text, PackMsg::Locked);
    EXPECT_TRUE(Form->StatusMessage().startsWith("Exported a locked copy to Published.pw (3 maps)"));
    EXPECT_EQ(Form->Document().FileName(), file);
    EXPECT_TRUE(Form->isWindowModified());
    EXPECT_FALSE(Form->Document().LockedOnDisk);

    // Over the editable pack itself it is refused.
    Dialogs->FileNames = {file};
    Form->ExportLockedClick();
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_NE(Dialogs->Errors[0].find("is the editable pack itself"), std::string::npos);
    EXPECT_EQ(FolderState(dir), before);
}

// A pack whose mode lets nobody write it is not replaced (the tests run as
// root, where writing would succeed): Save As is offered. A save keeps the
// mode and the owner of the file it replaces.
TEST_F(EditorWindow, ReadOnlyPackIsRefusedAndSavesKeepModeAndOwner) {
    const std::string file = Saved("ro.pw", ThreeMapPack());
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto bytes = FileBytes(file);
    ASSERT_TRUE(Form->OpenFile(file));
    ChooseBlock(12);
    Click(10, 10);

    Dialogs->YesNo = false;
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Dialogs->Questions.size(), 1u);
    EXPECT_NE(Dialogs->Questions[0].find("ro.pw is read-only"), std::string::npos);
    EXPECT_NE(Dialogs->Questions[0].find("under another name"), std::string::npos);
    EXPECT_EQ(FileBytes(file), bytes);
    EXPECT_EQ(ModeOf(file), 0444u);
    EXPECT_TRUE(Form->isWindowModified());

    Dialogs->YesNo = true;
    Dialogs->FileNames = {Folder + "copy.pw"};
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileBytes(file), bytes);
    EXPECT_EQ(Form->Document().FileName(), Folder + "copy.pw");
    EXPECT_FALSE(Form->isWindowModified());
    TMapPack probe;
    ASSERT_TRUE(OpenPackFile(Folder + "copy.pw", probe)->Success);
    EXPECT_EQ(probe.Maps[0].Get(10, 10), 12);

    const std::string shared = Saved("shared.pw", ThreeMapPack());
    ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(shared.c_str(), 1234, 2345), 0);
    }
    ASSERT_TRUE(Form->OpenFile(shared));
    Click(11, 10);
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Form->isWindowModified());
    EXPECT_EQ(ModeOf(shared), 0640u);
    if (root) {
        struct stat st {};
        ASSERT_EQ(stat(shared.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
    }
}

// Entries the editor does not write itself come through open, edits, a
// reorder and two saves byte for byte.
TEST_F(EditorWindow, EntriesOfOtherToolsSurviveEditReorderAndSave) {
    const std::string extra = std::string("Ideas:\r\n- a lift\r\n\0\xFF", 20);
    std::vector<uint8_t> bytes = BuildPackImage(ThreeMapPack());
    std::vector<uint8_t> chunk = {'R', 'A', 'W', 'D', static_cast<uint8_t>(1 + 9 + extra.size()), 0, 0, 0, 9};
    for (char c : std::string("extra.txt") + extra) chunk.push_back(static_cast<uint8_t>(c));
    bytes.insert(bytes.begin() + 8, chunk.begin(), chunk.end());  // first in the file
    const std::string file = Folder + "extra.pw";
    PutBytes(file, bytes);

    ASSERT_TRUE(Form->OpenFile(file));
    ChooseBlock(12);
    Click(10, 10);
    ClickButton("Dn");
    ClickButton("Add");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(Form->isWindowModified());
    EXPECT_EQ(EntryData(FileBytes(file), "extra.txt"), extra);
    ASSERT_TRUE(Form->OpenFile(file));
    ClickButton("Remove");
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(EntryData(FileBytes(file), "extra.txt"), extra);
    EXPECT_EQ(Form->Document().MapCount(), 3);
}

// A cell code no block has (a map of another tool) is shown as a marked cell
// and said so, cannot be picked to draw, and is written back as the same byte.
TEST_F(EditorWindow, UnknownBlocksShowAMarkerAndKeepTheirByte) {
    std::vector<uint8_t> bytes = BuildPackImage(ThreeMapPack());
    // Row 3 of map 1: the cells (7, 3) and (8, 3) get the codes 7A and FF.
    const std::string row = "\r\nMP ";
    auto at = bytes.begin();
    for (int y = 0; y <= 3; ++y) at = std::search(at + 1, bytes.end(), row.begin(), row.end());
    ASSERT_NE(at, bytes.end());
    std::copy_n("007A 00FF", 9, at + 5 + 7 * 5);
    const std::string file = Folder + "odd.pw";
    PutBytes(file, bytes);

    ASSERT_TRUE(Form->OpenFile(file));
    EXPECT_TRUE(Form->StatusMessage().contains("2 cells with unknown blocks in 1 map (marked ?, kept as they are)"))
        << Form->StatusMessage().toStdString();
    QTest::mouseMove(Form->PaintBox(), CellCentre(7, 3));
    EXPECT_EQ(Form->CellStatus(), "7, 3: Unknown block (code 7A), kept as it is");
    const QImage shot = Form->PaintBox()->grab().toImage();
    const int size = static_cast<int>(32 * Form->PaintBox()->Scale());
    auto cellImage = [&](int x, int y) { return shot.copy(x * size, y * size, size, size); };
    EXPECT_NE(cellImage(7, 3), cellImage(5, 5));  // not drawn as empty
    EXPECT_NE(cellImage(7, 3), cellImage(8, 3));  // each code has its own label
    EXPECT_EQ(Form->BlockPicture(CellOfCode(0x7A)).size(), QSize(32, 32));  // a picture for other views too

    ChooseBlock(4);
    Click(7, 3, Qt::RightButton);
    EXPECT_EQ(Form->SelectedBlock(), 4);
    EXPECT_TRUE(Form->StatusMessage().contains("cannot be drawn"));

    // Drawing, scrolling round and undoing move the cells about; saved, the file is as it was.
    Click(12, 8);
    ClickButton("SLeft");
    ClickButton("SUp");
    EXPECT_NE(Form->Document().Current().Get(6, 2), 0);
    ClickButton("SDown");
    ClickButton("SRight");
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    ChooseBlock(0);
    Click(12, 8);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileBytes(file), bytes);
}

// A pack cut short does not open; the error offers Recover maps, which opens
// what is left as a new, unsaved pack and says what was lost. Saved, it is the
// pack as it was before the damage.
TEST_F(EditorWindow, RecoverMapsOpensWhatIsLeftAsANewUnsavedPack) {
    TMapPack pack = ThreeMapPack();
    for (int i = 0; i < 5; ++i) InsertMap(pack, 3, MapAt(pack, i % 3));
    const std::string whole = Saved("whole.pw", pack);
    const auto bytes = FileBytes(whole);
    const std::string cut = Folder + "cut.pw";
    const std::vector<uint8_t> cutBytes(bytes.begin(), bytes.end() - 46);
    PutBytes(cut, cutBytes);

    Dialogs->FileNames = {cut};
    Form->OpenClick();
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_NE(Dialogs->Errors[0].find("Recover maps..."), std::string::npos);
    EXPECT_EQ(Form->Document().MapCount(), 1);

    Dialogs->Recover = true;
    Dialogs->FileNames = {cut};
    Form->OpenClick();
    EXPECT_EQ(Form->Document().MapCount(), 8);
    EXPECT_EQ(Form->Document().FileName(), "Untitled.pw");
    EXPECT_TRUE(Form->isWindowModified());
    ASSERT_EQ(Dialogs->Infos.size(), 1u);
    EXPECT_EQ(Dialogs->Infos[0].rfind("Recovered 8 maps from cut.pw into a new, unsaved map pack", 0), 0u);
    EXPECT_NE(Dialogs->Infos[0].find("The map order is cut off after 3 maps"), std::string::npos) << Dialogs->Infos[0];
    EXPECT_EQ(FileBytes(cut), cutBytes);

    Dialogs->FileNames = {Folder + "saved.pw"};
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FileBytes(Folder + "saved.pw"), bytes);

    // File > Recover maps... on a file without maps says so and changes nothing.
    std::ofstream(Folder + "notes.txt") << "just some text";
    Dialogs->FileNames = {Folder + "notes.txt"};
    Form->RecoverClick();
    ASSERT_EQ(Dialogs->Errors.size(), 3u);  // two offers, then this
    EXPECT_EQ(Dialogs->Errors[2].rfind("No map could be recovered from notes.txt.", 0), 0u);
    EXPECT_EQ(Form->Document().FileName(), Folder + "saved.pw");
}

// One test game at a time: a second Test map asks before it ends the first.
// Quitting while a game runs asks too; the game's folder goes with it.
TEST_F(EditorWindow, OneTestGameAtATimeAndItsFolderGoesWithIt) {
    const std::string games = Folder + "games";
    WriteProgram("Pebblewick", "echo $$ >> \"" + games + "\"\nexec sleep 30\n");
    auto started = [&] {
        std::vector<pid_t> pids;
        std::ifstream f(games);
        for (long pid = 0; f >> pid;) pids.push_back(static_cast<pid_t>(pid));
        return pids;
    };
    auto waitStarts = [&](size_t n) {
        for (int i = 0; i < 500 && started().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return started().size() == n;
    };
    Form->Document().Reset(ThreeMapPack());
    Form->TestClick();
    ASSERT_TRUE(waitStarts(1));
    const std::string first = Form->TestFolder().toStdString();
    ASSERT_TRUE(fs::exists(first));

    Dialogs->YesNo = false;
    Key(Qt::Key_F5);
    ASSERT_EQ(Dialogs->Questions.size(), 1u);
    EXPECT_EQ(Dialogs->Questions[0], "The test game of map 1 is still running.\r\nEnd it and test map 1 instead?");
    QTest::qWait(200);
    EXPECT_EQ(started().size(), 1u);
    EXPECT_TRUE(Alive(started()[0]));

    Dialogs->YesNo = true;
    Key(Qt::Key_F5);
    ASSERT_TRUE(waitStarts(2));
    EXPECT_FALSE(Alive(started()[0]));
    EXPECT_FALSE(fs::exists(first));
    const std::string second = Form->TestFolder().toStdString();
    EXPECT_TRUE(fs::exists(second));

    Dialogs->OkCancel = false;
    EXPECT_FALSE(Form->close());
    EXPECT_NE(Dialogs->Questions.back().find("is still running"), std::string::npos);
    EXPECT_TRUE(Alive(started()[1]));
    Dialogs->OkCancel = true;
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Alive(started()[1]));
    EXPECT_FALSE(fs::exists(second));
}

// The test folder goes when the game ends, after its run was offered; a run
// recorded by a game that still runs is offered before the editor quits.
TEST_F(EditorWindow, TheTestFolderGoesWhenTheGameEndsAndNoRunIsLostOnQuit) {
    // A run that completes its map from every start, so that it is offered.
    UseRealMapcheck();
    TMapPack pack = ThreeMapPack();
    pack.Maps[0] = CellsOf(CorridorRows);
    Form->Document().Reset(pack);
    const std::string keys(30, 'R');
    const std::string record = "printf '# map=1\\r\\n" + keys + "\\r\\n' > \"$5.tmp\" && mv \"$5.tmp\" \"$5\"\n";
    WriteProgram("Pebblewick", record);
    Form->TestClick();
    const std::string folder = Form->TestFolder().toStdString();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fs::exists(folder); }, 15000));
    EXPECT_TRUE(Form->TestFolder().isEmpty());
    ASSERT_EQ(Dialogs->Questions.size(), 1u);
    EXPECT_NE(Dialogs->Questions[0].find("Store this run"), std::string::npos);
    EXPECT_EQ(Form->Document().Pack().Notes[0].Solution, keys);

    WriteProgram("Pebblewick", record + "exec sleep 30\n");
    Form->UndoClick();
    Dialogs->Questions.clear();
    Form->TestClick();
    const std::string run = Form->TestFolder().toStdString() + "/run-001.pwr";
    for (int i = 0; i < 500 && !fs::exists(run); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(run));
    Dialogs->SaveAnswer = TEditorDialogs::TSaveAnswer::Discard;
    EXPECT_TRUE(Form->close());
    ASSERT_EQ(Dialogs->Questions.size(), 3u);
    EXPECT_NE(Dialogs->Questions[0].find("Store this run"), std::string::npos);
    EXPECT_NE(Dialogs->Questions[1].find("is still running"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(run).parent_path()));
}
