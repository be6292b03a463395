/*
 * Reads and writes the notes text of a map, made of "key=value" lines. ParseMapNotes splits on
 * line feeds, drops a trailing carriage return and takes hint, solution, par and start=moving into
 * fields. Every other line is kept unchanged in Other. FormatMapNotes writes the known fields
 * first, then Other, each line ending in CRLF. Also builds entry names and wraps hint text into
 * screen lines.
 */
#include "MapNotes.h"

#include <limits>
#include <utility>

#include "Toolbox.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The key of a "key=value" line in small letters (blanks around it dropped),
// or an empty text when the line has no '='.
std::string KeyOf(std::string_view line, std::string_view& value) {
    // Only the first '=' splits the line, so a value may itself hold '='.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    value = line.substr(eq + 1);
    return LowerCase(std::string(TrimBlanks(line.substr(0, eq))));
}

bool ParsePar(std::string_view text, int& par) {
    text = TrimBlanks(text);
    uint64_t v = 0;
    // Nine characters at most keeps the number within int.
    if (text.size() > 9 || !ParseWholeNumber(text, 999999999, v)) return false;
    par = static_cast<int>(v);
    return true;
}

}  // namespace

bool IsValidHint(std::string_view text) {
    if (text.size() > MaxHintLength) return false;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Rejects control bytes below 32, DEL and 128..159; bytes from 160 up pass.
        if (c < 32 || (c >= 127 && c < 160)) return false;
    }
    return true;
}

// Blanks are skipped anywhere; any other character outside U, D, L, R and '.' fails the whole
// text, and an empty text gives empty keys.
bool ParseSolutionKeys(std::string_view text, std::string& keys) {
    keys.clear();
    for (char c : text) {
        if (IsBlank(c)) continue;
        if (c != 'U' && c != 'D' && c != 'L' && c != 'R' && c != '.') return false;
        keys += c;
    }
    return true;
}

TMapNotes ParseMapNotes(std::string_view bytes) {
    TMapNotes notes;
    bool haveHint = false, haveSolution = false, havePar = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A final line end leaves nothing behind it; empty lines carry nothing.
        if (line.empty()) continue;

        std::string_view value;
        const std::string key = KeyOf(line, value);
        // An empty hint or solution says nothing: it is dropped and a later
        // line of that key still counts.
        bool taken = false;
        if (key == "hint" && !haveHint && IsValidHint(value)) {
            notes.Hint = std::string(value);
            taken = true;
            haveHint = !value.empty();
        } else if (std::string keys; key == "solution" && !haveSolution && ParseSolutionKeys(value, keys)) {
            notes.Solution = std::move(keys);
            taken = true;
            haveSolution = !notes.Solution.empty();
        } else if (key == "par" && !havePar && ParsePar(value, notes.Par)) {
            // A par that does not parse, or a second par, falls through and is kept in Other.
            taken = havePar = true;
        } else if (key == "start" && !notes.MovingStart && TrimBlanks(value) == "moving") {
            taken = notes.MovingStart = true;
        }
        // Lines without '=' (empty key), duplicates of a taken key and invalid values all land
        // here in their original form.
        if (!taken) notes.Other.emplace_back(line);
    }
    return notes;
}

std::string FormatMapNotes(const TMapNotes& notes) {
    std::string t;
    if (!notes.Hint.empty()) t += "hint=" + notes.Hint + "\r\n";
    if (!notes.Solution.empty()) t += "solution=" + notes.Solution + "\r\n";
    // A negative Par means none and is not written.
    if (notes.Par >= 0) t += "par=" + std::to_string(notes.Par) + "\r\n";
    if (notes.MovingStart) t += "start=moving\r\n";
    for (const std::string& line : notes.Other) t += line + "\r\n";
    return t;
}

std::string MapEntryNumber(int k) {
    const std::string digits = IntToStrPad(k, 3, '0');
    // Keeps the last three characters, so 1234 gives "234".
    return digits.substr(digits.size() - 3);
}

std::string MapNotesEntryName(int k) { return MapEntryNumber(k) + ".txt"; }

// Breaks at the last blank at or before pos+columns. With columns 4, "ab cd ef" gives "ab", "cd",
// "ef"; "abcd ef" breaks at the blank in position 4, giving "abcd" and "ef". A word longer than
// columns is cut at columns.
std::vector<std::string> WrapText(const std::string& text, size_t columns, size_t maxLines) {
    std::vector<std::string> lines;
    if (columns == 0 || maxLines == 0) return lines;
    size_t pos = text.find_first_not_of(' ');
    while (pos != std::string::npos && pos < text.size()) {
        // The line keeps columns-3 characters plus "...", so it is no longer than columns when
        // columns is above 3.
        if (lines.size() + 1 == maxLines && text.size() - pos > columns) {
            // The last line there is room for: cut, with the dots inside it.
            std::string line = text.substr(pos, columns > 3 ? columns - 3 : 0);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line + "...");
            break;
        }
        size_t end = pos + columns;
        if (end >= text.size()) {
            end = text.size();
        } else {
            const size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > pos) end = blank;
        }
        std::string line = text.substr(pos, end - pos);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        pos = text.find_first_not_of(' ', end);
    }
    return lines;
}

bool HintFits(const std::string& hint) {
    // Wraps with no line limit so the count can exceed HintLines.
    return WrapText(hint, HintColumns, std::numeric_limits<size_t>::max()).size() <= HintLines;
}
