/*
 * Keeps a per-player text file of Name=Value lines grouped under [player] headers, parsed into
 * Players and written back by Text. Load reads the file through ReadSmallFile and Parse, and marks
 * an unreadable or oversized file so that Save never overwrites it. The setters change Players in
 * memory and call Save only when something changed. Tried and AddTried read and rewrite the
 * "Tried" lines through SplitTried and JoinTried, which keep each pack's numbers sorted and
 * without duplicates. Lookups go through Find, which trims the name and ignores letter case, and
 * Block, which appends a new block when none matches.
 */
#include "PlayerHistory.h"

#include <algorithm>
#include <sstream>

#include "Logger.h"
#include "SmallFile.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
const char* const Source = "PlayerHistory, TPlayerHistory";
const char* const LastPackName = "LastPack";
const char* const TriedName = "Tried";

// Shortened for a log line, so that a huge line never floods the log.
std::string Quoted(const std::string& s) { return "'" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "'"; }

// A "Tried" value split into its numbers and its pack file name.
struct TTried {
    std::vector<int> Maps;
    std::string Pack;
};
// Everything before the first blank is the number list and the rest is the pack name. A value with
// no blank gives empty Maps and Pack, which Parse rejects. Example: "1,2,5 Main.pw" gives {1,2,5}
// and "Main.pw".
TTried SplitTried(const std::string& value) {
    TTried t;
    const size_t blank = value.find(' ');
    if (blank == std::string::npos) return t;
    t.Maps = ParseMapNumbers(value.substr(0, blank));
    t.Pack = TrimSpaces(value.substr(blank + 1));
    return t;
}
// Sorts the numbers and drops duplicates, so {5,1,5} with "Main.pw" becomes "1,5 Main.pw". The
// list is taken by value, so the caller's list stays as it was.
std::string JoinTried(std::vector<int> maps, const std::string& pack) {
    std::sort(maps.begin(), maps.end());
    maps.erase(std::unique(maps.begin(), maps.end()), maps.end());
    std::string list;
    for (int n : maps) list += (list.empty() ? "" : ",") + std::to_string(n);
    return list + " " + pack;
}
}  // namespace

