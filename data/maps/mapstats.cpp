// mapstats: a table per map source for map authors: per map its open cells,
// solution ticks, moving objects, the rules it uses and the most similar map
// of all the sources given (so a pack's curve and the distinctness of its
// maps show at a glance). The tables are Markdown, for the README.
//
//   mapstats SOURCE...
//
// Exit code 0 on success, 1 for a faulty source, 2 for bad arguments.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "MapSource.h"
#include "MapStats.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: mapstats SOURCE...\n";
        return 2;
    }
    std::vector<TSourcePack> packs(argc - 1);
    std::vector<TPackedMap> all;
    for (int i = 1; i < argc; i++) {
        std::string error;
        if (!LoadMapSource(argv[i], packs[i - 1], error)) {
            std::cerr << "mapstats: " << argv[i] << ": " << error << "\n";
            return 1;
        }
    }
    for (size_t p = 0; p < packs.size(); p++)
        for (size_t m = 0; m < packs[p].Maps.size(); m++)
            all.push_back({BaseName(argv[p + 1]), static_cast<int>(m + 1), &packs[p].Maps[m]});
    std::vector<TNearestMap> nearest = NearestMaps(all);

    size_t at = 0;
    for (size_t p = 0; p < packs.size(); p++) {
        std::cout << (p ? "\n" : "") << "**" << packs[p].Name << "** (" << BaseName(argv[p + 1]) << ")\n\n"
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
    }
    return 0;
}
