// VEV4 file directory: named entries over the chunk container.
#include "VEV4MidLevel.h"

#include "Compressor.h"
#include "Logger.h"
#include "Toolbox.h"

namespace {

const std::string Unit = "VEV4MidLevelUnit, TMAD4MidLevel.";

// Uses the program-wide Compressor when one is set; otherwise it uses a function-local TCompressor
// that is built on first use and kept for the rest of the program.
TCompressor& TheCompressor() {
    static TCompressor fallback;
    return Compressor ? *Compressor : fallback;
}

}  // namespace

TMAD4MidLevel::TMAD4MidLevel(TMAD4Flavour flavour) : TMAD4LowLevel(flavour) {}

TMAD4MidLevel::~TMAD4MidLevel() {
    try {
        // Calls this class's Unmount by name, and any exception is swallowed, because an exception
        // escaping a destructor would end the program.
        TMAD4MidLevel::Unmount();
    } catch (...) {
        // see ~TMAD4LowLevel
    }
}

void TMAD4MidLevel::Mount(const std::string& fileName, bool readOnly) {
    // The directory and version texts are cleared before mounting, so a failed or repeated mount
    // never keeps entries from an earlier file.
    Files.clear();
    VersionText1.clear();
    VersionText2.clear();
    TMAD4LowLevel::Mount(fileName, readOnly);
    // The directory is only built once the low-level mount reports Mounted.
    if (!Mounted) return;
    BuildDirectory();
    Mounted = true;
    Status = 0;
}

void TMAD4MidLevel::BuildDirectory() {
    // Every chunk lies wholly inside the file (the scan checks that), so only
    // the names themselves need checking against their chunk's body.
    const std::string source = Unit + "Mount";
    for (const TMAD4ChunkData& chunk : Chunks) {
        const uint32_t type = chunk.FourCC;
        if (type != FourCC_COMP && type != FourCC_RAWD && type != FourCC_LINK && type != FourCC_FVER) continue;
        // A body starts 8 bytes behind its chunk header, after the FourCC and the size.
        Stream->SetPosition(int64_t(chunk.Start) + 8);
        const int32_t body = chunk.Size;
        // Reads one length-prefixed text (a count byte, then that many bytes) and adds the bytes
        // it took to used. It refuses when either the count byte or the text would pass the end of
        // the body, so a name never reads into the next chunk. Example: with body 10 and count 5,
        // used goes from 0 to 6.
        auto readText = [&](int32_t& used, std::string& text) -> bool {
            if (body - used < 1) return false;
            const uint8_t n = Stream->ReadU8();
            if (body - used - 1 < n) return false;
            text.resize(n);
            if (n) Stream->ReadBuffer(text.data(), n);
            used += 1 + n;
            return true;
        };
        int32_t used = 0;
        TMAD4FileData entry;
        entry.ChunkStart = chunk.Start;
        if (type == FourCC_FVER) {
            std::string first, second;
            if (!readText(used, first) || !readText(used, second)) {
                Log->Error("Version chunk at " + std::to_string(chunk.Start) + " is too short", source);
                continue;
            }
            VersionText1 = first;
            VersionText2 = second;
            entry.Name = "*V";
            entry.DataPos = chunk.Start;
            // Both texts plus their two count bytes; texts of 3 and 4 bytes give 9, the whole used
            // part of the body.
            entry.DataSize = static_cast<int32_t>(first.size() + second.size() + 2);
            Files.push_back(entry);
            continue;
        }
        if (!readText(used, entry.Name)) {
            Log->Error("Entry name at " + std::to_string(chunk.Start) + " is longer than its chunk", source);
            continue;
        }
        // Data follows the header and the name. For a chunk at 100 with the name "abc", used is 4,
        // so DataPos is 112, and a 20-byte body leaves a DataSize of 16.
        entry.DataPos = chunk.Start + 8 + used;
        entry.DataSize = body - used;
        if (type == FourCC_LINK) {
            if (entry.DataSize < 4) {
                Log->Error("Link " + entry.Name + " has no target", source);
                continue;
            }
            // The stream stands right behind the name here, so the first 4 data bytes are the
            // target, stored relative to BaseOffset.
            entry.LinkTarget = static_cast<int32_t>(Stream->ReadU32()) + BaseOffset;
        }
        Files.push_back(entry);
    }
}

void TMAD4MidLevel::Unmount() {
    Files.clear();
    TMAD4LowLevel::Unmount();
}

int TMAD4MidLevel::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < Files.size(); ++i)
        if (SameText(Files[i].Name, name)) return static_cast<int>(i);
    return -1;
}

int TMAD4MidLevel::IndexOfChunkStart(int32_t position) const {
    for (size_t i = 0; i < Files.size(); ++i)
        if (Files[i].ChunkStart == position) return static_cast<int>(i);
    return -1;
}

const TMAD4FileData* TMAD4MidLevel::GetEntry(int index) const {
    if (index < 0 || index >= static_cast<int>(Files.size())) return nullptr;
    return &Files[static_cast<size_t>(index)];
}

uint32_t TMAD4MidLevel::ChunkTypeOf(const TMAD4FileData& entry) const {
    // For a chunk no longer listed, IndexOfStart gives -1 and GetChunk then returns nullptr, so
    // such an entry reads as type 0.
    const TMAD4ChunkData* chunk = GetChunk(IndexOfStart(entry.ChunkStart));
    return chunk ? chunk->FourCC : 0;
}

