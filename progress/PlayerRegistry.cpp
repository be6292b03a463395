/*
 * Keeps players, level packs and per-pair blocks of progress bytes in memory, and stores them in a
 * "PREG" file of little-endian fields; it also reads the older "VEV4" archive form. Load reads the
 * whole file into a TContents through TRegReader, which checks every count and length. Only then
 * does Adopt move the contents into the registry and raise NextID above every ID in use. Any
 * failure puts the file aside under a ".bad" name. Save refuses what the 16-bit counts cannot
 * hold, writes and syncs a complete temporary file, and puts it in place of the old one. IDs come
 * from one counter shared by players and packs.
 */
#include "PlayerRegistry.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "Logger.h"
#include "Toolbox.h"
#include "VEV4MidLevel.h"

namespace {

const std::string SrcUnit = "PlayerRegistryUnit, TPlayerRegistry.";

// Names the method in log lines, e.g. Src("Save") gives "PlayerRegistryUnit,
// TPlayerRegistry.Save".
std::string Src(const char* method) { return SrcUnit + method; }

// A registry file whose contents cannot be trusted (counts or lengths that run
// past the end, a broken archive).
class ECorruptRegistry : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the little-endian fields of a registry file, checking every count and
// length against the bytes that are really there before using it.
class TRegReader {
public:
    // Where names the file or entry in error texts.
    TRegReader(TStream& stream, std::string where) : S(stream), Where(std::move(where)) {}

