// solvetable: runs the solver over every map of the given packs and prints a
// Markdown table per pack: the map, what the search came to, its seconds and
// states explored, the ticks of the solution found (replayed) and the ticks of
// the solution stored in the map's notes (par=).
//
//   solvetable [--limit SECONDS] [--max-ticks T] [--maps LIST] PACK...
//
// --limit and --max-ticks are mapcheck --solve's (60 s and 3000 ticks by
// default); --maps takes map numbers such as "3,7-9" (the same in every pack).
// One line per map goes to standard error as it finishes. Exit code 0, or 2
// for bad arguments or a pack that cannot be loaded.
#include <cstdio>
#include <iostream>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "MapNotes.h"
#include "MapPack.h"
#include "SolveCommand.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {

int Usage(const std::string& problem) {
    std::cerr << "solvetable: " << problem << "\n"
              << "usage: solvetable [--limit SECONDS] [--max-ticks T] [--maps LIST] PACK...\n";
    return 2;
}

// A whole decimal number of at most nine digits, from 1.
bool ParseNumber(const std::string& text, long long& value) {
    uint64_t v = 0;
    if (text.size() > 9 || !ParseWholeNumber(text, 999999999, v) || v < 1) return false;
    value = static_cast<long long>(v);
    return true;
}

// "3,7-9" as {3, 7, 8, 9}; false for anything else.
bool ParseMaps(const std::string& text, std::set<int>& maps) {
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(at, end - at);
        size_t dash = part.find('-');
        long long first = 0, last = 0;
        if (!ParseNumber(part.substr(0, dash), first)) return false;
        last = first;
        if (dash != std::string::npos && !ParseNumber(part.substr(dash + 1), last)) return false;
        if (last < first || last - first > 10000) return false;
        for (long long m = first; m <= last; m++) maps.insert(static_cast<int>(m));
        at = end + 1;
    }
    return true;
}

std::string TableText(std::string text) {
    for (char& c : text)
        if (c == '|' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    TSolverLimits limits;
    std::set<int> only;
    std::vector<std::string> packs;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--limit" || a == "--max-ticks" || a == "--maps") {
            if (i + 1 >= argc) return Usage(a + " needs a value");
            std::string v = argv[++i];
            long long n = 0;
            if (a == "--maps") {
                if (!ParseMaps(v, only)) return Usage("--maps takes numbers such as 3,7-9, not \"" + v + "\"");
            } else if (!ParseNumber(v, n) || n > 1000000) {
                return Usage(a + " needs a number from 1, not \"" + v + "\"");
            } else if (a == "--limit") {
                limits.Seconds = static_cast<double>(n);
            } else {
                limits.MaxTicks = static_cast<int>(n);
            }
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else {
            packs.push_back(a);
        }
    }
    if (packs.empty()) return Usage("expected at least one PACK");

    std::cout << "Solver: at most " << limits.Seconds << " s and " << limits.MaxTicks << " ticks per map, "
              << (limits.MemoryBytes >> 20) << " MB of states, " << std::max(1u, std::thread::hardware_concurrency())
              << " threads.\n";
    int solvedAll = 0, triedAll = 0;
    for (const std::string& path : packs) {
        // The modules start afresh for every pack: what they hold from one
        // pack's maps must not stand in for the next one's.
        TEngineUnits units;
        MountGameDataBesideProgram();
        TPack pack;
        if (!FileExists(path) || !pack.Load(path)) return Usage("cannot load the pack " + path);
        std::string name = path.substr(path.find_last_of('/') + 1);
        std::cout << "\n**" << TableText(name) << "**\n\n"
                  << "| # | Map | Result | Seconds | States | Ticks | Stored |\n"
                  << "|---:|---|---|---:|---:|---:|---:|\n";
        int solved = 0, tried = 0;
        for (int index = 0; index < pack.MapCount(); index++) {
            if (!only.empty() && !only.count(index + 1)) continue;
            TSolverResult r = SolveInPack(pack, index, 1, limits);
            const bool ok = r.Outcome == TSolverOutcome::Solved;
            tried++;
            solved += ok;
            const int par = ParseMapNotes(pack.Notes(index)).Par;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.1f", r.Stats.Elapsed);
            std::cout << "| " << index + 1 << " | " << TableText(pack.Level(index).Name) << " | "
                      << (ok ? "solved" : TableText(OutcomeText(r))) << " | " << seconds << " | " << r.Stats.Explored
                      << " | " << (ok ? std::to_string(r.Ticks) : "-") << " | "
                      << (par >= 0 ? std::to_string(par) : "-") << " |" << std::endl;
            std::cerr << name << " " << index + 1 << ": " << (ok ? "solved" : OutcomeText(r)) << ", "
                      << ExploredText(r.Stats) << "\n";
        }
        std::cout << "\n" << solved << " of " << tried << " maps solved.\n";
        solvedAll += solved;
        triedAll += tried;
    }
    if (packs.size() > 1) std::cout << "\nAll packs: " << solvedAll << " of " << triedAll << " maps solved.\n";
    return 0;
}
