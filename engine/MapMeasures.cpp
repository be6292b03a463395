/*
 * Measures a map as a puzzle. FindDecisions replays the stored solution and records the board
 * before each tick. At every tick it tries the other keys and hands each new board to Judge. Judge
 * rides out a tunnel, applies the dead-state rules, searches for a way back onto the solution's
 * boards with Rejoins, and finally runs the bounded solver. Verdicts are cached by board key
 * across all ticks. MeasurePuzzle combines this with the walker's runs, the straight-run share of
 * the played part and a bounded solver run.
 */
#include "MapMeasures.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "MapRunner.h"

namespace {

// The four directions and '.' for no key. Every alternative tried at a tick comes from these five.
constexpr char Keys[] = {'U', 'D', 'L', 'R', '.'};

// What a wrong move led to.
struct TVerdict {
    // Unknown is the default verdict, kept when no bound gives a proof.
    enum TKind { Alive, Dead, Hazard, Unknown } Kind = Unknown;
    int Depth = 0;
    std::string Why;
};

// Whether a board meets one of the solution's boards again within the limits
// (or completes the map on the way).
bool Rejoins(const TMapState& from, const std::unordered_set<uint64_t>& path, const TDecisionLimits& limits) {
    // A breadth-first search, layer by layer for up to RejoinTicks ticks, over boards keyed by
    // AlikeStateKey(…, true). Dying boards are dropped, and a completion on the way counts as
    // rejoining.
    std::unordered_set<uint64_t> seen{AlikeStateKey(from, true)};
    if (path.count(*seen.begin())) return true;
    std::vector<TMapState> layer{from}, next;
    for (int depth = 0; depth < limits.RejoinTicks && !layer.empty(); depth++) {
        next.clear();
        for (const TMapState& s : layer)
            for (char k : Keys) {
                TMapState n = s;
                const TStepResult r = n.Step(KeysOf(k));
                if (r.Completed) return true;
                if (r.Died || n.DeathCounter > 0) continue;
                const uint64_t key = AlikeStateKey(n, true);
                if (path.count(key)) return true;
                // Once seen holds RejoinStates boards, no new boards are queued. Boards already
                // generated are still checked against the path.
                if (seen.size() >= limits.RejoinStates || !seen.insert(key).second) continue;
                next.push_back(n);
            }
        layer.swap(next);
    }
    return false;
}

TVerdict Judge(TMapState s, const std::unordered_set<uint64_t>& path, const TDecisionLimits& limits) {
    TVerdict v;
    // Keys count for nothing while the player rides a tunnel: judge where he comes out.
    int ride = 0;
    // Steps with no key while the player is hidden and alive, for at most MAP_COLUMNS + 1 ticks.
    // Those ticks are added to the depth of any Dead verdict.
    for (; ride <= MAP_COLUMNS && s.Facing == TFacing::Hidden && s.DeathCounter == 0; ride++)
        if (s.Step(KeysOf('.')).Completed) return {TVerdict::Alive, 0, ""};
    if (s.DeathCounter > 0) return {TVerdict::Hazard, 0, "player dead"};
    if (std::string why = DeadStateReason(s); !why.empty()) return {TVerdict::Dead, ride, why};
    if (Rejoins(s, path, limits)) return {TVerdict::Alive, 0, ""};
    TSolverLimits search;
    search.MaxExplored = limits.ProofStates;
    search.Threads = 1;
    search.Shorten = false;
    // The search may play at most 3000 ticks past the board's own tick count.
    search.MaxTicks = static_cast<int>(s.Ticks) + 3000;
    const TSolverResult r = SolveMap(s, search);
    switch (r.Outcome) {
    case TSolverOutcome::Solved: return {TVerdict::Alive, 0, ""};
    case TSolverOutcome::Impossible: return {TVerdict::Dead, ride, r.Reason};
    case TSolverOutcome::Exhausted:
        // A path the search believed in but the rules did not replay proves nothing.
        if (r.Reason.find("did not replay") != std::string::npos) return v;
        // The depth is the ride plus how far the solver's deepest tick went past the board. For
        // example, a ride of 2, a depth of 130 and s.Ticks of 100 gives 32.
        return {TVerdict::Dead, ride + std::max(0, r.Stats.Depth - static_cast<int>(s.Ticks)), "no way on"};
    default: return v;
    }
}

}  // namespace

int TDecisionReport::FarCount() const {
    return static_cast<int>(std::count_if(Decisions.begin(), Decisions.end(), [](const TDecision& d) { return d.Far; }));
}

// Counts the completing or dying tick itself. A script completing on its second key gives 2.
int PlayedTicks(const TMapState& start, const std::string& script) {
    TMapState s = start;
    for (size_t i = 0; i < script.size(); i++) {
        const TStepResult r = s.Step(KeysOf(script[i]));
        if (r.Completed || r.Died) return static_cast<int>(i + 1);
    }
    return static_cast<int>(script.size());
}