// Splits on commas and trims each word, skipping empty words such as those in "1,,2" or after a
// trailing comma. Example: " 3, x,2000,7" gives {3,7}, because "x" is no number and 2000 is above
// MaxMapNumber.
std::vector<int> ParseMapNumbers(const std::string& list) {
    std::vector<int> maps;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string word = TrimSpaces(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // At most four digits: anything longer is out of range anyway.
        if (!word.empty() && word.size() <= 4 && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // With four digits at most, stoi stays in range and cannot throw here.
            const int n = std::stoi(word);
            if (n >= 1 && n <= TPlayerHistory::MaxMapNumber) maps.push_back(n);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return maps;
}

std::string PlayerHistoryFileName(const std::string& registryFile) {
    const size_t slash = registryFile.find_last_of('/');
    const size_t dot = registryFile.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only a dot after the last slash starts an extension, so "dir.d/reg" gives
    // "dir.d/reg.history".
    const bool hasExtension = dot != std::string::npos && dot > nameStart;  // ".vmu" is a name, not an extension
    return (hasExtension ? registryFile.substr(0, dot) : registryFile) + ".history";
}

TPlayerHistory::TPlayerHistory(std::string fileName) : FileName(std::move(fileName)) {}

void TPlayerHistory::Bad(const std::string& message) const {
    // Warnings reach the log only when a Log is set; without one, bad lines are dropped without a
    // word.
    if (Log) Log->Warning(FileName + ": " + message, Source);
}

bool TPlayerHistory::Load() {
    // Cleared first, so a failed load leaves an empty history rather than an old one.
    Players.clear();
    Unreadable = false;
    std::string text;
    const TSmallFileRead read = ReadSmallFile(FileName, MaxFileSize, text);
    if (read == TSmallFileRead::Missing) return true;  // nothing remembered yet
    if (read != TSmallFileRead::Read) {
        Bad(read == TSmallFileRead::TooLarge ? "larger than " + std::to_string(MaxFileSize) + " bytes; not used"
                                             : "cannot be read; not used");
        // Save checks this flag and refuses to write, so the file that could not be read stays as
        // it is.
        Unreadable = true;
        return false;
    }
    Parse(text);
    return true;
}

void TPlayerHistory::Parse(const std::string& text) {
    Players.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    TPlayerBlock* block = nullptr;
    while (std::getline(in, line)) {
        ++number;
        // Carriage returns are removed everywhere in the line, so CRLF files read the same as LF
        // files.
        const std::string t = TrimSpaces(ReplaceAll(line, "\r", ""));
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        const std::string where = "line " + std::to_string(number) + " ";
        // A header switches the current block, and a header naming a known player (in any letter
        // case) continues that player's block. A blank name sets the block to null, so the
        // following lines are rejected until the next valid header.
        if (t.front() == '[' && t.back() == ']' && t.size() >= 2) {
            const std::string name = TrimSpaces(t.substr(1, t.size() - 2));
            block = name.empty() ? nullptr : &Block(name);
            if (!block) Bad(where + "names no player; its lines are left out");
            continue;
        }
        const size_t eq = t.find('=');
        // A line with no '=' or with nothing before it gets an empty name and is logged.
        const std::string name = eq == std::string::npos ? "" : TrimSpaces(t.substr(0, eq));
        if (name.empty()) {
            Bad(where + "is not Name=Value: " + Quoted(t));
            continue;
        }
        if (!block) {
            Bad(where + "belongs to no player: " + Quoted(t));
            continue;
        }
        const std::string value = TrimSpaces(t.substr(eq + 1));
        if (SameText(name, TriedName)) {
            const TTried tried = SplitTried(value);
            if (tried.Pack.empty() || tried.Maps.empty()) {
                Bad(where + "is not a list of map numbers and a pack: " + Quoted(t));
                continue;
            }
            // Stored numbers count from 1 but AddTried takes 0-based indices. Several Tried lines
            // for one pack merge into one, since AddTried extends the first line of that pack.
            for (int n : tried.Maps) AddTried(*block, tried.Pack, n - 1);
            continue;
        }
        auto same = std::find_if(block->Lines.begin(), block->Lines.end(),
                                 [&](const auto& l) { return SameText(l.first, name); });
        // Names match ignoring letter case, and the spelling first seen is kept.
        if (same != block->Lines.end()) same->second = value;  // the last one counts
        else block->Lines.push_back({name, value});
    }
}

std::string TPlayerHistory::Text() const {
    // Parse skips this comment line when reading.
    std::string text = "# Pebblewick: each player's last level pack and the maps started\n";
    for (const TPlayerBlock& b : Players) {
        text += "\n[" + b.Player + "]\n";
        for (const auto& [name, value] : b.Lines) text += name + "=" + value + "\n";
    }
    return text;
}

bool TPlayerHistory::Save() {
    if (Unreadable) return false;
    const std::string text = Text();
    if (WriteFileAtomically(FileName, text.data(), text.size())) return true;
    Bad("cannot be written");
    return false;
}

TPlayerHistory::TPlayerBlock* TPlayerHistory::Find(const std::string& player) {
    const std::string name = TrimSpaces(player);
    for (TPlayerBlock& b : Players)
        if (SameText(b.Player, name)) return &b;
    return nullptr;
}

const TPlayerHistory::TPlayerBlock* TPlayerHistory::Find(const std::string& player) const {
    // Find changes nothing, so the const overload reuses the non-const one.
    return const_cast<TPlayerHistory*>(this)->Find(player);
}

TPlayerHistory::TPlayerBlock& TPlayerHistory::Block(const std::string& player) {
    if (TPlayerBlock* b = Find(player)) return *b;
    // The name is stored trimmed, in the spelling first given.
    Players.push_back({TrimSpaces(player), {}});
    return Players.back();
}

std::string TPlayerHistory::LastPack(const std::string& player) const {
    if (const TPlayerBlock* b = Find(player))
        for (const auto& [name, value] : b->Lines)
            if (SameText(name, LastPackName)) return value;
    return "";
}

void TPlayerHistory::SetLastPack(const std::string& player, const std::string& packFile) {
    const std::string pack = TrimSpaces(packFile);
    // Returns before any block is created when the player or pack is empty or the pack is already
    // the last one, so no save happens then.
    if (TrimSpaces(player).empty() || pack.empty() || LastPack(player) == pack) return;
    TPlayerBlock& b = Block(player);
    auto it = std::find_if(b.Lines.begin(), b.Lines.end(), [](const auto& l) { return SameText(l.first, LastPackName); });
    if (it != b.Lines.end()) it->second = pack;
    else b.Lines.insert(b.Lines.begin(), {LastPackName, pack});
    Save();
}

bool TPlayerHistory::Tried(const std::string& player, const std::string& packFile, int mapIndex) const {
    const TPlayerBlock* b = Find(player);
    if (!b) return false;
    for (const auto& [name, value] : b->Lines) {
        if (!SameText(name, TriedName)) continue;
        const TTried tried = SplitTried(value);
        // Only the first Tried line of the pack is looked at.
        if (SameText(tried.Pack, TrimSpaces(packFile)))
            return std::find(tried.Maps.begin(), tried.Maps.end(), mapIndex + 1) != tried.Maps.end();
    }
    return false;
}

bool TPlayerHistory::AddTried(TPlayerBlock& b, const std::string& pack, int mapIndex) {
    // Tried looks the block up again by its player name, which finds b itself because Block keeps
    // names unique ignoring case.
    if (Tried(b.Player, pack, mapIndex)) return false;
    for (auto& [name, value] : b.Lines) {
        if (!SameText(name, TriedName)) continue;
        TTried tried = SplitTried(value);
        if (!SameText(tried.Pack, pack)) continue;
        tried.Maps.push_back(mapIndex + 1);
        value = JoinTried(tried.Maps, tried.Pack);
        return true;
    }
    // When there is no line for the pack yet, one is appended at the block's end.
    b.Lines.push_back({TriedName, JoinTried({mapIndex + 1}, pack)});
    return true;
}

void TPlayerHistory::SetTried(const std::string& player, const std::string& packFile, int mapIndex) {
    const std::string pack = TrimSpaces(packFile);
    // Indices run from 0 to MaxMapNumber-1, so the stored numbers stay within the 1..MaxMapNumber
    // that ParseMapNumbers accepts on reading.
    if (TrimSpaces(player).empty() || pack.empty() || mapIndex < 0 || mapIndex >= MaxMapNumber) return;
    // Save runs only when AddTried really added a number.
    if (!Tried(player, pack, mapIndex) && AddTried(Block(player), pack, mapIndex)) Save();
}

void TPlayerHistory::ForgetPlayer(const std::string& player) {
    const TPlayerBlock* b = Find(player);
    if (!b) return;
    // The block's index is its distance from the start of the vector's storage.
    Players.erase(Players.begin() + (b - Players.data()));
    Save();
}
