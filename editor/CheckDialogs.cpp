#include "CheckDialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// What the solver finds out at once: nothing any move could change.
bool IsCertain(const QString& reason) {
    return reason == "no player" || reason == "no exit" || reason == "fewer diamonds than needed";
}

}  // namespace

QString TCheckResult::Text() const {
    switch (Kind) {
    case TKind::Solvable:
        return QString("Solvable: completed at tick %1 (%2 s)").arg(Ticks).arg(Ticks * 0.112, 0, 'f', 1);
    case TKind::NotFound: return QString("No solution found within the limit (%1)").arg(Reason);
    case TKind::Impossible: return QString("Cannot be solved: %1").arg(Reason);
    case TKind::Failed: return QString("The solver failed: %1").arg(Reason);
    case TKind::Cancelled: return "Cancelled";
    }
    return {};
}

TCheckResult ParseSolverOutput(const QString& out, int exitCode) {
    TCheckResult r;
    static const QRegularExpression completed("completed at tick (\\d+)");
    static const QRegularExpression notFound("^no solution found \\((.*)\\)$", QRegularExpression::MultilineOption);
    if (exitCode == 0 && out.startsWith("solution: ")) {
        auto m = completed.match(out);
        if (m.hasMatch()) {
            QString keys = out.mid(10, m.capturedStart() - 10);
            keys.remove(QRegularExpression("\\s"));
            if (!keys.isEmpty() && !keys.contains(QRegularExpression("[^UDLR.]"))) {
                r.Kind = TCheckResult::TKind::Solvable;
                r.Ticks = m.captured(1).toInt();
                r.Solution = keys;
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
    r.Reason = first.isEmpty() ? QString("mapcheck ended with exit code %1").arg(exitCode) : first;
    return r;
}

TCheckDialog::TCheckDialog(QWidget* parent, const QString& mapcheck, const QString& packFile, std::vector<int> maps,
                           std::vector<int> storedTicks, int limitSeconds)
    : QDialog(parent), Program(mapcheck), Pack(packFile), Maps(std::move(maps)), Stored(std::move(storedTicks)),
      Limit(limitSeconds) {
    setWindowTitle(Maps.size() == 1 ? "Check map" : "Check pack");
    auto* layout = new QVBoxLayout(this);
    Status = new QLabel(this);
    Detail = new QLabel(this);
    Bar = new QProgressBar(this);
    Bar->setRange(0, static_cast<int>(Maps.size()) * 1000);
    layout->addWidget(Status);
    layout->addWidget(Bar);
    layout->addWidget(Detail);
    if (Maps.size() > 1) {
        Table = new QTableWidget(static_cast<int>(Maps.size()), 4, this);
        Table->setHorizontalHeaderLabels({"Map", "Result", "Ticks", "Stored solution"});
        Table->verticalHeader()->hide();
        Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (size_t i = 0; i < Maps.size(); i++) {
            Table->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::number(Maps[i] + 1)));
            int par = i < Stored.size() ? Stored[i] : -1;
            Table->setItem(static_cast<int>(i), 3, new QTableWidgetItem(par >= 0 ? QString::number(par) : "none"));
        }
        layout->addWidget(Table);
        resize(560, 420);
    }
    auto* buttons = new QHBoxLayout;
    StoreButton = new QPushButton("Store as the map's solution", this);
    StoreButton->setVisible(false);
    CancelButton = new QPushButton("Cancel", this);
    CloseButton = new QPushButton("Close", this);
    CloseButton->setEnabled(false);
    buttons->addWidget(StoreButton);
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(CancelButton, &QPushButton::clicked, this, &TCheckDialog::Cancel);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(StoreButton, &QPushButton::clicked, this, [this] {
        if (OnStore && !Done.empty()) OnStore(Maps[0], Done[0]);
        StoreButton->setEnabled(false);
        Status->setText(Status->text() + " - stored");
    });
    StartNext();
}

TCheckDialog::~TCheckDialog() {
    if (Process && Process->state() != QProcess::NotRunning) {
        Process->disconnect(this);
        Process->kill();
        Process->waitForFinished(2000);
    }
}

void TCheckDialog::StartNext() {
    if (Done.size() >= Maps.size() || CancelAsked) {
        CancelButton->setEnabled(false);
        CloseButton->setEnabled(true);
        CloseButton->setDefault(true);
        Bar->setValue(Bar->maximum());
        if (Maps.size() == 1 && !Done.empty()) {
            Status->setText(Done[0].Text());
            StoreButton->setVisible(Done[0].Kind == TCheckResult::TKind::Solvable && OnStore != nullptr);
        } else {
            int solvable = 0;
            for (const auto& r : Done) solvable += r.Kind == TCheckResult::TKind::Solvable;
            Status->setText(QString("%1 of %2 maps solvable").arg(solvable).arg(Maps.size()));
        }
        Detail->clear();
        return;
    }
    const int map = Maps[Done.size()];
    Status->setText(QString("Checking map %1 (at most %2 s)...").arg(map + 1).arg(Limit));
    Out.clear();
    ErrLine.clear();
    if (!Process) {
        Process = new QProcess(this);
        connect(Process, &QProcess::readyReadStandardError, this, &TCheckDialog::ReadProgress);
        connect(Process, &QProcess::finished, this, &TCheckDialog::Finished);
        connect(Process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) Finished(-1, QProcess::CrashExit);
        });
    }
    Process->start(Program, {Pack, QString::number(map + 1), "--solve", "--progress", "--limit",
                             QString::number(Limit)});
}

void TCheckDialog::ReadProgress() {
    ErrLine += QString::fromUtf8(Process->readAllStandardError());
    int end;
    while ((end = ErrLine.indexOf('\n')) >= 0) {
        QString line = ErrLine.left(end);
        ErrLine.remove(0, end + 1);
        if (!line.startsWith("progress: ")) continue;
        Detail->setText(line.mid(10));
        static const QRegularExpression seconds(", ([0-9.]+) s,");
        auto m = seconds.match(line);
        if (m.hasMatch() && Limit > 0) {
            double part = std::min(1.0, m.captured(1).toDouble() / Limit);
            Bar->setValue(static_cast<int>(Done.size()) * 1000 + static_cast<int>(part * 1000));
        }
    }
}

void TCheckDialog::Finished(int exitCode, QProcess::ExitStatus status) {
    Out += QString::fromUtf8(Process->readAllStandardOutput());
    TCheckResult r;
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
    Done.push_back(r);
    ShowResult(Done.size() - 1, r);
    Bar->setValue(static_cast<int>(Done.size()) * 1000);
    StartNext();
}

void TCheckDialog::ShowResult(size_t row, const TCheckResult& r) {
    if (!Table) return;
    Table->setItem(static_cast<int>(row), 1, new QTableWidgetItem(r.Text()));
    Table->setItem(static_cast<int>(row), 2,
                   new QTableWidgetItem(r.Kind == TCheckResult::TKind::Solvable ? QString::number(r.Ticks) : "-"));
}

void TCheckDialog::Cancel() {
    CancelAsked = true;
    CancelButton->setEnabled(false);
    Status->setText("Cancelling...");
    if (Process && Process->state() != QProcess::NotRunning) Process->kill();
    else StartNext();
}
