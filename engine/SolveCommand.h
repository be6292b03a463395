// mapcheck --solve: searches map index of a loaded pack for a solution and
// prints it ("solution: " and the script, then the status line of playing
// it), or "no solution found (reason)" with what was explored. Progress goes
// to standard error when that is a terminal (rewriting one line), or as
// "progress: ..." lines when asked for (programs that show it themselves).
// Returns the exit code: 0 when solved, 1 when not.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "Solver.h"

class TPack;

int SolveCommand(TPack& pack, int index, unsigned seed, double limitSeconds, int maxTicks, bool progressLines);

// Solves map index of a loaded pack from its start with the given seed and
// replays a solution found the way every script is played: Solved only when
// that replay completes the map (Ticks is then the tick it completed at).
TSolverResult SolveInPack(TPack& pack, int index, unsigned seed, const TSolverLimits& limits,
                          const std::function<void(const TSolverProgress&)>& progress = {},
                          const std::atomic<bool>* cancel = nullptr);

// "solution: " and the keys, 70 to a line, further lines indented under the first.
std::string SolutionLines(const std::string& keys);

// mapcheck --every-seed: plays a script from every start that matters
// (StartProof.h) and prints "completed from every start (N seeds, M door
// phases), by tick T"; or, when it does not hold, "not completed from every
// start (...): " and why, then, where holding the last key longer makes it
// hold, the lengthened script as "solution: " lines and "completes from every
// start (...), by tick T". extraSeed is played too. Returns the exit code: 0
// when the script holds as it is, 1 when not.
int EverySeedCommand(TPack& pack, int index, unsigned extraSeed, const std::string& keys);

// "N states explored, N kept, depth N, S s, N MB".
std::string ExploredText(const TSolverProgress& progress);
