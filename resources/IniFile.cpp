// QVINIFile: the read-only INI reader with normal and list sections.
#include "IniFile.h"

#include <climits>
#include <memory>
#include <unordered_map>

#include "Logger.h"
#include "QVStream.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
const char* const SrcReadRGB = "QVINIFile, TIniFile.ReadRGB";
const char* const SrcReadListItem = "QVINIFile, TIniFile.ReadListItem";
const char* const SrcListItemCount = "QVINIFile, TIniFile.ListItemCount";

}  // namespace

TIniFile::TIniFile(const std::string& fileName) {
    // A missing or unreadable file gives an empty object: the opener has
    // already logged why it could not deliver the file.
    if (!StreamOpener) return;
    std::unique_ptr<TStream> stream;
    try {
        stream = StreamOpener->OpenStream(fileName);
    } catch (const std::exception&) {
        return;
    }
    Parse(*stream);
}

TIniFile::TIniFile(TStream& stream) { Parse(stream); }

// Lines are added to any sections already present: byName is first filled from Sections, so a
// header that matches an existing name (ignoring case) continues that section instead of opening a
// new one.
void TIniFile::Parse(TStream& stream) {
    TIniSection* current = nullptr;
    std::unordered_map<std::string, size_t> byName;  // upper-case name -> section
    for (size_t i = 0; i < Sections.size(); ++i) byName.emplace(UpperCase(Sections[i].Name), i);
    while (stream.Position() < stream.Size()) {
        std::string line = ReadLine(stream);
        // Blank lines are dropped only inside normal sections. In list sections they stay as empty
        // items, and only the ones at the end of a section are trimmed after the loop.
        if (current && current->Kind == stNormal && TrimSpaces(line).empty()) continue;
        // Only lines containing '[' are trimmed, so a header with spaces around it is still
        // recognised. Other lines keep their spaces, and in list sections those spaces are part of
        // the item.
        if (line.find('[') != std::string::npos) line = TrimSpaces(line);
        if (!line.empty() && line[0] == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // "[*Levels]" gives the list section "Levels" and "[Main]" gives the normal section
            // "Main". "[*]" gives a list section with an empty name.
            const bool isList = line[1] == '*';
            const std::string name = isList ? line.substr(2, line.size() - 3) : line.substr(1, line.size() - 2);
            // A repeated header continues the first section of that name.
            const auto [it, added] = byName.emplace(UpperCase(name), Sections.size());
            if (added) Sections.push_back({name, isList ? stList : stNormal, {}});
            // current is taken only after the push_back, so a reallocation of Sections cannot
            // leave it pointing into freed storage.
            current = &Sections[it->second];
            continue;
        }
        if (!current) continue;  // lines before the first header
        if (current->Kind == stNormal) {
            // A bare key such as "Fullscreen" is stored as "Fullscreen=1", so ReadBool returns
            // true for it. This also means every stored line in a normal section contains '='.
            if (line.find('=') == std::string::npos) line += "=1";
            current->Lines.push_back(line);
        } else {
            current->Lines.push_back(line);
        }
    }
    // The blank lines before the next header are no items.
    for (auto& s : Sections)
        if (s.Kind == stList)
            while (!s.Lines.empty() && s.Lines.back().empty()) s.Lines.pop_back();
}

// Linear search, matching names without regard to case. The first section with a matching name
// wins.
const TIniFile::TIniSection* TIniFile::Find(const std::string& section) const {
    for (const auto& s : Sections)
        if (SameText(s.Name, section)) return &s;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    std::string result = def;
    const TIniSection* s = Find(section);
    if (s && s->Kind == stNormal) {
        for (const auto& line : s->Lines) {
            const size_t eq = line.find('=');
            // The whole text before '=' is compared, untrimmed, so "Key =5" does not match the key
            // "Key".
            if (!SameText(line.substr(0, eq), key)) continue;
            // The first occurrence of a key is the one read.
            const std::string value = line.substr(eq + 1);
            // An empty value such as "Key=" leaves the default in place.
            if (!value.empty()) result = value;
            break;
        }
    }
    // Surrounding quotes are removed from defaults as well as from read values, so "\"a b\""
    // becomes "a b". A value of exactly two quote characters is kept as it is.
    if (result.size() > 2 && result.front() == '"' && result.back() == '"') result = result.substr(1, result.size() - 2);
    return result;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const std::string s = ReadString(section, key, "");
    return s.empty() ? def : StrToInt(s);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    const std::string s = ReadString(section, key, "");
    if (s.empty()) return def;
    // Any other non-empty text is false: "on" or "2" gives false even when def is true.
    return SameText(s, "TRUE") || SameText(s, "YES") || s == "1";
}

TRGB TIniFile::ReadRGB(const std::string& section, const std::string& key, uint8_t defRed, uint8_t defGreen,
                       uint8_t defBlue) const {
    // The defaults become a six-character text, e.g. 255, 128, 0 gives "FF8000". A missing key
    // therefore passes the length check and is decoded back into the same bytes.
    const std::string def = IntToHexPadded(defRed, 2) + IntToHexPadded(defGreen, 2) + IntToHexPadded(defBlue, 2);
    const std::string value = ReadString(section, key, def);
    // Only the length is checked; the digits themselves are left to HexToInt.
    if (value.size() != 6) {
        Log->Warning("Invalid RGB value! (Section: " + section + ", Key: " + key + ", Value: " + value + ")", SrcReadRGB);
        return {defRed, defGreen, defBlue};
    }
    TRGB rgb;
    rgb.Red = static_cast<uint8_t>(HexToInt(value.substr(0, 2)));
    rgb.Green = static_cast<uint8_t>(HexToInt(value.substr(2, 2)));
    rgb.Blue = static_cast<uint8_t>(HexToInt(value.substr(4, 2)));
    return rgb;
}

std::string TIniFile::ReadListItem(const std::string& section, int index) const {
    const TIniSection* s = Find(section);
    if (!s) {
        Log->Warning("Section not found! (" + section + ")", SrcReadListItem);
        return {};
    }
    if (s->Kind == stNormal) {
        Log->Warning("ReadListItem is not allowed on stNormal type Sections!", SrcReadListItem);
        Log->Warning("Section: " + section + " Index: " + std::to_string(index), SrcReadListItem);
        return {};
    }
    if (index < 0 || index >= static_cast<int>(s->Lines.size())) {
        Log->Warning("Index is out of range! (" + std::to_string(index) + ")", SrcReadListItem);
        return {};
    }
    return s->Lines[static_cast<size_t>(index)];
}

int TIniFile::ListItemCount(const std::string& section) const {
    const TIniSection* s = Find(section);
    if (!s) {
        Log->Warning("Section not found! (" + section + ")", SrcListItemCount);
        return 0;
    }
    if (s->Kind == stNormal) {
        Log->Warning("ListItemCount is only allowed on List type Sections! (" + section + ")", SrcListItemCount);
        return 0;
    }
    return static_cast<int>(s->Lines.size());
}

int TIniFile::SectionKind(const std::string& section) const {
    const TIniSection* s = Find(section);
    // -1 for a missing section; otherwise the numeric value of the section's Kind.
    return s ? static_cast<int>(s->Kind) : -1;
}
