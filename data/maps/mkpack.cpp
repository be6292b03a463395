// mkpack: turns a map source (data/maps/*.txt) into a map pack in the
// editor's format. Beside each map "NNN.mpp" it writes the map's notes entry
// "NNN.txt": the idea as hint=, the solution as solution= and the solution's
// length in ticks as par=.
//
//   mkpack SOURCE OUT.pw       writes the pack
//   mkpack --script SOURCE N   prints the solution of map N (from 1), for
//                              "mapcheck OUT.pw N $(mkpack --script SOURCE N)"
//
// Exit code 0 on success, 1 for a faulty source or a failed write, 2 for bad
// arguments.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "MapSource.h"
#include "PackWriter.h"

namespace {

int Usage(const std::string& problem) {
    std::cerr << "mkpack: " << problem << "\n"
              << "usage: mkpack SOURCE OUT.pw\n"
              << "       mkpack --script SOURCE MAPNUMBER\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool scriptMode = argc > 1 && std::string(argv[1]) == "--script";
    if (argc != 3 + (scriptMode ? 1 : 0)) return Usage("wrong number of arguments");
    std::string sourceName = argv[scriptMode ? 2 : 1];

    TSourcePack source;
    std::string error;
    if (!LoadMapSource(sourceName, source, error)) {
        std::cerr << "mkpack: " << sourceName << ": " << error << "\n";
        return 1;
    }
    if (scriptMode) {
        std::string number = argv[3];
        size_t n = 0;
        if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos ||
            (n = std::stoul(number)) < 1 || n > source.Maps.size())
            return Usage("MAPNUMBER must be a number from 1 to " + std::to_string(source.Maps.size()));
        std::cout << source.Maps[n - 1].Solution << "\n";
        return 0;
    }
    try {
        SavePack(ToMapPack(source), argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "mkpack: cannot write " << argv[2] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
