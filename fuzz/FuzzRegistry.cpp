// The player registry file (the "PREG" layout and the older VEV4 one): load,
// read every player's progress in every pack, save, and load the saved file
// again, which must give the same players and packs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "PlayerRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzWriteFile("reg.vmu", data, size);
    const std::string saved = FuzzScratchDir() + "saved.vmu";
    {
        TPlayerRegistry reg;
        reg.Load(path);
        uint8_t bytes[8];
        for (const auto& player : reg.Players)
            for (const auto& pack : reg.LevelPacks) reg.ReadData(player->Name, pack->Name, 0, 8, bytes);
        if (reg.Save(saved)) {
            TPlayerRegistry again;
            if (!again.Load(saved)) std::abort();
            if (again.Players.size() != reg.Players.size() || again.LevelPacks.size() != reg.LevelPacks.size())
                std::abort();
        }
        if (!reg.BadFileName.empty()) std::remove(reg.BadFileName.c_str());
    }
    FuzzRemoveFile("reg.vmu");
    FuzzRemoveFile("saved.vmu");
    return 0;
}
