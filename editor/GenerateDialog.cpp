/*
 * Runs the external map generator from a modal dialog; TMainForm::GenerateMapClick inserts its map
 * into the pack as one undo step. Generate makes a temporary folder and starts a QProcess.
 * ReadProgress turns standard error into progress for the label and bar, keeping other lines for
 * reports, while standard output collects the summary line. Finished, reached on exit or on a
 * failed start, does one of three things: closes the dialog after a cancel, accepts it with the
 * map TakeMap read back, or reports why nothing came. EndRun then drops the process and the
 * folder.
 */
#include "GenerateDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "EditCommands.h"
#include "EditorDialogs.h"
#include "MainForm.h"
#include "PackReader.h"
#include "Stream.h"

const char* const MapgenProgramName = "mapgen";

namespace {

const char* const Difficulties[] = {"easy", "medium", "hard"};
const char* const GeneratedPackName = "generated.pw";
// How long a run may take to stop after being asked before it is killed.
const int StopGraceMs = 5000;
// At most this many lines of what mapgen said go into a failure message.
const int MaxReportedLines = 6;

// Indexed alongside MapgenMechanisms in the constructor, so it needs at least as many entries, in
// the same order.
const char* const MechanismTips[] = {
    "Boulders that fall and crush, stones over the passages",
    "Balloons that fly up: under doors, under barrels, ridden by the hero",
    "Barrels that explode when hit, opening brick walls",
    "One-way tunnels",
    "Boulders the hero pushes sideways",
};

QString Capitalized(const QString& word) { return word.left(1).toUpper() + word.mid(1); }

}  // namespace

// ------------------------------------------------------------------ the dialog

