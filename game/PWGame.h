// PWGameUnit: the game's flow of screens: player selection (with new player
// and erase), level pack selection, then the map selection and the play of
// single maps until the player quits; and the test mode that plays one map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPlayerHistory;
class TSelectMap;

// The list item that opens the name entry.
extern const char* const NewPlayerItem;  // "-- New player --"

// The name entry's field (a framed box with a block cursor) and the keys
// printed under it in the small font.
constexpr int NameFieldX = 160, NameFieldY = 232, NameFieldWidth = 320, NameFieldHeight = 40;
extern const char* const NameEntryKeysText;  // "Return: OK · Escape: cancel"

class TGame {
public:
    TGame();
    ~TGame();
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;

    void Run();
    // Plays one map and returns; a completed run is written to recordFile
    // when one is given.
    void PlayTestMap(const std::string& packFile, int32_t mapIndex, const std::string& recordFile = "");

    // The chosen player's name as the registry keeps it; empty on Escape.
    std::string SelectPlayer();
    void NewPlayer();
    void ErasePlayer(const std::string& name);
    // The chosen "*.pw" file of the working folder; empty on Escape. The
    // player's last pack is selected at first.
    std::string SelectLevelPack();

    // Level pack selection until a pack loads into GameMaps (which it then
    // replaces) or the user leaves with Escape (empty result). A pack that
    // cannot be played is reported on screen and the selection comes back.
    std::string ChooseLevelPack();
    // Tells the player that the pack cannot be played; waits for Return,
    // Space or Escape.
    void ShowPackError(const std::string& packFile);

    // Each player's last pack and the maps started, beside the registry;
    // made from PlayerRegFileName when the game runs.
    std::unique_ptr<TPlayerHistory> History;

    int32_t MapChoice = -1;
    // The last ChooseLevelPack met a pack that could not be played.
    bool PackLoadFailed = false;
    std::string Player;
    std::string PackFile;

private:
    // Loads the pack into a new TMaps that replaces GameMaps; false (GameMaps
    // untouched, but its block pictures cleared) when it cannot be played.
    bool LoadPack(const std::string& packFile);
    void FreeMaps();
};

// The erase confirmation's title: "Really erase player NAME?".
std::string ErasePlayerTitle(const std::string& name);
// What the name entry says when a player of the typed name exists.
std::string PlayerExistsText(const std::string& name);
// Whether the registry has a player of that name (blanks around the stored
// names and letter case ignored).
bool PlayerNameTaken(const std::string& name);

// The "*.pw" files of a folder (no directories), sorted by name ignoring case.
std::vector<std::string> LevelPackFiles(const std::string& folder);

// The shipped main pack, listed first for a player without any progress.
extern const char* const MainPackFile;  // "Main.pw"

// A level pack as the pack list shows it.
struct TLevelPackEntry {
    std::string File;    // relative to the folder listed
    std::string Name;    // from the pack's info; empty when unreadable
    std::string Author;
};
// The "*.pw" files of a folder with their names and authors, sorted like
// LevelPackFiles; with mainFirst, MainPackFile (any letter case) leads.
std::vector<TLevelPackEntry> LevelPackEntries(const std::string& folder, bool mainFirst);
// The same for pack files as LevelPackList gives them, each read where it lies.
std::vector<TLevelPackEntry> LevelPackEntries(const std::vector<std::string>& files, bool mainFirst);
// The pack the list selects at first: the one the player played last when it
// is listed, else the shipped main pack, else the first.
int PreselectedPack(const std::vector<TLevelPackEntry>& entries, const std::string& lastPack);
// Whether the registry holds progress of the player in any pack.
bool HasProgress(const std::string& player);
// What the pack list says when the folder holds no pack.
std::string NoPacksText(const std::string& folder);  // "No map packs (*.pw) in FOLDER"

// The menu music: the first song of the play list "List".
void PlayMenuMusic();
void StopMenuMusic();
