// The player registry store: players, level packs and one growable block of
// progress bytes per (player, level pack) pair, kept in memory and saved as one
// "PREG" file. An older layout (a VEV4 archive of four entries) is still read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Stream.h"

struct TPlayerData {
    int32_t ID = 0;
    std::string Name;
    std::string Extra;  // the game always leaves it empty
};

struct TLevelPackData {
    int32_t ID = 0;
    std::string Name;
};

// The progress bytes of one player in one level pack.
struct TProgressData {
    int32_t PlayerID = 0;
    int32_t LevelPackID = 0;
    TMemoryStream Data;
};

class TPlayerRegistry {
public:
    // The file stores counts and name lengths in 16 bits: additions beyond these
    // limits are refused.
    static constexpr size_t MaxRecords = 65535;
    static constexpr size_t MaxNameLength = 65535;

    TPlayerRegistry() = default;
    virtual ~TPlayerRegistry() = default;
    TPlayerRegistry(const TPlayerRegistry&) = delete;
    TPlayerRegistry& operator=(const TPlayerRegistry&) = delete;

    virtual bool AddPlayer(const std::string& name);
    virtual bool AddPlayer(const std::string& name, const std::string& extra);
    virtual bool DeletePlayer(const std::string& name);
    virtual int PlayerCount();
    // The name of the player at index; name is left unchanged (and the result is
    // false) when the index is outside the list.
    virtual bool GetPlayerName(int index, std::string& name);
    // False when the index is outside the list or another player already has
    // the new name.
    virtual bool RenamePlayer(int index, const std::string& newName);
    virtual bool AddLevelPack(const std::string& name);
    virtual bool DeleteLevelPack(const std::string& name);
    // Writes count bytes at position into the pair's block, creating the block
    // and padding it with zeros as needed.
    virtual bool WriteData(const std::string& player, const std::string& levelPack, int32_t position,
                           int32_t count, const void* bytes);
    // Reads count bytes at position; bytes past the stored ones read as zeros
    // (and the block grows to cover them).
    virtual bool ReadData(const std::string& player, const std::string& levelPack, int32_t position,
                          int32_t count, void* bytes);
    virtual bool ClearData(const std::string& player, const std::string& levelPack);
    // Writes the "PREG" file: into "<file>.tmp" beside it first, which then
    // replaces the file. False (old file untouched) when anything fails.
    virtual bool Save(const std::string& fileName);
    // Reads a "PREG" or VEV4-layout file and appends its records. A damaged file
    // adds nothing, is logged as an error and is renamed aside (see BadFileName).
    virtual bool Load(const std::string& fileName);

    TPlayerData* FindPlayer(const std::string& name);
    TLevelPackData* FindLevelPack(const std::string& name);
    int32_t GetPlayerID(const std::string& name);
    int32_t GetLevelPackID(const std::string& name);
    TProgressData* FindData(int32_t playerID, int32_t levelPackID);
    int32_t NewID();

    std::vector<std::unique_ptr<TPlayerData>> Players;
    std::vector<std::unique_ptr<TLevelPackData>> LevelPacks;
    std::vector<std::unique_ptr<TProgressData>> Datas;
    int32_t NextID = 0;
    bool Verbose = false;

    // Where the last Load put a damaged file aside; empty when it did not.
    std::string BadFileName;

protected:
    // The last step of Save: the complete temporary file replaces the target.
    virtual bool ReplaceSavedFile(const std::string& tempName, const std::string& fileName);

private:
    struct TContents;
    bool CanAddRecord(size_t count, const std::string& name, const std::string& what);
    void ReadPREG(TStream& s, TContents& into);
    void ReadVEV4(const std::string& fileName, TContents& into);
    void Adopt(TContents& contents);
    void SetAside(const std::string& fileName, const std::string& reason);

    // A damaged file that could not be renamed aside: Save never replaces it.
    std::string KeptFile;
};
