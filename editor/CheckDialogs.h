// "Check map" and "Check pack": the solver (mapcheck --solve, beside the
// editor) run on a saved copy of the pack in the background, with its
// progress, a Cancel button and the result per map.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QString>

#include <functional>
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
    QString Reason;        // what the solver or the program said otherwise
    QString Text() const;  // one line for a person
};

// Reads mapcheck --solve's standard output and exit code.
TCheckResult ParseSolverOutput(const QString& out, int exitCode);

// Runs the solver on the maps of a pack file one after the other.
class TCheckDialog : public QDialog {
    Q_OBJECT
public:
    // maps: 0-based indexes; storedTicks: the par of each map's stored
    // solution (-1: none), shown beside the result when more than one map is checked.
    TCheckDialog(QWidget* parent, const QString& mapcheck, const QString& packFile, std::vector<int> maps,
                 std::vector<int> storedTicks, int limitSeconds);
    ~TCheckDialog() override;

    const std::vector<TCheckResult>& Results() const { return Done; }
    // Called with (map index, result) when the author stores a found solution.
    std::function<void(int, const TCheckResult&)> OnStore;

private:
    QString Program, Pack;
    std::vector<int> Maps, Stored;
    int Limit;
    std::vector<TCheckResult> Done;
    QProcess* Process = nullptr;
    QString Out, ErrLine;
    bool CancelAsked = false;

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
    void ShowResult(size_t row, const TCheckResult& r);
};
