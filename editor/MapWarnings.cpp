/*
 * Builds a map's warning and issue texts from SummarizeMap and the notes, each list joined by ",
 * ".
 */
#include "MapWarnings.h"

#include "MapNotes.h"

std::string MapWarnings(const TMapCells& cells, const TMapNotes& notes) {
    std::string out;
    // The separator goes only between warnings, never before the first.
    auto add = [&out](const std::string& warning) { out += (out.empty() ? "" : ", ") + warning; };
    const TMapSummary s = SummarizeMap(cells);
    if (s.Players > 1) add(std::to_string(s.Players) + " hero start places (the second one blocks the hero)");
    if (!HintFits(notes.Hint)) add("hint longer than the game's two lines");
    return out;
}

std::string MapIssues(const TMapCells& cells, const TMapNotes& notes) {
    std::string out = MapProblems(SummarizeMap(cells));
    const std::string warnings = MapWarnings(cells, notes);
    // A comma is added only when both problems and warnings are present.
    if (!warnings.empty()) out += (out.empty() ? "" : ", ") + warnings;
    return out;
}
