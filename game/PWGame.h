// PWGameUnit: the game's flow of screens: player selection (with new player
// and erase), level pack selection, then the map selection and the play of
// single maps until the player quits; and the test mode that plays one map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSelectMap;

// The list item that opens the name entry.
extern const char* const NewPlayerItem;  // "-- New player --"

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
    // The chosen "*.pw" file of the working folder; empty on Escape.
    std::string SelectLevelPack();

    // Level pack selection until a pack loads into GameMaps (which it then
    // replaces) or the user leaves with Escape (empty result). A pack that
    // cannot be played is reported on screen and the selection comes back.
    std::string ChooseLevelPack();
    // Tells the player that the pack cannot be played; waits for Return,
    // Space or Escape.
    void ShowPackError(const std::string& packFile);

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

// The "*.pw" files of a folder (no directories), sorted by name ignoring case.
std::vector<std::string> LevelPackFiles(const std::string& folder);

// The menu music: the first song of the play list "List".
void PlayMenuMusic();
void StopMenuMusic();
