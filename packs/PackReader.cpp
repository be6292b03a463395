#include "PackReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Blocks.h"
#include "PackMessages.h"
#include "PackWriter.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {

// Where an entry's text lies in the pack stream.
struct TEntry {
    enum { Found, NotFound, Locked } State = NotFound;
    int64_t Start = 0, End = 0;
};
using TFinder = std::function<TEntry(const std::string& name)>;

// Trims blanks and other control characters, as the order lines need.
std::string TrimAll(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
    return s.substr(a, b - a);
}

// A decimal order number: optional sign and digits. False when it is no number.
bool ParseOrder(const std::string& text, long long& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        if (value < 1000000) value = value * 10 + (text[i] - '0');  // large stays large
    }
    if (negative) value = -value;
    return true;
}

// Reads the info text at the stream's position: pack name and author, and the
// map order. Returns an error message, or nothing when the text is sound.
std::optional<TPackMessage> ReadInfo(TStream& s, int64_t end, TMapPack& pack, std::vector<long long>& order) {
    const TPackMessage bad{false, PackMsg::InfoError};
    if (UpperCase(ReadPackLine(s, end)) != "INFO") return bad;
    pack.PackName = TrimSpaces(ReadPackLine(s, end));
    if (pack.PackName.empty()) pack.PackName = "Untitled Level Pack";
    pack.PackAuthor = TrimSpaces(ReadPackLine(s, end));
    if (pack.PackAuthor.empty()) pack.PackAuthor = DefaultMapAuthor;
    if (!ReadPackLine(s, end).empty()) return bad;
    if (UpperCase(ReadPackLine(s, end)) != "ORDER") return bad;
    order.clear();
    for (;;) {
        const std::string line = TrimAll(ReadPackLine(s, end));
        if (line.empty()) break;
        long long n = 0;
        if (!ParseOrder(line, n)) return bad;
        order.push_back(n);
    }
    if (order.empty()) return bad;
    return std::nullopt;
}

// Reads one MAPX text; the map list item is added as soon as name and author
// are known, the cell block once the "GM" line has passed.
std::optional<TPackMessage> ReadMap(TStream& s, int64_t end, TMapPack& pack) {
    if (UpperCase(ReadPackLine(s, end)) != "MAPX") return TPackMessage{false, PackMsg::MapHeader};
    if (ReadPackLine(s, end) != "WI20") return TPackMessage{false, PackMsg::MapWidth};
    if (ReadPackLine(s, end) != "HE13") return TPackMessage{false, PackMsg::MapHeight};
    const std::string author = ReadPackLine(s, end);
    const std::string name = ReadPackLine(s, end);
    pack.MapList.push_back(
        MakeMapItem(TrimSpaces(name.size() > 2 ? name.substr(2) : ""), TrimSpaces(author.size() > 2 ? author.substr(2) : "")));
    if (ReadPackLine(s, end) != std::string("GM\x01\x64", 4) + '\0') return TPackMessage{false, PackMsg::MapGM};
    pack.Maps.emplace_back();
    TMapCells& cells = pack.Maps.back();
    for (int y = 0; y < MapRows; ++y) {
        const std::string line = ReadPackLine(s, end);
        if (line.compare(0, 2, "MP") != 0) return TPackMessage{false, PackMsg::MapTiles};
        std::string rest = line.substr(2);
        for (int x = 0; x < MapColumns && rest.size() >= 5; ++x) {
            const char hi = rest[3], lo = rest[4];
            if (!std::isxdigit(static_cast<unsigned char>(hi)) || !std::isxdigit(static_cast<unsigned char>(lo)))
                return TPackMessage{false, PackMsg::MapTiles};
            cells.Set(x, y, CellOfCode(static_cast<uint8_t>(HexToInt(std::string{hi, lo}))));
            rest.erase(0, 5);
        }
    }
    if (ReadPackLine(s, end).compare(0, 2, "MP") != 0) return TPackMessage{false, PackMsg::MapTiles};
    if (ReadPackLine(s, end) != "XX") return TPackMessage{false, PackMsg::MapEnd};
    return std::nullopt;
}

// The notes entry of the map read from entry number k, when the pack has one.
std::optional<TPackMessage> ReadNotes(TStream& s, const TFinder& find, int k, TMapNotes& notes) {
    const TEntry entry = find(UpperCase(MapNotesEntryName(k)));
    if (entry.State == TEntry::Locked) return TPackMessage{false, PackMsg::Locked};
    notes = {};
    if (entry.State == TEntry::NotFound) return std::nullopt;
    std::string text(static_cast<size_t>(entry.End - entry.Start), '\0');
    s.SetPosition(entry.Start);
    s.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    notes = ParseMapNotes(text);
    return std::nullopt;
}

