/*
 * Runs the mapcheck solver on each map of a pack in turn and shows what it finds, and checks a
 * recorded run against every start. TCheckDialog keeps one QProcess: StartNext starts the map
 * whose index is Done.size(), ReadProgress turns progress lines from standard error into the
 * detail text, and Finished parses standard output with ParseSolverOutput, appends the result to
 * Done and calls StartNext again, until all maps are done or Cancel was asked. Store hands the
 * solvable results to OnStore. ProveRun instead waits for mapcheck --every-seed in place and reads
 * its output with ParseProofOutput.
 */
#include "CheckDialogs.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Replay.h"

namespace {

// What the solver finds out from the start alone: nothing any move could change.
bool IsCertain(const QString& reason) {
    // Matches reasons that begin with a count of diamonds sealed in, in singular or plural.
    static const QRegularExpression sealed("^\\d+ diamonds? sealed in ");
    return reason == "no player" || reason == "no exit" || reason == "more diamonds needed than the map holds" ||
           reason == "the exit cannot be reached" || sealed.match(reason).hasMatch();
}

// The keys of "solution: " lines (the first line of text at or after from);
// empty when there are none or they hold anything but script letters.
QString SolutionKeys(const QString& out, qsizetype from, qsizetype to) {
    // The marker is 10 characters long, hence the +10 below.
    const qsizetype at = out.indexOf("solution: ", from);
    if (at < 0 || at >= to) return {};
    // Takes everything up to to and removes all whitespace, line breaks included, so keys wrapped
    // over several lines join up.
    QString keys = out.mid(at + 10, to - at - 10);
    keys.remove(QRegularExpression("\\s"));
    // Any character besides U, D, L, R and the dot makes the result empty, which callers treat as
    // no keys.
    if (keys.contains(QRegularExpression("[^UDLR.]"))) return {};
    return keys;
}

// The English locale groups thousands with commas: 1234567 gives "1,234,567".
QString Thousands(qulonglong n) { return QLocale(QLocale::English).toString(n); }

}  // namespace

QString TCheckResult::Text() const {
    switch (Kind) {
    case TKind::Solvable:
        return QString("Solvable: completed at tick %1 (%2 of play)").arg(Ticks).arg(TicksAsSeconds(Ticks).c_str());
    case TKind::NotFound: return QString("No solution found within the limit (%1)").arg(Reason);
    case TKind::Impossible: return QString("Impossible: %1").arg(Reason);
    case TKind::Failed: return QString("The solver failed: %1").arg(Reason);
    case TKind::Cancelled: return "Not checked";
    }
    return {};
}

// Solvable needs exit code 0, output starting with "solution: ", a "completed at tick N" line and
// valid keys before it. Exit code 1 with a "no solution found (reason)" line is Impossible or
// NotFound, depending on IsCertain. Anything else is Failed.
TCheckResult ParseSolverOutput(const QString& out, int exitCode) {
    TCheckResult r;
    static const QRegularExpression completed("completed at tick (\\d+)");
    static const QRegularExpression proof("^completes (from every start.*)$", QRegularExpression::MultilineOption);
    static const QRegularExpression notFound("^no solution found \\((.*)\\)$", QRegularExpression::MultilineOption);
    if (exitCode == 0 && out.startsWith("solution: ")) {
        auto m = completed.match(out);
        if (m.hasMatch()) {
            // Keys are read only from the text before the "completed at tick" match.
            QString keys = SolutionKeys(out, 0, m.capturedStart());
            if (!keys.isEmpty()) {
                r.Kind = TCheckResult::TKind::Solvable;
                r.Ticks = m.captured(1).toInt();
                r.Solution = keys;
                // Proof stays empty when there is no "completes from every start" line.
                r.Proof = proof.match(out).captured(1);
                return r;
            }
        }
    }
    if (exitCode == 1) {
        auto m = notFound.match(out);
        if (m.hasMatch()) {
            r.Reason = m.captured(1);
            r.Kind = IsCertain(r.Reason) ? TCheckResult::TKind::Impossible : TCheckResult::TKind::NotFound;
            return r;
        }
    }
    r.Kind = TCheckResult::TKind::Failed;
    QString first = out.section('\n', 0, 0).trimmed();
    // The first line of the output becomes the reason; the exit code is used when the output is
    // empty.
    r.Reason = first.isEmpty() ? QString("mapcheck ended with exit code %1").arg(exitCode) : first;
    return r;
}

