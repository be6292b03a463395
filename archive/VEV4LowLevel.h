// VEV4 chunk container: an archive file is the magic "VEV4" (or "MADU"), a
// 32-bit header length, then a gapless run of chunks (FourCC, 32-bit body size,
// body), ending with the trailer chunk "ENDS" whose body is the archive length.
// TMAD4LowLevel mounts such a file, lists its chunks, adds chunks (reusing free
// "NULL" chunks where they fit), frees chunks and keeps the trailer up to date.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Stream.h"

// The two copies of the archive units: the game's (reads, logs chunk names in
// letters) and the repack tool's (also writes entries, logs chunk types in hex).
enum class TMAD4Flavour { Game, Repack };

// Unit versions of the two copies.
inline constexpr const char* VEV4LowLevelVersionGame = "1.10a";
inline constexpr const char* VEV4LowLevelVersionRepack = "1.07";

// A FourCC in reading order as a little-endian 32-bit value ("COMP" = 0x504D4F43).
constexpr uint32_t MakeFourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
inline constexpr uint32_t FourCC_VEV4 = MakeFourCC("VEV4");
inline constexpr uint32_t FourCC_MADU = MakeFourCC("MADU");
inline constexpr uint32_t FourCC_ENDS = MakeFourCC("ENDS");
inline constexpr uint32_t FourCC_NULL = MakeFourCC("NULL");
inline constexpr uint32_t FourCC_COMP = MakeFourCC("COMP");
inline constexpr uint32_t FourCC_RAWD = MakeFourCC("RAWD");
inline constexpr uint32_t FourCC_LINK = MakeFourCC("LINK");
inline constexpr uint32_t FourCC_FVER = MakeFourCC("FVER");

// The four characters of a FourCC (bytes outside printable ASCII shown as '?').
std::string FourCCText(uint32_t fourCC);

// One chunk of the mounted file. Start is the absolute file position of the
// chunk's 8-byte header.
struct TMAD4ChunkData {
    uint32_t FourCC = 0;
    int32_t Size = 0;
    int32_t Start = 0;
};

class TMAD4LowLevel {
public:
    explicit TMAD4LowLevel(TMAD4Flavour flavour = TMAD4Flavour::Game);
    virtual ~TMAD4LowLevel();
    TMAD4LowLevel(const TMAD4LowLevel&) = delete;
    TMAD4LowLevel& operator=(const TMAD4LowLevel&) = delete;

    // Opens fileName (creating the empty 20-byte archive when it does not exist).
    // Afterwards Status is 0 and Mounted true, or Status 2 when the file is not a
    // VEV4 archive. A file that cannot be opened raises EStreamError.
    virtual void Mount(const std::string& fileName, bool readOnly);
    // Writes the trailer, merges neighbouring free chunks and closes the file
    // (a read-only mount writes nothing).
    virtual void Unmount();
    // Writes a chunk of the whole data stream; returns its start or -1.
    virtual int32_t Add(uint32_t fourCC, TStream& data);
    // Untyped add: always refused (-1 for "NULL"/"ENDS", otherwise 0).
    virtual int32_t Add(uint32_t fourCC, const void* block, int32_t size);

    // Reads the chunk header at position and leaves the stream at the next chunk.
    TMAD4ChunkData ReadChunkData(int64_t position);
    void WriteTrailer();
    void WriteNull(int32_t start, int32_t size);
    void CombineNulls();
    // Turns the chunk starting at start into zero-filled free space.
    void DeleteChunk(int32_t start);
    // A new read-only stream on the archive file positioned at the body of the
    // chunk that starts at start (bodySize receives its size); nullptr if none.
    std::unique_ptr<TStream> OpenChunk(int32_t start, int32_t& bodySize);
    int IndexOfStart(int32_t start) const;
    // nullptr when index is outside the list.
    const TMAD4ChunkData* GetChunk(int index) const;
    int ChunkCount() const { return static_cast<int>(Chunks.size()); }

    TMAD4Flavour Flavour;
    bool Mounted = false;
    std::string FileName;
    std::unique_ptr<TFileStream> Stream;
    std::vector<TMAD4ChunkData> Chunks;
    int32_t Status = -1;  // -1 not mounted, 0 mounted, 2 not a VEV4 archive
    bool IsMADU = false;
    int32_t BaseOffset = 0;
    bool ReadOnly = true;
    // Set when the chunk scan met a chunk that does not fit in the file (or bytes
    // that form no chunk): the sound chunks before it stay readable, but the
    // archive is never written to, so nothing behind the damage is lost.
    bool Damaged = false;

protected:
    bool Writable() const { return Mounted && !ReadOnly && !Damaged; }
    // Appends a fresh trailer at the end of the file and records it.
    void AppendTrailer();
    void WriteHeaderLength();
    void CloseArchive();
};

// True when another file (the game's executable) carries an archive appended
// to it, found through the trailer at its end; false for a plain archive and
// for a file that cannot be read.
bool HasAppendedArchive(const std::string& fileName);

// The unit's 4096-byte zero block used by WriteNull lives for the whole program;
// these exist for the start-up sequence and do nothing else.
void VEV4LowLevelUnitStart();
void VEV4LowLevelUnitEnd();
