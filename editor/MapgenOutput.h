// The map generator's command line as the editor speaks it: the arguments for
// one map, and what its standard output and progress lines say.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The mechanisms mapgen builds with, as its --mechanisms list names them.
inline constexpr std::array<const char*, 5> MapgenMechanisms = {"boulders", "balloons", "barrels", "tunnels",
                                                                "pushing"};

struct TGenerateOptions {
    QStringList Mechanisms{MapgenMechanisms.begin(), MapgenMechanisms.end()};  // in MapgenMechanisms' order
    QString Difficulty = "medium";  // easy, medium or hard
    QString Seed;                   // digits; empty: a random seed is drawn for each run
    int LimitSeconds = 120;         // 0: no limit
};

// mapgen's arguments for one map of these options, written to outFile.
QStringList MapgenArguments(const TGenerateOptions& options, const QString& seed, const QString& outFile);

// What mapgen's standard output says of its first map: the line
// map 1 "NAME": FIGURES, where FIGURES may end in " (below the difficulty)".
struct TMapgenLine {
    QString Name, Figures;
    bool Below = false;
};
std::optional<TMapgenLine> ParseMapgenMapLine(const QString& out);

// A progress line of mapgen --progress, "progress: TEXT", where TEXT ends in
// the seconds spent so far (", 12 s"); Seconds is -1 when it does not.
struct TMapgenProgress {
    QString Text;
    int Seconds = -1;
};
std::optional<TMapgenProgress> ParseMapgenProgress(const QString& line);
