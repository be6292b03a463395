// Map > Generate map in the real window on the offscreen platform, against a
// stand-in for the map generator: a shell script beside the editor that records
// its arguments and writes a fixed pack, as mapgen would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "GenerateDialog.h"
#include "MainForm.h"
#include "PackWriter.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the editor's message boxes: errors are kept for the test to read, information is
// dropped, and a save prompt is answered with Discard, so no modal box waits for a click.
class TRecordingDialogs : public TEditorDialogs {
public:
    std::vector<std::string> Errors;
    void Error(QWidget*, const std::string& t) override { Errors.push_back(t); }
    void Information(QWidget*, const std::string&) override {}
    TSaveAnswer AskSaveChanges(QWidget*, const std::string&) override { return TSaveAnswer::Discard; }
};

const char* const MapLine = "map 1 \"Crooked Shaft\": 84 ticks, decisions 5 (1 not local), greedy fails, "
                            "straight runs 12%, solver states 48211, 212 boards judged";
const char* const Figures = "84 ticks, decisions 5 (1 not local), greedy fails, straight runs 12%, "
                            "solver states 48211, 212 boards judged";

// The map the stand-in generator writes: steel border, hero, exit, a diamond.
TPackMap GeneratedMap() {
    TPackMap m;
    // Only the outer ring of cells gets block 9; the four single cells follow, and the map's name,
    // author and notes come after.
    for (int x = 0; x < MapColumns; ++x)
        for (int y = 0; y < MapRows; ++y)
            if (x == 0 || y == 0 || x == MapColumns - 1 || y == MapRows - 1) m.Cells.Set(x, y, 9);
    m.Cells.Set(2, 9, 5);
    m.Cells.Set(7, 4, 1);
    m.Cells.Set(12, 3, 4);
    m.Cells.Set(17, 9, 6);
    m.Item = MakeMapItem("Crooked Shaft", "mapgen");
    // The generated= line must survive into the inserted map, since the test compares whole maps,
    // notes included.
    m.Notes = ParseMapNotes("hint=The balloon lifts you to the diamond.\r\nsolution=RRRRUU..LL\r\npar=10\r\n"
                            "generated=seed 77, hard, greedy fails, decisions 5 (1 not local), straight runs 12%, "
                            "solver states 48211, mechanisms balloons,tunnels\r\n");
    return m;
}

TMapPack PackOf(const std::vector<TPackMap>& maps) {
    // NewPack's own lists are cleared so the pack holds only the maps given, each appended at the
    // current end.
    TMapPack pack = TMapPack::NewPack();
    pack.PackName = "Generated maps";
    pack.PackAuthor = "mapgen";
    pack.Maps.clear();
    pack.MapList.clear();
    pack.Notes.clear();
    for (const TPackMap& m : maps) InsertMap(pack, static_cast<int>(pack.Maps.size()), m);
    pack.Normalize();
    return pack;
}

// The author's pack: three maps, the second one selected.
TMapPack AuthorsPack() {
    std::vector<TPackMap> maps(3);
    const char* names[] = {"One", "Two", "Three"};
    // Each map gets blocks in its own column, and only the third has a hint, so a map that moves
    // or changes is seen in the comparisons.
    for (int i = 0; i < 3; ++i) {
        maps[static_cast<size_t>(i)].Item = MakeMapItem(names[i], "Ann");
        maps[static_cast<size_t>(i)].Cells.Set(i, 0, 5);
        maps[static_cast<size_t>(i)].Cells.Set(i, 1, 6);
    }
    maps[2].Notes.Hint = "Mind the gap";
    TMapPack pack = PackOf(maps);
    // Set after PackOf, which names every pack it makes "Generated maps".
    pack.PackName = "Ann's maps";
    return pack;
}

class GenerateMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, because the QApplication made here outlives this function and keeps using argc
        // and argv.
        static int argc = 1;
        static char name[] = "editorgenerate_tests";
        static char* argv[] = {name, nullptr};
        // Must be set before QApplication is made; qApp is checked so one application serves every
        // test in the process.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qApp) new QApplication(argc, argv);
    }

    void SetUp() override {
        // A fresh folder per test, named after it and emptied first, so no args or stopped file
        // from an earlier run can pass a check.
        Folder = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name()).string() + "/";
        fs::remove_all(Folder);
        fs::create_directories(Folder + "programs");
        SavePack(PackOf({GeneratedMap()}), Folder + "fixture.pw");
        SavePack(TMapPack::NewPack(), Folder + "empty.pw");
        Form = std::make_unique<TMainForm>();
        // The raw pointer is taken before ownership moves into the form; the form keeps the object
        // alive until TearDown.
        auto d = std::make_unique<TRecordingDialogs>();
        Dialogs = d.get();
        Form->SetDialogs(std::move(d));
        // The form looks for mapgen in this folder; SetUp leaves it empty, so until WriteMapgen
        // runs there is no generator.
        Form->SetEditorFolder(Folder + "programs");
        Form->SetSettingsFile(QString::fromStdString(Folder + "settings.ini"));
        // Map 1 is selected, so a generated map is expected at index 2.
        Form->Document().Reset(AuthorsPack());
        Form->Document().Select(1);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override {
        Form->close();
        Form.reset();
    }

    // The stand-in generator: it records its arguments, then runs body with
    // $out the pack it is to write, $fixture a pack of the map above and
    // $empty a pack without a playable map.
    void WriteMapgen(const std::string& body) {
        const std::string path = Folder + "programs/mapgen";
        // The arguments are written to args.tmp and then renamed to args, so Args never reads a
        // half-written list. The loop leaves $out as the last argument, which is the pack path.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << Folder << "args.tmp\"\nmv \"" << Folder
                            << "args.tmp\" \"" << Folder << "args\"\nfor a in \"$@\"; do out=\"$a\"; done\nfixture=\""
                            << Folder << "fixture.pw\"\nempty=\"" << Folder << "empty.pw\"\n"
                            << body << "\n";
        // Without execute permission the script could not be started.
        fs::permissions(path, fs::perms::owner_all);
    }
    std::vector<std::string> Args() {
        // With no args file the stream fails and the list stays empty.
        std::vector<std::string> lines;
        std::ifstream f(Folder + "args");
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        return lines;
    }

    // Chooses Map > Generate map. Once the dialog is up, set adjusts it and
    // Generate is clicked; then during is called every 20 ms while the dialog is
    // open (by default it closes the dialog when a run has ended without a
    // map). A dialog still open after 20 s is cancelled, so nothing hangs.
    // False when no dialog came up.
    bool Generate(const std::function<void(TGenerateDialog&)>& set,
                  const std::function<void(TGenerateDialog&)>& during = {}) {
        bool shown = false;
        QElapsedTimer clock;
        clock.start();
        QTimer timer;
        // Polls every 20 ms; nothing else here spins the event loop, so the handler runs only
        // inside GenerateMapClick, while the dialog is up, and shown is settled before that call
        // returns.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TGenerateDialog* d = Form->GenerateDialog;
            if (!d || !d->isVisible()) return;
            if (!shown) {
                shown = true;
                if (set) set(*d);
                QTest::mouseClick(d->GenerateButton, Qt::LeftButton);
            } else if (clock.elapsed() > 25000) {
                d->QDialog::done(QDialog::Rejected);
            } else if (clock.elapsed() > 20000) {
                ADD_FAILURE() << "the dialog is still open: " << d->Status->text().toStdString();
                d->reject();
            } else if (during) {
                during(*d);
            } else if (!d->Running()) {
                d->reject();
            }
        });
        timer.start(20);
        Form->GenerateMapClick();
        return shown;
    }

    // The folder the generator was to write into.
    std::string WorkFolder() {
        const auto args = Args();
        // The output pack's parent folder, or an empty path, which fs::exists reports as absent.
        return args.empty() ? std::string() : fs::path(args.back()).parent_path().string();
    }

    std::string Folder;
    std::unique_ptr<TMainForm> Form;
    TRecordingDialogs* Dialogs = nullptr;
};

}  // namespace