TCheckDialog::TCheckDialog(QWidget* parent, const QString& mapcheck, const QString& packFile,
                           std::vector<TCheckMap> maps, int limitSeconds)
    : QDialog(parent), Program(mapcheck), Pack(packFile), Maps(std::move(maps)), Limit(limitSeconds) {
    setWindowTitle(Maps.size() == 1 ? "Check map" : "Check pack");
    auto* layout = new QVBoxLayout(this);
    Status = new QLabel(this);
    Status->setWordWrap(true);
    Detail = new QLabel(this);
    Bar = new QProgressBar(this);
    // 1000 units per map, so the bar moves once per finished map and, in between, with the time
    // used on the current one.
    Bar->setRange(0, static_cast<int>(Maps.size()) * 1000);
    layout->addWidget(Status);
    layout->addWidget(Bar);
    layout->addWidget(Detail);
    // The table exists only for more than one map; ShowResult and StartNext check Table for null.
    if (Maps.size() > 1) {
        Table = new QTableWidget(static_cast<int>(Maps.size()), 6, this);
        Table->setHorizontalHeaderLabels({"#", "Map", "Result", "Search", "Ticks", "Stored"});
        Table->verticalHeader()->hide();
        Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        Table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (size_t i = 0; i < Maps.size(); i++) {
            const int row = static_cast<int>(i);
            Table->setItem(row, 0, new QTableWidgetItem(QString::number(Maps[i].Index + 1)));
            Table->setItem(row, 1, new QTableWidgetItem(Maps[i].Name));
            const int par = Maps[i].StoredTicks;
            // StoredTicks of -1 shows "none".
            Table->setItem(row, 5, new QTableWidgetItem(par >= 0 ? QString::number(par) : "none"));
        }
        layout->addWidget(Table);
        resize(720, 460);
    } else {
        resize(480, 140);
    }
    auto* buttons = new QHBoxLayout;
    StoreButton = new QPushButton(Maps.size() == 1 ? "Store as the map's solution" : "Store all found solutions", this);
    // Hidden until StartNext finds a solvable result and OnStore is set.
    StoreButton->setVisible(false);
    CancelButton = new QPushButton("Cancel", this);
    CloseButton = new QPushButton("Close", this);
    // Close becomes usable only when StartNext finishes, after the last map or a cancel.
    CloseButton->setEnabled(false);
    buttons->addWidget(StoreButton);
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(CancelButton, &QPushButton::clicked, this, &TCheckDialog::Cancel);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(StoreButton, &QPushButton::clicked, this, &TCheckDialog::Store);
    // The bar follows the time of the map being checked between the solver's reports.
    auto* ticker = new QTimer(this);
    // Fills the current map's share by elapsed time over the limit, capped at 1: with Done.size()
    // 1, limit 30 s and 12 s elapsed, the bar shows 1400. It does nothing when no solver runs or
    // the limit is not positive, which also avoids dividing by zero.
    connect(ticker, &QTimer::timeout, this, [this] {
        if (Done.size() >= Maps.size() || !Process || Process->state() == QProcess::NotRunning || Limit <= 0) return;
        const double part = std::min(1.0, static_cast<double>(Clock.elapsed()) / 1000.0 / Limit);
        Bar->setValue(static_cast<int>(Done.size()) * 1000 + static_cast<int>(part * 1000));
    });
    ticker->start(100);
    // The first map starts from the constructor.
    StartNext();
}

TCheckDialog::~TCheckDialog() {
    // Disconnects first so Finished and StartNext do not run while the dialog is being destroyed,
    // then kills and waits up to 2 s.
    if (Process && Process->state() != QProcess::NotRunning) {
        Process->disconnect(this);
        Process->kill();
        Process->waitForFinished(2000);
    }
}

QString TCheckDialog::Summary() const {
    // One map: its own result line.
    if (Maps.size() == 1 && !Done.empty()) return Done[0].Text();
    int solvable = 0, checked = 0;
    for (const auto& r : Done) {
        solvable += r.Kind == TCheckResult::TKind::Solvable;
        checked += r.Kind != TCheckResult::TKind::Cancelled;
    }
    const int total = static_cast<int>(Maps.size());
    if (checked == total) return QString("%1 of %2 maps solvable").arg(solvable).arg(total);
    return QString("%1 of %2 checked maps solvable (%2 checked, %3 not checked)")
        .arg(solvable)
        .arg(checked)
        .arg(total - checked);
}

