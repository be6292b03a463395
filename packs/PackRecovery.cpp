#include "PackRecovery.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "MapNotes.h"
#include "PackReader.h"
#include "Toolbox.h"

namespace {

// A map text is far shorter: 20 x 12 cells, two names and a few tags.
constexpr size_t MaxMapTextLength = 4096;

struct TRawEntry {
    std::string Name;
    size_t Head = 0;            // the chunk header
    size_t Start = 0, End = 0;  // the entry's data
};

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The number of an entry named "NNN" + ext (1..999); 0 when it is not one.
int EntryNumber(const std::string& name, const char* ext) {
    if (name.size() != 7 || !SameText(name.substr(3), ext)) return 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = name[static_cast<size_t>(i)];
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "Unknown format or file is corrupted!\r\n(MAP tile data is corrupted!)" says
// "MAP tile data is corrupted".
std::string Reason(const std::string& message) {
    const size_t open = message.rfind('('), close = message.rfind(')');
    std::string r = open != std::string::npos && close != std::string::npos && close > open
                        ? message.substr(open + 1, close - open - 1)
                        : message;
    while (!r.empty() && (r.back() == '!' || r.back() == '.')) r.pop_back();
    return r;
}

std::string Quoted(const std::string& name) { return "\"" + LineSafeText(name) + "\""; }

// The whole lines of a text (a last line without its line end is left out
// when the text was cut there).
std::vector<std::string> TextLines(const std::string& text, bool lastMayBeCut) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos) {
            if (!lastMayBeCut) lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// What the info entry still tells: name, author and the map order so far.
struct TInfo {
    bool Found = false;
    std::string Name, Author;
    std::vector<int> Order;  // entry numbers
    bool Whole = false;      // the order ended where it should
};

TInfo ReadInfoLines(const std::string& text, bool cut) {
    TInfo info;
    const std::vector<std::string> lines = TextLines(text, cut);
    if (lines.empty() || UpperCase(TrimSpaces(lines[0])) != "INFO") return info;
    info.Found = true;
    if (lines.size() > 1) info.Name = TrimSpaces(lines[1]);
    if (lines.size() > 2) info.Author = TrimSpaces(lines[2]);
    if (lines.size() < 5 || UpperCase(TrimSpaces(lines[4])) != "ORDER") return info;
    for (size_t i = 5; i < lines.size(); ++i) {
        const std::string line = TrimSpaces(lines[i]);
        if (line.empty()) {
            info.Whole = true;
            break;
        }
        if (line.size() > 3 || line.find_first_not_of("0123456789") != std::string::npos) break;
        const int n = std::stoi(line) + 1;
        if (n >= 1 && n <= MaxMapsInPack) info.Order.push_back(n);
    }
    return info;
}

struct TFoundMap {
    std::string Item;
    TMapCells Cells;
};

class TRecovery {
public:
    TRecovery(const uint8_t* data, size_t size) : Data(data), Size(size) {}

    TPackRecovery Run() {
        if (Size >= 8 && std::memcmp(Data, "VEV4", 4) == 0) WalkChunks();
        for (const TRawEntry& e : Entries) TakeEntry(e);
        ScanForMaps();
        return Assemble();
    }

private:
    const uint8_t* Data;
    size_t Size;
    std::vector<TRawEntry> Entries;  // whole stored entries, in file order
    std::vector<TRawEntry> Broken;   // stored entries cut off or with a damaged length
    std::set<size_t> BrokenSeen;     // broken entries whose map text the scan met
    std::map<int, TFoundMap> Numbered;
    std::vector<TFoundMap> Unnumbered;
    std::map<int, TMapNotes> Notes;
    std::set<int> Damaged;  // numbers of map entries reported damaged
    std::vector<TPackEntry> Others;
    TInfo Info;
    std::vector<std::string> Lost;

    std::string Text(size_t start, size_t end) const {
        return std::string(reinterpret_cast<const char*>(Data + start), end - start);
    }

    // Walks the chunks from offset 8 as far as they hold together; after a
    // damaged header it goes on at the next "RAWD" that starts a whole chunk.
    void WalkChunks() {
        size_t pos = 8;
        while (pos + 8 <= Size) {
            const uint8_t* head = Data + pos;
            if (std::memcmp(head, "ENDS", 4) == 0) return;
            const uint64_t body = Le32(head + 4);
            const bool stored = std::memcmp(head, "RAWD", 4) == 0;
            const size_t nameLength = pos + 8 < Size ? Data[pos + 8] : 0;
            const bool whole = body >= 1 + nameLength && pos + 8 + body <= Size;
            if (whole) {
                const std::string name = Text(pos + 9, pos + 9 + nameLength);
                if (stored)
                    Entries.push_back({name, pos, pos + 9 + nameLength, static_cast<size_t>(pos + 8 + body)});
                else
                    Lost.push_back("The entry " + Quoted(name) + " is compressed (locked) and cannot be read.");
                pos += static_cast<size_t>(8 + body);
                continue;
            }
            if (stored && pos + 9 + nameLength <= Size) {
                // A stored entry that reaches past the end of the file: cut
                // off there, or its length is damaged. What is there until the
                // next whole chunk may still tell something.
                const TRawEntry e{Text(pos + 9, pos + 9 + nameLength), pos, pos + 9 + nameLength,
                                  NextChunk(pos + 9 + nameLength)};
                Broken.push_back(e);
                const bool cut = e.End == Size;
                if (SameText(e.Name, "info")) {
                    Info = ReadInfoLines(Text(e.Start, e.End), true);
                }
                if (EntryNumber(e.Name, ".mpp") == 0)  // maps are reported by the scan
                    Lost.push_back("The entry " + Quoted(e.Name) +
                                   (cut ? " is cut off by the end of the file (" + std::to_string(e.End - e.Start) +
                                              " of " + std::to_string(body - 1 - nameLength) + " bytes)."
                                        : " has a damaged length."));
                pos = e.End;
                continue;
            }
            const size_t next = NextChunk(pos + 1);
            Lost.push_back(std::to_string(next - pos) + " bytes at offset " + std::to_string(pos) +
                           " belong to no readable entry.");
            pos = next;
        }
    }

    // The next "RAWD" at or after from that starts a whole chunk; Size when none.
    size_t NextChunk(size_t from) const {
        for (size_t p = from; p + 9 <= Size; ++p) {
            if (std::memcmp(Data + p, "RAWD", 4) != 0 && std::memcmp(Data + p, "ENDS", 4) != 0) continue;
            const uint64_t body = Le32(Data + p + 4);
            if (std::memcmp(Data + p, "ENDS", 4) == 0 || (body >= 1u + Data[p + 8] && p + 8 + body <= Size)) return p;
        }
        return Size;
    }

    void TakeEntry(const TRawEntry& e) {
        const std::string text = Text(e.Start, e.End);
        if (SameText(e.Name, "info")) {
            Info = ReadInfoLines(text, false);
            if (!Info.Found) Lost.push_back("The info entry (pack name, author and map order) cannot be read.");
            return;
        }
        if (const int n = EntryNumber(e.Name, ".mpp")) {
            TFoundMap map;
            if (auto bad = ReadMapText(text, map.Item, map.Cells)) {
                Lost.push_back("The map entry " + Quoted(e.Name) + " is damaged (" + Reason(bad->Text) + ").");
                Damaged.insert(n);
            } else if (!Numbered.count(n))
                Numbered[n] = map;
            return;
        }
        if (const int n = EntryNumber(e.Name, ".txt")) {
            Notes[n] = ParseMapNotes(text);
            return;
        }
        if (IsEditorEntryName(e.Name)) return;  // "info" in another case is taken above
        Others.push_back({e.Name, text});
    }

    bool InsideEntry(size_t pos) const {
        return std::any_of(Entries.begin(), Entries.end(),
                           [pos](const TRawEntry& e) { return pos >= e.Start && pos < e.End; });
    }
    size_t NextEntryStart(size_t pos) const {
        size_t next = Size;
        for (const TRawEntry& e : Entries)
            if (e.Head >= pos) next = std::min(next, e.Head);
        return next;
    }

    // Map texts outside the whole entries: the number comes from the entry
    // name just before the text when the chunk header is still there.
    void ScanForMaps() {
        for (size_t p = 0; p + 5 <= Size; ++p) {
            if (Upper(Data[p]) != 'M' || Upper(Data[p + 1]) != 'A' || Upper(Data[p + 2]) != 'P' ||
                Upper(Data[p + 3]) != 'X' || (Data[p + 4] != '\r' && Data[p + 4] != '\n'))
                continue;
            if (InsideEntry(p)) continue;
            for (size_t i = 0; i < Broken.size(); ++i)
                if (p >= Broken[i].Start && p < Broken[i].End) BrokenSeen.insert(i);
            const size_t end = std::min({Size, NextEntryStart(p), p + MaxMapTextLength});
            TFoundMap map;
            const std::string name = p >= 8 && Data[p - 8] == 7 ? Text(p - 7, p) : std::string();
            const int n = EntryNumber(name, ".mpp");
            const std::string where = n ? "The map entry " + Quoted(name) : "A map text at offset " + std::to_string(p);
            if (auto bad = ReadMapText(Text(p, end), map.Item, map.Cells)) {
                Lost.push_back(where + " is damaged (" + Reason(bad->Text) + ").");
                if (n) Damaged.insert(n);
                continue;
            }
            if (n == 0)
                Unnumbered.push_back(map);
            else if (!Numbered.count(n))
                Numbered[n] = map;
        }
        for (size_t i = 0; i < Broken.size(); ++i)
            if (const int n = EntryNumber(Broken[i].Name, ".mpp"); n && !BrokenSeen.count(i)) {
                Lost.push_back("The map entry " + Quoted(Broken[i].Name) + " is cut off before its map text.");
                Damaged.insert(n);
            }
    }

    TPackRecovery Assemble() {
        TPackRecovery r;
        TMapPack& pack = r.Pack;
        pack.MapList.clear();
        pack.Maps.clear();
        pack.Notes.clear();
        pack.PackName = Info.Name;
        pack.PackAuthor = Info.Author;
        pack.OtherEntries = Others;
        if (!Info.Found)
            Lost.push_back("The pack's name, author and map order are lost; the maps follow the numbers of their entries.");
        else if (!Info.Whole)
            Lost.push_back("The map order is cut off after " + std::to_string(Info.Order.size()) +
                           (Info.Order.size() == 1 ? " map" : " maps") +
                           "; the other maps follow the numbers of their entries.");

        std::set<int> placed;
        auto add = [&](const TFoundMap& map, int number) {
            pack.MapList.push_back(map.Item);
            pack.Maps.push_back(map.Cells);
            const auto notes = number ? Notes.find(number) : Notes.end();
            pack.Notes.push_back(notes != Notes.end() ? notes->second : TMapNotes{});
        };
        for (const int n : Info.Order) {
            if (placed.count(n)) continue;
            const auto found = Numbered.find(n);
            if (found == Numbered.end()) {
                if (!Damaged.count(n))
                    Lost.push_back("Map " + std::to_string(placed.size() + 1) + " of the order (entry " +
                               MapNotesEntryName(n).substr(0, 3) + ".mpp) is not in the file.");
                placed.insert(n);
                continue;
            }
            add(found->second, n);
            placed.insert(n);
        }
        for (const auto& [n, map] : Numbered)
            if (!placed.count(n)) add(map, n);
        for (const TFoundMap& map : Unnumbered) add(map, 0);

        r.MapsFound = static_cast<int>(pack.Maps.size());
        if (pack.Maps.size() > static_cast<size_t>(MaxMapsInPack)) {
            Lost.push_back(std::to_string(pack.Maps.size() - MaxMapsInPack) +
                           " maps beyond the 999 a pack can hold are left out.");
            pack.Maps.resize(MaxMapsInPack);
            pack.MapList.resize(MaxMapsInPack);
            pack.Notes.resize(MaxMapsInPack);
            r.MapsFound = MaxMapsInPack;
        }
        if (!pack.Maps.empty()) pack.Normalize();
        r.Lost = std::move(Lost);
        return r;
    }
};

}  // namespace

TPackRecovery RecoverPack(const uint8_t* data, size_t size) { return TRecovery(data, size).Run(); }
