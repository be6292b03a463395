#include "SolveCommand.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "MapPack.h"
#include "MapRunner.h"
#include "Solver.h"

TSolverResult SolveInPack(TPack& pack, int index, unsigned seed, const TSolverLimits& limits,
                          const std::function<void(const TSolverProgress&)>& progress,
                          const std::atomic<bool>* cancel) {
    pack.StartMap(index, seed, nullptr);
    const TMapState start = pack.PlayState();
    TSolverResult result = SolveMap(start, limits, progress, cancel);
    if (result.Outcome != TSolverOutcome::Solved) return result;
    // Played once more the way every script is played, before it is shown.
    TMapRunner runner(pack);
    TMapRunResult check = runner.Run(index, result.Solution, 0, seed);
    if (!check.Completed) {
        result.Outcome = TSolverOutcome::Exhausted;
        result.Reason = "the path found did not replay";
        result.Solution.clear();
        return result;
    }
    result.Ticks = check.Ticks;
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
    const bool terminal = !progressLines && isatty(STDERR_FILENO) != 0;
    auto progress = [terminal, progressLines](const TSolverProgress& p) {
        if (terminal) std::cerr << "\r" << ExploredText(p) << "   " << std::flush;
        if (progressLines) std::cerr << "progress: " << ExploredText(p) << std::endl;
    };
    TSolverResult result = SolveInPack(pack, index, seed, limits, progress);
    if (terminal) std::cerr << "\r" << ExploredText(result.Stats) << "   \n";

    if (result.Outcome != TSolverOutcome::Solved) {
        std::cout << "no solution found (" << OutcomeText(result) << ")\n" << ExploredText(result.Stats) << "\n";
        return 1;
    }
    std::cout << "solution: ";
    for (size_t i = 0; i < result.Solution.size(); i += 70) {
        if (i) std::cout << "\n          ";
        std::cout << result.Solution.substr(i, 70);
    }
    std::cout << "\ncompleted at tick " << result.Ticks << "\n";
    std::cerr << ExploredText(result.Stats) << "\n";
    return 0;
}