// The part both readers share: the info text, then the maps in their order
// (with their notes when withNotes).
TPackMessage ReadInfoAndMaps(TStream& s, TMapPack& pack, const TFinder& find, const char* success, bool withNotes) {
    const TEntry info = find("info");
    if (info.State == TEntry::Locked) return {false, PackMsg::Locked};
    if (info.State == TEntry::NotFound) return {false, PackMsg::InfoNotFound};
    s.SetPosition(info.Start);
    std::vector<long long> order;
    if (auto bad = ReadInfo(s, info.End, pack, order)) return *bad;

    pack.MapList.clear();
    pack.Maps.clear();
    pack.Notes.clear();
    pack.OtherEntries.clear();
    for (const long long n : order) {
        // Only maps 1..999 have names; any other number names no entry.
        if (n < 0 || n + 1 > MaxMapsInPack) return {false, PackMsg::MapNotFound};
        const TEntry map = find(UpperCase(MapEntryName(static_cast<int>(n + 1))));
        if (map.State == TEntry::Locked) return {false, PackMsg::Locked};
        if (map.State == TEntry::NotFound) return {false, PackMsg::MapNotFound};
        s.SetPosition(map.Start);
        if (auto bad = ReadMap(s, map.End, pack)) return *bad;
        pack.Notes.emplace_back();
        if (!withNotes) continue;
        if (auto bad = ReadNotes(s, find, static_cast<int>(n + 1), pack.Notes.back())) return *bad;
    }
    return {true, success};
}

bool ReadExact(TStream& s, void* buffer, int64_t count) { return s.Read(buffer, count) == count; }

// Walks the chunks of a VEV4 pack from offset 8 and hands every stored entry
// (name, start and end of its data) to visit until it returns true. A chunk
// that is not "RAWD" means a locked pack and ends the walk; so does a chunk
// whose header or body would reach past the end of the file, like the trailer.
enum class TWalk { Done, Stopped, Locked };
TWalk WalkStoredEntries(TStream& s, int64_t size,
                        const std::function<bool(const std::string& name, int64_t start, int64_t end)>& visit) {
    int64_t pos = 8;
    while (pos + 8 <= size) {
        s.SetPosition(pos);
        char fourcc[4];
        if (!ReadExact(s, fourcc, 4)) break;
        const int64_t body = s.ReadI32();
        if (std::memcmp(fourcc, "ENDS", 4) == 0) break;
        if (std::memcmp(fourcc, "RAWD", 4) != 0) return TWalk::Locked;
        if (body < 1 || pos + 8 + body > size) break;
        const int nameLength = s.ReadU8();
        if (1 + nameLength > body) break;
        std::string name(static_cast<size_t>(nameLength), '\0');
        s.ReadBuffer(name.data(), nameLength);
        if (visit(name, s.Position(), pos + 8 + body)) return TWalk::Stopped;
        pos += 8 + body;
    }
    return TWalk::Done;
}

}  // namespace

std::string ReadPackLine(TStream& s, int64_t end) {
    std::string line;
    while (s.Position() < end) {
        uint8_t c = 0;
        if (s.Read(&c, 1) != 1) break;
        if (c == 13) {
            // Skip the line feed that follows; a carriage return alone ends the line too.
            if (s.Position() < end) {
                uint8_t next = 0;
                if (s.Read(&next, 1) == 1 && next != 10) s.Seek(-1, TSeekOrigin::Current);
            }
            break;
        }
        if (c == 10) break;
        if (line.size() < 255) line += static_cast<char>(c);
    }
    return line;
}

bool IsEditorEntryName(const std::string& name) {
    if (SameText(name, "info")) return true;
    if (name.size() != 7 || name.compare(0, 3, "000") == 0) return false;
    for (int i = 0; i < 3; ++i)
        if (name[static_cast<size_t>(i)] < '0' || name[static_cast<size_t>(i)] > '9') return false;
    const std::string ext = name.substr(3);
    return SameText(ext, ".mpp") || SameText(ext, ".txt");
}