void TCheckDialog::StartNext() {
    // Done.size() is the index of the next map, so reaching Maps.size() or a cancel ends the run.
    if (Done.size() >= Maps.size() || CancelAsked) {
        CancelButton->setEnabled(false);
        CloseButton->setEnabled(true);
        CloseButton->setDefault(true);
        Bar->setValue(Bar->maximum());
        Status->setText(Summary());
        bool found = false;
        for (const auto& r : Done) found |= r.Kind == TCheckResult::TKind::Solvable;
        StoreButton->setVisible(found && OnStore != nullptr);
        if (Maps.size() == 1 && !Done.empty() && Done[0].Kind == TCheckResult::TKind::Solvable)
            Detail->setText(QString("The solution completes %1; the search took %2 s.")
                                .arg(Done[0].Proof)
                                .arg(Done[0].Seconds, 0, 'f', 1));
        else
            Detail->clear();
        // The rows no search reached say so.
        TCheckResult unchecked;
        unchecked.Kind = TCheckResult::TKind::Cancelled;
        // Rows no search reached show the Cancelled text "Not checked" and "-".
        for (size_t row = Done.size(); Table && row < Maps.size(); row++) ShowResult(row, unchecked);
        return;
    }
    const TCheckMap& map = Maps[Done.size()];
    Status->setText(QString("Checking map %1 \u201C%2\u201D (at most %3 s)...").arg(map.Index + 1).arg(map.Name).arg(Limit));
    Detail->setText("Starting the solver...");
    // Cleared per map so one map's output never mixes with the next.
    Out.clear();
    ErrLine.clear();
    // One process is reused for all maps; its connections are made only once.
    if (!Process) {
        Process = new QProcess(this);
        connect(Process, &QProcess::readyReadStandardError, this, &TCheckDialog::ReadProgress);
        connect(Process, &QProcess::finished, this, &TCheckDialog::Finished);
        connect(Process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            // The exit code -1 makes Finished record this as a program that could not be started.
            if (e == QProcess::FailedToStart) Finished(-1, QProcess::CrashExit);
        });
    }
    Clock.start();
    // The map number passed is Index + 1, counted from 1.
    Process->start(Program, {Pack, QString::number(map.Index + 1), "--solve", "--progress", "--limit",
                             QString::number(Limit)});
}

void TCheckDialog::ReadProgress() {
    // Standard error can arrive in pieces; an unfinished last line stays in ErrLine until its line
    // feed comes.
    ErrLine += QString::fromUtf8(Process->readAllStandardError());
    int end;
    static const QRegularExpression figures("^progress: (\\d+) states explored, \\d+ kept, depth (\\d+), ([0-9.]+) s,");
    while ((end = ErrLine.indexOf('\n')) >= 0) {
        QString line = ErrLine.left(end);
        ErrLine.remove(0, end + 1);
        auto m = figures.match(line);
        // Lines other than progress reports are ignored.
        if (!m.hasMatch()) continue;
        Detail->setText(QString("%1 states explored, %2 ticks deep, %3 s of at most %4 s")
                            .arg(Thousands(m.captured(1).toULongLong()), m.captured(2))
                            .arg(m.captured(3).toDouble(), 0, 'f', 1)
                            .arg(Limit));
    }
}

void TCheckDialog::Finished(int exitCode, QProcess::ExitStatus status) {
    Out += QString::fromUtf8(Process->readAllStandardOutput());
    TCheckResult r;
    // A cancel overrides whatever the killed process wrote.
    if (CancelAsked) {
        r.Kind = TCheckResult::TKind::Cancelled;
    } else if (exitCode < 0) {
        r.Kind = TCheckResult::TKind::Failed;
        r.Reason = Program + " could not be started";
    } else if (status != QProcess::NormalExit) {
        r.Kind = TCheckResult::TKind::Failed;
        r.Reason = "mapcheck stopped unexpectedly";
    } else {
        r = ParseSolverOutput(Out, exitCode);
    }
    // Search time is set for every kind, cancelled ones included.
    r.Seconds = static_cast<double>(Clock.elapsed()) / 1000.0;
    Done.push_back(r);
    ShowResult(Done.size() - 1, r);
    Bar->setValue(static_cast<int>(Done.size()) * 1000);
    StartNext();
}

