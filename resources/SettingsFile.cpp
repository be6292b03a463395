/*
 * Keeps the name/value settings of one text file in memory, in file order, with names matched
 * ignoring letter case. Load reads the file through ReadSmallFile and hands its text to Parse,
 * which logs and skips bad lines and lets a later duplicate win. Get, GetInt and GetChoice read
 * Entries, while Set, SetInt and Remove change them and raise Modified. Save turns Entries back
 * into text with Text and writes it with WriteFileAtomically, and SaveIfModified writes only when
 * something changed. The Unreadable flag links Load to Save: after a failed Load, Save writes
 * nothing until a Set or Remove marks the settings modified.
 */
#include "SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Logger.h"
#include "SmallFile.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
const char* const Source = "SettingsFile, TSettingsFile";

// Blanks and tabs off both ends; line-break characters removed everywhere.
std::string Clean(const std::string& s) {
    // Line breaks are removed first, so the "\r" left by getline on CRLF files never ends up in a
    // name or value.
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    size_t a = 0, b = out.size();
    while (a < b && (out[a] == ' ' || out[a] == '\t')) ++a;
    while (b > a && (out[b - 1] == ' ' || out[b - 1] == '\t')) --b;
    return out.substr(a, b - a);
}

// Shortened for a log line, so a huge value never floods the log.
std::string Quoted(const std::string& s) { return "'" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "'"; }
}  // namespace

TSettingsFile::TSettingsFile(std::string fileName) : FileName(std::move(fileName)) {}

void TSettingsFile::Bad(const std::string& message) const {
    // With no logger, warnings are dropped and parsing goes on unchanged.
    if (Log) Log->Warning(FileName + ": " + message, Source);
}

bool TSettingsFile::Load() {
    // State is reset before reading, so a failed Load never leaves the settings of an earlier file
    // in place.
    Entries.clear();
    Modified = false;
    Unreadable = false;
    std::string text;
    const TSmallFileRead read = ReadSmallFile(FileName, MaxFileSize, text);
    if (read == TSmallFileRead::Missing) return true;  // not there yet: every setting has its default
    if (read != TSmallFileRead::Read) {
        Bad(read == TSmallFileRead::TooLarge ? "larger than " + std::to_string(MaxFileSize) + " bytes; defaults are used"
                                             : "cannot be read; defaults are used");
        // Save checks this flag and refuses to overwrite the file until something is set.
        Unreadable = true;
        return false;
    }
    Parse(text);
    return true;
}

void TSettingsFile::Parse(const std::string& text) {
    Entries.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = Clean(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        const size_t eq = t.find('=');
        // With no "=", or with "=" as the first character, the name is empty and the line is
        // logged as malformed.
        const std::string name = eq == std::string::npos ? "" : Clean(t.substr(0, eq));
        if (name.empty()) {
            Bad("line " + std::to_string(number) + " is not Name=Value: " + Quoted(t));
            continue;
        }
        // Only the first "=" splits the line: "A=b=c" gives the name "A" and the value "b=c".
        const std::string value = Clean(t.substr(eq + 1));
        bool found = false;
        // For "Volume=3" followed later by "volume=5", a single entry remains, with value "5" and
        // the first spelling of the name.
        for (auto& e : Entries)
            if (SameText(e.first, name)) {
                Bad("line " + std::to_string(number) + " sets " + name + " again; the last one counts");
                e.second = value;
                found = true;
            }
        if (!found) Entries.emplace_back(name, value);
    }
}

std::string TSettingsFile::Text() const {
    // The header line begins with "#", so Parse skips it when the file is read back.
    std::string text = "# Pebblewick settings: Name=Value, one a line\r\n";
    for (const auto& e : Entries) text += e.first + "=" + e.second + "\r\n";
    return text;
}

bool TSettingsFile::Save() {
    // If the last Load failed and nothing has been set since, the file is left untouched.
    if (Unreadable && !Modified) return false;
    const std::string text = Text();
    if (!WriteFileAtomically(FileName, text.data(), text.size())) {
        if (Log) Log->Error("Cannot write " + FileName, Source);
        return false;
    }
    Modified = false;
    Unreadable = false;
    return true;
}

bool TSettingsFile::SaveIfModified() { return Modified ? Save() : true; }

bool TSettingsFile::Has(const std::string& name) const {
    for (const auto& e : Entries)
        if (SameText(e.first, name)) return true;
    return false;
}

std::string TSettingsFile::Get(const std::string& name, const std::string& fallback) const {
    for (const auto& e : Entries)
        if (SameText(e.first, name)) return e.second;
    return fallback;
}

int TSettingsFile::GetInt(const std::string& name, int fallback, int min, int max) const {
    if (!Has(name)) return fallback;
    const std::string v = Get(name);
    errno = 0;
    char* end = nullptr;
    // An empty value is rejected without calling strtol.
    const long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
    // end catches trailing text ("12px" is rejected), errno catches overflow, and min/max bound
    // the result. For example, GetInt("Volume", 5, 0, 10) with the value "11" logs a warning and
    // gives 5.
    if (v.empty() || errno != 0 || *end != '\0' || n < min || n > max) {
        Bad(name + "=" + Quoted(v) + " is not a number from " + std::to_string(min) + " to " + std::to_string(max) +
            "; " + std::to_string(fallback) + " is used");
        return fallback;
    }
    return static_cast<int>(n);
}

int TSettingsFile::GetChoice(const std::string& name, const std::vector<std::string>& choices, int fallback) const {
    if (!Has(name)) return fallback;
    const std::string v = Get(name);
    for (size_t i = 0; i < choices.size(); ++i)
        if (SameText(choices[i], v)) return static_cast<int>(i);
    std::string list;
    for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
    Bad(name + "=" + Quoted(v) + " is not one of " + list + "; " +
        (fallback >= 0 && fallback < static_cast<int>(choices.size()) ? choices[static_cast<size_t>(fallback)] : "the default") +
        " is used");
    return fallback;
}

void TSettingsFile::Set(const std::string& name, const std::string& value) {
    std::string n;
    for (char c : Clean(name))
        if (c != '=') n += c;
    // The name is cleaned a second time because removing "=" can leave blanks at its end: "Key ="
    // becomes "Key".
    n = Clean(n);
    if (n.empty()) return;
    const std::string v = Clean(value);
    for (auto& e : Entries)
        if (SameText(e.first, n)) {
            // Setting the value a setting already has leaves Modified unchanged, so SaveIfModified
            // does not rewrite the file.
            if (e.second != v) {
                e.second = v;
                Modified = true;
            }
            return;
        }
    Entries.emplace_back(n, v);
    Modified = true;
}

void TSettingsFile::Remove(const std::string& name) {
    // Only the first match is erased, and Modified is raised only when a setting was actually
    // removed.
    for (auto it = Entries.begin(); it != Entries.end(); ++it)
        if (SameText(it->first, name)) {
            Entries.erase(it);
            Modified = true;
            return;
        }
}