TGenerateDialog::TGenerateDialog(QWidget* parent, const QString& mapgen, const TGenerateOptions& options)
    : QDialog(parent), Program(mapgen) {
    setWindowTitle("Generate map");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("Proposes a new map that the solver can complete and a greedy walk cannot: a starting "
                             "point to rework and play before it goes into a pack.",
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    auto* mechanisms = new QHBoxLayout;
    for (size_t i = 0; i < MapgenMechanisms.size(); i++) {
        const QString name = MapgenMechanisms[i];
        auto* box = new QCheckBox(Capitalized(name), this);
        box->setToolTip(MechanismTips[i]);
        box->setChecked(options.Mechanisms.contains(name));
        connect(box, &QCheckBox::toggled, this, &TGenerateDialog::UpdateButtons);
        mechanisms->addWidget(box);
        MechanismBoxes[i] = box;
    }
    form->addRow("Mechanisms:", mechanisms);

    DifficultyBox = new QComboBox(this);
    for (const char* d : Difficulties) DifficultyBox->addItem(Capitalized(d), QString(d));
    const int difficulty = DifficultyBox->findData(options.Difficulty);
    // A saved difficulty not in the list falls back to index 1, the middle entry of Difficulties.
    DifficultyBox->setCurrentIndex(difficulty >= 0 ? difficulty : 1);
    DifficultyBox->setToolTip("How many real decisions the solution must hold: easy at least 1, medium 3, hard 5");
    form->addRow("&Difficulty:", DifficultyBox);

    SeedEdit = new QLineEdit(options.Seed, this);
    // Allows digits only, at most 19 of them, so the text fits an unsigned 64-bit number when
    // Generate converts it. An empty field is accepted and means a random seed.
    SeedEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,19}"), SeedEdit));
    SeedEdit->setPlaceholderText("blank: a random seed");
    SeedEdit->setToolTip("The same seed and options give the same map again");
    form->addRow("&Seed:", SeedEdit);

    LimitBox = new QSpinBox(this);
    LimitBox->setRange(0, 3600);
    LimitBox->setSingleStep(30);
    LimitBox->setSuffix(" s");
    // The special value text replaces the minimum, so 0 shows as "none". Generate treats 0 as no
    // limit and shows a busy bar.
    LimitBox->setSpecialValueText("none");
    LimitBox->setValue(options.LimitSeconds);
    LimitBox->setToolTip("The search stops then with the best map it has found");
    form->addRow("&Time limit:", LimitBox);
    layout->addLayout(form);

    Bar = new QProgressBar(this);
    Bar->setRange(0, 1);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    Latest = new QLabel(this);
    Status = new QLabel(this);
    Status->setWordWrap(true);
    layout->addWidget(Bar);
    layout->addWidget(Latest);
    layout->addWidget(Status);

    auto* buttons = new QHBoxLayout;
    GenerateButton = new QPushButton("&Generate", this);
    GenerateButton->setDefault(true);
    CancelButton = new QPushButton("Close", this);
    buttons->addStretch();
    buttons->addWidget(GenerateButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(GenerateButton, &QPushButton::clicked, this, &TGenerateDialog::Generate);
    connect(CancelButton, &QPushButton::clicked, this, &TGenerateDialog::reject);
    setMinimumWidth(520);
    UpdateButtons();
}

// A run still going when the dialog is destroyed is killed. Disconnecting first keeps its finished
// signal from calling into a half-destroyed dialog, and the wait is bounded at two seconds.
TGenerateDialog::~TGenerateDialog() {
    if (Process) {
        Process->disconnect(this);
        Process->kill();
        Process->waitForFinished(2000);
    }
}

TGenerateOptions TGenerateDialog::Options() const {
    TGenerateOptions o;
    o.Mechanisms.clear();
    for (size_t i = 0; i < MapgenMechanisms.size(); i++)
        if (MechanismBoxes[i]->isChecked()) o.Mechanisms << MapgenMechanisms[i];
    o.Difficulty = DifficultyBox->currentData().toString();
    o.Seed = SeedEdit->text().trimmed();
    o.LimitSeconds = LimitBox->value();
    return o;
}

void TGenerateDialog::UpdateButtons() {
    const bool idle = !Running();
    bool any = false;
    for (QCheckBox* box : MechanismBoxes) {
        box->setEnabled(idle);
        any |= box->isChecked();
    }
    DifficultyBox->setEnabled(idle);
    SeedEdit->setEnabled(idle);
    LimitBox->setEnabled(idle);
    GenerateButton->setEnabled(idle && any);
    GenerateButton->setToolTip(any ? "" : "Choose at least one mechanism");
    CancelButton->setText(idle ? "Close" : "Cancel");
    // Once a cancel is asked, the button stays disabled until the run ends.
    CancelButton->setEnabled(idle || !CancelAsked);
}

void TGenerateDialog::Generate() {
    const TGenerateOptions options = Options();
    if (Running() || options.Mechanisms.isEmpty()) return;
    // QTemporaryDir replaces the XXXXXX with a unique name. The folder lives in Work until EndRun
    // removes it.
    Work = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pebblewick-mapgen-XXXXXX");
    if (!Work->isValid()) {
        const QString why = Work->errorString();
        Work.reset();
        Status->setText("No temporary folder for the generated map");
        if (OnFailure) OnFailure("No temporary folder for the generated map: " + why.toStdString());
        return;
    }
    // A random seed is drawn here, so that it can be shown and used again.
    RunSeed = options.Seed.isEmpty() ? QString::number(QRandomGenerator::global()->bounded(1u, 1000000000u))
                                     : QString::number(options.Seed.toULongLong());  // without leading zeros
    RunDifficulty = options.Difficulty;
    RunLimit = options.LimitSeconds;
    // Every per-run buffer and flag is reset, since the dialog can run the generator again after a
    // failure.
    Out.clear();
    Err.clear();
    ErrLine.clear();
    CancelAsked = false;
    Generated.reset();

    Process = new QProcess(this);
    connect(Process, &QProcess::readyReadStandardError, this, &TGenerateDialog::ReadProgress);
    connect(Process, &QProcess::readyReadStandardOutput, this,
            [this] { Out += QString::fromUtf8(Process->readAllStandardOutput()); });
    connect(Process, &QProcess::finished, this, &TGenerateDialog::Finished);
    // A program that never starts emits no finished signal. FailedToStart is therefore routed to
    // Finished with exit code -1, which TakeMap reports as not started.
    connect(Process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) Finished(-1, QProcess::CrashExit);
    });
    if (RunLimit > 0)
        Bar->setRange(0, RunLimit);
    else
        Bar->setRange(0, 0);  // busy
    Bar->setValue(0);
    Latest->setText("Starting " + QFileInfo(Program).fileName() + "...");
    Status->setText(QString("Seed %1, %2: looking for a map...").arg(RunSeed, RunDifficulty));
    UpdateButtons();
    Process->start(Program, MapgenArguments(options, RunSeed, Work->filePath(GeneratedPackName)));
}

