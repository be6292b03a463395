// mapcheck --solve: searches map index of a loaded pack for a solution and
// prints it ("solution: " and the script, then the status line of playing
// it), or "no solution found (reason)" with what was explored. Progress goes
// to standard error when that is a terminal (rewriting one line), or as
// "progress: ..." lines when asked for (programs that show it themselves).
// Returns the exit code: 0 when solved, 1 when not.
#pragma once

class TPack;

int SolveCommand(TPack& pack, int index, unsigned seed, double limitSeconds, int maxTicks, bool progressLines);
