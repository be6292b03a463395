// mapstats: tables per map source for map authors. The first gives per map
// its open cells, solution ticks, moving objects, the rules it uses and the
// most similar map of all the sources given (so a pack's curve and the
// distinctness of its maps show at a glance). The second gives the measures
// of each map as a puzzle (MapMeasures.h): how far the greedy walker gets at
// each of its levels, the decisions along the stored solution and how many of
// them are far, the share of straight runs, and the solver's states and
// seconds for a first solution. The tables are Markdown, for the README.
//
//   mapstats [--no-measures] [--maps LIST] [--solver-states N] [--proof-states N] SOURCE...
//
// --no-measures prints only the first table (the measures take a while);
// --maps measures only the maps listed ("3,7-9", counted from 1 in each
// source); --solver-states and --proof-states bound the solver's first
// solution (1,000,000 states by default) and each proof of a dead end
// (100,000). Progress goes to standard error. The game's data archive beside
// the program gives the exit door its real opening time.
//
// Exit code 0 on success, 1 for a faulty source, 2 for bad arguments.
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MapMeasures.h"
#include "MapPack.h"
#include "MapSource.h"
#include "MapStats.h"
#include "TileMap.h"
#include "Toolbox.h"

namespace {

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", share * 100);
    return text;
}

int Usage(const std::string& problem) {
    std::cerr << "mapstats: " << problem << "\n"
              << "usage: mapstats [--no-measures] [--maps LIST] [--solver-states N] [--proof-states N] SOURCE...\n";
    return 2;
}

// "3,7-9" as a set of numbers from 1; false for anything else.
bool ParseMapList(const std::string& text, std::set<int>& maps) {
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        const size_t dash = item.find('-');
        uint64_t first = 0, last = 0;
        if (!ParseWholeNumber(item.substr(0, dash), 999, first) || first < 1) return false;
        last = first;
        if (dash != std::string::npos && (!ParseWholeNumber(item.substr(dash + 1), 999, last) || last < first))
            return false;
        for (uint64_t n = first; n <= last; n++) maps.insert(static_cast<int>(n));
        at = end + 1;
    }
    return true;
}

// The level a source map plays as, the floor row steel.
std::unique_ptr<TLevel> LevelOf(const TSourceMap& m, const std::shared_ptr<const TBlockFacts>& facts) {
    TXMap map;
    map.SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            char c = '%';
            if (y < static_cast<int>(m.Rows.size()) && x < static_cast<int>(m.Rows[y].size())) c = m.Rows[y][x];
            map.SetStoredTile(x, y, static_cast<uint8_t>(c));
        }
    map.MapName = m.Name;
    map.Author = m.Author;
    auto level = std::make_unique<TLevel>();
    level->SetCells(map);
    level->SetFacts(facts);
    return level;
}

std::string WalkText(const TWalkResult& w) {
    switch (w.Outcome) {
    case TWalkOutcome::Completed: return "done " + std::to_string(w.Ticks);
    case TWalkOutcome::Died: return "died " + std::to_string(w.Ticks);
    case TWalkOutcome::Stuck: return "stuck " + std::to_string(w.Ticks);
    case TWalkOutcome::OutOfTicks: return "out of ticks";
    }
    return "";
}

std::string SolverText(const TSolverResult& r) {
    std::string states = std::to_string(r.Stats.Explored);
    if (r.Outcome != TSolverOutcome::Solved) states = "no (" + states + ")";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", r.Stats.Elapsed);
    return states + " | " + seconds;
}

}  // namespace