void TGenerateDialog::ReadProgress() {
    if (!Process) return;
    // Standard error arrives in arbitrary chunks. ErrLine holds the unfinished tail until its
    // newline comes.
    ErrLine += QString::fromUtf8(Process->readAllStandardError());
    qsizetype end;
    while ((end = ErrLine.indexOf('\n')) >= 0) {
        const QString line = ErrLine.left(end).trimmed();
        ErrLine.remove(0, end + 1);
        const auto progress = ParseMapgenProgress(line);
        // Lines that are not progress reports are kept in Err for the failure message; blank ones
        // are dropped.
        if (!progress) {
            if (!line.isEmpty()) Err += line + "\n";
            continue;
        }
        Latest->setText(progress->Text);
        // Only a line with a non-negative Seconds moves the bar, and only under a time limit. The
        // value is capped, e.g. 130 s reported under a 120 s limit shows the bar full.
        if (progress->Seconds >= 0 && RunLimit > 0) Bar->setValue(std::min(RunLimit, progress->Seconds));
    }
}

void TGenerateDialog::Finished(int exitCode, QProcess::ExitStatus status) {
    if (!Process) return;
    // Exit code -1 comes from the failed-start path, which has nothing to drain. Otherwise the
    // remaining output is read, and a last error line without a newline is kept too.
    if (exitCode >= 0) {
        Out += QString::fromUtf8(Process->readAllStandardOutput());
        ReadProgress();
        if (!ErrLine.trimmed().isEmpty()) Err += ErrLine.trimmed() + "\n";
    }
    // After a cancel, the run's result is discarded and the dialog closes as rejected, with no
    // message.
    if (CancelAsked) {
        EndRun();
        QDialog::reject();
        return;
    }
    QString failure;
    std::optional<TGeneratedMap> map = TakeMap(exitCode, status, failure);
    EndRun();
    if (map) {
        Generated = std::move(map);
        accept();
        return;
    }
    Bar->setRange(0, 1);
    Bar->setValue(0);
    const QString heading = QString("No map was generated (seed %1, %2).").arg(RunSeed, RunDifficulty);
    Status->setText(heading + " " + failure.section('\n', 0, 0));
    QStringList said = Err.trimmed().split('\n', Qt::SkipEmptyParts);
    if (said.size() > MaxReportedLines) said = said.mid(said.size() - MaxReportedLines);
    QString text = heading + "\n" + failure;
    if (!said.isEmpty()) text += "\n" + QFileInfo(Program).fileName() + " said:\n" + said.join('\n');
    // Line ends are first made plain, then all turned into CR LF, the form the editor's messages
    // use.
    text.replace("\r\n", "\n").replace('\n', "\r\n");
    if (OnFailure)
        OnFailure(text.toStdString());
    else
        QMessageBox::warning(this, "Generate map", text);
}

std::optional<TGeneratedMap> TGenerateDialog::TakeMap(int exitCode, QProcess::ExitStatus status, QString& failure) {
    const QString name = QFileInfo(Program).fileName();
    const QString file = Work->filePath(GeneratedPackName);
    if (exitCode < 0) {
        failure = name + " could not be started: " + Process->errorString();
        return std::nullopt;
    }
    if (status != QProcess::NormalExit) {
        failure = name + " stopped unexpectedly.";
        return std::nullopt;
    }
    // 1: fewer maps than asked for, or below the difficulty; what was found is written.
    if (exitCode != 0 && exitCode != 1) {
        failure = QString("%1 ended with exit code %2.").arg(name).arg(exitCode);
        return std::nullopt;
    }
    if (!QFileInfo::exists(file)) {
        // Exit code 0 without a file is reported as the generator writing nothing. Exit code 1
        // without a file means nothing was found, so the text suggests looser options.
        if (exitCode == 0) {
            failure = name + " wrote no map pack.";
        } else {
            failure = name + " found no map";
            if (RunLimit > 0) failure += QString(" (time limit %1 s)").arg(RunLimit);
            failure += ". A longer time limit, more mechanisms or an easier difficulty give it more room.";
        }
        return std::nullopt;
    }
    TMapPack pack = TMapPack::NewPack();
    const auto message = OpenPackFile(file.toStdString(), pack);
    if (!message || !message->Success) {
        failure = "The map pack " + name + " wrote cannot be read:\n" +
                  QString::fromStdString(message ? message->Text : "it is empty");
        return std::nullopt;
    }
    // A pack without maps reads as one empty map.
    if (SummarizeMap(pack.Maps[0]).Players == 0) {
        failure = "The map pack " + name + " wrote holds no map.";
        return std::nullopt;
    }
    TGeneratedMap g;
    g.Map = MapAt(pack, 0);
    g.Seed = RunSeed;
    g.Difficulty = RunDifficulty;
    if (const auto line = ParseMapgenMapLine(Out)) g.Line = *line;
    // Exit code 1 marks the map as below the difficulty even when the summary line did not.
    g.Line.Below |= exitCode == 1;
    return g;
}

