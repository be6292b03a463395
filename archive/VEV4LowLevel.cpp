// VEV4 chunk container.
#include "VEV4LowLevel.h"

#include <algorithm>

#include "Logger.h"
#include "Toolbox.h"

namespace {

const std::string Unit = "VEV4LowLevelUnit, TMAD4LowLevel.";
// Zero bytes for WriteNull and CombineNulls, written in pieces of up to 4096.
const uint8_t ZeroBlock[4096] = {};

std::string Hex8(uint32_t value) { return IntToHexPadded(value, 8); }

// NULL and ENDS chunks hold no entry. Add refuses them as ids and reuses them as space when they
// trail the archive.
bool IsFree(uint32_t fourCC) { return fourCC == FourCC_NULL || fourCC == FourCC_ENDS; }

// An archive appended to another file is found through its trailer: the start
// of the archive it names, or 0 when the file does not end in a trailer (a
// trailer length that cannot be a whole archive is ignored).
int64_t TrailerBase(TStream& stream, int64_t length) {
    // The trailer is the last 12 bytes: ENDS, 4, and the archive length. A 1000-byte file ending
    // in ENDS, 4, 300 gives base 700. 20 is the smallest archive (an 8-byte header and the
    // trailer). A length equal to the file size gives base 0.
    if (length < 12) return 0;
    stream.SetPosition(length - 12);
    const uint32_t fourCC = stream.ReadU32();
    const uint32_t size = stream.ReadU32();
    const uint32_t archiveLength = stream.ReadU32();
    if (fourCC == FourCC_ENDS && size == 4 && archiveLength >= 20 && archiveLength <= length)
        return length - archiveLength;
    return 0;
}

}  // namespace

