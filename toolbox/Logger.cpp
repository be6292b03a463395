/*
 * Logs entries for the running program as text lines, each with a level marker and its source. The
 * output goes to a file chosen from command-line switches, or into memory for tests. The global
 * Log starts as the shared off logger. LoggerUnitStart replaces it with a real logger,
 * LoggerUnitEnd frees that logger and restores the off one, and TLogCapture swaps in a capturing
 * logger for its own lifetime. The constructor reads argument 0 and the switches from Parameters,
 * so it sees an empty list unless ParametersUnitStart has run first.
 */
#include "Logger.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "InstallFolders.h"
#include "Parameters.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {

// Version 1.11: the switch in its full form with either prefix, nothing removed.
bool HasSwitch111(const std::string& first, const std::string& second) {
    // IndexOf matches whole entries and ignores the case of A-Z, so "/NOLOG" counts but "-nolog=1"
    // does not.
    return Parameters->IndexOf(first) >= 0 || Parameters->IndexOf(second) >= 0;
}
}  // namespace

// Starts empty, so a default log that cannot go beside the program is named relative to the
// current folder.
std::string LogWorkingFolder;

std::string DefaultLogFolder(const std::string& programFolder) {
    // A program started through the search path has no folder in argument 0.
    const std::string folder = programFolder.empty() ? ExecutableFolder() : programFolder;
    // An empty InstalledDataFolder means the program is not installed; the folder must also pass a
    // write check. An installed program, or one in a read-only folder, logs into LogWorkingFolder.
    if (InstalledDataFolder(folder).empty() && ::access(folder.c_str(), W_OK) == 0) return folder;
    return LogWorkingFolder;
}

TLogger* TLogger::Off() {
    // This logger is created once and never deleted, because LoggerUnitEnd compares Log against it
    // and skips the delete.
    static TLogger* off = new TLogger();
    return off;
}

// The global starts as a logger that is off; real loggers are made by LoggerUnitStart.
TLogger* Log = TLogger::Off();