int main(int argc, char** argv) {
    bool measures = true, details = false;
    std::set<int> only;
    TPuzzleLimits limits;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--no-measures") {
            measures = false;
        } else if (a == "--decisions") {
            details = true;
        } else if (a == "--maps" || a == "--solver-states" || a == "--proof-states") {
            if (i + 1 >= argc) return Usage(a + " needs a value");
            const std::string v = argv[++i];
            uint64_t n = 0;
            if (a == "--maps") {
                if (!ParseMapList(v, only)) return Usage("--maps takes a list such as 3,7-9, not \"" + v + "\"");
            } else if (!ParseWholeNumber(v, 1000000000, n) || n < 1) {
                return Usage(a + " needs a number from 1, not \"" + v + "\"");
            } else {
                (a == "--solver-states" ? limits.SolverStates : limits.Decisions.ProofStates) = n;
            }
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Usage("unknown option " + a);
        } else {
            sources.push_back(a);
        }
    }
    if (sources.empty()) return Usage("no source given");

    std::vector<TSourcePack> packs(sources.size());
    std::vector<TPackedMap> all;
    for (size_t i = 0; i < sources.size(); i++) {
        std::string error;
        if (!LoadMapSource(sources[i], packs[i], error)) {
            std::cerr << "mapstats: " << sources[i] << ": " << error << "\n";
            return 1;
        }
    }
    for (size_t p = 0; p < packs.size(); p++)
        for (size_t m = 0; m < packs[p].Maps.size(); m++)
            all.push_back({BaseName(sources[p]), static_cast<int>(m + 1), &packs[p].Maps[m]});
    std::vector<TNearestMap> nearest = NearestMaps(all);

    // The pictures' facts time the exit door as in the game.
    std::unique_ptr<TEngineUnits> units;
    auto facts = std::make_shared<TBlockFacts>();
    if (measures) {
        units = std::make_unique<TEngineUnits>();
        MountGameDataBesideProgram();
        ReadBlockFacts(*facts);
    }

    size_t at = 0;
    for (size_t p = 0; p < packs.size(); p++) {
        std::cout << (p ? "\n" : "") << "**" << packs[p].Name << "** (" << BaseName(sources[p]) << ")\n\n"
                  << "| # | Map | Open | Ticks | Boulders | Diamonds | Balloons | Barrels | Tunnels | Rules | Most like |\n"
                  << "|---:|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n";
        std::vector<int> open, ticks;
        for (const auto& m : packs[p].Maps) {
            TMapStats s = MeasureMap(m);
            open.push_back(s.OpenCells);
            ticks.push_back(s.SolutionTicks);
            std::string like = "-";
            if (nearest[at].Other >= 0) {
                const TPackedMap& other = all[nearest[at].Other];
                like = (other.Pack == all[at].Pack ? "" : other.Pack + " ") + std::to_string(other.Number) + " (" +
                       Percent(nearest[at].Share) + ")";
            }
            std::cout << "| " << all[at].Number << " | " << m.Name << " | " << s.OpenCells << " | " << s.SolutionTicks
                      << " | " << s.Boulders << " | " << s.Diamonds << " | " << s.Balloons << " | " << s.Barrels
                      << " | " << s.Tunnels << " | " << s.Rules << " | " << like << " |\n";
            at++;
        }
        std::cout << "\n" << packs[p].Maps.size() << " maps; median " << Median(open) << " open cells, median "
                  << Median(ticks) << " solution ticks.\n";
        if (!measures) continue;

        std::cout << "\n| # | Map | Moves | Walk | Tunnels | Push | Decisions | Far | Tried | Unproven | Straight"
                     " | Solver states | Seconds |\n"
                  << "|---:|---|---:|---|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
        int completed[3] = {}, measured = 0;
        std::string listed;
        std::vector<int> decisions, straight;
        for (size_t m = 0; m < packs[p].Maps.size(); m++) {
            const int number = static_cast<int>(m + 1);
            if (!only.empty() && !only.count(number)) continue;
            const TSourceMap& map = packs[p].Maps[m];
            std::cerr << BaseName(sources[p]) << " map " << number << " \"" << map.Name << "\"..." << std::endl;
            auto level = LevelOf(map, facts);
            TMapState start;
            start.Start(*level, 1);
            const TPuzzleMeasures r = MeasurePuzzle(start, map.Solution, limits);
            measured++;
            for (TWalkerSkill s : WalkerSkills)
                completed[static_cast<int>(s)] += r.Walk(s).Outcome == TWalkOutcome::Completed;
            decisions.push_back(r.Decisions.Count());
            straight.push_back(static_cast<int>(r.StraightShare * 100 + 0.5));
            const int moves = FirstMovingTick(*level);
            std::cout << "| " << number << " | " << map.Name << " | " << (moves ? std::to_string(moves) : "-")
                      << (moves && !map.MovingStart ? " (unsaid)" : "") << " | " << WalkText(r.Walk(TWalkerSkill::Walk)) << " | "
                      << WalkText(r.Walk(TWalkerSkill::Tunnels)) << " | " << WalkText(r.Walk(TWalkerSkill::Push))
                      << " | " << r.Decisions.Count() << " | " << r.Decisions.FarCount() << " | " << r.Decisions.Tried
                      << " | " << r.Decisions.Unproven << " | " << Percent(r.StraightShare) << " | "
                      << SolverText(r.Solver) << " |\n"
                      << std::flush;
            if (details) {
                auto spell = [](const std::vector<TWrongMove>& list, bool why) {
                    std::string t;
                    for (const TWrongMove& w : list) {
                        t += (t.empty() ? "" : ", ") + std::to_string(w.Tick) + " " + w.Key;
                        if (why) t += " (" + w.Why + ", " + std::to_string(w.Depth) + ")";
                    }
                    return t;
                };
                listed += "- " + std::to_string(number) + ": decisions at";
                for (const TDecision& d : r.Decisions.Decisions) listed += " " + std::to_string(d.Tick) + (d.Far ? "*" : "");
                listed += "; fatal " + spell(r.Decisions.Fatal, true) + "; unproven " +
                          spell(r.Decisions.Unsettled, false) + "\n";
            }
        }
        std::cout << "\nThe walker completes " << completed[0] << " (walking), " << completed[1] << " (with tunnels) and "
                  << completed[2] << " (pushing too) of " << measured << " maps; median " << Median(decisions)
                  << " decisions, median " << Median(straight) << " % straight runs.\n";
        if (details) std::cout << "\n" << listed;
    }
    return 0;
}
