// mapcheck: plays one map of a pack without a screen and reports the outcome.
//
//   mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER SCRIPT|@file
//   mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER --stored
//   mapcheck [--seed N] PACK MAPNUMBER --solve [--limit SECONDS] [--max-ticks T] [--progress]
//   mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER --greedy[=walk|tunnels|push]
//
// MAPNUMBER counts from 1; SCRIPT is one key per tick (U, D, L, R or '.'),
// given as the text itself or as @file. A file may be a replay: its lines
// starting with '#' are its header, and when the header carries a hash of the
// final state, a different final state is reported ("hash mismatch: expected
// X, got Y") with exit code 1; a header seed is used unless --seed is given.
// --stored plays the solution stored in the map's notes entry (NNN.txt).
// Prints "completed at tick N", "died at tick N" or "not completed after N
// ticks"; --sounds adds a line "tick N NAME" per effect played, --grid the
// working layer and the player, diamond and death lines. Exit code 0 when
// completed, 1 when not, 2 for bad arguments, a pack that cannot be loaded or
// a map without a stored solution. --solve searches for a script instead (see
// SolveCommand.h). --greedy lets the greedy walker (Walker.h) play the map,
// with all its skills or the level named, for at most --ticks ticks (3000 by
// default): it prints "script: " with the keys it held, then what playing
// them gives, like any script, and "stopped: WHY" when it gave up.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "MapNotes.h"
#include "MapPack.h"
#include "MapRunner.h"
#include "Replay.h"
#include "SolveCommand.h"
#include "Stream.h"
#include "Toolbox.h"
#include "Walker.h"

namespace {

int Usage(const std::string& problem) {
    std::cerr << "mapcheck: " << problem << "\n"
              << "usage: mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER SCRIPT|@file|--stored\n"
              << "       mapcheck [--seed N] PACK MAPNUMBER --solve [--limit SECONDS] [--max-ticks T] [--progress]\n"
              << "       mapcheck [--grid] [--sounds] [--seed N] [--ticks N] PACK MAPNUMBER --greedy[=walk|tunnels|push]\n";
    return 2;
}

// A whole decimal number within 0..max.
bool ParseCount(const std::string& text, long long max, long long& value) {
    uint64_t v = 0;
    if (text.size() > 12 || !ParseWholeNumber(text, static_cast<uint64_t>(max), v)) return false;
    value = static_cast<long long>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool showGrid = false, showSounds = false, stored = false, seedGiven = false;
    bool solve = false, progressLines = false, greedy = false;
    TWalkerSkill skill = TWalkerSkill::Push;
    long long seed = 1, ticks = 0, limitSeconds = 60, maxTicks = 3000;
    std::vector<std::string> args;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--grid") {
            showGrid = true;
        } else if (a == "--sounds") {
            showSounds = true;
        } else if (a == "--stored") {
            stored = true;
        } else if (a == "--seed" || a == "--ticks") {
            if (i + 1 >= argc) return Usage(a + " needs a number");
            long long v = 0;
            if (!ParseCount(argv[++i], a == "--seed" ? 4294967295LL : 1000000LL, v))
                return Usage(a + " needs a number, not \"" + argv[i] + "\"");
            (a == "--seed" ? seed : ticks) = v;
            if (a == "--seed") seedGiven = true;
        } else if (a == "--solve") {
            solve = true;
        } else if (a == "--greedy" || a.rfind("--greedy=", 0) == 0) {
            greedy = true;
            if (a != "--greedy" && !ParseWalkerSkill(a.substr(9), skill))
                return Usage("--greedy= takes walk, tunnels or push, not \"" + a.substr(9) + "\"");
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
    if (solve && stored) return Usage("--solve and --stored exclude each other");
    if (greedy && (solve || stored)) return Usage("--greedy excludes --solve and --stored");
    if (greedy && args.size() != 2) return Usage("expected PACK MAPNUMBER with --greedy");
    if (solve && args.size() != 2) return Usage("expected PACK MAPNUMBER with --solve");
    if (stored && args.size() != 2) return Usage("expected PACK MAPNUMBER with --stored");
    if (!solve && !stored && !greedy && args.size() != 3) return Usage("expected PACK MAPNUMBER SCRIPT");
    const std::string& pack = args[0];
    long long mapNumber = 0;
    if (!ParseCount(args[1], 1000000, mapNumber) || mapNumber < 1)
        return Usage("MAPNUMBER must be a number from 1, not \"" + args[1] + "\"");

    std::string script;
    TReplay replay;
    if (!stored && !solve && !greedy) {
        std::string scriptText = args[2];
        if (!scriptText.empty() && scriptText[0] == '@') {
            std::string error;
            if (!ReadReplayFile(scriptText.substr(1), replay, error)) {
                if (!FileExists(scriptText.substr(1))) return Usage("cannot read the script file " + scriptText.substr(1));
                return Usage(scriptText.substr(1) + ": " + error);
            }
            script = replay.Keys;
            if (replay.HasSeed && !seedGiven) seed = replay.Seed;
        } else {
            char bad = 0;
            if (!ParseScript(scriptText, script, bad))
                return Usage(std::string("the script may hold only U, D, L, R and '.', not '") + bad + "'");
        }
    }
    if (!FileExists(pack)) return Usage("cannot find the pack " + pack);

    TEngineUnits units;
    MountGameDataBesideProgram();

    TPack maps;
    if (!maps.Load(pack)) return Usage("cannot load the pack " + pack);
    if (mapNumber > maps.MapCount())
        return Usage("the pack holds " + std::to_string(maps.MapCount()) + " maps, not " + std::to_string(mapNumber));
    const int index = static_cast<int>(mapNumber - 1);
    if (solve)
        return SolveCommand(maps, index, static_cast<unsigned>(seed), static_cast<double>(limitSeconds),
                            static_cast<int>(maxTicks), progressLines);
    if (stored) {
        script = ParseMapNotes(maps.Notes(index)).Solution;
        if (script.empty()) return Usage("map " + std::to_string(mapNumber) + " has no stored solution");
    }

    TWalkResult walk;
    if (greedy) {
        maps.StartMap(index, static_cast<unsigned>(seed), nullptr);
        walk = WalkMap(maps.PlayState(), skill, ticks > 0 ? static_cast<int>(ticks) : 3000);
        script = walk.Script;
        ticks = static_cast<long long>(script.size());
        std::cout << "script: ";
        for (size_t i = 0; i < script.size(); i += 70) {
            if (i) std::cout << "\n        ";
            std::cout << script.substr(i, 70);
        }
        std::cout << "\n";
    }

    TMapRunner runner(maps);
    TMapRunResult result = runner.Run(index, script, static_cast<int>(ticks), static_cast<unsigned>(seed));
    if (result.Completed)
        std::cout << "completed at tick " << result.Ticks << "\n";
    else if (result.Died)
        std::cout << "died at tick " << result.Ticks << "\n";
    else
        std::cout << "not completed after " << result.Ticks << " ticks\n";
    if (greedy && !walk.Why.empty()) std::cout << "stopped: " << walk.Why << "\n";
    const bool mismatch = replay.HasHash && replay.Hash != result.Hash;
    if (mismatch)
        std::cout << "hash mismatch: expected " << HashText(replay.Hash) << ", got " << HashText(result.Hash) << "\n";
    if (showSounds)
        for (const auto& s : result.Sounds) std::cout << "tick " << s.Tick << " " << s.Name << "\n";
    if (showGrid) std::cout << FormatGrid(result);
    return result.Completed && !mismatch ? 0 : 1;
}