// Every early return below leaves IsEnabled false and Fd at -1, so the object is valid but Put
// discards everything.
TLogger::TLogger(const std::string& fileName, bool append, TLoggerVersion version) {
    const std::string arg0 = Parameters->Param(0);
    ProgramFile = ExtractFileName(arg0);
    ProgramDir = ExtractFilePath(arg0);

    const bool v113 = version == TLoggerVersion::V113a;
    // With V113a, FindSwitch removes the matched switch from Parameters, so later readers no
    // longer see it; V111 leaves the list as it is. A nolog run returns before the wait.
    if (v113 ? Parameters->FindSwitch("nolog", true) >= 0 : HasSwitch111("-nolog", "/nolog")) return;
    if (v113 ? Parameters->FindSwitch("waitlog", true) >= 0 : HasSwitch111("-waitlog", "/waitlog"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (v113 ? Parameters->FindSwitch("appendlog", true) >= 0 : HasSwitch111("-appendlog", "/appendlog"))
        append = true;

    // When no name is given, mainlog is tried next, then the default: ProgramFile up to its first
    // dot, so "game.x86" gives "game.log" and a name without a dot is used whole.
    std::string name = fileName;
    if (name.empty()) {
        if (v113) {
            name = Parameters->SwitchValue("mainlog", false);
        } else {
            name = Parameters->ValueAfter("/mainlog");
            if (name.empty()) name = Parameters->ValueAfter("-mainlog");
        }
    }
    // The default name: beside the program, or in the working folder when the
    // program may not write there (InstallFolders.h).
    if (name.empty()) name = DefaultLogFolder(ProgramDir) + ProgramFile.substr(0, ProgramFile.find('.')) + ".log";
    // safelog overrides any name, even an explicit fileName or a mainlog value, with run.log in
    // the default folder.
    if (v113 ? Parameters->FindSwitch("safelog", false) >= 0 : HasSwitch111("-safelog", "/safelog"))
        name = DefaultLogFolder(ProgramDir) + "run.log";
    LogFileName = name;

    // Unless the entries are to be appended to an existing file, the file is created or emptied
    // first; it is then reopened for appending so that every write lands at the end.
    if (!(append && FileExists(name))) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        ::close(fd);
    }
    Fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (Fd < 0) return;
    // A newly opened log has all four levels on.
    SetLevels("SWED");
    IsEnabled = true;
}

// Fd stays -1; Capturing makes Put store lines instead of writing them.
TLogger* TLogger::MakeCapture() {
    auto* l = new TLogger();
    l->Capturing = true;
    l->SetLevels("SWED");
    l->IsEnabled = true;
    return l;
}

TLogger::~TLogger() {
    if (Fd >= 0) ::close(Fd);
}

// Captured lines are stored without an ending, while file entries end with CR LF.
void TLogger::Put(const std::string& line) {
    if (!IsEnabled) return;
    if (Capturing) {
        Lines.push_back(line);
        return;
    }
    const std::string out = line + "\r\n";
    // One write per entry; a short write (signal, full disk) writes the rest.
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(Fd, out.data() + done, out.size() - done);
        // A failed write drops the rest of this entry without reporting anything.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// The markers are parentheses for status, square brackets for warning, braces for error and angle
// brackets for debug, matching the legend written at start-up.
void TLogger::Status(const std::string& message, const std::string& source) {
    if (StatusLevel) Put("(" + source + ") " + message);
}

void TLogger::Warning(const std::string& message, const std::string& source) {
    if (WarningLevel) Put("[" + source + "] " + message);
}

void TLogger::Error(const std::string& message, const std::string& source) {
    if (ErrorLevel) Put("{" + source + "} " + message);
}

void TLogger::Debug(const std::string& message, const std::string& source) {
    if (DebugLevel) Put("<" + source + "> " + message);
}

// Banner ignores the level flags. With source "A" and message "hi", the middle line is "<A> hi"
// and each dash line has 6 dashes.
void TLogger::Banner(const std::string& message, const std::string& source) {
    const std::string middle = "<" + source + "> " + message;
    const std::string dashes(middle.size(), '-');
    Put(dashes);
    Put(middle);
    Put(dashes);
}

// Trace entries are written whenever the logger is enabled, with no level check.
void TLogger::Trace(const std::string& text) { Put("< Trace > " + text); }

void TLogger::Trace(long long number) { Trace(std::to_string(number)); }

void TLogger::WriteLine(const std::string& text) { Put(text); }

// Each letter turns its level on wherever it appears, in any case, and every absent letter turns
// its level off: "sw" turns on status and warning and turns off error and debug.
void TLogger::SetLevels(const std::string& letters) {
    const std::string up = UpperCase(letters);
    ErrorLevel = up.find('E') != std::string::npos;
    WarningLevel = up.find('W') != std::string::npos;
    StatusLevel = up.find('S') != std::string::npos;
    DebugLevel = up.find('D') != std::string::npos;
}

void LoggerUnitStart(TLoggerVersion version) {
    // Ending first means a second start frees the previous logger after it writes its terminating
    // line.
    LoggerUnitEnd();
    Log = new TLogger("", false, version);
    Log->Status("Starting Application. " + DateTimeNow(), "..system..");
    Log->Status("(Status) [Warning] {Error} <Debug>", "..system..");
    LogUses("Logger", version == TLoggerVersion::V113a ? "1.13a" : "1.11");
}

void LoggerUnitEnd() {
    // The off logger is never deleted.
    if (Log == TLogger::Off()) return;
    Log->Status("Terminating Application. " + DateTimeNow(), "..system..");
    delete Log;
    Log = TLogger::Off();
}

void LogUses(const std::string& unitName, const std::string& version) {
    Log->Status(unitName + ", version " + version, "uses");
}

// Capture is created before Previous saves Log. Because the destructor restores the saved logger,
// nested captures must end in reverse order.
TLogCapture::TLogCapture() : Capture(TLogger::MakeCapture()), Previous(Log) { Log = Capture; }

TLogCapture::~TLogCapture() {
    Log = Previous;
    delete Capture;
}

// The whole line must match, including its marker and source, for example "(src) msg".
bool TLogCapture::Contains(const std::string& line) const {
    return std::find(Lines().begin(), Lines().end(), line) != Lines().end();
}

bool TLogCapture::ContainsPart(const std::string& part) const {
    return std::any_of(Lines().begin(), Lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}
