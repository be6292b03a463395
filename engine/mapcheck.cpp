// mapcheck: plays one map of a pack without a screen and reports the outcome.
//
//   mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER SCRIPT
//   mapcheck [--seed N] PACK MAPNUMBER --solve [--limit SECONDS] [--max-ticks T] [--progress]
//
// MAPNUMBER counts from 1; SCRIPT is one key per tick (U, D, L, R or '.'),
// given as the text itself or as @file. Prints "completed at tick N",
// "died at tick N" or "not completed after N ticks"; --sounds adds a line
// "tick N NAME" per effect played, --grid the working layer and the player,
// diamond and death lines. Exit code 0 when completed, 1 when not, 2 for bad
// arguments or a pack that cannot be loaded. --solve searches for a script
// instead (see SolveCommand.h).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Logger.h"
#include "MapPack.h"
#include "MapRunner.h"
#include "SolveCommand.h"
#include "Stream.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"

namespace {

int Usage(const std::string& problem) {
    std::cerr << "mapcheck: " << problem << "\n"
              << "usage: mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER SCRIPT|@file\n"
              << "       mapcheck [--seed N] PACK MAPNUMBER --solve [--limit SECONDS] [--max-ticks T] [--progress]\n";
    return 2;
}

// A whole decimal number within 0..max.
bool ParseCount(const std::string& text, long long max, long long& value) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoll(text);
    return value <= max;
}


}  // namespace

int main(int argc, char** argv) {
    bool showGrid = false, showSounds = false;
    bool solve = false, progressLines = false;
    long long seed = 1, ticks = 0, limitSeconds = 60, maxTicks = 3000;
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--grid") {
            showGrid = true;
        } else if (a == "--sounds") {
            showSounds = true;
        } else if (a == "--seed" || a == "--ticks") {
            if (i + 1 >= argc) return Usage(a + " needs a number");
            long long v = 0;
            if (!ParseCount(argv[++i], a == "--seed" ? 4294967295LL : 1000000LL, v))
                return Usage(a + " needs a number, not \"" + argv[i] + "\"");
            (a == "--seed" ? seed : ticks) = v;
        } else if (a == "--solve") {
            solve = true;
        } else if (a == "--progress") {
            progressLines = true;
        } else if (a == "--limit" || a == "--max-ticks") {
            if (i + 1 >= argc) return Usage(a + " needs a number");
            long long v = 0;
            if (!ParseCount(argv[++i], 1000000LL, v) || v < 1)
                return Usage(a + " needs a number from 1, not \"" + argv[i] + "\"");
            (a == "--limit" ? limitSeconds : maxTicks) = v;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Usage("unknown option " + a);
        } else {
            args.push_back(a);
        }
    }
    if (solve && args.size() != 2) return Usage("expected PACK MAPNUMBER with --solve");
    if (!solve && args.size() != 3) return Usage("expected PACK MAPNUMBER SCRIPT");
    const std::string& pack = args[0];
    long long mapNumber = 0;
    if (!ParseCount(args[1], 1000000, mapNumber) || mapNumber < 1)
        return Usage("MAPNUMBER must be a number from 1, not \"" + args[1] + "\"");

    std::string scriptText = solve ? std::string() : args[2];
    if (!scriptText.empty() && scriptText[0] == '@') {
        try {
            TMemoryStream file;
            file.LoadFromFile(scriptText.substr(1));
            scriptText.assign(file.Bytes().begin(), file.Bytes().end());
        } catch (const std::exception&) {
            return Usage("cannot read the script file " + scriptText.substr(1));
        }
    }
    std::string script;
    char bad = 0;
    if (!ParseScript(scriptText, script, bad))
        return Usage(std::string("the script may hold only U, D, L, R and '.', not '") + bad + "'");
    if (!FileExists(pack)) return Usage("cannot find the pack " + pack);

    TEngineUnits units;
    // The game's own pictures, when its data archive lies beside us.
    std::string data = ExecutableFolder() + "Pebblewick.vev4";
    try {
        if (FileExists(data)) Volumes->Mount(data, 100, true);
    } catch (const std::exception&) {
    }

    TPack maps;
    if (!maps.Load(pack)) return Usage("cannot load the pack " + pack);
    if (mapNumber > maps.MapCount())
        return Usage("the pack holds " + std::to_string(maps.MapCount()) + " maps, not " + std::to_string(mapNumber));

    if (solve)
        return SolveCommand(maps, static_cast<int>(mapNumber - 1), static_cast<unsigned>(seed),
                            static_cast<double>(limitSeconds), static_cast<int>(maxTicks), progressLines);

    TMapRunner runner(maps);
    TMapRunResult result =
        runner.Run(static_cast<int>(mapNumber - 1), script, static_cast<int>(ticks), static_cast<unsigned>(seed));
    if (result.Completed)
        std::cout << "completed at tick " << result.Ticks << "\n";
    else if (result.Died)
        std::cout << "died at tick " << result.Ticks << "\n";
    else
        std::cout << "not completed after " << result.Ticks << " ticks\n";
    if (showSounds)
        for (const auto& s : result.Sounds) std::cout << "tick " << s.Tick << " " << s.Name << "\n";
    if (showGrid) std::cout << FormatGrid(result);
    return result.Completed ? 0 : 1;
}
