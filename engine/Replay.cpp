/*
 * Turns a TReplay into text lines and back, reads and writes replay files, and builds the
 * file-safe names and paths they live under. FormatReplay writes header lines, then the keys in
 * chunks of KeysPerLine. ParseReplay splits the text on LF, sends "#" lines with an '=' to the
 * fields and appends every other non-blank letter as one tick. ReadReplayFile stops reading once
 * past MaxReplayBytes, which ParseReplay then refuses. WriteReplayFile writes a ".tmp" beside the
 * target, syncs it, renames it over the target and then syncs the folder. ReplayPath joins folder,
 * pack and player through FileSafeName.
 */
#include "Replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "MapState.h"
#include "Toolbox.h"

namespace {

// Wrap width of key lines: 200 keys give lines of 80, 80 and 40.
constexpr size_t KeysPerLine = 80;
// Longest name FileSafeName returns; longer ones become 63 encoded characters, "~" and 16 hex
// digits, 80 in all.
constexpr size_t MaxSafeName = 80;

}  // namespace

std::string FormatReplay(const TReplay& r) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line("# pack=" + r.Pack);
    if (r.Map > 0) line("# map=" + std::to_string(r.Map));
    line("# player=" + r.Player);
    // Ticks -1 (absent) falls back to the number of keys, so a written file always carries a ticks
    // line.
    line("# ticks=" + std::to_string(r.Ticks >= 0 ? r.Ticks : static_cast<int>(r.Keys.size())));
    if (!r.Date.empty()) line("# date=" + r.Date);
    if (r.HasHash) line("# hash=" + HashText(r.Hash));
    if (r.HasSeed) line("# seed=" + std::to_string(r.Seed));
    for (const auto& other : r.Other) line(other);
    // Empty Keys writes no key line at all.
    for (size_t i = 0; i < r.Keys.size(); i += KeysPerLine) line(r.Keys.substr(i, KeysPerLine));
    return out;
}

bool ParseReplay(const std::string& text, TReplay& r, std::string& error) {
    // Starts from defaults, so absent headers leave Seed 1, Ticks -1 and Map 0.
    r = TReplay();
    if (text.size() > MaxReplayBytes) {
        error = "the replay is larger than " + std::to_string(MaxReplayBytes) + " bytes";
        return false;
    }
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A text ending in "\n" ends the loop there and yields no extra empty line.
        start = end + 1;
        lineNumber++;
        // Makes CR LF and bare LF lines read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') {
            // Header: "# key=value"; a value may hold any characters (player names).
            size_t k = 1;
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) k++;
            const size_t eq = line.find('=', k);
            // These lines are dropped, not kept in Other.
            if (eq == std::string::npos) continue;  // a comment
            // Only the key is lowered; "# Map=3" matches, but "# map =3" gives key "map " and
            // lands in Other. The value keeps its blanks.
            const std::string key = LowerCase(line.substr(k, eq - k));
            const std::string value = line.substr(eq + 1);
            uint64_t n = 0;
            if (key == "pack") {
                r.Pack = value;
            } else if (key == "map") {
                // A map or ticks value that does not read is ignored and the default stays, unlike
                // hash and seed.
                if (ParseWholeNumber(value, 1000000, n)) r.Map = static_cast<int>(n);
            } else if (key == "player") {
                r.Player = value;
            } else if (key == "ticks") {
                if (ParseWholeNumber(value, MaxReplayTicks, n)) r.Ticks = static_cast<int>(n);
            } else if (key == "date") {
                r.Date = value;
            } else if (key == "hash") {
                if (!ParseHashText(TrimSpaces(value), r.Hash)) {
                    error = "line " + std::to_string(lineNumber) + ": the hash is no hexadecimal number";
                    return false;
                }
                r.HasHash = true;
            } else if (key == "seed") {
                // Up to 4294967295, so the seed fits an unsigned.
                if (!ParseWholeNumber(TrimSpaces(value), 4294967295ULL, n)) {
                    error = "line " + std::to_string(lineNumber) + ": the seed is no number";
                    return false;
                }
                r.Seed = static_cast<unsigned>(n);
                r.HasSeed = true;
            } else {
                r.Other.push_back(line);
            }
            continue;
        }
        // Every line not starting with '#', empty ones included, is a key line; blanks add
        // nothing.
        for (char c : line) {
            if (c == ' ' || c == '\t') continue;
            if (c != 'U' && c != 'D' && c != 'L' && c != 'R' && c != '.') {
                error = "line " + std::to_string(lineNumber) + ": a key line may hold only U, D, L, R and '.', not '" +
                        std::string(1, c) + "'";
                return false;
            }
            // Checked before appending: exactly MaxReplayTicks keys pass, one more fails.
            if (r.Keys.size() >= static_cast<size_t>(MaxReplayTicks)) {
                error = "the replay holds more than " + std::to_string(MaxReplayTicks) + " ticks";
                return false;
            }
            r.Keys += c;
        }
    }
    return true;
}

