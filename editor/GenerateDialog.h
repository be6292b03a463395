// "Generate map": the map generator (mapgen, beside the editor) run in the
// background for one map of the mechanisms, difficulty, seed and time limit the
// author chose, with its progress and a Cancel button. The map it writes to a
// pack in a temporary folder is read with the editor's own pack reader and
// handed back; the window inserts it.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MapgenOutput.h"
#include "PackModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTemporaryDir;

// A map mapgen wrote and what it said of it.
struct TGeneratedMap {
    TPackMap Map;
    QString Seed, Difficulty;
    TMapgenLine Line;  // empty figures when mapgen printed no line for the map
};

class TGenerateDialog : public QDialog {
    Q_OBJECT
public:
    TGenerateDialog(QWidget* parent, const QString& mapgen, const TGenerateOptions& options);
    ~TGenerateDialog() override;

    // The options as the author set them.
    TGenerateOptions Options() const;
    // The map of a run that ended well (the dialog is then accepted).
    const std::optional<TGeneratedMap>& Result() const { return Generated; }
    bool Running() const { return Process != nullptr; }
    // Reports a run that gave no map (text UTF-8); the dialog stays open for
    // another try.
    std::function<void(const std::string&)> OnFailure;

    // Starts a run (the Generate button).
    void Generate();
    // Cancel, Escape or closing: a run is stopped first and its folder removed.
    void reject() override;

    std::array<QCheckBox*, MapgenMechanisms.size()> MechanismBoxes{};
    QComboBox* DifficultyBox = nullptr;
    QLineEdit* SeedEdit = nullptr;
    QSpinBox* LimitBox = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* Latest = nullptr;  // mapgen's latest progress line
    QLabel* Status = nullptr;
    QPushButton* GenerateButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QString Program;
    QProcess* Process = nullptr;
    std::unique_ptr<QTemporaryDir> Work;
    QString RunSeed, RunDifficulty;
    int RunLimit = 0;
    QString Out, Err, ErrLine;
    bool CancelAsked = false;
    std::optional<TGeneratedMap> Generated;

    void ReadProgress();
    void Finished(int exitCode, QProcess::ExitStatus status);
    // What became of the run: the map, or why there is none.
    std::optional<TGeneratedMap> TakeMap(int exitCode, QProcess::ExitStatus status, QString& failure);
    void EndRun();
    void Cancel();
    void UpdateButtons();
};