// deleteLater defers deletion because EndRun is reached from the process's own signals.
// Disconnecting keeps late signals from reaching the dialog.
void TGenerateDialog::EndRun() {
    if (Process) {
        Process->disconnect(this);
        Process->deleteLater();
        Process = nullptr;
    }
    Work.reset();  // removes the folder with all in it
    CancelAsked = false;
    UpdateButtons();
}

void TGenerateDialog::Cancel() {
    if (!Process) {
        QDialog::reject();
        return;
    }
    if (CancelAsked) return;
    CancelAsked = true;
    Status->setText("Cancelling...");
    UpdateButtons();
    // mapgen stops at once when asked; one that does not is killed.
    Process->terminate();
    QTimer::singleShot(StopGraceMs, Process, [p = Process] { p->kill(); });
}

// Escape, the window's close button and the Close button all end here. A running generator is
// therefore stopped rather than left behind.
void TGenerateDialog::reject() { Cancel(); }

// ------------------------------------------------------ the window's menu entry

namespace {

TGenerateOptions LoadGenerateOptions(QSettings& s) {
    TGenerateOptions o;
    // Mechanisms are read only when a value is saved, so a saved empty list stays empty, while a
    // missing key keeps the defaults.
    if (s.contains("Generate/Mechanisms")) o.Mechanisms = s.value("Generate/Mechanisms").toStringList();
    o.Difficulty = s.value("Generate/Difficulty", o.Difficulty).toString();
    // A saved limit outside 0 to 3600, the spin box's range, is clamped into it.
    o.LimitSeconds = std::clamp(s.value("Generate/Limit", o.LimitSeconds).toInt(), 0, 3600);
    return o;
}

// The seed is not kept: a new generation starts from a random one unless the
// author types one.
void SaveGenerateOptions(QSettings& s, const TGenerateOptions& o) {
    s.setValue("Generate/Mechanisms", o.Mechanisms);
    s.setValue("Generate/Difficulty", o.Difficulty);
    s.setValue("Generate/Limit", o.LimitSeconds);
}

}  // namespace

void TMainForm::GenerateMapClick() {
    const std::string mapgen = Folder + MapgenProgramName;
    if (!FileExists(mapgen)) {
        Dialogs->Error(this, std::string("Map generator (") + MapgenProgramName +
                                 ") not found!\r\nIt should be beside the editor executable.");
        return;
    }
    if (Doc.MapCount() >= MaxMapsInPack) {
        Dialogs->Error(this, "A map pack holds at most " + std::to_string(MaxMapsInPack) + " maps!");
        return;
    }
    TGenerateDialog dialog(this, QString::fromStdString(mapgen), LoadGenerateOptions(*Settings));
    dialog.OnFailure = [this, &dialog](const std::string& text) { Dialogs->Error(&dialog, text); };
    // GenerateDialog points at the dialog only while exec runs, and is reset before the stack
    // object goes out of scope.
    GenerateDialog = &dialog;
    dialog.exec();
    GenerateDialog = nullptr;
    SaveGenerateOptions(*Settings, dialog.Options());
    if (!dialog.Result()) return;

    const TGeneratedMap& g = *dialog.Result();
    // The map goes right after the selected one. countsNoname false leaves the Noname number
    // alone, and the command selects the new map when redone.
    const int at = Doc.Selected() + 1;
    Doc.UndoStack()->push(new TInsertRemoveMapCommand(&Doc, at, g.Map, false, "Generate map", false));
    std::string name, author;
    SplitMapItem(g.Map.Item, name, author);
    // A map below the difficulty asked for says so before its figures, which
    // the status bar may cut short.
    QString text = QString("Generated map %1 \"%2\" (seed %3, %4%5)")
                       .arg(at + 1)
                       .arg(FromLatin1(name), g.Seed, g.Difficulty, g.Line.Below ? " not reached" : "");
    if (!g.Line.Figures.isEmpty()) text += ": " + g.Line.Figures;
    ShowStatus(text);
}
