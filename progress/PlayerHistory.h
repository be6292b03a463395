// PlayerHistory: what the game remembers of each player beside the registry:
// the level pack played last and the maps started at least once. It lives in
// a text file of its own beside the registry ("Pebblewick.history" beside
// "Pebblewick.vmu"), so the registry's layout stays as it is, and it is saved
// after every change (written to a temporary file and renamed over the old).
//
// The file: a comment line, then a block per player:
//   [Ann]
//   LastPack=Main.pw
//   Tried=1,2,5 Main.pw
//   Tried=1 Hard.pw
// Player names and pack file names are compared ignoring letter case, as the
// registry compares them. "Tried" holds map numbers (1 = the first map)
// separated by commas, a blank, then the pack's file name. Lines the game does
// not know are kept; bad lines and numbers are logged and left out.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TPlayerHistory {
public:
    explicit TPlayerHistory(std::string fileName = "");

    // Reads FileName; a missing file is no error. A file larger than
    // MaxFileSize or one that cannot be read is logged, nothing of it is
    // used, and Save never replaces it (so nothing in it is lost).
    bool Load();
    // Reads the history from text (replaces what was held).
    void Parse(const std::string& text);
    // The file's text as Save writes it.
    std::string Text() const;
    bool Save();

    // The pack the player played last; empty when none is known.
    std::string LastPack(const std::string& player) const;
    // Remembers the pack and saves when it changed.
    void SetLastPack(const std::string& player, const std::string& packFile);
    // Whether the player has started the map (0-based index) of the pack.
    bool Tried(const std::string& player, const std::string& packFile, int mapIndex) const;
    // Remembers that the player started the map and saves when it is new.
    void SetTried(const std::string& player, const std::string& packFile, int mapIndex);
    // Forgets everything of the player (an erased player's name may be taken
    // again by a newcomer) and saves.
    void ForgetPlayer(const std::string& player);

    // The highest map number kept (the game's packs hold fewer maps).
    static constexpr int MaxMapNumber = 1024;
    static constexpr size_t MaxFileSize = 256 * 1024;

    struct TPlayerBlock {
        std::string Player;
        std::vector<std::pair<std::string, std::string>> Lines;  // Name=Value in file order
    };
    std::vector<TPlayerBlock> Players;
    std::string FileName;
    bool Unreadable = false;

private:
    TPlayerBlock* Find(const std::string& player);
    const TPlayerBlock* Find(const std::string& player) const;
    TPlayerBlock& Block(const std::string& player);
    // Adds the map to the block's list of the pack without saving; false
    // when it was there.
    bool AddTried(TPlayerBlock& block, const std::string& pack, int mapIndex);
    void Bad(const std::string& message) const;
};

// The history file that goes with a registry file: its extension replaced by
// ".history" ("Pebblewick.vmu" -> "Pebblewick.history").
std::string PlayerHistoryFileName(const std::string& registryFile);

// The map numbers of a "Tried" value's list ("1,2,5"); numbers outside
// 1..MaxMapNumber and words that are not numbers are left out.
std::vector<int> ParseMapNumbers(const std::string& list);
