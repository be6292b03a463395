// The game's progress records: the player registry kept in "Pebblewick.vmu" in
// the current folder, saved after every change, with one byte per map of a
// level pack holding that map's state for the player.
#pragma once

#include <cstdint>
#include <string>

#include "PlayerRegistry.h"

// Map states, one byte per (player, level pack, map index).
enum : uint8_t { MapLocked = 0, MapOpen = 1, MapCompleted = 2 };

class TPlayerReg : public TPlayerRegistry {
public:
    // Loads the registry file (a missing file gives an empty registry).
    explicit TPlayerReg(const std::string& fileName = "Pebblewick.vmu");

    // Each of these does the store's work, then saves the file whatever the result.
    using TPlayerRegistry::AddPlayer;
    bool AddPlayer(const std::string& name) override;
    bool DeletePlayer(const std::string& name) override;
    bool RenamePlayer(int index, const std::string& newName) override;
    bool AddLevelPack(const std::string& name) override;
    bool DeleteLevelPack(const std::string& name) override;

    // Note the order: pack first, player second. The state byte goes to byte
    // mapIndex of the pair's block (gaps are locked maps); then the file is saved.
    bool SetMapState(const std::string& pack, const std::string& player, uint8_t state, int32_t mapIndex);
    // The stored state, or 0 (locked) when nothing is stored for the map.
    uint8_t GetMapState(const std::string& pack, const std::string& player, int32_t mapIndex);

    using TPlayerRegistry::Save;
    bool Save() { return Save(RegistryFile); }
    const std::string& FileName() const { return RegistryFile; }

private:
    std::string RegistryFile;
};

// The game's registry, made by PlayerRegistryUnitStart from the file named by
// PlayerRegFileName ("Pebblewick.vmu" in the current folder unless a test
// points it elsewhere) and freed by PlayerRegistryUnitEnd.
extern TPlayerReg* PlayerReg;
extern std::string PlayerRegFileName;
void PlayerRegistryUnitStart();
void PlayerRegistryUnitEnd();