// Holds no key from each seed's start and compares only the first MAP_ROWS rows of codes, so the
// floor row is excluded. Later seeds only look before the earliest tick found, so the result is
// the minimum over all seeds.
int FirstMovingTick(const TLevel& level, int ticks, unsigned seeds) {
    int first = 0;
    for (unsigned seed = 0; seed < seeds; seed++) {
        TMapState start;
        start.Start(level, seed);
        TMapState s = start;
        for (int t = 1; t <= ticks && (first == 0 || t < first); t++) {
            s.Step(TPlayerKeys{});
            if (std::memcmp(s.Codes, start.Codes, sizeof s.Codes[0] * MAP_ROWS) != 0) {
                first = t;
                break;
            }
        }
    }
    return first;
}

// Example: "RRRRRRR..UU" with minRun 6 counts the seven R's. The '.' run and the short UU run do
// not count, so the share is 7/11.
double StraightRunShare(const std::string& script, int minRun) {
    if (script.empty()) return 0;
    size_t inRuns = 0;
    for (size_t i = 0, j = 0; i < script.size(); i = j) {
        while (j < script.size() && script[j] == script[i]) j++;
        if (script[i] != '.' && j - i >= static_cast<size_t>(minRun)) inRuns += j - i;
    }
    return static_cast<double>(inRuns) / static_cast<double>(script.size());
}

TDecisionReport FindDecisions(const TMapState& start, const std::string& solution, const TDecisionLimits& limits) {
    TDecisionReport report;
    // The solution's boards before each of its ticks.
    std::vector<TMapState> path{start};
    std::unordered_set<uint64_t> pathKeys{AlikeStateKey(start, true)};
    for (char k : solution) {
        TMapState next = path.back();
        const TStepResult r = next.Step(KeysOf(k));
        // The path stops before a completing or dying tick. A solution completing at tick k leaves
        // k boards, so ticks is k and that last tick is tried as well.
        if (r.Completed || r.Died) break;
        pathKeys.insert(AlikeStateKey(next, true));
        path.push_back(next);
    }
    const size_t ticks = std::min(path.size(), solution.size());

    std::unordered_map<uint64_t, TVerdict> judged;
    std::string fatalBefore;
    for (size_t t = 0; t < ticks; t++) {
        const char right = solution[t];
        TMapState rightNext = path[t];
        rightNext.Step(KeysOf(right));
        // The keys with false collect the boards already produced at this tick. A wrong key
        // reaching the right key's board, or an earlier wrong key's board, is skipped.
        std::unordered_set<uint64_t> boards{AlikeStateKey(rightNext, false)};
        std::string fatal;
        TDecision decision;
        decision.Tick = static_cast<int>(t + 1);
        for (char k : Keys) {
            if (k == right) continue;
            TMapState n = path[t];
            const TStepResult r = n.Step(KeysOf(k));
            if (r.Completed || r.Died || n.DeathCounter > 0) continue;  // another way out, or a hazard
            // The same board as the solution's key or another wrong key gives.
            if (!boards.insert(AlikeStateKey(n, false)).second) continue;
            const uint64_t key = AlikeStateKey(n, true);
            auto found = judged.find(key);
            if (found == judged.end()) {
                report.Tried++;
                // Verdicts are cached by the true-keyed board. Tried and Unproven therefore count
                // each distinct board once, even across ticks.
                found = judged.emplace(key, Judge(n, pathKeys, limits)).first;
                if (found->second.Kind == TVerdict::Unknown) {
                    report.Unproven++;
                    report.Unsettled.push_back({decision.Tick, k, 0, ""});
                }
            }
            const TVerdict& v = found->second;
            if (v.Kind != TVerdict::Dead) continue;
            const TWrongMove move{decision.Tick, k, v.Depth, v.Why};
            report.Fatal.push_back(move);
            fatal += k;
            // fatalBefore holds the keys that were fatal at the previous tick. If 'D' is fatal at
            // ticks 5, 6 and 7, only tick 5 gets a decision, though Fatal lists all three.
            if (fatalBefore.find(k) == std::string::npos) {
                decision.Moves.push_back(move);
                decision.Far |= v.Depth > limits.FarTicks;
            }
        }
        if (!decision.Moves.empty()) report.Decisions.push_back(decision);
        // fatalBefore is replaced each tick. A gap of one tick without the key starts a new run.
        fatalBefore = fatal;
    }
    return report;
}

TPuzzleMeasures MeasurePuzzle(const TMapState& start, const std::string& solution, const TPuzzleLimits& limits) {
    TPuzzleMeasures m;
    for (TWalkerSkill skill : WalkerSkills) m.Walks[static_cast<int>(skill)] = WalkMap(start, skill, limits.WalkTicks);
    m.Decisions = FindDecisions(start, solution, limits.Decisions);
    // Only the ticks played up to completion or death are measured, so keys after completion do
    // not count.
    m.StraightShare = StraightRunShare(solution.substr(0, static_cast<size_t>(PlayedTicks(start, solution))));
    TSolverLimits search;
    search.MaxExplored = limits.SolverStates;
    search.Seconds = limits.SolverSeconds;
    search.Threads = 1;
    search.Shorten = false;
    m.Solver = SolveMap(start, search);
    return m;
}
