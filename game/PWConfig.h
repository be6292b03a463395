// PWConfigUnit: the two volume settings kept between runs in "Pebblewick.cfg"
// (8 bytes: music volume, then sound volume, each a little-endian IEEE single)
// and the names of the game's own files in the working folder.
#pragma once

#include <string>

// The game's files, relative to the working folder.
extern const char* const ConfigFileName;    // "Pebblewick.cfg"
extern const char* const RegistryFileName;  // "Pebblewick.vmu"

class TConfig {
public:
    // Reads fileName through the stream opener; full volume for both when it
    // is missing, shorter than 8 bytes or holds a value that is not a number.
    explicit TConfig(const std::string& fileName = ConfigFileName);
    // Writes the file (see Save).
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    // Writes both volumes to the file in the working folder, through a
    // temporary file beside it, so a crash never leaves half a file.
    bool Save() const;

    float SoundVolume = 1.0f;
    float MusicVolume = 1.0f;
    std::string FileName;
};

// The game's configuration: created by ConfigUnitStart (which reads the file),
// freed by ConfigUnitEnd (which writes it).
extern TConfig* Config;
void ConfigUnitStart();
void ConfigUnitEnd();