    // Throws ECorruptRegistry when fewer than count bytes are left, so a bad count never drives a
    // read past the end.
    void Need(int64_t count, const std::string& what) {
        if (count > S.Remaining())
            throw ECorruptRegistry(Where + " ends inside " + what + " (" + std::to_string(count) +
                                   " bytes needed, " + std::to_string(S.Remaining()) + " left)");
    }
    int32_t I32(const std::string& what) {
        Need(4, what);
        return S.ReadI32();
    }
    uint16_t U16(const std::string& what) {
        Need(2, what);
        return S.ReadU16();
    }
    std::string Text(const std::string& what) {
        // A text is a 16-bit length followed by that many bytes, so it is at most 65535 bytes
        // long. A length of 0 gives an empty string without any read.
        const uint16_t n = U16("the length of " + what);
        Need(n, what);
        std::string text(n, '\0');
        if (n > 0) S.ReadBuffer(text.data(), n);
        return text;
    }
    TStream& Stream() { return S; }

private:
    TStream& S;
    std::string Where;
};

// Example: Nth("player", 0, 3) gives "player 1 of 3".
std::string Nth(const char* kind, int i, int count) {
    return std::string(kind) + " " + std::to_string(i + 1) + " of " + std::to_string(count);
}

// Makes the folder entry of a renamed file durable; failures only cost durability.
void SyncFolderOf(const std::string& fileName) {
    // A file name without a folder part means the current folder.
    std::string folder = ExtractFilePath(fileName);
    if (folder.empty()) folder = ".";
    // O_DIRECTORY makes open fail on anything but a folder, and then nothing is synced.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Everything one file holds, read completely before any of it joins the registry.
struct TPlayerRegistry::TContents {
    // Stays 0 unless the file gives a value, which covers a VEV4 archive without its next-ID
    // entry.
    int32_t NextID = 0;
    std::vector<std::unique_ptr<TPlayerData>> Players;
    std::vector<std::unique_ptr<TLevelPackData>> LevelPacks;
    std::vector<std::unique_ptr<TProgressData>> Datas;
};

// ------------------------------------------------------------------- lookups

TPlayerData* TPlayerRegistry::FindPlayer(const std::string& name) {
    // Names match ignoring letter case, and the first match wins.
    for (auto& p : Players)
        if (SameText(p->Name, name)) return p.get();
    return nullptr;
}

TLevelPackData* TPlayerRegistry::FindLevelPack(const std::string& name) {
    for (auto& l : LevelPacks)
        if (SameText(l->Name, name)) return l.get();
    return nullptr;
}

// -1 stands for no such player; IDs from NewID start at 0 and count upward.
int32_t TPlayerRegistry::GetPlayerID(const std::string& name) {
    TPlayerData* p = FindPlayer(name);
    return p ? p->ID : -1;
}

int32_t TPlayerRegistry::GetLevelPackID(const std::string& name) {
    TLevelPackData* l = FindLevelPack(name);
    return l ? l->ID : -1;
}

// Progress records are keyed by the ID pair, not by names, so renaming a player keeps that
// player's progress.
TProgressData* TPlayerRegistry::FindData(int32_t playerID, int32_t levelPackID) {
    for (auto& d : Datas)
        if (d->PlayerID == playerID && d->LevelPackID == levelPackID) return d.get();
    return nullptr;
}

// Post-increment hands out the current value, so the first ID of an empty registry is 0.
int32_t TPlayerRegistry::NewID() { return NextID++; }

// ------------------------------------------------------------ players, packs

// The file holds at most 65535 records of a kind and names of at most 65535
// bytes, and IDs must not run out: anything beyond is refused before it is added.
bool TPlayerRegistry::CanAddRecord(size_t count, const std::string& name, const std::string& what) {
    std::string why;
    // count is the number already held, so a list never grows beyond MaxRecords.
    if (count >= MaxRecords)
        why = "the registry already holds " + std::to_string(MaxRecords) + " of them";
    else if (name.size() > MaxNameLength)
        why = "a text is longer than " + std::to_string(MaxNameLength) + " bytes";
    else if (NextID < 0 || NextID == INT32_MAX)
        why = "no IDs are left";
    if (why.empty()) return true;
    // The log source follows what: "player" gives AddPlayer, and anything else gives AddLevelPack.
    Log->Warning("Cannot add " + what + ": " + why + ".", Src(what == "player" ? "AddPlayer" : "AddLevelPack"));
    return false;
}

bool TPlayerRegistry::AddPlayer(const std::string& name) { return AddPlayer(name, ""); }

bool TPlayerRegistry::AddPlayer(const std::string& name, const std::string& extra) {
    if (Verbose) Log->Status("Addplayer('" + name + "','" + extra + "')", Src("AddPlayer"));
    if (FindPlayer(name)) {
        if (Verbose) Log->Warning("AddPlayer failed.", Src("AddPlayer"));
        return false;
    }
    // Only the longer of name and extra is checked against MaxNameLength, which covers both.
    if (!CanAddRecord(Players.size(), name.size() >= extra.size() ? name : extra, "player")) return false;
    auto p = std::make_unique<TPlayerData>();
    p->ID = NewID();
    p->Name = name;
    p->Extra = extra;
    // The ID is copied before the move, since p is empty after it.
    const int32_t id = p->ID;
    Players.push_back(std::move(p));
    if (Verbose) Log->Status("Player added. ID=" + std::to_string(id), Src("AddPlayer"));
    return true;
}

bool TPlayerRegistry::DeletePlayer(const std::string& name) {
    // Progress records of the player stay; the ID is never handed out again.
    auto it = std::find_if(Players.begin(), Players.end(), [&](auto& p) { return SameText(p->Name, name); });
    if (it == Players.end()) return false;
    // The player's progress records stay in Datas and are still written by Save.
    Players.erase(it);
    return true;
}

int TPlayerRegistry::PlayerCount() { return static_cast<int>(Players.size()); }

bool TPlayerRegistry::GetPlayerName(int index, std::string& name) {
    if (index < 0 || index >= PlayerCount()) return false;
    name = Players[static_cast<size_t>(index)]->Name;
    return true;
}

bool TPlayerRegistry::RenamePlayer(int index, const std::string& newName) {
    if (index < 0 || index >= PlayerCount()) return false;
    if (newName.size() > MaxNameLength) {
        Log->Warning("Cannot rename the player: the name is longer than " + std::to_string(MaxNameLength) +
                         " bytes.",
                     Src("RenamePlayer"));
        return false;
    }
    // Names stay unique: another player's name (in any letter case) is refused.
    TPlayerData* self = Players[static_cast<size_t>(index)].get();
    for (auto& p : Players) {
        if (p.get() != self && SameText(p->Name, newName)) {
            Log->Warning("Cannot rename the player: the name '" + newName + "' is taken.", Src("RenamePlayer"));
            return false;
        }
    }
    self->Name = newName;
    return true;
}

bool TPlayerRegistry::AddLevelPack(const std::string& name) {
    // A name already present in any letter case is refused.
    if (FindLevelPack(name)) return false;
    if (!CanAddRecord(LevelPacks.size(), name, "level pack")) return false;
    auto l = std::make_unique<TLevelPackData>();
    l->ID = NewID();
    l->Name = name;
    LevelPacks.push_back(std::move(l));
    return true;
}

bool TPlayerRegistry::DeleteLevelPack(const std::string& name) {
    auto it = std::find_if(LevelPacks.begin(), LevelPacks.end(), [&](auto& l) { return SameText(l->Name, name); });
    if (it == LevelPacks.end()) return false;
    // As with players, the pack's progress records stay.
    LevelPacks.erase(it);
    return true;
}

// ------------------------------------------------------------- progress bytes

bool TPlayerRegistry::WriteData(const std::string& player, const std::string& levelPack, int32_t position,
                                int32_t count, const void* bytes) {
    const std::string src = Src("WriteData");
    if (Verbose)
        Log->Status("WriteData('" + player + "','" + levelPack + "'," + std::to_string(position) + "," +
                        std::to_string(count) + ")",
                    src);
    // Blocks are stored with a signed 32-bit length, so they never reach past that.
    if (position < 0 || count < 0 || int64_t(position) + count > INT32_MAX || (count > 0 && !bytes)) {
        // Example: position 2147483647 with count 1 sums past INT32_MAX and is refused.
        Log->Warning("Invalid position or count. (" + player + ", " + levelPack + ")", src);
        return false;
    }
    const int32_t playerID = GetPlayerID(player);
    // An unknown player or pack returns false without a warning, unlike in ReadData.
    if (playerID == -1) return false;
    if (Verbose) Log->Status("PlayerID=" + std::to_string(playerID), src);
    const int32_t packID = GetLevelPackID(levelPack);
    if (packID == -1) return false;
    if (Verbose) Log->Status("LevelPackID=" + std::to_string(packID), src);

    TProgressData* data = FindData(playerID, packID);
    if (!data) {
        // Only a new record counts against MaxRecords; writes to an existing pair always go on.
        if (Datas.size() >= MaxRecords) {
            Log->Warning("Cannot add a data record: the registry already holds " + std::to_string(MaxRecords) +
                             " of them.",
                         src);
            return false;
        }
        if (Verbose) Log->Status("No data record for this combination, creating a new one.", src);
        auto d = std::make_unique<TProgressData>();
        d->PlayerID = playerID;
        d->LevelPackID = packID;
        data = d.get();
        Datas.push_back(std::move(d));
    }
    const int64_t size = data->Data.Size();
    if (Verbose) Log->Status("Data current size: " + std::to_string(size), src);
    // Writing past the end first pads the block with zeros up to position. Example: size 2 and
    // position 5 add three zero bytes.
    if (size < position) {
        if (Verbose) Log->Status("Padding with " + std::to_string(position - size) + " bytes of zeroes.", src);
        data->Data.SetSize(position);
    }
    if (Verbose) Log->Status("Writing data.", src);
    data->Data.SetPosition(position);
    // A count of 0 still creates the record and pads the block, but writes no bytes.
    if (count > 0) data->Data.WriteBuffer(bytes, count);
    if (Verbose) Log->Status("Data size after writing: " + std::to_string(data->Data.Size()), src);
    return true;
}

bool TPlayerRegistry::ReadData(const std::string& player, const std::string& levelPack, int32_t position,
                               int32_t count, void* bytes) {
    const std::string src = Src("ReadData");
    const std::string pair = player + ", " + levelPack + ")";
    if (position < 0 || count < 0 || int64_t(position) + count > INT32_MAX || (count > 0 && !bytes)) {
        Log->Warning("Invalid position or count. (" + pair, src);
        return false;
    }
    const int32_t playerID = GetPlayerID(player);
    if (playerID == -1) {
        Log->Warning("Player not found. (" + pair, src);
        return false;
    }
    const int32_t packID = GetLevelPackID(levelPack);
    if (packID == -1) {
        Log->Warning("LevelPack not found. (" + pair, src);
        return false;
    }
    TProgressData* data = FindData(playerID, packID);
    if (!data) {
        Log->Warning("Data record not found. (" + pair, src);
        return false;
    }
    // Bytes past the stored ones are zeros; the block grows to cover them.
    if (data->Data.Size() < int64_t(position) + count) data->Data.SetSize(int64_t(position) + count);
    data->Data.SetPosition(position);
    if (count > 0) data->Data.ReadBuffer(bytes, count);
    return true;
}

bool TPlayerRegistry::ClearData(const std::string& player, const std::string& levelPack) {
    const int32_t playerID = GetPlayerID(player);
    const int32_t packID = GetLevelPackID(levelPack);
    if (playerID == -1 || packID == -1) return false;
    TProgressData* data = FindData(playerID, packID);
    if (!data) return false;
    // Clear empties the block but keeps the record, so ReadData still finds the pair.
    data->Data.Clear();
    return true;
}

// ------------------------------------------------------------------------ save

bool TPlayerRegistry::ReplaceSavedFile(const std::string& tempName, const std::string& fileName) {
    // The single step of Save that moves the finished temporary file over the old one.
    return ReplaceFile(tempName, fileName);
}

bool TPlayerRegistry::Save(const std::string& fileName) {
    const std::string src = Src("Save");
    // SetAside sets KeptFile when it could not move a damaged file, and saving over that file
    // would destroy it. Only that name is refused; other names still save.
    if (!KeptFile.empty() && KeptFile == fileName) {
        Log->Error("Registry not saved: the damaged file could not be put aside and is kept! (" + fileName + ")",
                   src);
        return false;
    }
    // Anything the 16-bit counts and lengths cannot hold is refused rather than
    // written cut short.
    bool fits = Players.size() <= MaxRecords && LevelPacks.size() <= MaxRecords && Datas.size() <= MaxRecords;
    // fits stays false once any check fails, and && skips the checks after that.
    for (auto& p : Players) fits = fits && p->Name.size() <= MaxNameLength && p->Extra.size() <= MaxNameLength;
    for (auto& l : LevelPacks) fits = fits && l->Name.size() <= MaxNameLength;
    for (auto& d : Datas) fits = fits && d->Data.Size() <= INT32_MAX;
    if (!fits) {
        Log->Error("Registry too large for its file format, not saved! (" + fileName + ")", src);
        return false;
    }

    TMemoryStream out;
    // The layout ReadPREG expects: the tag, the next ID, then counted lists of players (ID, name,
    // extra), level packs (ID, name) and data records (player ID, pack ID, byte count, bytes).
    out.WriteString("PREG");
    out.WriteI32(NextID);
    out.WriteU16(static_cast<uint16_t>(Players.size()));
    for (auto& p : Players) {
        out.WriteI32(p->ID);
        out.WriteU16(static_cast<uint16_t>(p->Name.size()));
        out.WriteString(p->Name);
        out.WriteU16(static_cast<uint16_t>(p->Extra.size()));
        out.WriteString(p->Extra);
    }
    out.WriteU16(static_cast<uint16_t>(LevelPacks.size()));
    for (auto& l : LevelPacks) {
        out.WriteI32(l->ID);
        out.WriteU16(static_cast<uint16_t>(l->Name.size()));
        out.WriteString(l->Name);
    }
    out.WriteU16(static_cast<uint16_t>(Datas.size()));
    for (auto& d : Datas) {
        // Trailing zero bytes are not stored; reading pads them back.
        const auto& bytes = d->Data.Bytes();
        size_t k = bytes.size();
        while (k > 0 && bytes[k - 1] == 0) --k;
        out.WriteI32(d->PlayerID);
        out.WriteI32(d->LevelPackID);
        out.WriteI32(static_cast<int32_t>(k));
        if (k > 0) out.WriteBuffer(bytes.data(), static_cast<int64_t>(k));
    }

    // The new file is complete and on the disk before it replaces the old one,
    // so a crash or a full disk keeps the last good registry.
    const std::string temp = fileName + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
        const auto& bytes = out.Bytes();
        // Each later step runs even after an earlier one failed, so the file is always closed, and
        // ok holds false once any step failed.
        ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        ok = std::fflush(f) == 0 && ok;
        // fsync puts the bytes on the disk before the rename, so the file that replaces the old
        // one is never half written.
        ok = ::fsync(fileno(f)) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        // A failed temporary file is removed, so no partial copy stays beside the registry.
        if (!ok) std::remove(temp.c_str());
    }
    if (!ok) {
        Log->Error("Cannot write the registry file! (" + fileName + ": " + std::strerror(errno) + ")", src);
        return false;
    }
    if (!ReplaceSavedFile(temp, fileName)) {
        Log->Error("Cannot replace the registry file! (" + fileName + ")", src);
        return false;
    }
    // Makes the rename itself durable; a failure here does not fail the save.
    SyncFolderOf(fileName);
    return true;
}

// ------------------------------------------------------------------------ load

namespace {

void ReadPlayers(TRegReader& r, std::vector<std::unique_ptr<TPlayerData>>& into) {
    // Counts are 16-bit, so each list holds at most 65535 records; the fields of a record are read
    // in the order Save writes them.
    const int count = r.U16("the player count");
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<TPlayerData>();
        p->ID = r.I32(Nth("player", i, count));
        p->Name = r.Text("the name of " + Nth("player", i, count));
        p->Extra = r.Text("the extra text of " + Nth("player", i, count));
        into.push_back(std::move(p));
    }
}

void ReadLevelPacks(TRegReader& r, std::vector<std::unique_ptr<TLevelPackData>>& into) {
    const int count = r.U16("the level pack count");
    for (int i = 0; i < count; ++i) {
        auto l = std::make_unique<TLevelPackData>();
        l->ID = r.I32(Nth("level pack", i, count));
        l->Name = r.Text("the name of " + Nth("level pack", i, count));
        into.push_back(std::move(l));
    }
}

void ReadDatas(TRegReader& r, std::vector<std::unique_ptr<TProgressData>>& into) {
    const int count = r.U16("the data record count");
    for (int i = 0; i < count; ++i) {
        auto d = std::make_unique<TProgressData>();
        d->PlayerID = r.I32(Nth("data record", i, count));
        d->LevelPackID = r.I32(Nth("data record", i, count));
        const int32_t k = r.I32(Nth("data record", i, count));
        if (k > 0) {  // 0 or less is an empty block
            // Need makes sure the declared bytes are really there before they are copied.
            r.Need(k, "the bytes of " + Nth("data record", i, count));
            d->Data.CopyFrom(r.Stream(), k);
            // The position goes back to 0, so the block is ready to be read from its start.
            d->Data.SetPosition(0);
        }
        into.push_back(std::move(d));
    }
}

}  // namespace