TEST_F(GenerateMap, TheMapComesAfterTheSelectedOneWithItsNotesAsOneUndoStep) {
    // Progress goes to stderr; the map line and the wrote line go to stdout after the fixture is
    // copied to $out.
    WriteMapgen("echo 'progress: map 1/1: 3 boards judged, best none yet, 0 s' >&2\n"
                "cp \"$fixture\" \"$out\"\n"
                "echo '" + std::string(MapLine) + "'\necho \"wrote 1 map to $out\"");
    const TMapPack before = Form->Document().Pack();
    ASSERT_TRUE(Generate([](TGenerateDialog& d) {
        // Everything is offered at first: all mechanisms, medium, a random seed.
        for (QCheckBox* box : d.MechanismBoxes) EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
        EXPECT_EQ(d.DifficultyBox->currentText(), "Medium");
        EXPECT_TRUE(d.SeedEdit->text().isEmpty());
        d.MechanismBoxes[0]->setChecked(false);  // boulders
        d.MechanismBoxes[2]->setChecked(false);  // barrels
        d.MechanismBoxes[4]->setChecked(false);  // pushing
        d.DifficultyBox->setCurrentText("Hard");
        d.SeedEdit->setText("77");
        d.LimitBox->setValue(30);
    }));
    EXPECT_TRUE(Dialogs->Errors.empty()) << Dialogs->Errors[0];
    const auto args = Args();
    // Eleven option words and the output path last: boxes 1 and 3 stay checked, giving
    // "balloons,tunnels".
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1),
              (std::vector<std::string>{"--count", "1", "--progress", "--seed", "77", "--mechanisms", "balloons,tunnels",
                                        "--difficulty", "hard", "--limit", "30"}));
    EXPECT_EQ(fs::path(args.back()).filename(), "generated.pw");
    EXPECT_FALSE(fs::exists(WorkFolder())) << "the temporary folder is left behind";

    const TPackDocument& doc = Form->Document();
    // Inserted after the selected map 1: old maps 0 and 1 keep their places and old map 2 moves to
    // 3, which the loop checks (i = 2 is compared with index 3).
    ASSERT_EQ(doc.MapCount(), 4);
    EXPECT_EQ(doc.Selected(), 2);
    EXPECT_EQ(MapAt(doc.Pack(), 2), GeneratedMap()) << "cells, name, author and notes with the generated= line";
    for (int i : {0, 1, 2}) EXPECT_EQ(MapAt(doc.Pack(), i < 2 ? i : 3), MapAt(before, i)) << i;
    EXPECT_EQ(Form->StatusMessage().toStdString(),
              "Generated map 3 \"Crooked Shaft\" (seed 77, hard): " + std::string(Figures));

    // One undo removes the map and its notes together, restores the selection and returns to the
    // unmodified state Reset left.
    Form->UndoClick();
    EXPECT_EQ(doc.Pack().Maps, before.Maps);
    EXPECT_EQ(doc.Pack().Notes, before.Notes);
    EXPECT_EQ(doc.Selected(), 1);
    EXPECT_FALSE(doc.IsModified());
    Form->RedoClick();
    EXPECT_EQ(MapAt(doc.Pack(), 2), GeneratedMap());

    // The options come back; a blank seed is drawn at random and told.
    ASSERT_TRUE(Generate([](TGenerateDialog& d) {
        EXPECT_EQ(d.Options().Mechanisms, (QStringList{"balloons", "tunnels"}));
        EXPECT_EQ(d.DifficultyBox->currentText(), "Hard");
        EXPECT_EQ(d.LimitBox->value(), 30);
        EXPECT_TRUE(d.SeedEdit->text().isEmpty()) << "a seed typed once is not kept";
    }));
    // Index 4, after "--count", "1", "--progress" and "--seed", is the seed; at() throws if the
    // list is shorter.
    const std::string seed = Args().at(4);
    EXPECT_FALSE(seed.empty());
    EXPECT_EQ(seed.find_first_not_of("0123456789"), std::string::npos) << seed;
    // This time the selected map is 2, so the new one goes to index 3.
    EXPECT_EQ(doc.MapCount(), 5);
    EXPECT_EQ(doc.Selected(), 3);
    EXPECT_EQ(Form->StatusMessage().toStdString(),
              "Generated map 4 \"Crooked Shaft\" (seed " + seed + ", hard): " + std::string(Figures));
}

