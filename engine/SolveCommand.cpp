#include "SolveCommand.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "MapPack.h"
#include "MapRunner.h"
#include "Solver.h"

namespace {

std::string Explored(const TSolverProgress& p) {
    char text[160];
    std::snprintf(text, sizeof text, "%llu states explored, %llu kept, depth %d, %.1f s, %.0f MB",
                  static_cast<unsigned long long>(p.Explored), static_cast<unsigned long long>(p.Kept), p.Depth,
                  p.Elapsed, static_cast<double>(p.MemoryBytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

int SolveCommand(TPack& pack, int index, unsigned seed, double limitSeconds, int maxTicks, bool progressLines) {
    pack.StartMap(index, seed, nullptr);
    const TMapState start = pack.PlayState();

    TSolverLimits limits;
    limits.Seconds = limitSeconds;
    limits.MaxTicks = maxTicks;
    std::cerr << "solving map " << index + 1 << ": at most " << limitSeconds << " s, " << maxTicks << " ticks, "
              << (limits.MemoryBytes >> 20) << " MB of states\n";
    const bool terminal = !progressLines && isatty(STDERR_FILENO) != 0;
    auto progress = [terminal, progressLines](const TSolverProgress& p) {
        if (terminal) std::cerr << "\r" << Explored(p) << "   " << std::flush;
        if (progressLines) std::cerr << "progress: " << Explored(p) << std::endl;
    };
    TSolverResult result = SolveMap(start, limits, progress);
    if (terminal) std::cerr << "\r" << Explored(result.Stats) << "   \n";

    if (result.Outcome != TSolverOutcome::Solved) {
        std::cout << "no solution found (" << OutcomeText(result) << ")\n"
                  << Explored(result.Stats) << "\n";
        return 1;
    }
    // Played once more the way every script is played, before it is shown.
    TMapRunner runner(pack);
    TMapRunResult check = runner.Run(index, result.Solution, 0, seed);
    if (!check.Completed) {
        std::cout << "no solution found (the path found did not replay)\n" << Explored(result.Stats) << "\n";
        return 1;
    }
    std::cout << "solution: ";
    for (size_t i = 0; i < result.Solution.size(); i += 70) {
        if (i) std::cout << "\n          ";
        std::cout << result.Solution.substr(i, 70);
    }
    std::cout << "\ncompleted at tick " << check.Ticks << "\n";
    std::cerr << Explored(result.Stats) << "\n";
    return 0;
}
