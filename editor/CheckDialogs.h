// "Check map" and "Check pack": the solver (mapcheck --solve, beside the
// editor) run on a saved copy of the pack in the background, with its
// progress, a Cancel button and the result per map; and the check of a run
// recorded in the game against every start (mapcheck --every-seed).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// What the solver said about one map.
struct TCheckResult {
    enum class TKind { Solvable, NotFound, Impossible, Failed, Cancelled };
    TKind Kind = TKind::Failed;
    int Ticks = 0;         // Solvable: the tick the solution completes the map at
    QString Solution;      // Solvable: script letters, one per tick
    QString Proof;         // Solvable: the starts it completes from, as mapcheck says it
    QString Reason;        // what the solver or the program said otherwise
    double Seconds = 0;    // the time the search took
    QString Text() const;  // one line for a person
};

// Reads mapcheck --solve's standard output and exit code.
TCheckResult ParseSolverOutput(const QString& out, int exitCode);

// One map to check: its index (from 0), name, and the ticks of its stored
// solution (-1: none).
struct TCheckMap {
    int Index = 0;
    QString Name;
    int StoredTicks = -1;
};

// Runs the solver on the maps of a pack file one after the other.
class TCheckDialog : public QDialog {
    Q_OBJECT
public:
    // Check pack shows a table: per map its number, name, result, search
    // time, the found solution's ticks and the stored solution's.
    TCheckDialog(QWidget* parent, const QString& mapcheck, const QString& packFile, std::vector<TCheckMap> maps,
                 int limitSeconds);
    ~TCheckDialog() override;

    // The results so far, in the order of the maps (a cancelled map is
    // Cancelled, maps after it have none).
    const std::vector<TCheckResult>& Results() const { return Done; }
    // "3 of 4 maps solvable", or after Cancel "1 of 2 checked maps solvable
    // (2 checked, 2 not checked)"; for one map its result.
    QString Summary() const;
    // Called with (map index, result) pairs when the author stores found
    // solutions: the one of Check map, or all of Check pack at once.
    std::function<void(const std::vector<std::pair<int, TCheckResult>>&)> OnStore;

private:
    QString Program, Pack;
    std::vector<TCheckMap> Maps;
    int Limit;
    std::vector<TCheckResult> Done;
    QProcess* Process = nullptr;
    QString Out, ErrLine;
    bool CancelAsked = false;
    QElapsedTimer Clock;  // of the map being checked

    QLabel* Status = nullptr;
    QLabel* Detail = nullptr;
    QProgressBar* Bar = nullptr;
    QTableWidget* Table = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* StoreButton = nullptr;
    QPushButton* CloseButton = nullptr;

    void StartNext();
    void Finished(int exitCode, QProcess::ExitStatus status);
    void ReadProgress();
    void Cancel();
    void Store();
    void ShowResult(size_t row, const TCheckResult& r);
};

// What mapcheck --every-seed said of a recorded run.
struct TRunProof {
    enum class TKind { Holds, Lengthened, Fails, Failed };
    TKind Kind = TKind::Failed;
    QString Keys;    // Lengthened: the run with its last key held longer
    QString Starts;  // "from every start (16 seeds, 2 door phases), by tick 61"
    QString Reason;  // Fails, Failed: what happened
};

TRunProof ParseProofOutput(const QString& out, int exitCode);
// Runs mapcheck --every-seed on map (from 0) of a pack file with the keys in
// scriptFile and waits for it (a few seconds at most).
TRunProof ProveRun(const QString& mapcheck, const QString& packFile, int map, const QString& scriptFile);