void TCheckDialog::ShowResult(size_t row, const TCheckResult& r) {
    if (!Table) return;
    const int at = static_cast<int>(row);
    const bool searched = r.Kind != TCheckResult::TKind::Cancelled;
    Table->setItem(at, 2, new QTableWidgetItem(r.Text()));
    Table->setItem(at, 3, new QTableWidgetItem(searched ? QString("%1 s").arg(r.Seconds, 0, 'f', 1) : "-"));
    // The ticks of the solution as it would be stored, beside those of the stored one.
    Table->setItem(at, 4, new QTableWidgetItem(r.Kind == TCheckResult::TKind::Solvable
                                                   ? QString::number(r.Solution.size())
                                                   : "-"));
}

// Pairs each map's index in the pack, not its table row, with its result.
void TCheckDialog::Store() {
    std::vector<std::pair<int, TCheckResult>> found;
    for (size_t i = 0; i < Done.size(); i++)
        if (Done[i].Kind == TCheckResult::TKind::Solvable) found.emplace_back(Maps[i].Index, Done[i]);
    if (OnStore && !found.empty()) OnStore(found);
    // The button works once per dialog.
    StoreButton->setEnabled(false);
    Status->setText(Status->text() + (found.size() == 1 ? " - stored" : QString(" - %1 solutions stored").arg(found.size())));
}

void TCheckDialog::Cancel() {
    // With a solver running, the kill leads to Finished, which records Cancelled and calls
    // StartNext; otherwise StartNext is called here directly to finish.
    CancelAsked = true;
    CancelButton->setEnabled(false);
    Status->setText("Cancelling...");
    if (Process && Process->state() != QProcess::NotRunning) Process->kill();
    else StartNext();
}

// ------------------------------------------------------------ recorded runs

TRunProof ParseProofOutput(const QString& out, int exitCode) {
    // Holds needs exit code 0 and a "completed from every start" line. Exit code 1 with a "not
    // completed from every start (...): reason" line is Lengthened when valid keys follow it
    // before a "completes from every start" line, and Fails otherwise. Anything else keeps the
    // default kind Failed, with the first output line as its reason.
    TRunProof p;
    static const QRegularExpression holds("^completed (from every start.*)$", QRegularExpression::MultilineOption);
    static const QRegularExpression lengthened("^completes (from every start.*)$", QRegularExpression::MultilineOption);
    static const QRegularExpression fails("^not completed from every start \\([^)]*\\): (.*)$",
                                          QRegularExpression::MultilineOption);
    if (auto m = holds.match(out); exitCode == 0 && m.hasMatch()) {
        p.Kind = TRunProof::TKind::Holds;
        p.Starts = m.captured(1);
        return p;
    }
    if (auto m = fails.match(out); exitCode == 1 && m.hasMatch()) {
        p.Reason = m.captured(1);
        auto l = lengthened.match(out);
        // Keys are searched only between the end of the failure line and the start of the
        // "completes" line.
        p.Keys = l.hasMatch() ? SolutionKeys(out, m.capturedEnd(), l.capturedStart()) : QString();
        p.Kind = p.Keys.isEmpty() ? TRunProof::TKind::Fails : TRunProof::TKind::Lengthened;
        if (!p.Keys.isEmpty()) p.Starts = l.captured(1);
        return p;
    }
    QString first = out.section('\n', 0, 0).trimmed();
    p.Reason = first.isEmpty() ? QString("mapcheck ended with exit code %1").arg(exitCode) : first;
    return p;
}

// Blocks the caller: up to 10 s for the start and 60 s for the run.
TRunProof ProveRun(const QString& mapcheck, const QString& packFile, int map, const QString& scriptFile) {
    QProcess process;
    // The script is handed over as a file name after "@"; the map number is counted from 1.
    process.start(mapcheck, {packFile, QString::number(map + 1), "@" + scriptFile, "--every-seed"});
    TRunProof failed;
    if (!process.waitForStarted(10000)) {
        failed.Reason = mapcheck + " could not be started";
        return failed;
    }
    if (!process.waitForFinished(60000)) {
        // On timeout the process is killed and given 2 s to end before the failure is returned.
        process.kill();
        process.waitForFinished(2000);
        failed.Reason = "mapcheck did not finish in a minute";
        return failed;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        failed.Reason = "mapcheck stopped unexpectedly";
        return failed;
    }
    return ParseProofOutput(QString::fromUtf8(process.readAllStandardOutput()), process.exitCode());
}