void TPlayerRegistry::ReadPREG(TStream& s, TContents& into) {
    TRegReader r(s, "the file");
    s.SetPosition(4);  // behind "PREG"
    into.NextID = r.I32("the next ID");
    ReadPlayers(r, into.Players);
    ReadLevelPacks(r, into.LevelPacks);
    ReadDatas(r, into.Datas);
}

void TPlayerRegistry::ReadVEV4(const std::string& fileName, TContents& into) {
    // The VEV4 form is read from the file by name through the archive, not from the bytes Load
    // already holds.
    TMAD4MidLevel archive;
    archive.Mount(fileName, true);
    if (!archive.Mounted) throw ECorruptRegistry("the archive cannot be mounted");
    // A damaged chunk list may have lost entries: half a registry is not taken.
    if (archive.Damaged) throw ECorruptRegistry("the archive is damaged");
    // Each entry is optional: a missing one means next ID 0 or an empty list.
    auto read = [&](const std::string& name, auto reader) {
        if (!archive.Exists(name)) return;
        std::unique_ptr<TStream> entry = archive.Open(name);
        if (!entry) throw ECorruptRegistry("the entry \"" + name + "\" cannot be read");
        TRegReader r(*entry, "the entry \"" + name + "\"");
        reader(r);
    };
    read("nextid.dat", [&](TRegReader& r) { into.NextID = r.I32("the next ID"); });
    read("players.dat", [&](TRegReader& r) { ReadPlayers(r, into.Players); });
    read("levelpacks.dat", [&](TRegReader& r) { ReadLevelPacks(r, into.LevelPacks); });
    read("datas.dat", [&](TRegReader& r) { ReadDatas(r, into.Datas); });
    archive.Unmount();
}

