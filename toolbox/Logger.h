// The run log every program keeps: one line per entry, written at once, each
// tagged with its level marker and its source ("Unit, TClass.Method").
#pragma once

#include <string>
#include <vector>

enum class TLoggerVersion {
    V113a,  // the game: switches through Parameters->FindSwitch, removing the ones it uses
    V111    // the editor and the repack tool: full switch texts, nothing removed
};

class TLogger {
public:
    // Opens the log (see the .cpp for the switches). An empty fileName means
    // the default name: the program's folder and name with ".log".
    TLogger(const std::string& fileName, bool append, TLoggerVersion version = TLoggerVersion::V113a);
    // A logger that writes no file but keeps every line in Lines (for tests).
    static TLogger* MakeCapture();
    // The shared logger that is switched off (what Log is outside a program's run).
    static TLogger* Off();
    ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    void Status(const std::string& message, const std::string& source);
    void Warning(const std::string& message, const std::string& source);
    void Error(const std::string& message, const std::string& source);
    void Debug(const std::string& message, const std::string& source);
    void Banner(const std::string& message, const std::string& source);
    void Trace(const std::string& text);
    void Trace(long long number);
    void WriteLine(const std::string& text);
    void SetLevels(const std::string& letters);

    bool Enabled() const { return IsEnabled; }
    const std::string& FileName() const { return LogFileName; }
    const std::string& ProgramFileName() const { return ProgramFile; }
    const std::string& ProgramFolder() const { return ProgramDir; }

    // Every line written, when made by MakeCapture (and only then).
    std::vector<std::string> Lines;

private:
    TLogger() = default;
    void Put(const std::string& line);

    int Fd = -1;
    bool Capturing = false;
    bool IsEnabled = false;
    bool ErrorLevel = false, WarningLevel = false, StatusLevel = false, DebugLevel = false;
    std::string LogFileName, ProgramFile, ProgramDir;
};

// The program's log. Never null: before start-up (and in tests that don't set
// one) it is a logger that is switched off.
extern TLogger* Log;

// Creates the global log and writes "Starting Application.", the legend and the
// logger's own "uses" entry; LoggerUnitEnd writes "Terminating Application." and
// frees it. Call right after ParametersUnitStart.
void LoggerUnitStart(TLoggerVersion version);
void LoggerUnitEnd();

// Writes the "uses" status entry of a unit: "<name>, version <version>".
void LogUses(const std::string& unitName, const std::string& version);

// Replaces Log by a capturing logger for the lifetime of the object (tests).
class TLogCapture {
public:
    TLogCapture();
    ~TLogCapture();
    const std::vector<std::string>& Lines() const { return Capture->Lines; }
    bool Contains(const std::string& line) const;
    bool ContainsPart(const std::string& part) const;
    void Clear() { Capture->Lines.clear(); }

private:
    TLogger* Capture;
    TLogger* Previous;
};