// Cancel asks the generator to stop (it writes what it has, as mapgen does),
// takes nothing of it and removes the temporary folder.
TEST_F(GenerateMap, CancelStopsTheGeneratorAndLeavesThePackAsItWas) {
    // Only a TERM signal ends the endless loop; the trap leaves a stopped file as proof and writes
    // a pack, which must not be taken.
    WriteMapgen("trap 'touch \"" + Folder + "stopped\"; cp \"$fixture\" \"$out\"; exit 1' TERM\n"
                "echo 'progress: map 1/1: 37 boards judged, best 4 decisions, 12 s' >&2\n"
                "while :; do sleep 0.05; done");
    const TMapPack before = Form->Document().Pack();
    bool cancelled = false;
    QString latest;
    ASSERT_TRUE(Generate({}, [&](TGenerateDialog& d) {
        // Waits until progress has reached the dialog, then clicks Cancel once; later ticks return
        // at once.
        if (cancelled || !d.Latest->text().contains("boards judged")) return;
        latest = d.Latest->text();
        EXPECT_EQ(d.CancelButton->text(), "Cancel");
        EXPECT_FALSE(d.GenerateButton->isEnabled());
        cancelled = true;
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    }));
    EXPECT_TRUE(cancelled);
    // The dialog shows the progress text without its "progress: " prefix.
    EXPECT_EQ(latest, "map 1/1: 37 boards judged, best 4 decisions, 12 s");
    EXPECT_TRUE(fs::exists(Folder + "stopped")) << "the generator was not asked to stop";
    EXPECT_FALSE(fs::exists(WorkFolder())) << "the temporary folder is left behind";
    EXPECT_TRUE(Dialogs->Errors.empty());
    EXPECT_EQ(Form->Document().Pack().Maps, before.Maps);
    EXPECT_EQ(Form->Document().MapCount(), 3);
    // Cancel adds no undo step.
    EXPECT_EQ(Form->Document().UndoStack()->count(), 0);
}

