// VEV4 volumes: mounted archives searched by priority.
#include "VEV4HighLevel.h"

#include "Logger.h"
#include "Toolbox.h"

TMAD4HighLevel* Volumes = nullptr;

void TMAD4HighLevel::Mount(const std::string& fileName, int32_t priority, bool readOnly) {
    // Each volume is a Game-flavour mid-level archive. On any nonzero Status the function returns
    // before insertion, and the unique_ptr destroys the archive.
    auto archive = std::make_unique<TMAD4MidLevel>(TMAD4Flavour::Game);
    archive->Mount(fileName, readOnly);
    if (archive->Status != 0) return;
    // The new volume goes before the first one whose priority is not higher, so it leads among
    // equals. With priorities 10, 5, 5, a new 5 goes at index 1.
    size_t at = 0;
    while (at < Volumes.size() && Volumes[at].Priority > priority) ++at;
    Volumes.insert(Volumes.begin() + static_cast<std::ptrdiff_t>(at),
                   TMAD4VolumeData{fileName, priority, std::move(archive)});
    // The listing is logged after every successful mount.
    ListVolumes();
}

void TMAD4HighLevel::Unmount(const std::string& fileName) {
    const int i = IndexOfVolume(fileName);
    if (i < 0) return;
    // Take the volume out of the set first, so that a failing unmount still
    // leaves the set consistent.
    std::unique_ptr<TMAD4MidLevel> archive = std::move(Volumes[static_cast<size_t>(i)].Archive);
    Volumes.erase(Volumes.begin() + i);
    // If this Unmount throws, the volume has already left the set, and the archive is destroyed as
    // the exception leaves.
    archive->Unmount();
}

int TMAD4HighLevel::IndexOfVolume(const std::string& fileName) const {
    for (size_t i = 0; i < Volumes.size(); ++i)
        if (SameText(Volumes[i].FileName, fileName)) return static_cast<int>(i);
    return -1;
}

std::string TMAD4HighLevel::NormalizeName(const std::string& entryName) {
    // Only one rule applies per name: "\..\a" becomes "..\a", while "..\..\a" becomes "a".
    if (!entryName.empty() && entryName[0] == '\\') return entryName.substr(1);
    size_t from = 0;
    while (entryName.compare(from, 3, "..\\") == 0) from += 3;
    return entryName.substr(from);
}

std::unique_ptr<TStream> TMAD4HighLevel::Open(const std::string& entryName) {
    if (entryName.empty()) return nullptr;
    const std::string name = NormalizeName(entryName);
    // Volumes is kept in search order, so the highest-priority volume that holds the entry
    // supplies it.
    for (TMAD4VolumeData& volume : Volumes)
        if (volume.Archive->Exists(name)) return volume.Archive->Open(name);
    return nullptr;
}

bool TMAD4HighLevel::IsExists(const std::string& entryName) {
    if (entryName.empty()) return false;
    const std::string name = NormalizeName(entryName);
    // Each lookup is logged at debug level here; Open looks up without logging.
    Log->Debug("Looking for " + name, "VEV4HighLevelUnit, TMAD4HighLevel.IsExists");
    for (TMAD4VolumeData& volume : Volumes)
        if (volume.Archive->Exists(name)) return true;
    return false;
}

// Unlike Open and IsExists, the name is not normalized and is not checked for empty.
void TMAD4HighLevel::GetFileInfo(std::string& name, int32_t& position, bool& compressed, int32_t& size) {
    for (TMAD4VolumeData& volume : Volumes)
        if (volume.Archive->Exists(name)) {
            volume.Archive->GetFileInfo(name, position, compressed, size);
            return;
        }
}

void TMAD4HighLevel::ListVolumes() {
    Log->WriteLine("----== VEV4 High Level - Volume listing ==----");
    Log->WriteLine("Number of volumes mounted: " + std::to_string(Volumes.size()));
    // Volumes are numbered from 1, with the number and the priority padded to width 3.
    for (size_t i = 0; i < Volumes.size(); ++i)
        Log->WriteLine(IntToStrPad(static_cast<long long>(i + 1), 3, ' ') + ". (" +
                       IntToStrPad(Volumes[i].Priority, 3, ' ') + ") " + Volumes[i].FileName);
    Log->WriteLine("- -- --- --- Volume listing ends. --- --- -- -");
}

void VEV4HighLevelUnitStart() {
    // The set is created only once; a second start keeps the existing one.
    if (!Volumes) Volumes = new TMAD4HighLevel();
}

void VEV4HighLevelUnitEnd() {
    delete Volumes;
    Volumes = nullptr;
}
