/*
 * Turns a pack's map source text into a TSourcePack, checks each map, and converts the result into
 * the editor's TMapPack. ParseMapSource reads the lines once and sends each to one of three
 * handlers: solution continuation, map row, or "key: value". A map is checked only when the next
 * "map:" line or the end of the text closes it. LoadMapSource reads a whole file into a string for
 * the parser. ToMapPack maps each character to a block index through BlockOfCode and builds the
 * names, list items and notes.
 */
#include "MapSource.h"

#include <fstream>
#include <sstream>

#include "Blocks.h"

namespace {

// A line of only blanks and tabs trims to empty, and the parser skips it; "  a b\t" becomes "a b".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool IsKey(char c) { return c == 'U' || c == 'D' || c == 'L' || c == 'R' || c == '.'; }

// Appends the keys of a solution fragment; false on anything but keys and blanks.
bool AddKeys(const std::string& text, std::string& keys, char& bad) {
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (!IsKey(c)) {
            bad = c;
            return false;
        }
        keys += c;
    }
    return true;
}

// Whether the map is complete; otherwise a message naming what is missing.
std::string CheckMap(const TSourceMap& m) {
    // The checks run in this order and the first problem is returned; an empty string means the
    // map passes.
    if (m.Name.empty()) return "the map has no name";
    if (m.Author.empty()) return "map \"" + m.Name + "\" has no author";
    if (m.Idea.empty()) return "map \"" + m.Name + "\" has no idea line";
    // The idea becomes the map's hint.
    if (m.Idea.size() > MaxHintLength)
        return "map \"" + m.Name + "\" has an idea of " + std::to_string(m.Idea.size()) + " characters, more than " +
               std::to_string(MaxHintLength);
    if (!IsValidHint(m.Idea)) return "map \"" + m.Name + "\" has a character in its idea that the game cannot print";
    if (m.Rows.size() != MapRows)
        return "map \"" + m.Name + "\" has " + std::to_string(m.Rows.size()) + " rows, not 12";
    int players = 0;
    for (const auto& row : m.Rows)
        for (char c : row)
            if (c == '*') players++;
    if (players != 1) return "map \"" + m.Name + "\" has " + std::to_string(players) + " players, not 1";
    if (m.Solution.empty()) return "map \"" + m.Name + "\" has no solution";
    return "";
}

}  // namespace

