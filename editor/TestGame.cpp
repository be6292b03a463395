/*
 * Runs the game on a temporary copy of the pack, one game at a time. Start stops any earlier game,
 * writes the copy and starts the process with the test map and a run file path. The finished
 * signal is passed on as Ended, after which the window reads the run file and calls Clean. Stop
 * ends the game without Ended and removes the folder.
 */
#include "TestGame.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "MainForm.h"
#include "PackWriter.h"

TTestGame::TTestGame(QObject* parent) : QObject(parent) {}

TTestGame::~TTestGame() { Stop(); }

bool TTestGame::Running() const {
    if (!Process || Process->state() == QProcess::NotRunning) return false;
    // A game that has just ended may not have been noticed yet.
    return !Process->waitForFinished(0) && Process->state() != QProcess::NotRunning;
}

QString TTestGame::Folder() const { return Dir ? Dir->path() : QString(); }

std::string TTestGame::Start(const std::string& game, const std::string& workingFolder, const TMapPack& pack,
                             int map, const std::string& code) {
    Stop();
    Dir = std::make_unique<QTemporaryDir>();
    if (!Dir->isValid()) {
        // Each failure path resets Dir, so an error leaves no folder behind.
        const std::string error = "No temporary folder for the test pack: " + Dir->errorString().toStdString();
        Dir.reset();
        return error;
    }
    const QString testPack = Dir->filePath(TestPackName);
    try {
        ::SavePack(pack, testPack.toStdString());
    } catch (const std::exception& e) {
        Dir.reset();
        return e.what();
    }
    // The game writes the run there when the map is completed.
    Record = Dir->filePath(QString("run-%1.pwr").arg(map + 1, 3, 10, QChar('0')));
    TestedMap = map;
    Process = new QProcess(this);
    Process->setProcessChannelMode(QProcess::ForwardedChannels);
    Process->setWorkingDirectory(QString::fromStdString(workingFolder));
    connect(Process, &QProcess::finished, this, [this] { emit Ended(); });
    Process->start(QString::fromStdString(game),
                   {"-testmap", QString::fromStdString(code), testPack, "-record", Record});
    if (!Process->waitForStarted(10000)) {
        const std::string error = Process->errorString().toStdString();
        Stop();
        return error.empty() ? "the program did not start" : error;
    }
    return {};
}

void TTestGame::Stop() {
    if (Process) {
        // Disconnecting first keeps a forced end from emitting Ended.
        Process->disconnect(this);
        if (Process->state() != QProcess::NotRunning) {
            Process->terminate();
            // The game first gets a polite terminate and 3 s to exit; only then is it killed.
            if (!Process->waitForFinished(3000)) {
                Process->kill();
                Process->waitForFinished(3000);
            }
        }
        Process->deleteLater();
        Process = nullptr;
    }
    Clean();
}

void TTestGame::Clean() {
    // The folder and run path stay while the game still runs, because the game may still write its
    // run there.
    if (Process && Process->state() != QProcess::NotRunning) return;
    Dir.reset();
    Record.clear();
    TestedMap = -1;
}
