// PWFoldersUnit: where the game keeps its files. Started in a folder that
// holds "Pebblewick.vmu" or a "*.pw" pack, the game works there (a portable
// copy keeps everything beside it). Otherwise it works in the player's data
// folder, "$XDG_DATA_HOME/pebblewick" (by default "~/.local/share/pebblewick"),
// which it creates, and also offers the packs shipped with an installed game.
#pragma once

#include <string>
#include <vector>

struct TWorkingFolder {
    // The folder to move to, absolute with a trailing separator; empty when
    // the game stays in the current folder.
    std::string Folder;
    // Folder of the shipped packs offered besides the working folder's own
    // (with a trailing separator); empty when there are none.
    std::string ShippedPacks;
    // Why the player's data folder could not be used; the game then stays in
    // the current folder. Logged by EnterWorkingFolder.
    std::string Problem;
};

// True when folder holds the player registry or a map pack.
bool IsWorkingFolder(const std::string& folder);

// The player's data folder for the game, with a trailing separator:
// $XDG_DATA_HOME/pebblewick when that variable holds an absolute path, else
// $HOME/.local/share/pebblewick (HOME from the environment, else from the
// user database). Empty, with the reason in problem, when there is no home.
std::string UserDataFolder(std::string& problem);

// Where the packs shipped with the game lie: the installed game's shared
// folder; for a game that is not installed (run from where it was built or
// unpacked), the program's own folder when that holds packs; else empty.
std::string ShippedPacksFolder(const std::string& programFolder);

// Decides the working folder for a game started in the current folder, with
// the shipped packs in shippedPacks (InstalledDataFolder() at start-up).
// Creates the player's data folder when it is chosen. Touches nothing else
// and writes no log (it runs before the log is opened).
TWorkingFolder ChooseWorkingFolder(const std::string& shippedPacks);

// Moves to the chosen folder and logs where the game works (or why it stays).
void EnterWorkingFolder(const TWorkingFolder& choice);

// A path named on the command line, as seen from the working folder: a
// relative path is taken from the folder the game was started in.
std::string StartPath(const std::string& path);

// The level packs the player can choose: the "*.pw" files of the working
// folder, and the shipped ones that no pack of the working folder shadows,
// by file name, sorted ignoring letter case.
std::vector<std::string> LevelPackList();
// Where the pack of that file name lies: the working folder's own first,
// then the shipped one.
std::string LevelPackPath(const std::string& packFile);

// Set by EnterWorkingFolder (tests may set them too).
extern std::string ShippedPackFolder;
extern std::string StartFolder;
