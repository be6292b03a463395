/*
 * Loads map packs through the shared volume set. ReadPackMaps mounts the file and reads the "info"
 * entry. It then reads numbered map entries until the first missing or unfit one and runs a
 * callback while the pack is still mounted. It unmounts on every path after a successful mount.
 * TPack::Load uses that callback to read the block facts and per-map notes. It then replaces its
 * levels, all of which share one block-facts object that SetFacts and AddLevel hand out.
 * TEngineUnits and MountGameDataBesideProgram set up the engine's units and the game data.
 */
#include "MapPack.h"

#include "Compressor.h"
#include "Huffman.h"
#include "Logger.h"
#include "QVStream.h"
#include "RawPicture.h"
#include "Stream.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"
#include "VEV4MidLevel.h"

namespace {
const char* const LoadSource = "PWMapsUnit, TMaps.Load";

// Gives an empty string for a missing or empty entry, or one over 1 MiB. Otherwise the text is cut
// to the bytes actually read.
std::string EntryText(const std::string& name) {
    std::string text;
    if (auto entry = Volumes->Open(name)) {
        // Notes are a few lines; anything larger is not read.
        const int64_t size = entry->Size();
        if (size > 0 && size <= (1 << 20)) {
            text.resize(static_cast<size_t>(size));
            text.resize(static_cast<size_t>(entry->Read(text.data(), size)));
        }
    }
    return text;
}
}  // namespace

// Entries are numbered from 1 and padded to three digits, so index 0 gives "001.mpp".
std::string MapEntryOf(int index) { return IntToStrPad(index + 1, 3, '0') + ".mpp"; }
std::string NotesEntryOf(int index) { return IntToStrPad(index + 1, 3, '0') + ".txt"; }

std::vector<std::string> ReadNotesEntries(size_t count) {
    std::vector<std::string> notes;
    for (size_t i = 0; i < count; i++) {
        const std::string name = NotesEntryOf(static_cast<int>(i));
        // A missing notes entry gives an empty string, so notes stay aligned with map indexes.
        notes.push_back(Volumes->IsExists(name) ? EntryText(name) : std::string());
    }
    return notes;
}

void ReadPackInfoLines(TStream& info, std::string& name, std::string& author) {
    // The first line is skipped; the second holds the name and the third the author.
    ReadLine(info);
    name = ReadLine(info);
    author = ReadLine(info);
}

bool ReadPackInfo(const std::string& fileName, std::string& name, std::string& author) {
    name.clear();
    author.clear();
    try {
        // Uses its own mounted pack rather than the shared volume set, so reading the info leaves
        // the game's volumes alone.
        TMAD4MidLevel pack(TMAD4Flavour::Game);
        pack.Mount(fileName, true);
        if (!pack.Mounted) return false;
        auto info = pack.Open("info");
        if (info) ReadPackInfoLines(*info, name, author);
        pack.Unmount();
        // A pack without an info entry logs a warning and returns false with empty name and
        // author.
        if (info) return true;
        Log->Warning("Map pack without info entry! (" + fileName + ")", "PWMapsUnit, ReadPackInfo");
    } catch (const std::exception& e) {
        Log->Warning("Map pack info is unreadable! (" + fileName + ") " + e.what(), "PWMapsUnit, ReadPackInfo");
        name.clear();
        author.clear();
    }
    return false;
}

