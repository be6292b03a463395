// VEV4 volumes: several mounted archives searched together by entry name, in
// order of descending priority (among equal priorities the newest first).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VEV4MidLevel.h"

inline constexpr const char* VEV4HighLevelVersion = "1.05";

struct TMAD4VolumeData {
    std::string FileName;  // as given to Mount; also the name Unmount takes
    int32_t Priority = 0;
    std::unique_ptr<TMAD4MidLevel> Archive;
};

class TMAD4HighLevel {
public:
    TMAD4HighLevel() = default;
    ~TMAD4HighLevel() = default;
    TMAD4HighLevel(const TMAD4HighLevel&) = delete;
    TMAD4HighLevel& operator=(const TMAD4HighLevel&) = delete;

    // Mounts fileName; a file that is not a VEV4 archive is not added. A file
    // that cannot be opened raises EStreamError.
    void Mount(const std::string& fileName, int32_t priority, bool readOnly);
    void Unmount(const std::string& fileName);
    int IndexOfVolume(const std::string& fileName) const;

    // The entry's contents from the first volume that has it; nullptr if none.
    std::unique_ptr<TStream> Open(const std::string& entryName);
    bool IsExists(const std::string& entryName);
    // As TMAD4MidLevel::GetFileInfo on the first volume that has the (unchanged)
    // name; when none has it nothing is touched.
    void GetFileInfo(std::string& name, int32_t& position, bool& compressed, int32_t& size);
    // Writes the volume listing to the log.
    void ListVolumes();

    // Drops one leading backslash, or else every leading "..\".
    static std::string NormalizeName(const std::string& entryName);

    std::vector<TMAD4VolumeData> Volumes;  // in search order
};

// The program's volume set.
extern TMAD4HighLevel* Volumes;
void VEV4HighLevelUnitStart();
void VEV4HighLevelUnitEnd();
