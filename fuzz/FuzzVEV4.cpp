// VEV4 archives: the chunk scan and directory of a mount, then every entry
// opened (links followed, compressed bodies decoded) and its file facts read.
// Every second run also mounts the archive for writing, replaces an entry,
// deletes one and unmounts, then checks the archive still mounts and reads.
#include <cstdint>
#include <exception>

#include "Compressor.h"
#include "FuzzSupport.h"
#include "Stream.h"
#include "VEV4MidLevel.h"

namespace {

void ReadEverything(const std::string& path) {
    TMAD4MidLevel archive(TMAD4Flavour::Game);
    archive.Mount(path, true);
    if (!archive.Mounted) return;
    for (int i = 0; i < archive.ChunkCount(); ++i) {
        const TMAD4ChunkData* chunk = archive.GetChunk(i);
        int32_t size = 0;
        auto body = archive.OpenChunk(chunk->Start, size);
        if (body && size > 0) {
            uint8_t first[16];
            body->Read(first, size < 16 ? size : 16);
        }
    }
    for (const std::string& name : archive.ListFiles()) {
        try {
            auto s = archive.Open(name);
            if (s) s->ReadAll();
        } catch (const ECompressionError&) {
        } catch (const EStreamError&) {
        }
        std::string file = name;
        int32_t position = 0, size = 0;
        bool compressed = false;
        archive.GetFileInfo(file, position, compressed, size);
    }
    archive.Unmount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int run = 0;
    const std::string path = FuzzWriteFile("fuzz.vev4", data, size);
    ReadEverything(path);

    if (++run % 2 == 0) {
        {
            TMAD4MidLevel archive(TMAD4Flavour::Repack);
            archive.Mount(path, false);
            if (archive.Mounted) {
                archive.CompressionMode = 0;
                TMemoryStream entry(std::vector<uint8_t>{'f', 'u', 'z', 'z'});
                archive.Add("info", entry);
                if (archive.FileCount() > 0) archive.Delete(archive.GetEntry(0)->Name);
            }
            archive.Unmount();
        }
        ReadEverything(path);
    }
    return 0;
}