bool ReadPackMaps(const std::string& fileName, TPackMaps& pack, const std::function<void()>& whileMounted) {
    if (!FileExists(fileName)) {
        Log->Error("Can't open map file! (" + fileName + ")", LoadSource);
        return false;
    }
    Log->Status("Loading map file (" + fileName + ")", LoadSource);
    if (!Volumes) {
        Log->Error("No volume set to mount the map file in! (" + fileName + ")", LoadSource);
        return false;
    }
    try {
        Volumes->Mount(fileName, 1000, true);
    } catch (const std::exception& e) {
        Log->Error(std::string("Can't open map file! (") + fileName + ") " + e.what(), LoadSource);
        return false;
    }
    // The file mounted without throwing but is not among the volumes, so it is rejected as a pack.
    if (Volumes->IndexOfVolume(fileName) < 0) {
        Log->Error("Not a map pack! (" + fileName + ")", LoadSource);
        return false;
    }

    bool ok = true;
    try {
        if (auto info = Volumes->Open("info")) {
            ReadPackInfoLines(*info, pack.PackName, pack.PackAuthor);
        } else {
            Log->Error("Map pack without info entry! (" + fileName + ")", LoadSource);
            ok = false;
        }
        // Reads "001.mpp", "002.mpp", … until the first missing entry. With 001, 002 and 004
        // present, the pack holds two maps.
        for (int n = 0; ok; n++) {
            std::string name = MapEntryOf(n);
            if (!Volumes->IsExists(name)) break;
            auto map = std::make_unique<TXMap>();
            bool read = false;
            try {
                read = map->Load(name);
            } catch (const std::exception& e) {
                Log->Warning("Map " + name + " is unreadable: " + e.what(), LoadSource);
            }
            // The rules work on 20 x 13 cells; any other map ends the list,
            // like a missing number, so the maps before it keep their places.
            if (read && (map->Width() != MAP_COLUMNS || map->Height() != MAP_FILE_ROWS))
                Log->Warning("Map " + name + " is " + std::to_string(map->Width()) + " x " +
                                 std::to_string(map->Height()) + " cells, not 20 x 13; the pack ends before it.",
                             LoadSource);
            if (!read || map->Width() != MAP_COLUMNS || map->Height() != MAP_FILE_ROWS) break;
            pack.Maps.push_back(std::move(map));
        }
        if (ok && pack.Maps.empty()) {
            Log->Error("Map pack holds no maps! (" + fileName + ")", LoadSource);
            ok = false;
        }
        // The callback runs only after a successful read, while the pack is still mounted, so its
        // reads see the pack's own entries.
        if (ok && whileMounted) whileMounted();
    } catch (const std::exception& e) {
        Log->Error("Map pack is unreadable! (" + fileName + ") " + e.what(), LoadSource);
        ok = false;
    }
    Volumes->Unmount(fileName);
    // On failure the maps are dropped, but a name and author already read stay in pack.
    if (!ok) {
        pack.Maps.clear();
        return false;
    }
    Log->Status(std::to_string(pack.Maps.size()) + " maps loaded.", LoadSource);
    return true;
}

// Everything is read into locals first, so a failed load leaves the current pack untouched.
bool TPack::Load(const std::string& fileName) {
    TPackMaps maps;
    auto facts = std::make_shared<TBlockFacts>();
    std::vector<std::string> notes;
    bool ok = ReadPackMaps(fileName, maps, [&] {
        ReadBlockFacts(*facts);
        notes = ReadNotesEntries(maps.Maps.size());
    });
    if (!ok) return false;
    PackName = maps.PackName;
    PackAuthor = maps.PackAuthor;
    // The facts are set before the levels are added, so AddLevel gives each new level the new
    // facts.
    SetFacts(facts);
    Levels.clear();
    MapNotes.clear();
    for (size_t i = 0; i < maps.Maps.size(); i++) {
        auto level = std::make_unique<TLevel>();
        level->SetCells(*maps.Maps[i]);
        AddLevel(std::move(level));
        // AddLevel appended an empty note; here it is overwritten with the map's own notes.
        MapNotes.back() = i < notes.size() ? notes[i] : std::string();
    }
    return true;
}

void TPack::AddLevel(std::unique_ptr<TLevel> level) {
    level->SetFacts(BlockFacts);
    Levels.push_back(std::move(level));
    MapNotes.emplace_back();
}

void TPack::SetFacts(std::shared_ptr<const TBlockFacts> facts) {
    // A null argument gives an empty facts object, so BlockFacts is never null after this call.
    BlockFacts = facts ? std::move(facts) : std::make_shared<TBlockFacts>();
    for (auto& level : Levels) level->SetFacts(BlockFacts);
}

void TPack::StartMap(int index, unsigned seed, TRulesObserver* observer) {
    // An index out of range is ignored and leaves State as it was.
    if (index < 0 || index >= MapCount()) return;
    State = TMapState();
    State.Start(Level(index), seed, observer);
}

TEngineUnits::TEngineUnits() {
    RawPictureUnitStart();
    MyZStreamUnitStart();
    HuffmanUnitStart();
    CompressorUnitStart();
    VEV4HighLevelUnitStart();
    QVStreamUnitStart();
}

TEngineUnits::~TEngineUnits() {
    QVStreamUnitEnd();
    VEV4HighLevelUnitEnd();
    CompressorUnitEnd();
    HuffmanUnitEnd();
    MyZStreamUnitEnd();
}

// Mounts the first data file found. A place whose mount throws is skipped for the next, and if
// none is found nothing is mounted.
void MountGameDataBesideProgram() {
    // Beside the program, or where an installed game keeps it (../share/pebblewick).
    for (const char* place : {"", "../share/pebblewick/"}) {
        const std::string data = ExecutableFolder() + place + "Pebblewick.vev4";
        try {
            if (FileExists(data)) {
                Volumes->Mount(data, 100, true);
                return;
            }
        } catch (const std::exception&) {
        }
    }
}