std::optional<TPackMessage> ReadMapText(const std::string& text, std::string& item, TMapCells& cells) {
    TMemoryStream s(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TMapPack one;
    if (auto bad = ReadMap(s, static_cast<int64_t>(text.size()), one)) return bad;
    item = one.MapList.back();
    cells = one.Maps.back();
    return std::nullopt;
}

TPackMessage ReadPack(TStream& s, TMapPack& pack) {
    const int64_t size = s.Size();
    char magic[4] = {};
    s.SetPosition(0);
    if (!ReadExact(s, magic, 4) || std::memcmp(magic, "VEV4", 4) != 0) return {false, PackMsg::IllegalFileId};

    const TFinder find = [&s, size](const std::string& wanted) {
        TEntry e;
        const TWalk walk = WalkStoredEntries(s, size, [&](const std::string& name, int64_t start, int64_t end) {
            if (!SameText(name, wanted)) return false;
            e = {TEntry::Found, start, end};
            return true;
        });
        if (walk == TWalk::Locked) e.State = TEntry::Locked;
        return e;
    };
    TPackMessage result = ReadInfoAndMaps(s, pack, find, PackMsg::Loaded, true);
    if (!result.Success) return result;
    // Entries of other tools (an author's notes, say) go back into the file as they are.
    WalkStoredEntries(s, size, [&](const std::string& name, int64_t start, int64_t end) {
        if (IsEditorEntryName(name)) return false;
        std::string data(static_cast<size_t>(end - start), '\0');
        s.SetPosition(start);
        s.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
        pack.OtherEntries.push_back({name, std::move(data)});
        return false;
    });
    return result;
}

TPackMessage ReadOldPack(TStream& s, TMapPack& pack) {
    const int64_t size = s.Size();
    char magic[7] = {};
    s.SetPosition(0);
    if (!ReadExact(s, magic, 7) || std::memcmp(magic, "QVANTOR", 7) != 0) return {false, PackMsg::IllegalFileId};
    if (size < 14) return {false, PackMsg::HeaderCorrupt};
    s.SetPosition(9);
    const uint8_t flags = s.ReadU8();
    if ((flags & 1) == 0) return {false, PackMsg::Locked};
    const int64_t headStart = s.ReadI32();
    if (headStart < 0 || headStart > size) return {false, PackMsg::IllegalHeadStart};
    if (headStart + 2 > size) return {false, PackMsg::HeaderCorrupt};
    s.SetPosition(headStart);
    const int64_t fileCount = static_cast<int16_t>(s.ReadU16());
    if (fileCount < 0) return {false, PackMsg::IllegalFileCount};
    if (size - (headStart + 2) < 26 * fileCount) return {false, PackMsg::HeaderCorrupt};

    // The directory: name length, 12 name bytes, data position, two sizes that
    // the editor does not use, and the compressed flag. An entry's text runs to
    // the end of the file (its lines end at its "XX" or "!END").
    const TFinder find = [&s, size, headStart, fileCount](const std::string& wanted) {
        TEntry e;
        for (int64_t i = 0; i < fileCount; ++i) {
            s.SetPosition(headStart + 2 + 26 * i);
            uint8_t raw[26];
            s.ReadBuffer(raw, 26);
            const size_t nameLength = std::min<size_t>(raw[0], 12);
            const std::string name(reinterpret_cast<const char*>(raw + 1), nameLength);
            if (!SameText(name, wanted)) continue;
            if (raw[25] != 0) {
                e.State = TEntry::Locked;
                return e;
            }
            const int32_t start = static_cast<int32_t>(raw[13] | raw[14] << 8 | raw[15] << 16 |
                                                       static_cast<uint32_t>(raw[16]) << 24);
            if (start < 0 || start > size) return e;  // data outside the file: not there
            e.State = TEntry::Found;
            e.Start = start;
            e.End = size;
            return e;
        }
        return e;
    };
    // Old packs come from before map notes; their entries' lengths are not known.
    return ReadInfoAndMaps(s, pack, find, PackMsg::OldLoaded, false);
}

std::optional<TPackMessage> OpenPackFile(const std::string& fileName, TMapPack& pack) {
    pack.FileName = fileName;
    if (!FileExists(fileName)) {
        pack.Normalize();
        return std::nullopt;
    }
    TPackMessage result;
    try {
        TMemoryStream s;
        s.LoadFromFile(fileName);
        char magic[4] = {};
        s.Read(magic, 4);
        if (std::memcmp(magic, "QVAN", 4) == 0)
            result = ReadOldPack(s, pack);
        else if (std::memcmp(magic, "VEV4", 4) == 0)
            result = ReadPack(s, pack);
        else
            result = {false, PackMsg::IllegalFileId};
    } catch (const std::exception& e) {
        result = {false, e.what()};
    }
    pack.Normalize();
    return result;
}
