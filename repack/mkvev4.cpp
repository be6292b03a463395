// mkvev4 OUT FILE...: packs files into a new VEV4 archive OUT, each under its
// base name and compressed as the repack tool does (mode 4). Used at build time
// for the game's data archive. Exit code 1 with a message on stderr on failure.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Compressor.h"
#include "Huffman.h"
#include "Toolbox.h"
#include "VEV4MidLevel.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkvev4 OUT FILE...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string temp = out + ".tmp";
    CompressorUnitStart();
    MyZStreamUnitStart();
    HuffmanUnitStart();
    int code = 0;
    try {
        std::error_code ec;
        std::filesystem::remove(out, ec);
        std::filesystem::remove(temp, ec);
        {
            TMAD4MidLevel archive(TMAD4Flavour::Repack);
            archive.Mount(temp, false);
            if (archive.Status != 0) throw std::runtime_error("cannot create " + temp);
            archive.CompressionMode = 4;
            for (int i = 2; i < argc; ++i) {
                TMemoryStream data;
                data.LoadFromFile(argv[i]);
                const std::string name = ExtractFileName(argv[i]);
                if (archive.Add(name, data, 0xFFFFFFFF) < 0) throw std::runtime_error("cannot add " + name);
            }
            archive.Unmount();
        }
        if (!ReplaceFile(temp, out)) throw std::runtime_error("cannot rename " + temp + " to " + out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkvev4: %s: %s\n", out.c_str(), e.what());
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        code = 1;
    }
    HuffmanUnitEnd();
    MyZStreamUnitEnd();
    CompressorUnitEnd();
    return code;
}
