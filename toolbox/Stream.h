// Byte streams: the one stream interface every reader and writer of the system
// works with, plus a growable memory stream and a file stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by ReadBuffer/WriteBuffer when not all bytes could be moved, and by
// TFileStream when a file cannot be opened.
class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { Begin, Current, End };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position. Seeking before 0 clamps to 0.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size() = 0;
    // Grows (zero-filled) or cuts the stream; the position is kept but not past the end.
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::Begin); }
    int64_t Remaining() { return Size() - Position(); }

    // All-or-nothing forms: raise EStreamError on a short read or write.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);

    // Copies count bytes from source's current position; count 0 copies the whole
    // source from position 0. Returns the number of bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian helpers (all-or-nothing).
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    void WriteU8(uint8_t v);
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }

    // The whole stream from position 0 (position is left at the end).
    std::vector<uint8_t> ReadAll();
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : Data(std::move(bytes)) {}
    TMemoryStream(const void* bytes, size_t count);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(Data.size()); }
    void SetSize(int64_t newSize) override;

    void Clear() { Data.clear(); Pos = 0; }
    uint8_t* Memory() { return Data.data(); }
    const std::vector<uint8_t>& Bytes() const { return Data; }
    std::vector<uint8_t>& Bytes() { return Data; }

    void LoadFromFile(const std::string& fileName);  // raises EStreamError
    void SaveToFile(const std::string& fileName);    // replaces the file safely (temp + rename)

private:
    std::vector<uint8_t> Data;
    int64_t Pos = 0;
};

class TFileStream : public TStream {
public:
    enum class TMode {
        OpenRead,       // existing file, read only
        OpenReadWrite,  // existing file, read and write
        Create          // new empty file (replaces an existing one), read and write
    };
    // Raises EStreamError("Cannot open file \"name\"") on failure.
    TFileStream(const std::string& fileName, TMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t newSize) override;

    // Pushes written bytes to the operating system (and to the disk with sync).
    void Flush(bool sync = false);
    const std::string& FileName() const { return Name; }

private:
    std::FILE* F = nullptr;
    std::string Name;
};

// Writes a whole file so that a crash mid-write keeps the old file: the bytes go
// to "<name>.tmp" beside it, are flushed to disk, and the temporary file then
// replaces the old one. Returns false (old file untouched) when anything fails.
bool WriteFileAtomically(const std::string& fileName, const void* bytes, size_t count);
// Renames the temporary file written beside fileName over it (see above).
bool ReplaceFile(const std::string& tempName, const std::string& fileName);
bool FileExists(const std::string& fileName);
