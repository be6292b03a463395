// mapgen: writes a pack of generated maps for map authors to rework.
//
//   mapgen [--seed N] [--count K] [--mechanisms LIST] [--difficulty easy|medium|hard]
//          [--limit SECONDS] [--boards N] [--progress] OUT.pw
//
// LIST is a comma-separated subset of boulders, balloons, barrels, tunnels and
// pushing (default: all). --boards bounds the search of each map: N fresh
// boards at most, then N/2 changed ones (default 160). Each map comes with a stored solution that completes
// from every start seed 0..15, its par, a hint naming its mechanisms and a
// notes line "generated=" with its seed and figures. Progress goes to standard
// error: one rewritten line on a terminal, or "progress: ..." lines with
// --progress (for programs that show it themselves). A line per map goes to
// standard output. The same seed and options give the same pack byte for byte
// (as long as --limit does not cut the search short).
//
// Exit code 0 when every map asked for was written and meets its difficulty,
// 1 when fewer were found (those found are written), 2 for bad arguments or a
// pack that cannot be written.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "BlockFacts.h"
#include "Generator.h"
#include "MapNotes.h"
#include "MapPack.h"
#include "MapSource.h"
#include "PackWriter.h"
#include "Toolbox.h"

namespace {

int Usage(const std::string& problem) {
    std::cerr << "mapgen: " << problem << "\n"
              << "usage: mapgen [--seed N] [--count K] [--mechanisms boulders,balloons,barrels,tunnels,pushing]\n"
              << "              [--difficulty easy|medium|hard] [--limit SECONDS] [--boards N] [--progress] OUT.pw\n";
    return 2;
}

bool ParseCount(const std::string& text, uint64_t max, uint64_t& value) {
    return text.size() <= 20 && ParseWholeNumber(text, max, value);
}

std::atomic<bool> Interrupted{false};
void OnSignal(int) { Interrupted = true; }

}  // namespace

int main(int argc, char** argv) {
    TGenOptions options;
    bool progressLines = false;
    std::string out;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--seed" || a == "--count" || a == "--limit" || a == "--boards") {
            const char* v = value(a.c_str());
            if (!v) return Usage(a + " needs a number");
            uint64_t n = 0;
            uint64_t max = a == "--seed" ? UINT64_MAX : a == "--count" ? 999 : a == "--boards" ? 100000 : 86400;
            if (!ParseCount(v, max, n) || ((a == "--count" || a == "--boards") && n < 1))
                return Usage(a + " needs a number" + (a == "--seed" ? "" : " from 1") + ", not \"" + v + "\"");
            if (a == "--seed") options.Seed = n;
            if (a == "--count") options.Count = static_cast<int>(n);
            if (a == "--limit") options.LimitSeconds = static_cast<double>(n);
            if (a == "--boards") {
                options.BuildLimit = static_cast<int>(n);
                options.ClimbLimit = static_cast<int>(n + 1) / 2;
            }
        } else if (a == "--mechanisms") {
            const char* v = value("list");
            if (!v || !ParseMechanisms(v, options.Mechanisms))
                return Usage("--mechanisms needs a list of boulders, balloons, barrels, tunnels, pushing");
        } else if (a == "--difficulty") {
            const char* v = value("level");
            if (!v || !ParseDifficulty(v, options.Difficulty))
                return Usage("--difficulty needs easy, medium or hard");
        } else if (a == "--progress") {
            progressLines = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Usage("unknown option " + a);
        } else if (out.empty()) {
            out = a;
        } else {
            return Usage("expected one OUT.pw, not also \"" + a + "\"");
        }
    }
    if (out.empty()) return Usage("expected OUT.pw");

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    TEngineUnits units;
    MountGameDataBesideProgram();
    auto facts = std::make_shared<TBlockFacts>();
    if (!ReadBlockFacts(*facts))
        std::cerr << "mapgen: the game's data archive was not found beside mapgen; doors are judged as opening at once\n";

    const bool terminal = !progressLines && isatty(STDERR_FILENO) != 0;
    auto progress = [&](const TGenProgress& p) {
        char line[160];
        std::snprintf(line, sizeof line, "map %d/%d: %d boards judged, best %s, %.0f s", p.Map, p.Count, p.Candidates,
                      p.BestDecisions < 0 ? "none yet" : (std::to_string(p.BestDecisions) + " decisions").c_str(),
                      p.Elapsed);
        if (progressLines)
            std::cerr << "progress: " << line << std::endl;
        else if (terminal)
            std::cerr << "\r" << line << "\x1b[K" << std::flush;
    };
    std::vector<TGeneratedMap> maps = GenerateMaps(options, facts, progress, &Interrupted);
    if (terminal) std::cerr << "\r\x1b[K" << std::flush;

    TSourcePack source;
    source.Name = "Generated maps";
    source.Author = "mapgen";
    int meeting = 0;
    for (const auto& m : maps) {
        TSourceMap s;
        s.Name = m.Name;
        s.Author = "mapgen";
        s.Idea = "Generated (" + MechanismNames(m.Mechanisms) + "): rework and play it before it goes into a pack";
        s.Rows = m.Rows;
        s.Solution = m.Solution;
        source.Maps.push_back(s);
        meeting += m.MeetsDifficulty;
        char share[16];
        std::snprintf(share, sizeof share, "%.0f%%", m.Figures.StraightShare * 100);
        std::cout << "map " << source.Maps.size() << " \"" << m.Name << "\": " << m.Figures.SolutionTicks
                  << " ticks, decisions " << m.Figures.Decisions << " (" << m.Figures.NonLocalDecisions
                  << " not local), greedy " << (m.Figures.GreedyCompletes ? "completes" : "fails")
                  << ", straight runs " << share << ", solver states " << m.Figures.SolverStates << ", "
                  << m.Candidates << " boards judged" << (m.MeetsDifficulty ? "" : " (below the difficulty)") << "\n";
    }
    if (maps.empty()) {
        std::cerr << "mapgen: no map found" << (Interrupted ? " (cancelled)" : "") << "\n";
        return 1;
    }
    TMapPack pack = ToMapPack(source);
    for (size_t i = 0; i < maps.size(); i++) pack.Notes[i].Other.push_back(GeneratedNotesLine(maps[i], options.Difficulty));
    try {
        SavePack(pack, out);
    } catch (const std::exception& e) {
        std::cerr << "mapgen: cannot write " << out << ": " << e.what() << "\n";
        return 2;
    }
    std::cout << "wrote " << maps.size() << " map" << (maps.size() == 1 ? "" : "s") << " to " << out << "\n";
    return meeting == options.Count ? 0 : 1;
}
