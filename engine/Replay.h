// Replay files: one finished run of one map, as text lines
//
//   # pack=Main.pw
//   # map=3
//   # player=Anna
//   # ticks=412
//   # date=2026-12-15 09:12:44
//   # hash=5e0c5b0c9a1f2d33          the state after the last tick (TMapState::Hash)
//   # seed=1                          the map start's random seed (optional; 1 when absent)
//   RRRR..DDDL...                     held keys per tick in mapcheck's script letters,
//                                     wrapped at 80 columns
//
// Lines end with CR LF; a bare LF is read too. Header lines are "#", optional
// blanks, "key=value"; unknown keys are kept aside, not refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The longest run a replay may hold (mapcheck's own limit of ticks).
constexpr int MaxReplayTicks = 1000000;
// The largest replay file read (the longest run, its line ends and a header).
constexpr size_t MaxReplayBytes = 1100000 + 64 * 1024;

struct TReplay {
    std::string Pack;   // the pack file's name
    int Map = 0;        // counted from 1; 0 when absent
    std::string Player;
    int Ticks = -1;     // as the header says; -1 when absent
    std::string Date;
    bool HasHash = false;
    uint64_t Hash = 0;
    bool HasSeed = false;
    unsigned Seed = 1;
    std::string Keys;  // one script letter per tick
    std::vector<std::string> Other;  // header lines with other keys, as they were
};

// The file text; header lines for what is set (pack, map, player, ticks,
// date, hash, seed, then the other lines), then the keys, 80 to a line.
std::string FormatReplay(const TReplay& replay);
// Reads a replay text. False, with the reason (and line) in error, for a
// text that is too large, a key line with anything but U, D, L, R, '.' and
// blanks, more than MaxReplayTicks keys, or a hash or seed that is no number.
// Other header values that do not read stay at their defaults.
bool ParseReplay(const std::string& text, TReplay& replay, std::string& error);

// The play time of a run of ticks as the game shows it, "12.4 s": a tick is
// seven frames of 16 ms.
std::string TicksAsSeconds(int ticks);

// Reads and writes files. Writing goes to a temporary file beside the target
// that is flushed, synced and renamed over it, so a crash leaves the old file
// whole; missing folders are made.
bool ReadReplayFile(const std::string& fileName, TReplay& replay, std::string& error);
bool WriteReplayFile(const std::string& fileName, const TReplay& replay, std::string& error);

// A name as a file name on every system: letters, digits, '-' and '_' stay,
// every other byte becomes "%XX" (so no two names meet and none can climb out
// of its folder); empty gives "%"; long names are cut and end in a hash of
// the whole name.
std::string FileSafeName(const std::string& name);
// Where the replay of map number mapNumber (from 1) of a pack goes, under
// folder: folder/Replays/<pack file name without .pw>/<NNN>-<player>.pwr,
// pack and player made file-name safe. folder "" is the working folder.
std::string ReplayPath(const std::string& folder, const std::string& packFile, int mapNumber,
                       const std::string& player);