bool ReadReplayFile(const std::string& fileName, TReplay& replay, std::string& error) {
    FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) {
        error = "cannot open " + fileName + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Stops early: the text is now over MaxReplayBytes, so ParseReplay refuses it without the
        // rest of the file being read.
        if (text.size() > MaxReplayBytes) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + fileName;
        return false;
    }
    return ParseReplay(text, replay, error);
}

bool WriteReplayFile(const std::string& fileName, const TReplay& replay, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(fileName);
    // An existing folder is no error; failures land in ec.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot make the folder " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    const std::string temp = fileName + ".tmp";
    const std::string text = FormatReplay(replay);
    // O_TRUNC clears a ".tmp" left behind by an earlier failed write.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a zero or failing write stops, leaving done short so ok
        // turns false.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    const bool ok = done == text.size() && ::fsync(fd) == 0;
    // Kept before close can change errno; reported when the write or fsync failed, otherwise
    // rename's errno is used.
    const int saved = errno;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), fileName.c_str()) != 0) {
        error = "cannot write " + fileName + ": " + std::strerror(ok ? errno : saved);
        // The target keeps its old content.
        std::remove(temp.c_str());
        return false;
    }
    // The rename itself lasts once the folder is synced too.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is ignored; the file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string FileSafeName(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            // Every other byte as '%' and two hex digits: a space gives "%20" and '%' itself
            // "%25".
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    // No non-empty name encodes to a lone "%", since every escape is followed by two digits.
    if (out.empty()) return "%";
    if (out.size() > MaxSafeName) {
        // FNV-1a of the whole name keeps cut names apart.
        uint64_t h = 0xcbf29ce484222325ULL;
        for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ULL;
        out = out.substr(0, MaxSafeName - 17) + "~" + HashText(h);
    }
    return out;
}

std::string ReplayPath(const std::string& folder, const std::string& packFile, int mapNumber,
                       const std::string& player) {
    std::string pack = packFile;
    // Strips the folder part, with either separator.
    const size_t slash = pack.find_last_of("/\\");
    if (slash != std::string::npos) pack.erase(0, slash + 1);
    // Drops ".pw" in any case: "Packs/Main.PW" gives "Main".
    if (pack.size() >= 3 && LowerCase(pack.substr(pack.size() - 3)) == ".pw") pack.erase(pack.size() - 3);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    // Map 3, pack "Main" and player "Anna" give folder/Replays/Main/003-Anna.pwr.
    return path + "Replays/" + FileSafeName(pack) + "/" + IntToStrPad(mapNumber, 3, '0') + "-" +
           FileSafeName(player) + ".pwr";
}

std::string TicksAsSeconds(int ticks) {
    // 112 ms a tick; tenths are cut, not rounded: 412 ticks are 46144 ms, "46.1 s". Negative ticks
    // count as 0.
    const long long ms = static_cast<long long>(ticks < 0 ? 0 : ticks) * 112;
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}
