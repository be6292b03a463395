/*
 * Gives the save code its file checks: whether a file may be written, whether two names are one
 * file, a free name beside a path, and whether a pack is locked. It also runs the external locking
 * tool and reports in one sentence why the result is not locked.
 */
#include "SafeFiles.h"

#include <QApplication>
#include <QProcess>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "Stream.h"

namespace fs = std::filesystem;

bool IsReadOnlyFile(const std::string& fileName) {
    struct stat st {};
    // A missing path or something other than a regular file counts as not read-only, so saving a
    // new file is allowed.
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The mode bits catch a file marked read-only for everyone, and access() catches one the
    // current user may not write.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(fileName.c_str(), W_OK) != 0;
}

std::string ReadOnlyMessage(const std::string& fileName) {
    return fs::path(fileName).filename().string() +
           " is read-only: the editor does not replace a file that is not to be written.";
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // The error_code form makes a missing file return false instead of throwing.
    return fs::equivalent(a, b, ec) && !ec;
}

std::string FreeFileName(const std::string& path) {
    const fs::path p(path);
    const std::string name = p.filename().string();
    // The search starts at index 1, so a name that begins with a dot keeps that dot in its stem.
    // The first dot after it splits the name, so every extension stays together.
    const size_t dot = name.find('.', 1);
    const std::string stem = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1;; ++n) {
        const fs::path candidate = p.parent_path() / (stem + " (" + std::to_string(n) + ")" + ext);
        std::error_code ec;
        // symlink_status counts a dangling link as taken. The loop has no upper bound and ends at
        // the first free number.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate.string();
    }
}

bool IsLockedFile(const std::string& fileName) {
    try {
        TMemoryStream s;
        s.LoadFromFile(fileName);
        char head[12] = {};
        // Files too short to read, files that fail to load, and files without the "VEV4" start all
        // count as not locked.
        if (s.Read(head, 12) != 12 || std::string(head, 4) != "VEV4") return false;
        const std::string first(head + 8, 4);
        // The four bytes at offset 8 are compared with the two tags that mean the first entry is
        // stored.
        return first != "RAWD" && first != "ENDS";
    } catch (const std::exception&) {
        return false;
    }
}

std::string RunBoxpress(const std::string& tool, const QString& pack, const QString& folder) {
    const std::string name = fs::path(tool).filename().string();
    QProcess process;
    process.setWorkingDirectory(folder);
    // The waits block the event loop for up to 10 s to start and 120 s to finish, so the wait
    // cursor shows meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    process.start(QString::fromStdString(tool), {pack});
    const bool started = process.waitForStarted(10000);
    const bool finished = started && process.waitForFinished(120000);
    QApplication::restoreOverrideCursor();
    std::string failure;
    if (!started)
        failure = name + " could not be started: " + process.errorString().toStdString();
    else if (!finished)
        failure = name + " did not finish in two minutes.";
    else if (process.exitStatus() != QProcess::NormalExit)
        failure = name + " crashed.";
    else if (process.exitCode() != 0)
        failure = name + " ended with exit code " + std::to_string(process.exitCode()) + ".";
    else if (!IsLockedFile(pack.toStdString()))
        failure = "The file is not locked afterwards (its entries are still stored, not compressed).";
    // A tool that is still running after the timeout is killed, with a short wait for it to go
    // away.
    if (started && !finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    return failure;
}