std::unique_ptr<TStream> TMAD4MidLevel::Open(const std::string& name) {
    if (!Mounted) return nullptr;
    int i = IndexOf(name);
    if (i < 0) return nullptr;
    if (Files[static_cast<size_t>(i)].LinkTarget != 0) {
        // A link is followed once; a link to a link opens nothing.
        i = IndexOfChunkStart(Files[static_cast<size_t>(i)].LinkTarget);
        if (i < 0) return nullptr;
    }
    const TMAD4FileData& entry = Files[static_cast<size_t>(i)];
    const uint32_t type = ChunkTypeOf(entry);
    // Also refuses the "*V" entry and a link whose target is itself a link, because neither chunk
    // is COMP or RAWD.
    if (type != FourCC_COMP && type != FourCC_RAWD) return nullptr;

    auto data = std::make_unique<TMemoryStream>();
    Stream->SetPosition(entry.DataPos);
    // Copies the stored bytes into memory; an entry with no data yields an empty stream.
    if (entry.DataSize > 0) data->CopyFrom(*Stream, entry.DataSize);
    if (type == FourCC_RAWD) {
        data->SetPosition(0);
        return data;
    }
    // The memory copy is rewound so the compressor reads the compressed stream from its first
    // byte.
    data->SetPosition(0);
    return TheCompressor().Decompress(*data);
}

void TMAD4MidLevel::GetFileInfo(std::string& name, int32_t& position, bool& compressed, int32_t& size) {
    const int i = IndexOf(name);
    if (i < 0) {
        position = -1;
        return;
    }
    const TMAD4FileData& entry = Files[static_cast<size_t>(i)];
    // The caller gets the archive file together with the entry's data position and size.
    name = FileName;
    position = entry.DataPos;
    size = entry.DataSize;
    // An entry whose chunk has been freed reports -1 and leaves compressed as it was.
    if (IndexOfStart(entry.ChunkStart) < 0)
        position = -1;
    else
        compressed = ChunkTypeOf(entry) == FourCC_COMP;
}

int32_t TMAD4MidLevel::Add(const std::string& name, TStream& data, uint32_t method) {
    const std::string source = Unit + "Add";
    const int64_t dataSize = data.Size();
    Log->Debug("ADD " + name + " (Size=" + std::to_string(dataSize) + ")", source);
    if (name.size() > 255) {
        Log->Error("Name longer than 255 characters: " + name, source);
        return -1;
    }
    if (!Writable()) {
        Log->Error("Archive is not writable!", source);
        return -1;
    }
    // Any older entry of this name is freed first, so the new entry replaces it instead of sitting
    // behind it, where IndexOf, which returns the first match, would never find it.
    Delete(name, true);

    // The caller's stream position is put back after compression.
    const int64_t saved = data.Position();
    TCompressor& compressor = TheCompressor();
    std::unique_ptr<TMemoryStream> packed = compressor.Compress(data, static_cast<uint32_t>(CompressionMode), method);
    // The method byte the compressor reports decides the chunk type below.
    LastMethod = compressor.MethodByte;
    LastMethodName = compressor.MethodName;

    TMemoryStream body;
    body.WriteU8(static_cast<uint8_t>(name.size()));
    body.WriteString(name);
    const std::vector<uint8_t>& out = packed->Bytes();
    int64_t payload;
    uint32_t type;
    if (LastMethod != 0) {
        body.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
        payload = static_cast<int64_t>(out.size());
        type = FourCC_COMP;
    } else {
        // With method 0, the first 5 bytes of the compressor's output are left out and only the
        // rest is written behind the name as a RAWD body.
        payload = static_cast<int64_t>(out.size()) - 5;
        if (payload > 0) body.WriteBuffer(out.data() + 5, payload);
        type = FourCC_RAWD;
    }
    packed.reset();
    data.SetPosition(saved);

    // Empty data is stored as it is: 100 %.
    const int32_t ratio =
        dataSize == 0 ? 10000 : static_cast<int32_t>((payload * 10000 + dataSize / 2) / dataSize);
    // Gives the new chunk's header position, or a negative value when the low-level add refused
    // the chunk.
    const int32_t start = TMAD4LowLevel::Add(type, body);
    if (start < 0) return -1;
    TMAD4FileData entry;
    entry.Name = name;
    entry.ChunkStart = start;
    // 8-byte chunk header, 1 count byte, then the name.
    entry.DataPos = start + 9 + static_cast<int32_t>(name.size());
    entry.DataSize = static_cast<int32_t>(payload);
    Files.push_back(entry);
    return ratio;
}

bool TMAD4MidLevel::Delete(const std::string& name, bool inner) {
    const std::string source = Unit + "Delete";
    // inner only changes the log text.
    Log->Debug((inner ? "DELETE (inner) " : "DELETE ") + name, source);
    const int i = IndexOf(name);
    if (i < 0) {
        Log->Debug("  Not found!", source);
        return false;
    }
    const TMAD4FileData& entry = Files[static_cast<size_t>(i)];
    // When the chunk is already freed or the archive may not be written, the entry is left in
    // place and false is returned.
    if (IndexOfStart(entry.ChunkStart) < 0 || !Writable()) return false;
    DeleteChunk(entry.ChunkStart);
    Files.erase(Files.begin() + i);
    return true;
}

std::vector<std::string> TMAD4MidLevel::ListFiles() const {
    std::vector<std::string> names;
    for (const TMAD4FileData& entry : Files)
        if (IndexOfStart(entry.ChunkStart) >= 0) names.push_back(entry.Name);
    return names;
}
