// SettingsFile: a small text file of "Name=Value" lines, one setting a line.
//
// Reading is tolerant: blank lines and lines starting with "#" or ";" are
// skipped, a line without "=" is logged and skipped, names are compared
// ignoring letter case, and every setting is kept (also the ones this program
// does not know), so a newer program's settings survive an older one. Typed
// reads log a bad value and give the default. Saving writes a temporary file,
// syncs it and renames it over the old one, so a crash mid-write leaves the
// old file intact.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TSettingsFile {
public:
    explicit TSettingsFile(std::string fileName = "");

    // Reads FileName; a missing file is no error (empty settings, true).
    // A file that cannot be read, or is larger than MaxFileSize, is logged,
    // its settings are not used and false is returned; Save then refuses
    // to overwrite it until Set is called, so nothing in it is lost by accident.
    bool Load();
    // Reads settings from text (replaces the current ones).
    void Parse(const std::string& text);
    // The file's text: a comment line, then every setting in order.
    std::string Text() const;
    // Writes the file atomically; false (and a log entry) on failure.
    bool Save();
    // Saves only when something was set since the last Load or Save.
    bool SaveIfModified();

    bool Has(const std::string& name) const;
    // The value as stored, or fallback when the setting is absent.
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    // A whole number in min..max; absent gives fallback, anything else is
    // logged and gives fallback.
    int GetInt(const std::string& name, int fallback, int min, int max) const;
    // One of the words of choices (ignoring case), as its index; absent gives
    // fallback, an unknown word is logged and gives fallback.
    int GetChoice(const std::string& name, const std::vector<std::string>& choices, int fallback) const;
    // Sets (or adds at the end) a setting. Names hold no "=", line breaks or
    // blanks at either end; values no line breaks (both are cleaned).
    void Set(const std::string& name, const std::string& value);
    void SetInt(const std::string& name, int value) { Set(name, std::to_string(value)); }
    void Remove(const std::string& name);

    std::string FileName;
    std::vector<std::pair<std::string, std::string>> Entries;  // in file order
    bool Modified = false;
    bool Unreadable = false;  // the last Load could not use the file

    static constexpr size_t MaxFileSize = 64 * 1024;

private:
    void Bad(const std::string& message) const;
};
