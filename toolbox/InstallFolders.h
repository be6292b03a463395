// Where a program keeps its files when it is installed rather than run from
// where it was built: an installed program never writes into its own folder.
#pragma once

#include <string>

#include "Toolbox.h"

// The shared data folder of an installed program: "../share/pebblewick/" seen
// from the program's folder, with a trailing separator, when that folder
// exists; empty when the program runs where it was built (or was copied to).
std::string InstalledDataFolder(const std::string& programFolder = ExecutableFolder());

// The folder of the default log for a program in programFolder (the
// executable's folder when empty): that folder when the program may write
// there, that is when it is not installed and the folder is writable;
// otherwise LogWorkingFolder.
std::string DefaultLogFolder(const std::string& programFolder);
// Where logs go when they cannot go beside the program: the program's working
// folder, with a trailing separator (empty: the current folder). A program
// that chooses its working folder sets it before LoggerUnitStart.
extern std::string LogWorkingFolder;
