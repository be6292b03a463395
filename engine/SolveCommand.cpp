/*
 * Turns the solver into the mapcheck commands. SolveInPack runs SolveMap from the map's start. It
 * then plays the solution from every start that matters through ProveFromEveryStart, and replays
 * the proved keys with a TMapRunner before reporting Solved. A start that fails makes the search
 * restart from that start's state, at most four searches in all. Those searches share one time
 * budget and add their stats together. SolveCommand prints progress to standard error and the
 * result to standard output, while EverySeedCommand only checks a given script and runs no search.
 */
#include "SolveCommand.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "MapPack.h"
#include "MapRunner.h"
#include "Solver.h"
#include "StartProof.h"

namespace {

// Explored is summed across searches, while Kept, Depth and MemoryBytes keep the peak of any one
// search; Elapsed is left for callers to set.
void AddStats(TSolverProgress& total, const TSolverProgress& more) {
    total.Explored += more.Explored;
    total.Kept = std::max(total.Kept, more.Kept);
    total.Depth = std::max(total.Depth, more.Depth);
    total.MemoryBytes = std::max(total.MemoryBytes, more.MemoryBytes);
}

}  // namespace

TSolverResult SolveInPack(TPack& pack, int index, unsigned seed, const TSolverLimits& limits,
                          const std::function<void(const TSolverProgress&)>& progress,
                          const std::atomic<bool>* cancel) {
    const auto began = std::chrono::steady_clock::now();
    auto elapsed = [&began] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    const std::vector<TProofStart> starts = StartsThatMatter(pack, index, seed);
    // The first search starts from the state StartMap leaves; later searches start from the state
    // of a start that failed.
    pack.StartMap(index, seed, nullptr);
    TMapState from = pack.PlayState();
    TSolverResult result;
    TSolverProgress stats;
    // A solution found from one start is played from every start that
    // matters, its wait at the door lengthened where needed. Should a start
    // fail even so (the player cannot wait where the door is late), the
    // search runs again from that start, while time is left.
    for (int search = 0; search < 4; search++) {
        TSolverLimits left = limits;
        // Each search gets what is left of the whole limit: with 30 s and a first search of 12 s,
        // the second gets 18 s, never below zero.
        left.Seconds = std::max(0.0, limits.Seconds - elapsed());
        // Adds the running search's numbers to those of finished searches, so shown progress keeps
        // growing across restarts instead of dropping back.
        auto report = [&](const TSolverProgress& p) {
            TSolverProgress now = stats;
            AddStats(now, p);
            now.Elapsed = elapsed();
            if (progress) progress(now);
        };
        result = SolveMap(from, left, report, cancel);
        AddStats(stats, result.Stats);
        stats.Elapsed = elapsed();
        result.Stats = stats;
        // Time up, cancelled, impossible and the like are returned as SolveMap gave them, with
        // stats covering every search so far.
        if (result.Outcome != TSolverOutcome::Solved) return result;

        const TStartProof proof = ProveFromEveryStart(starts, result.Solution);
        if (proof.Holds) {
            // Played once more the way every script is played, before it is shown.
            TMapRunner runner(pack);
            const TMapRunResult check = runner.Run(index, proof.Keys, 0, seed);
            // Falls to the Exhausted ending; a solved SolveMap result carries no Reason, so the
            // text becomes "the path found did not replay".
            if (!check.Completed) break;
            result.Solution = proof.Keys;
            result.Ticks = check.Ticks;
            result.Proof = ProofText(proof);
            return result;
        }
        result.Reason = "the solutions found do not complete from every start (" + proof.Failure + ")";
        // Failed indexes starts; at or past its end there is no start state to search from again.
        if (proof.Failed >= starts.size() || elapsed() >= limits.Seconds) break;
        from = starts[proof.Failed].State;
    }
    result.Outcome = TSolverOutcome::Exhausted;
    if (result.Reason.empty()) result.Reason = "the path found did not replay";
    // Keys that did not prove from every start are never handed back.
    result.Solution.clear();
    result.Ticks = 0;
    return result;
}

std::string ExploredText(const TSolverProgress& p) {
    char text[160];
    std::snprintf(text, sizeof text, "%llu states explored, %llu kept, depth %d, %.1f s, %.0f MB",
                  static_cast<unsigned long long>(p.Explored), static_cast<unsigned long long>(p.Kept), p.Depth,
                  p.Elapsed, static_cast<double>(p.MemoryBytes) / (1024.0 * 1024.0));
    return text;
}

int SolveCommand(TPack& pack, int index, unsigned seed, double limitSeconds, int maxTicks, bool progressLines) {
    TSolverLimits limits;
    limits.Seconds = limitSeconds;
    limits.MaxTicks = maxTicks;
    std::cerr << "solving map " << index + 1 << ": at most " << limitSeconds << " s, " << maxTicks << " ticks, "
              << (limits.MemoryBytes >> 20) << " MB of states\n";
    // Asked-for progress lines turn the rewritten line off even on a terminal.
    const bool terminal = !progressLines && isatty(STDERR_FILENO) != 0;
    auto progress = [terminal, progressLines](const TSolverProgress& p) {
        if (terminal) std::cerr << "\r" << ExploredText(p) << "   " << std::flush;
        if (progressLines) std::cerr << "progress: " << ExploredText(p) << std::endl;
    };
    TSolverResult result = SolveInPack(pack, index, seed, limits, progress);
    // Ends the rewritten line with the final stats and a newline, so what follows starts on its
    // own line.
    if (terminal) std::cerr << "\r" << ExploredText(result.Stats) << "   \n";

    if (result.Outcome != TSolverOutcome::Solved) {
        std::cout << "no solution found (" << OutcomeText(result) << ")\n" << ExploredText(result.Stats) << "\n";
        return 1;
    }
    std::cout << SolutionLines(result.Solution) << "completed at tick " << result.Ticks << "\n";
    std::cout << "completes " << result.Proof << "\n";
    std::cerr << ExploredText(result.Stats) << "\n";
    return 0;
}

std::string SolutionLines(const std::string& keys) {
    std::string text = "solution: ";
    // With 150 keys the lines hold 0–69, 70–139 and 140–149, continued lines indented ten spaces
    // to sit under the keys after "solution: ".
    for (size_t i = 0; i < keys.size(); i += 70) {
        if (i) text += "\n          ";
        text += keys.substr(i, 70);
    }
    return text + "\n";
}

int EverySeedCommand(TPack& pack, int index, unsigned extraSeed, const std::string& keys) {
    const TStartProof proof = ProveFromEveryStart(StartsThatMatter(pack, index, extraSeed), keys);
    // Held of zero means the script completes as written, with no key held longer.
    if (proof.Holds && proof.Held == 0) {
        std::cout << "completed " << ProofText(proof) << "\n";
        return 0;
    }
    TStartProof asIs = proof;
    // The heading is printed from a copy with Holds cleared; proof itself keeps Holds for the
    // lengthened script's line.
    asIs.Holds = false;
    std::cout << "not completed " << ProofText(asIs) << ": ";
    if (!proof.Holds) {
        std::cout << proof.Failure << "\n";
        return 1;
    }
    std::cout << proof.Late << (proof.Late == 1 ? " start needs" : " starts need") << " the last key held up to "
              << proof.Held << (proof.Held == 1 ? " tick" : " ticks") << " longer\n"
              << SolutionLines(proof.Keys) << "completes " << ProofText(proof) << "\n";
    // Still 1, since only the lengthened script completes.
    return 1;
}
