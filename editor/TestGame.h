// The game started by Test map: one at a time, on a copy of the pack in a
// temporary folder of its own, which goes when the game ends (after the window
// has taken the run the game recorded there) or when the game is stopped.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "PackModel.h"

class QProcess;
class QTemporaryDir;

class TTestGame : public QObject {
    Q_OBJECT
public:
    explicit TTestGame(QObject* parent = nullptr);
    ~TTestGame() override;

    // Writes pack into a fresh temporary folder and starts game there on map
    // (code is the game's -testmap code), in workingFolder; the game records a
    // completed run in RecordFile(). An error text when that failed (nothing
    // runs then), empty when the game runs. A game still running is stopped first.
    std::string Start(const std::string& game, const std::string& workingFolder, const TMapPack& pack, int map,
                      const std::string& code);
    bool Running() const;
    int Map() const { return TestedMap; }
    // The temporary folder and the run file in it; empty when there is none.
    QString Folder() const;
    QString RecordFile() const { return Record; }
    // Ends a running game (without Ended) and removes the folder.
    void Stop();
    // Removes the folder of a game that has ended.
    void Clean();

signals:
    // The game ended by itself; the folder is still there for its run.
    void Ended();

private:
    QProcess* Process = nullptr;
    std::unique_ptr<QTemporaryDir> Dir;
    QString Record;
    int TestedMap = -1;
};