// The four bytes are read lowest first, and each one outside printable ASCII shows as '?'.
std::string FourCCText(uint32_t fourCC) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((fourCC >> (8 * i)) & 0xFF);
        text[static_cast<size_t>(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

bool HasAppendedArchive(const std::string& fileName) {
    try {
        TFileStream file(fileName, TFileStream::TMode::OpenRead);
        const int64_t base = TrailerBase(file, file.Size());
        // Base 0 means the archive, if any, starts the file, so it does not count as appended.
        if (base <= 0) return false;
        file.SetPosition(base);
        const uint32_t magic = file.ReadU32();
        return magic == FourCC_VEV4 || magic == FourCC_MADU;
    } catch (const std::exception&) {
        return false;
    }
}

TMAD4LowLevel::TMAD4LowLevel(TMAD4Flavour flavour) : Flavour(flavour) {}

TMAD4LowLevel::~TMAD4LowLevel() {
    try {
        // The qualified call runs this class's own Unmount.
        TMAD4LowLevel::Unmount();
    } catch (...) {
        // A failing write while closing must not end the program; the file is
        // closed regardless.
    }
}

void TMAD4LowLevel::CloseArchive() {
    Chunks.clear();
    Stream.reset();
    Mounted = false;
}

void TMAD4LowLevel::Mount(const std::string& fileName, bool readOnly) {
    // Remounting first closes the previous file, which writes its trailer when it is writable.
    if (Mounted) Unmount();
    Mounted = false;
    Damaged = false;
    IsMADU = false;
    BaseOffset = 0;
    Log->Debug("Mounting file: " + fileName, Unit + "Mount");
    Log->Debug(readOnly ? "Mode: Read-only" : "Mode: Read/Write", Unit + "Mount");
    FileName = fileName;

    if (!FileExists(fileName)) {
        // A missing archive is created empty: "VEV4", 8, then the trailer.
        TFileStream(fileName, TFileStream::TMode::Create);
        Stream = std::make_unique<TFileStream>(fileName, TFileStream::TMode::OpenReadWrite);
        ReadOnly = false;
        Chunks.clear();
        Mounted = true;
        Stream->WriteU32(FourCC_VEV4);
        Stream->WriteU32(8);
        WriteTrailer();
        Status = 0;
        return;
    }

    ReadOnly = readOnly;
    Stream = std::make_unique<TFileStream>(
        fileName, readOnly ? TFileStream::TMode::OpenRead : TFileStream::TMode::OpenReadWrite);
    const int64_t length = Stream->Size();
    auto fail = [&]() {
        if (Flavour == TMAD4Flavour::Game) Log->Error("Not a VEV4 file!", Unit + "Mount");
        CloseArchive();
        Status = 2;
    };
    // Chunk offsets are int32_t, so a longer file is refused.
    if (length > INT32_MAX) {
        fail();
        return;
    }

    int64_t base = TrailerBase(*Stream, length);
    // A position with fewer than 8 bytes left yields 0, which matches neither magic.
    auto magicAt = [&](int64_t position) -> uint32_t {
        if (length - position < 8) return 0;
        Stream->SetPosition(position);
        return Stream->ReadU32();
    };
    uint32_t magic = magicAt(base);
    // A trailer that names something other than an archive start falls back to an archive at the
    // file's start.
    if (magic != FourCC_VEV4 && magic != FourCC_MADU && base != 0) {
        base = 0;
        magic = magicAt(0);
    }
    if (magic != FourCC_VEV4 && magic != FourCC_MADU) {
        fail();
        return;
    }
    IsMADU = magic == FourCC_MADU;
    BaseOffset = static_cast<int32_t>(base);
    Stream->SetPosition(base + 8);  // the header length is not needed for reading

    Chunks.clear();
    int64_t position = base + 8;
    // The loop runs while more than 8 bytes remain. A chunk that runs past the file stops it and
    // marks the archive damaged, but the chunks read so far are kept. next is computed in 64 bits
    // so a large Size cannot overflow.
    while (position < length - 8) {
        const TMAD4ChunkData chunk = ReadChunkData(position);
        const int64_t next = int64_t(chunk.Start) + 8 + chunk.Size;
        if (chunk.Size < 0 || next > length) {
            Log->Error("Chunk " + FourCCText(chunk.FourCC) + " at " + std::to_string(chunk.Start) +
                           " does not fit in the file (size: " + std::to_string(chunk.Size) + ")",
                       Unit + "ReadChunkData");
            Damaged = true;
            break;
        }
        Chunks.push_back(chunk);
        position = next;
    }
    if (!Damaged && position != length) {
        // Bytes behind the last chunk that are too few for a chunk header.
        Log->Error("Unexpected bytes at the end of the archive (from " + std::to_string(position) + ")",
                   Unit + "Mount");
        Damaged = true;
    }
    // A damaged archive still mounts with Status 0 and stays readable.
    if (Damaged && !readOnly) Log->Error("Damaged archive, it will not be written to", Unit + "Mount");
    Mounted = true;
    Status = 0;
}

TMAD4ChunkData TMAD4LowLevel::ReadChunkData(int64_t position) {
    TMAD4ChunkData chunk;
    Stream->SetPosition(position);
    chunk.Start = static_cast<int32_t>(position);
    chunk.FourCC = Stream->ReadU32();
    chunk.Size = Stream->ReadI32();
    // A negative size is not skipped; Mount rejects such a chunk.
    if (chunk.Size > 0) Stream->Seek(chunk.Size, TSeekOrigin::Current);
    if (Flavour == TMAD4Flavour::Game)
        Log->Debug("Chunk found: " + FourCCText(chunk.FourCC) + " (start: " + std::to_string(chunk.Start) +
                       ", size: " + std::to_string(chunk.Size) + ")",
                   Unit + "ReadChunkData");
    else
        Log->Debug("Chunk found: " + Hex8(chunk.FourCC), Unit + "ReadChunkData");
    return chunk;
}

// The header length covers everything after the 8-byte header up to the end of the file, measured
// from BaseOffset.
void TMAD4LowLevel::WriteHeaderLength() {
    const int64_t length = Stream->Size();
    Stream->SetPosition(int64_t(BaseOffset) + 4);
    Stream->WriteU32(static_cast<uint32_t>(length - BaseOffset - 8));
}

void TMAD4LowLevel::AppendTrailer() {
    const int64_t start = Stream->Size();
    Stream->SetPosition(start);
    Stream->WriteU32(FourCC_ENDS);
    Stream->WriteU32(4);
    // The third field is the archive's length including this trailer, which is what TrailerBase
    // expects. An ENDS chunk already last in the list is moved rather than added twice.
    Stream->WriteU32(static_cast<uint32_t>(start + 12 - BaseOffset));
    if (!Chunks.empty() && Chunks.back().FourCC == FourCC_ENDS)
        Chunks.back().Start = static_cast<int32_t>(start);
    else
        Chunks.push_back({FourCC_ENDS, 4, static_cast<int32_t>(start)});
    WriteHeaderLength();
}

void TMAD4LowLevel::WriteTrailer() {
    if (!Writable()) return;
    // The trailer is the last chunk when it ends exactly at the end of the file;
    // otherwise a new one is appended (the chunk list, not the last 12 bytes,
    // tells, so an entry whose data happens to end like a trailer is safe).
    const int64_t length = Stream->Size();
    if (!Chunks.empty() && Chunks.back().FourCC == FourCC_ENDS && Chunks.back().Size == 4 &&
        int64_t(Chunks.back().Start) + 12 == length) {
        Stream->SetPosition(length - 4);
        // Rewrites the same value AppendTrailer would write: the archive length up to the
        // trailer's end.
        Stream->WriteU32(static_cast<uint32_t>(length - BaseOffset));
        WriteHeaderLength();
        return;
    }
    AppendTrailer();
}

void TMAD4LowLevel::Unmount() {
    if (!Mounted) return;
    // A read-only (or damaged) archive is closed without a single write.
    try {
        // The order is trailer, then free-chunk merging, then flush. On an exception the file is
        // still closed and Status set to -1 before rethrowing.
        if (Writable()) {
            WriteTrailer();
            CombineNulls();
            Stream->Flush();
        }
    } catch (...) {
        CloseArchive();
        Status = -1;
        throw;
    }
    CloseArchive();
    Status = -1;
}

int32_t TMAD4LowLevel::Add(uint32_t fourCC, TStream& data) {
    const std::string source = Unit + "Add";
    Log->Debug(Hex8(fourCC), source);
    if (IsFree(fourCC)) {
        Log->Error("Invalid FourCC! (" + Hex8(fourCC) + ")", source);
        return -1;
    }
    if (!Writable()) {
        Log->Error(!Mounted   ? "Archive is not mounted!"
                   : Damaged ? "Archive is damaged, nothing is written!"
                             : "Archive is mounted read-only!",
                   source);
        return -1;
    }
    const int64_t size = data.Size();
    // 32 bytes are kept spare for chunk headers and the trailer, so every offset stays within
    // int32_t.
    if (size > INT32_MAX - int64_t(Stream->Size()) - 32) {
        Log->Error("Data too large for the archive", source);
        return -1;
    }
    const int32_t d = static_cast<int32_t>(size);
    auto writeData = [&]() {
        // Data is copied from its start, wherever its position was.
        data.SetPosition(0);
        if (d > 0) Stream->CopyFrom(data, d);
    };

    // Exact fit: a free chunk of just this size is reused in place.
    for (TMAD4ChunkData& chunk : Chunks)
        if (chunk.FourCC == FourCC_NULL && chunk.Size == d) {
            // An exact fit keeps the existing size field, so only the id is rewritten and the Seek
            // skips the size.
            Stream->SetPosition(chunk.Start);
            Stream->WriteU32(fourCC);
            Stream->Seek(4, TSeekOrigin::Current);
            writeData();
            chunk.FourCC = fourCC;
            Log->Debug("  Replace whole NULL (Start=" + std::to_string(chunk.Start) + ", Size=" + std::to_string(d) + ")",
                       source);
            return chunk.Start;
        }

    // Partial fit: the chunk takes the front of a larger free chunk.
    for (size_t i = 0; i < Chunks.size(); ++i)
        if (Chunks[i].FourCC == FourCC_NULL && int64_t(Chunks[i].Size) >= int64_t(d) + 8) {
            const int32_t s = Chunks[i].Start;
            const int32_t z = Chunks[i].Size;
            Log->Debug("  Overwrite partial NULL (Start=" + std::to_string(s) + ", Size=" + std::to_string(d) + ")",
                       source);
            Stream->SetPosition(s);
            Stream->WriteU32(fourCC);
            Stream->WriteI32(d);
            writeData();
            Chunks[i].Start = s + 8 + d;
            Chunks[i].Size = z - d - 8;
            WriteNull(Chunks[i].Start, Chunks[i].Size);
            // The entry goes before the remainder, so Chunks stays in file order.
            Chunks.insert(Chunks.begin() + static_cast<std::ptrdiff_t>(i), {fourCC, d, s});
            return s;
        }

    // At the end: over the trailing run of free chunks and the trailer. The file
    // is cut right behind the new chunk and gets a fresh trailer, so no stale
    // bytes of the old run stay behind.
    size_t runStart = Chunks.size();
    while (runStart > 0 && IsFree(Chunks[runStart - 1].FourCC)) --runStart;
    int32_t p;
    // The new chunk starts where the trailing free run starts, or after the last chunk, or right
    // after the header of an empty list.
    if (runStart < Chunks.size())
        p = Chunks[runStart].Start;
    else if (!Chunks.empty())
        p = Chunks.back().Start + 8 + Chunks.back().Size;
    else
        p = BaseOffset + 8;
    Chunks.erase(Chunks.begin() + static_cast<std::ptrdiff_t>(runStart), Chunks.end());
    Chunks.push_back({fourCC, d, p});
    Log->Debug("  Put at the end (Start=" + std::to_string(p) + ", Size=" + std::to_string(d) + ")", source);
    Stream->SetPosition(p);
    Stream->WriteU32(fourCC);
    Stream->WriteI32(d);
    writeData();
    // Cutting the file removes the old run. Since the last chunk is now no longer ENDS,
    // AppendTrailer adds a new trailer.
    Stream->SetSize(int64_t(p) + 8 + d);
    Log->Debug("Start=" + std::to_string(p) + ", Size=" + std::to_string(d) + ", Streamsize=" +
                   std::to_string(Stream->Size()),
               source);
    AppendTrailer();
    return p;
}

// Only the id is checked. Nothing is stored, and 0 is returned instead of a chunk start.
int32_t TMAD4LowLevel::Add(uint32_t fourCC, const void*, int32_t) {
    const std::string source = Unit + "Add";
    if (IsFree(fourCC)) {
        Log->Error("Invalid FourCC! (" + Hex8(fourCC) + ")", source);
        return -1;
    }
    Log->Warning("Add untyped data currently only supported with WriteOnly archives!", source);
    return 0;
}

void TMAD4LowLevel::WriteNull(int32_t start, int32_t size) {
    Log->Debug("Start: " + std::to_string(start) + ", Size: " + std::to_string(size), Unit + "WriteNull");
    // A negative size or an unwritable archive is only logged. Otherwise the chunk gets a NULL
    // header and a zeroed body.
    if (!Writable() || size < 0) return;
    Stream->SetPosition(start);
    Stream->WriteU32(FourCC_NULL);
    Stream->WriteI32(size);
    int32_t left = size;
    while (left > 0) {
        const int32_t n = std::min<int32_t>(left, sizeof ZeroBlock);
        Stream->WriteBuffer(ZeroBlock, n);
        left -= n;
    }
}

void TMAD4LowLevel::CombineNulls() {
    const std::string source = Unit + "CombineNulls";
    Log->Debug("Before combining NULLs", source);
    if (Writable()) {
        // Pairs are walked from the end back, and each merge adds b's 8-byte header to a's size.
        // Three adjacent NULLs become one: the third merges into the second, then the second into
        // the first. b's header bytes are zeroed.
        for (size_t b = Chunks.size(); b-- > 1;) {
            const size_t a = b - 1;
            if (Chunks[a].FourCC != FourCC_NULL || Chunks[b].FourCC != FourCC_NULL) continue;
            Chunks[a].Size = Chunks[a].Size + Chunks[b].Size + 8;
            Stream->SetPosition(int64_t(Chunks[a].Start) + 4);
            Stream->WriteI32(Chunks[a].Size);
            Stream->SetPosition(Chunks[b].Start);
            Stream->WriteBuffer(ZeroBlock, 8);
            Chunks.erase(Chunks.begin() + static_cast<std::ptrdiff_t>(b));
        }
    }
    Log->Debug("After combining NULLs", source);
}

void TMAD4LowLevel::DeleteChunk(int32_t start) {
    const int i = IndexOfStart(start);
    if (i < 0 || !Writable()) return;
    // The chunk stays in the list as NULL, where Add can reuse it and CombineNulls can merge it.
    Chunks[static_cast<size_t>(i)].FourCC = FourCC_NULL;
    WriteNull(start, Chunks[static_cast<size_t>(i)].Size);
}

std::unique_ptr<TStream> TMAD4LowLevel::OpenChunk(int32_t start, int32_t& bodySize) {
    const int i = IndexOfStart(start);
    if (i < 0 || !Mounted) return nullptr;
    // Pending writes are flushed so that the separate read-only handle sees them.
    if (Stream && !ReadOnly) Stream->Flush();
    auto stream = std::make_unique<TFileStream>(FileName, TFileStream::TMode::OpenRead);
    // The returned stream has its own file handle, positioned at the chunk body, so reading it
    // does not move the archive's stream.
    stream->SetPosition(int64_t(start) + 8);
    bodySize = Chunks[static_cast<size_t>(i)].Size;
    return stream;
}

// A linear search for an exact chunk start; any other offset gives -1.
int TMAD4LowLevel::IndexOfStart(int32_t start) const {
    for (size_t i = 0; i < Chunks.size(); ++i)
        if (Chunks[i].Start == start) return static_cast<int>(i);
    return -1;
}

const TMAD4ChunkData* TMAD4LowLevel::GetChunk(int index) const {
    if (index < 0 || index >= static_cast<int>(Chunks.size())) return nullptr;
    return &Chunks[static_cast<size_t>(index)];
}

void VEV4LowLevelUnitStart() {}
void VEV4LowLevelUnitEnd() {}
