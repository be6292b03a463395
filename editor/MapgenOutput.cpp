/*
 * Builds mapgen's command line for one map and reads its output: the line of map 1, and progress
 * lines with an optional trailing seconds count.
 */
#include "MapgenOutput.h"

#include <QRegularExpression>

QStringList MapgenArguments(const TGenerateOptions& options, const QString& seed, const QString& outFile) {
    // For example: --count 1 --progress --seed 42 --mechanisms boulders,tunnels --difficulty
    // medium --limit 120 OUT.
    QStringList args{"--count", "1", "--progress", "--seed", seed, "--mechanisms", options.Mechanisms.join(','),
                     "--difficulty", options.Difficulty};
    // With a limit of 0 the option is left out.
    if (options.LimitSeconds > 0) args << "--limit" << QString::number(options.LimitSeconds);
    args << outFile;
    return args;
}

std::optional<TMapgenLine> ParseMapgenMapLine(const QString& out) {
    // Multiline makes ^ and $ match at each line of the whole output. The name capture is greedy,
    // so it runs up to the last "\": " on the line.
    static const QRegularExpression line("^map 1 \"(.*)\": (.*)$", QRegularExpression::MultilineOption);
    const auto m = line.match(out);
    if (!m.hasMatch()) return std::nullopt;
    TMapgenLine r;
    r.Name = m.captured(1);
    r.Figures = m.captured(2).trimmed();
    const QString below = " (below the difficulty)";
    r.Below = r.Figures.endsWith(below);
    if (r.Below) r.Figures.chop(below.size());
    return r;
}

std::optional<TMapgenProgress> ParseMapgenProgress(const QString& line) {
    const QString head = "progress: ";
    if (!line.startsWith(head)) return std::nullopt;
    TMapgenProgress p;
    p.Text = line.mid(head.size()).trimmed();
    // For example, "…, 12.5 s" gives 12: the fraction is dropped, and at most nine digits are
    // taken, which still fit in an int.
    static const QRegularExpression seconds(", ([0-9]{1,9})(\\.[0-9]*)? s$");
    const auto m = seconds.match(p.Text);
    if (m.hasMatch()) p.Seconds = m.captured(1).toInt();
    return p;
}
