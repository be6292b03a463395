/*
 * Chooses and enters the folder where the game keeps its files, and finds level packs there and in
 * the shipped pack folder. ChooseWorkingFolder decides. EnterWorkingFolder sets the shared
 * ShippedPackFolder and StartFolder and changes directory, and StartPath, LevelPackList and
 * LevelPackPath then rely on those two globals.
 */
#include "PWFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "InstallFolders.h"
#include "Logger.h"
#include "PWConfig.h"
#include "PWGame.h"
#include "Stream.h"
#include "Toolbox.h"

namespace fs = std::filesystem;

std::string ShippedPackFolder;
std::string StartFolder;

namespace {
const char* const EnterSource = "PWFoldersUnit, EnterWorkingFolder";

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
}  // namespace

bool IsWorkingFolder(const std::string& folder) {
    return FileExists(WithSeparator(folder) + RegistryFileName) || !LevelPackFiles(folder).empty();
}

std::string ShippedPacksFolder(const std::string& programFolder) {
    const std::string installed = InstalledDataFolder(programFolder);
    // An installed data folder wins; without one, the program folder serves only if it holds
    // packs, and otherwise the result is empty.
    if (!installed.empty() || programFolder.empty()) return installed;
    return LevelPackFiles(programFolder).empty() ? std::string() : WithSeparator(programFolder);
}

std::string UserDataFolder(std::string& problem) {
    problem.clear();
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    const std::string xdg = Environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return WithSeparator(xdg) + "pebblewick/";
    // Falls back to the password database when HOME is unset; a home of /home/user gives
    // /home/user/.local/share/pebblewick/.
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    if (home.empty() || home.front() != '/') {
        problem = "No home folder (HOME is not set)";
        return "";
    }
    return WithSeparator(home) + ".local/share/pebblewick/";
}

TWorkingFolder ChooseWorkingFolder(const std::string& shippedPacks) {
    TWorkingFolder choice;
    // An empty choice here means staying in the current folder: no Folder, no Problem and no
    // shipped pack folder.
    if (IsWorkingFolder(".")) return choice;
    choice.ShippedPacks = shippedPacks;
    const std::string folder = UserDataFolder(choice.Problem);
    if (folder.empty()) return choice;
    std::error_code ec;
    // A folder that already exists is fine; only failing to end up with a directory is reported,
    // with the error text when there is one.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        choice.Problem = "Cannot create the folder " + folder + (ec ? " (" + ec.message() + ")" : std::string());
        return choice;
    }
    choice.Folder = folder;
    return choice;
}

void EnterWorkingFolder(const TWorkingFolder& choice) {
    ShippedPackFolder = choice.ShippedPacks;
    StartFolder.clear();
    if (!choice.Problem.empty()) {
        // Said on the terminal too: the log may have nowhere to go either.
        const std::string text = choice.Problem + "; the game keeps its files in the current folder.";
        Log->Error(text, EnterSource);
        std::cerr << "Pebblewick: " << text << "\n";
    }
    if (choice.Folder.empty()) return;
    std::error_code ec;
    // Read before chdir so that StartPath can still resolve paths given relative to the folder the
    // game was started in.
    const std::string start = fs::current_path(ec).string();
    if (::chdir(choice.Folder.c_str()) != 0) {
        Log->Error("Cannot enter the folder " + choice.Folder + "; the game keeps its files in the current folder.",
                   EnterSource);
        return;
    }
    if (!ec) StartFolder = WithSeparator(start);
    Log->Status("Working folder: " + choice.Folder, EnterSource);
}

std::string StartPath(const std::string& path) {
    // Absolute paths, empty ones and runs that never changed folder pass through unchanged; with
    // StartFolder "/tmp/", "x" becomes "/tmp/x".
    if (path.empty() || path.front() == '/' || StartFolder.empty()) return path;
    return StartFolder + path;
}

std::vector<std::string> LevelPackList() {
    std::vector<std::string> packs = LevelPackFiles(".");
    if (!ShippedPackFolder.empty()) {
        for (const std::string& shipped : LevelPackFiles(ShippedPackFolder))
            if (std::find(packs.begin(), packs.end(), shipped) == packs.end()) packs.push_back(shipped);
    }
    std::sort(packs.begin(), packs.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return packs;
}

std::string LevelPackPath(const std::string& packFile) {
    // A file in the working folder is preferred, and a name found in neither place comes back as
    // given.
    if (ShippedPackFolder.empty() || FileExists(packFile)) return packFile;
    const std::string shipped = ShippedPackFolder + packFile;
    return FileExists(shipped) ? shipped : packFile;
}
