// VEV4 file directory: named entries in the chunks of a VEV4 archive. "RAWD"
// holds a name and the bytes as they are, "COMP" a name and a compressed stream
// (see Compressor.h), "LINK" a name and the position of another chunk, "FVER"
// two version texts (listed as the entry "*V", which cannot be opened).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VEV4LowLevel.h"

inline constexpr const char* VEV4MidLevelVersionGame = "1.10a";
inline constexpr const char* VEV4MidLevelVersionRepack = "1.08";

// One entry. Positions are absolute file positions.
struct TMAD4FileData {
    std::string Name;        // as stored (case preserved)
    int32_t DataPos = 0;     // first byte of the entry's data, just behind the name
    int32_t DataSize = 0;    // body size minus the name
    int32_t ChunkStart = 0;  // the chunk header
    int32_t LinkTarget = 0;  // "LINK": header position of the target chunk; 0 otherwise
};

class TMAD4MidLevel : public TMAD4LowLevel {
public:
    explicit TMAD4MidLevel(TMAD4Flavour flavour = TMAD4Flavour::Game);
    ~TMAD4MidLevel() override;

    void Mount(const std::string& fileName, bool readOnly) override;
    void Unmount() override;
    using TMAD4LowLevel::Add;

    // First entry whose name equals name, ignoring the case of A-Z; -1 if none.
    int IndexOf(const std::string& name) const;
    int IndexOfChunkStart(int32_t position) const;
    const TMAD4FileData* GetEntry(int index) const;
    int FileCount() const { return static_cast<int>(Files.size()); }
    bool Exists(const std::string& name) const { return IndexOf(name) != -1; }

    // The entry's bytes (decompressed for "COMP", a link followed once) in a new
    // stream at position 0; nullptr when there is no such readable entry. A
    // corrupt compressed body raises ECompressionError.
    std::unique_ptr<TStream> Open(const std::string& name);
    // Where the entry's bytes lie: name becomes the archive's file name, position
    // the data position (-1 when the entry is missing; then nothing else is
    // touched), size its byte count, compressed whether it is a "COMP" entry.
    void GetFileInfo(std::string& name, int32_t& position, bool& compressed, int32_t& size);

    // Compresses data with CompressionMode (and method unless FFFFFFFF) and
    // stores it under name, replacing an entry of that name. Returns the stored
    // size in hundredths of a percent of the data size (10000 for empty data),
    // or -1 when nothing was written (name longer than 255 bytes, archive not
    // writable).
    int32_t Add(const std::string& name, TStream& data, uint32_t method = 0xFFFFFFFF);
    // Frees the first entry of that name; true when one was removed.
    bool Delete(const std::string& name, bool inner = false);
    // Names of all entries whose chunk is still present, in directory order.
    std::vector<std::string> ListFiles() const;

    std::vector<TMAD4FileData> Files;
    int32_t CompressionMode = 1;
    uint32_t LastMethod = 0;
    std::string LastMethodName;
    std::string VersionText1, VersionText2;

private:
    void BuildDirectory();
    uint32_t ChunkTypeOf(const TMAD4FileData& entry) const;
};