TEST_F(GenerateMap, AMissingOrUnstartableGeneratorIsReported) {
    // The programs folder is still empty, so the error comes before any dialog opens.
    EXPECT_FALSE(Generate({}));
    ASSERT_EQ(Dialogs->Errors.size(), 1u);
    EXPECT_EQ(Dialogs->Errors[0], "Map generator (mapgen) not found!\r\nIt should be beside the editor executable.");

    // There, but not a program it can start.
    WriteMapgen("exit 0");
    // Present but not executable: the dialog opens and the failure to start is reported.
    fs::permissions(Folder + "programs/mapgen", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(Generate({}));
    ASSERT_EQ(Dialogs->Errors.size(), 2u);
    EXPECT_NE(Dialogs->Errors[1].find("mapgen could not be started"), std::string::npos) << Dialogs->Errors[1];
    EXPECT_EQ(Form->Document().MapCount(), 3);
    EXPECT_EQ(Form->Document().UndoStack()->count(), 0);
}

// A run that gives no usable map is reported and changes nothing; a map below
// the difficulty asked for is still taken, and said to be.
TEST_F(GenerateMap, RunsWithoutAMapAreReportedAndWeakMapsAreMarked) {
    // Inserted says whether a map is expected; Says holds texts that must all be in the one error
    // message, or, for an inserted map, the exact status bar text.
    struct TCase {
        const char* Name;
        std::string Body;
        bool Inserted;
        std::vector<std::string> Says;  // in the message, or in the status bar when inserted
    } cases[] = {
        {"nothing found", "echo 'mapgen: no map found' >&2\nexit 1", false,
         {"No map was generated (seed 5, medium).", "mapgen found no map (time limit 120 s).", "mapgen: no map found"}},
        {"crash", "echo 'progress: map 1/1: 2 boards judged, best none yet, 0 s' >&2\nkill -SEGV $$", false,
         {"mapgen stopped unexpectedly."}},
        {"bad arguments", "echo 'mapgen: --seed needs a number' >&2\nexit 2", false,
         {"mapgen ended with exit code 2.", "mapgen said:\r\nmapgen: --seed needs a number"}},
        {"unreadable pack", "echo 'no pack at all' > \"$out\"\necho '" + std::string(MapLine) + "'", false,
         {"The map pack mapgen wrote cannot be read:", "Unknown format"}},
        {"pack without a map", "cp \"$empty\" \"$out\"", false, {"The map pack mapgen wrote holds no map."}},
        {"success without a pack", "exit 0", false, {"mapgen wrote no map pack."}},
        {"below the difficulty",
         "cp \"$fixture\" \"$out\"\necho '" + std::string(MapLine) + " (below the difficulty)'\nexit 1", true,
         {"Generated map 3 \"Crooked Shaft\" (seed 5, medium not reached): " + std::string(Figures)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the author's pack with map 1 selected and no errors, and deletes
        // args, so WorkFolder reports only this case's run.
        Form->Document().Reset(AuthorsPack());
        Form->Document().Select(1);
        Dialogs->Errors.clear();
        WriteMapgen(c.Body);
        fs::remove(Folder + "args");
        QString statusAfterFailure;
        ASSERT_TRUE(Generate([](TGenerateDialog& d) { d.SeedEdit->setText("5"); },
                             [&](TGenerateDialog& d) {
                                 // Waits for the run to end; the dialog stays open after a
                                 // failure, so the test reads its status and closes it.
                                 if (d.Running()) return;
                                 statusAfterFailure = d.Status->text();  // the dialog stays for another try
                                 EXPECT_TRUE(d.GenerateButton->isEnabled());
                                 d.reject();
                             }));
        EXPECT_FALSE(fs::exists(WorkFolder())) << "the temporary folder is left behind";
        TPackDocument& doc = Form->Document();
        if (c.Inserted) {
            EXPECT_TRUE(Dialogs->Errors.empty());
            ASSERT_EQ(doc.MapCount(), 4);
            EXPECT_EQ(MapAt(doc.Pack(), 2), GeneratedMap());
            // Inserted cases have one expected text, compared with the status bar.
            for (const std::string& s : c.Says) EXPECT_EQ(Form->StatusMessage().toStdString(), s);
            continue;
        }
        ASSERT_EQ(Dialogs->Errors.size(), 1u);
        for (const std::string& s : c.Says) EXPECT_NE(Dialogs->Errors[0].find(s), std::string::npos) << Dialogs->Errors[0];
        // After a failure the dialog's status starts with the same header the error message has.
        EXPECT_TRUE(statusAfterFailure.startsWith("No map was generated (seed 5, medium).")) << statusAfterFailure.toStdString();
        EXPECT_EQ(doc.Pack().Maps, AuthorsPack().Maps);
        EXPECT_EQ(doc.UndoStack()->count(), 0);
    }
}

TEST(MapgenOutput, ProgressAndMapLinesAreReadAsMapgenWritesThem) {
    struct TProgressCase {
        const char* Line;
        bool Taken;
        const char* Text;
        int Seconds;
    } progress[] = {
        {"progress: map 1/1: 37 boards judged, best 4 decisions, 12 s", true,
         "map 1/1: 37 boards judged, best 4 decisions, 12 s", 12},
        {"progress: map 1/1: 0 boards judged, best none yet, 0 s", true, "map 1/1: 0 boards judged, best none yet, 0 s",
         0},
        {"progress: map 1/1: 9 boards judged, best 2 decisions, 7.6 s", true,
         "map 1/1: 9 boards judged, best 2 decisions, 7.6 s", 7},
        {"progress: starting", true, "starting", -1},
        {"mapgen: the game's data archive was not found beside mapgen", false, "", -1},
        {"Progress: map 1/1: 3 boards judged, best none yet, 3 s", false, "", -1},
    };
    // Only lines starting with "progress: " in lower case are taken. Seconds keeps the whole part
    // of the number before " s" (7.6 gives 7) and is -1 when the text has none, as with
    // "starting".
    for (const auto& c : progress) {
        const auto p = ParseMapgenProgress(c.Line);
        ASSERT_EQ(p.has_value(), c.Taken) << c.Line;
        if (!p) continue;
        EXPECT_EQ(p->Text.toStdString(), c.Text);
        EXPECT_EQ(p->Seconds, c.Seconds) << c.Line;
    }

    struct TLineCase {
        const char* Out;
        bool Found;
        const char* Name;
        const char* Figures;
        bool Below;
    } lines[] = {
        {"map 1 \"Crooked Shaft\": 84 ticks, greedy fails\nwrote 1 map to a.pw\n", true, "Crooked Shaft",
         "84 ticks, greedy fails", false},
        {"map 1 \"The \"Lid\"\": 9 ticks (below the difficulty)\n", true, "The \"Lid\"", "9 ticks", true},
        {"mapgen: warming up\nmap 1 \"A\": 5 ticks\nmap 2 \"B\": 6 ticks\n", true, "A", "5 ticks", false},
        {"map 2 \"B\": 6 ticks\nwrote 1 map to a.pw\n", false, "", "", false},
        {"", false, "", "", false},
    };
    // Only a line for map 1 counts: the name runs between the opening quote and the `": ` before
    // the figures, keeping quotes inside it, and a trailing " (below the difficulty)" is cut from
    // the figures and sets Below. Output with only map 2, or no output, gives nothing.
    for (const auto& c : lines) {
        const auto l = ParseMapgenMapLine(c.Out);
        ASSERT_EQ(l.has_value(), c.Found) << c.Out;
        if (!l) continue;
        EXPECT_EQ(l->Name.toStdString(), c.Name);
        EXPECT_EQ(l->Figures.toStdString(), c.Figures);
        EXPECT_EQ(l->Below, c.Below) << c.Out;
    }
}