// Appends to what the registry already holds rather than replacing it.
void TPlayerRegistry::Adopt(TContents& contents) {
    for (auto& p : contents.Players) Players.push_back(std::move(p));
    for (auto& l : contents.LevelPacks) LevelPacks.push_back(std::move(l));
    for (auto& d : contents.Datas) Datas.push_back(std::move(d));
    NextID = contents.NextID;
    // A next ID at or below an ID in use would hand that ID out again, and a
    // new player would inherit someone else's progress: keep it above them all.
    int64_t highest = -1;
    for (auto& p : Players) highest = std::max<int64_t>(highest, p->ID);
    for (auto& l : LevelPacks) highest = std::max<int64_t>(highest, l->ID);
    // Data records count too, since their IDs may name players or packs already deleted.
    for (auto& d : Datas) highest = std::max<int64_t>(highest, std::max(d->PlayerID, d->LevelPackID));
    // Capped at INT32_MAX, where CanAddRecord then refuses new records. Example: IDs 0, 3 and 7
    // with a stored next ID of 5 give needed = 8, so NextID becomes 8.
    const int64_t needed = std::min<int64_t>(highest + 1, INT32_MAX);
    if (NextID < needed) {
        Log->Warning("Next ID " + std::to_string(NextID) + " is already in use, raised to " +
                         std::to_string(needed) + ".",
                     Src("Load"));
        NextID = static_cast<int32_t>(needed);
    }
}

