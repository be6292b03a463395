/*
 * Implements the stream interface. TStream builds all-or-nothing reads and writes, copying and
 * little-endian helpers on four virtual primitives; the memory stream keeps a vector with a
 * position, and the file stream wraps a C file handle. Whole files are saved through
 * WriteFileAtomically, which writes a temporary file beside the target and renames it over it.
 */
#include "Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A negative count fails here before Read is called.
    if (count < 0 || Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || Write(buffer, count) != count) throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 rewinds the source and copies all of it.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // A fixed 64 KiB block keeps memory flat for any size. If the source runs short, ReadBuffer
    // throws after the earlier blocks were already written.
    uint8_t block[65536];
    int64_t done = 0;
    while (done < count) {
        int64_t n = std::min<int64_t>(count - done, sizeof block);
        source.ReadBuffer(block, n);
        WriteBuffer(block, n);
        done += n;
    }
    return done;
}

uint8_t TStream::ReadU8() {
    uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}

uint16_t TStream::ReadU16() {
    uint8_t b[2];
    ReadBuffer(b, 2);
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadU32() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void TStream::WriteU8(uint8_t v) { WriteBuffer(&v, 1); }

void TStream::WriteU16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    WriteBuffer(b, 2);
}

void TStream::WriteU32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    WriteBuffer(b, 4);
}

std::vector<uint8_t> TStream::ReadAll() {
    SetPosition(0);
    // A negative Size counts as empty, and the vector is cut to the bytes Read actually returned.
    std::vector<uint8_t> out(static_cast<size_t>(std::max<int64_t>(Size(), 0)));
    int64_t got = out.empty() ? 0 : Read(out.data(), static_cast<int64_t>(out.size()));
    out.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    return out;
}

// ---------------------------------------------------------------- memory stream

TMemoryStream::TMemoryStream(const void* bytes, size_t count)
    : Data(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // Seek may put Pos past the end; a read there returns 0.
    if (count <= 0 || Pos >= Size()) return 0;
    int64_t n = std::min(count, Size() - Pos);
    std::memcpy(buffer, Data.data() + Pos, static_cast<size_t>(n));
    Pos += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing past the end grows Data and zero-fills the gap: with size 4 and Pos 10, writing 2
    // bytes gives size 12 with bytes 4 to 9 zero.
    if (Pos + count > Size()) Data.resize(static_cast<size_t>(Pos + count));
    std::memcpy(Data.data() + Pos, buffer, static_cast<size_t>(count));
    Pos += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? Pos : Size();
    // Clamped at 0 only; a position past the end is kept.
    Pos = std::max<int64_t>(0, base + offset);
    return Pos;
}

void TMemoryStream::SetSize(int64_t newSize) {
    Data.resize(static_cast<size_t>(std::max<int64_t>(0, newSize)));
    // Keeps the position within the shortened data.
    Pos = std::min(Pos, Size());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, TFileStream::TMode::OpenRead);
    Data = f.ReadAll();
    Pos = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    if (!WriteFileAtomically(fileName, Data.data(), Data.size()))
        throw EStreamError("Cannot write file \"" + fileName + "\"");
}

// ------------------------------------------------------------------ file stream

TFileStream::TFileStream(const std::string& fileName, TMode mode) : Name(fileName) {
    // Create opens with "w+b", which empties an existing file.
    const char* m = mode == TMode::OpenRead ? "rb" : mode == TMode::OpenReadWrite ? "r+b" : "w+b";
    F = std::fopen(fileName.c_str(), m);
    if (!F) throw EStreamError("Cannot open file \"" + fileName + "\"");
}

TFileStream::~TFileStream() {
    if (F) std::fclose(F);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), F));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), F));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::Begin ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // A failed seek moves to the start, so the caller sees position 0.
    if (fseeko(F, static_cast<off_t>(offset), whence) != 0) fseeko(F, 0, SEEK_SET);
    return static_cast<int64_t>(ftello(F));
}

// Flushes first so that pending writes count, then seeks to the end and back.
int64_t TFileStream::Size() {
    std::fflush(F);
    off_t here = ftello(F);
    fseeko(F, 0, SEEK_END);
    off_t size = ftello(F);
    fseeko(F, here, SEEK_SET);
    return static_cast<int64_t>(size);
}

void TFileStream::SetSize(int64_t newSize) {
    std::fflush(F);
    int64_t here = Position();
    if (ftruncate(fileno(F), static_cast<off_t>(std::max<int64_t>(0, newSize))) != 0)
        throw EStreamError("Cannot resize file \"" + Name + "\"");
    // The old position is restored but not past the new end.
    Seek(std::min(here, newSize), TSeekOrigin::Begin);
}

void TFileStream::Flush(bool sync) {
    std::fflush(F);
    if (sync) fsync(fileno(F));
}

// ------------------------------------------------------------ whole-file helpers

bool ReplaceFile(const std::string& tempName, const std::string& fileName) {
    std::error_code ec;
    // On failure the temporary file is removed, so no ".tmp" file remains.
    std::filesystem::rename(tempName, fileName, ec);
    if (ec) {
        std::filesystem::remove(tempName, ec);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& fileName, const void* bytes, size_t count) {
    const std::string temp = fileName + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    // The new file takes the old one's mode and, where allowed, its owner, so
    // a rewrite changes the bytes only.
    struct stat old {};
    // Copies owner and mode only from an existing regular file. The owner and group are tried
    // first, then the group alone.
    if (stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (fchown(fileno(f), old.st_uid, old.st_gid) != 0 && fchown(fileno(f), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not allowed to give it away: it stays the writer's.
        }
        if (fchmod(fileno(f), old.st_mode & 07777) != 0) {
            // A file system without modes: the new file keeps the default one.
        }
    }
    // With count 0 no write is made and the new file is empty.
    bool ok = count == 0 || std::fwrite(bytes, 1, count, f) == count;
    // Each call comes before the "&& ok", so flush, sync and close all run even after an earlier
    // failure and the file is always closed.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // The target file has not been touched at this point.
        std::remove(temp.c_str());
        return false;
    }
    return ReplaceFile(temp, fileName);
}

bool FileExists(const std::string& fileName) {
    std::error_code ec;
    // The error code form returns false rather than throwing for a missing path, a folder or an
    // access error.
    return std::filesystem::is_regular_file(fileName, ec);
}