bool ParseMapSource(const std::string& text, TSourcePack& pack, std::string& error) {
    // The pack is reset first, so after a fault it holds only what this text produced.
    pack = TSourcePack();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inSolution = false;
    // fail returns false, so every fault can be reported as "return fail(...)" with its line
    // number prefixed.
    auto fail = [&](int at, const std::string& what) {
        error = "line " + std::to_string(at) + ": " + what;
        return false;
    };
    // Only the last map needs a check here, because each earlier map was checked when the next
    // "map:" line arrived.
    auto finishMap = [&]() -> std::string {
        if (pack.Maps.empty()) return "";
        return CheckMap(pack.Maps.back());
    };
    while (std::getline(in, line)) {
        number++;
        // Dropping a trailing carriage return makes files with CRLF line ends parse the same as LF
        // files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Indented lines continue a solution.
        if (inSolution && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            char bad = 0;
            if (!AddKeys(line, pack.Maps.back().Solution, bad))
                return fail(number, std::string("a solution holds only U, D, L, R and '.', not '") + bad + "'");
            continue;
        }
        inSolution = false;
        // A comment needs ';' in the first column; an indented ';' line fails as a line without a
        // colon.
        if (Trim(line).empty() || line[0] == ';') continue;
        if (line[0] == '|') {
            if (pack.Maps.empty()) return fail(number, "a map row before the first \"map:\" line");
            // The whole line must be MapColumns + 2 characters ending in a bar (the leading bar is
            // already known), so 20 columns give 22 characters.
            if (line.size() != MapColumns + 2 || line.back() != '|')
                return fail(number, "a map row is 20 characters between two bars");
            std::string row = line.substr(1, MapColumns);
            for (char c : row)
                if (BlockOfCode(static_cast<unsigned char>(c)) < 0)
                    return fail(number, std::string("'") + c + "' is not a map character");
            auto& rows = pack.Maps.back().Rows;
            // The count is checked before the push, so the first surplus row fails at its own
            // line.
            if (rows.size() == MapRows) return fail(number, "a map has only 12 rows");
            rows.push_back(row);
            continue;
        }
        // Only the first colon splits the line, so "idea: a: b" gives the value "a: b".
        size_t colon = line.find(':');
        if (colon == std::string::npos) return fail(number, "expected \"key: value\", a map row or a comment");
        std::string key = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        if (key == "pack") {
            if (!pack.Maps.empty()) return fail(number, "\"pack:\" belongs before the first map");
            pack.Name = value;
        } else if (key == "map") {
            // Opening a new map checks the previous one first, and a fault is reported at the new
            // "map:" line.
            if (std::string problem = finishMap(); !problem.empty()) return fail(number, problem);
            TSourceMap m;
            m.Line = number;
            m.Name = value;
            pack.Maps.push_back(m);
        } else if (key == "author") {
            (pack.Maps.empty() ? pack.Author : pack.Maps.back().Author) = value;
        } else if (key == "idea") {
            if (pack.Maps.empty()) return fail(number, "\"idea:\" belongs to a map");
            pack.Maps.back().Idea = value;
        } else if (key == "start") {
            if (pack.Maps.empty()) return fail(number, "\"start:\" belongs to a map");
            if (value != "moving") return fail(number, "\"start:\" can only say \"moving\"");
            pack.Maps.back().MovingStart = true;
        } else if (key == "solution") {
            if (pack.Maps.empty()) return fail(number, "\"solution:\" belongs to a map");
            char bad = 0;
            if (!AddKeys(value, pack.Maps.back().Solution, bad))
                return fail(number, std::string("a solution holds only U, D, L, R and '.', not '") + bad + "'");
            inSolution = true;
        } else {
            return fail(number, "unknown key \"" + key + "\"");
        }
    }
    // The last map is checked here, and its fault is reported at the final line number. An empty
    // pack passes this check and is caught two lines below.
    if (std::string problem = finishMap(); !problem.empty()) return fail(number, problem);
    if (pack.Name.empty()) return fail(number, "the pack has no name");
    if (pack.Author.empty()) return fail(number, "the pack has no author");
    if (pack.Maps.empty()) return fail(number, "the pack has no maps");
    if (pack.Maps.size() > MaxMapsInPack) return fail(number, "a pack holds at most 999 maps");
    error.clear();
    return true;
}

bool LoadMapSource(const std::string& fileName, TSourcePack& pack, std::string& error) {
    // Binary mode passes the bytes unchanged; the parser handles carriage returns itself.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        error = "cannot read " + fileName;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMapSource(text.str(), pack, error);
}

TMapPack ToMapPack(const TSourcePack& source) {
    TMapPack pack;
    pack.PackName = LineSafeText(source.Name);
    pack.PackAuthor = LineSafeText(source.Author);
    for (const auto& m : source.Maps) {
        TMapCells cells;
        // Both bounds guard against short or missing rows, so cells that are not set keep the
        // value TMapCells starts with.
        for (int y = 0; y < MapRows && y < static_cast<int>(m.Rows.size()); y++)
            for (int x = 0; x < MapColumns && x < static_cast<int>(m.Rows[y].size()); x++) {
                int block = BlockOfCode(static_cast<unsigned char>(m.Rows[y][x]));
                // A character with no block becomes block 0 instead of a negative index wrapping
                // in the uint8_t cast.
                cells.Set(x, y, static_cast<uint8_t>(block < 0 ? 0 : block));
            }
        pack.Maps.push_back(cells);
        pack.MapList.push_back(MakeMapItem(LineSafeText(m.Name), LineSafeText(m.Author)));
        TMapNotes notes;
        notes.Hint = m.Idea;
        notes.Solution = m.Solution;
        // Par counts every key, '.' ticks included.
        notes.Par = static_cast<int>(m.Solution.size());
        notes.MovingStart = m.MovingStart;
        pack.Notes.push_back(notes);
    }
    return pack;
}