void TPlayerRegistry::SetAside(const std::string& fileName, const std::string& reason) {
    const std::string src = Src("Load");
    if (!reason.empty()) Log->Error("Damaged registry file! (" + fileName + ": " + reason + ")", src);
    // Never overwrite an earlier damaged file: the first free name is taken.
    std::string bad = fileName + ".bad";
    // Tries fileName.bad, then .bad2 up to .bad999. When all of these are taken, no rename is
    // tried.
    for (int n = 2; FileExists(bad) && n < 1000; ++n) bad = fileName + ".bad" + std::to_string(n);
    std::error_code ec;
    if (FileExists(bad))
        ec = std::make_error_code(std::errc::file_exists);
    else
        std::filesystem::rename(fileName, bad, ec);
    // A file still at the old name after a rename without error also counts as a failure.
    if (ec || FileExists(fileName)) {
        Log->Error("Cannot put the damaged registry file aside! (" + fileName + ": " + ec.message() + ")", src);
        // It stays where it is, and no save may replace it.
        KeptFile = fileName;
        return;
    }
    // Records where the damaged file went; Load clears it at its start.
    BadFileName = bad;
    Log->Warning("Damaged registry file kept as " + bad + "; starting with an empty registry.", src);
}

bool TPlayerRegistry::Load(const std::string& fileName) {
    const std::string src = Src("Load");
    BadFileName.clear();
    // A missing file returns false with no log line and leaves the registry as it is.
    if (!FileExists(fileName)) return false;
    TMemoryStream file;
    try {
        // The whole file is read into memory, and the PREG form is parsed from this copy.
        file.LoadFromFile(fileName);
    } catch (const EStreamError& e) {
        // Unreadable (not damaged): left where it is.
        Log->Error("Cannot read the registry file! (" + fileName + ": " + e.what() + ")", src);
        return false;
    }
    // Fewer than 4 bytes cannot hold the tag, so the file counts as damaged.
    if (file.Size() < 4) {
        SetAside(fileName, "shorter than its 4-byte format tag");
        return false;
    }
    const std::string magic(reinterpret_cast<const char*>(file.Memory()), 4);
    TContents contents;
    try {
        if (magic == "PREG") {
            ReadPREG(file, contents);
        } else if (magic == "VEV4") {
            ReadVEV4(fileName, contents);
        } else {
            Log->Error("Unknown file format! (FourCC=\"" + magic + "\")", src);
            // The error is already logged above, hence the empty reason.
            SetAside(fileName, "");
            return false;
        }
    } catch (const std::exception& e) {
        // Counts or lengths that run past the end, or an archive that breaks
        // while being read: nothing of the file is taken.
        SetAside(fileName, e.what());
        return false;
    }
    // Reached only when every part of the file was read.
    Adopt(contents);
    return true;
}
