// A map pack for the engine: its maps as levels ready to play, the block
// facts of the pictures it would be drawn with, and the optional notes entry
// of each map. Loading needs the archive modules started (TEngineUnits) but
// no video.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MapRunner.h"
#include "MapState.h"
#include "TileMap.h"

class TStream;

// The maps of a pack file as read: "info" gives name and author, the maps
// are the entries 001.mpp, 002.mpp, ... up to the first missing number or the
// first map that is not 20 x 13 cells. whileMounted runs while the pack is
// mounted above the other archives (to read the block table it brings).
// False, with an error entry, for a pack without "info" or without a map.
struct TPackMaps {
    std::string PackName, PackAuthor;
    std::vector<std::unique_ptr<TXMap>> Maps;
};
bool ReadPackMaps(const std::string& fileName, TPackMaps& pack, const std::function<void()>& whileMounted);

// The pack's name and author from the lines of an "info" entry (the first
// line is skipped).
void ReadPackInfoLines(TStream& info, std::string& name, std::string& author);
// Reads the name and author of a pack file without loading its maps; false
// (and both empty) when the file is not a map pack with an "info" entry.
bool ReadPackInfo(const std::string& fileName, std::string& name, std::string& author);

// The entry name of map index (0-based) and of its notes: "001.mpp", "001.txt".
std::string MapEntryOf(int index);
std::string NotesEntryOf(int index);
// The texts of the notes entries of maps 0 .. count-1 of the packs mounted
// now ("" for a map without one, or with one larger than 1 MiB).
std::vector<std::string> ReadNotesEntries(size_t count);

class TPack : public TMapHost {
public:
    // Reads the pack, the block facts its block table gives (a controls.ini
    // of the pack first, then the mounted data archive) and each map's notes.
    bool Load(const std::string& fileName);
    // A pack built in memory (tests, tools): the maps' cells and the facts.
    void AddLevel(std::unique_ptr<TLevel> level);
    void SetFacts(std::shared_ptr<const TBlockFacts> facts);

    int MapCount() const override { return static_cast<int>(Levels.size()); }
    // Map index (0-based), which must exist.
    const TLevel& Level(int index) const { return *Levels[static_cast<size_t>(index)]; }
    // The notes entry's text of map index; empty when it has none.
    const std::string& Notes(int index) const { return MapNotes[static_cast<size_t>(index)]; }
    const TBlockFacts& Facts() const { return *BlockFacts; }

    void StartMap(int index, unsigned seed, TRulesObserver* observer) override;
    TMapState& PlayState() override { return State; }

    std::string PackName, PackAuthor;
    TMapState State;  // the map in play

private:
    std::vector<std::unique_ptr<TLevel>> Levels;
    std::vector<std::string> MapNotes;
    std::shared_ptr<const TBlockFacts> BlockFacts = std::make_shared<TBlockFacts>();
};

// Starts the modules that loading a pack needs (codecs, archive volumes,
// stream opener, picture palette); the destructor ends them in reverse.
class TEngineUnits {
public:
    TEngineUnits();
    ~TEngineUnits();
    TEngineUnits(const TEngineUnits&) = delete;
    TEngineUnits& operator=(const TEngineUnits&) = delete;
};

// Mounts the game's data archive (Pebblewick.vev4) when it lies beside the
// running program or in ../share/pebblewick seen from it (an installed
// tool), so that packs are played with the game's own pictures; without it
// (or when it cannot be read) nothing is mounted.
void MountGameDataBesideProgram();
