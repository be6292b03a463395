/*
 * Wraps the registry store so that every change is written to RegistryFile at once, and holds the
 * single game-wide instance. Each override calls the base method and then Save, whether or not the
 * base call succeeded. Map states are single bytes read and written through ReadData and WriteData
 * at the map's index.
 */
#include "PlayerReg.h"

#include "Logger.h"

TPlayerReg* PlayerReg = nullptr;
std::string PlayerRegFileName = "Pebblewick.vmu";

TPlayerReg::TPlayerReg(const std::string& fileName) : RegistryFile(fileName) {
    Verbose = true;  // the game's log shows every registry operation
    // Load's result is not checked: a missing or set-aside file leaves the registry empty.
    Load(RegistryFile);
}

bool TPlayerReg::AddPlayer(const std::string& name) {
    const bool result = TPlayerRegistry::AddPlayer(name);
    Save();
    return result;
}

bool TPlayerReg::DeletePlayer(const std::string& name) {
    const bool result = TPlayerRegistry::DeletePlayer(name);
    Save();
    return result;
}

bool TPlayerReg::RenamePlayer(int index, const std::string& newName) {
    const bool result = TPlayerRegistry::RenamePlayer(index, newName);
    Save();
    return result;
}

bool TPlayerReg::AddLevelPack(const std::string& name) {
    const bool result = TPlayerRegistry::AddLevelPack(name);
    Save();
    return result;
}

bool TPlayerReg::DeleteLevelPack(const std::string& name) {
    const bool result = TPlayerRegistry::DeleteLevelPack(name);
    Save();
    return result;
}

bool TPlayerReg::SetMapState(const std::string& pack, const std::string& player, uint8_t state,
                             int32_t mapIndex) {
    const bool result = WriteData(player, pack, mapIndex, 1, &state);
    Save();
    return result;
}

uint8_t TPlayerReg::GetMapState(const std::string& pack, const std::string& player, int32_t mapIndex) {
    uint8_t state = 0;
    // A failed read covers an unknown player or pack and a pair with no data record yet. Each is
    // logged and read as 0, a locked map.
    if (!ReadData(player, pack, mapIndex, 1, &state)) {
        Log->Error("PlayerRegistry read error! (PL: " + player + ", LP: " + pack +
                       " MapNo: " + std::to_string(mapIndex),
                   "PWPlayerRegistryUnit, TPlayerReg.GetMapState");
        return 0;
    }
    return state;
}

void PlayerRegistryUnitStart() {
    // Deleting first lets a second start replace the earlier instance.
    delete PlayerReg;
    PlayerReg = new TPlayerReg(PlayerRegFileName);
}

void PlayerRegistryUnitEnd() {
    delete PlayerReg;
    PlayerReg = nullptr;
}
