// Boxpress: rewrites one VEV4 archive with every entry compressed.
//
//   Boxpress PACK
//
// PACK is renamed to PACK.bak, the names of its entries go to list.txt in the
// current folder (one per line, CR LF), and PACK is rebuilt from the backup
// with every entry compressed as well as the compressor can. The new archive
// is written beside PACK under a temporary name and renamed over it only when
// complete; if anything fails, PACK is put back as a copy of the backup and the
// failure is logged (exit code 1). A wrong argument count or a missing PACK
// ends silently with exit code 0.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Compressor.h"
#include "Coding.h"
#include "Huffman.h"
#include "RLE.h"
#include "Logger.h"
#include "Parameters.h"
#include "Units.h"
#include "VEV4MidLevel.h"

namespace {

const std::string Source = "Boxpress, main";

// Copies the "FVER" chunk of the source's "*V" entry into the result as it is.
bool CopyVersionChunk(TMAD4MidLevel& from, const TMAD4FileData& entry, TMAD4MidLevel& to) {
    int32_t size = 0;
    std::unique_ptr<TStream> chunk = from.OpenChunk(entry.ChunkStart, size);
    if (!chunk) return false;
    TMemoryStream body;
    if (size > 0) body.CopyFrom(*chunk, size);
    return to.TMAD4LowLevel::Add(FourCC_FVER, body) >= 0;
}

void Repack(const std::string& pack, const std::string& backup) {
    const std::string temp = pack + ".tmp";
    std::error_code ec;
    std::filesystem::remove(temp, ec);

    TMAD4MidLevel source(TMAD4Flavour::Repack);
    // The source is only read: a read-only mount leaves the backup exactly as
    // the old pack was.
    source.Mount(backup, true);
    if (source.Status != 0) throw std::runtime_error("Not a VEV4 archive: " + backup);
    if (source.Damaged) throw std::runtime_error("Damaged archive: " + backup);

    const std::vector<std::string> names = source.ListFiles();
    std::string list;
    for (const std::string& name : names) list += name + "\r\n";
    if (!WriteFileAtomically("list.txt", list.data(), list.size()))
        throw std::runtime_error("Cannot write list.txt");

    {
        TMAD4MidLevel result(TMAD4Flavour::Repack);
        result.Mount(temp, false);
        if (result.Status != 0) throw std::runtime_error("Cannot create " + temp);
        result.CompressionMode = 4;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const TMAD4FileData* entry = source.GetEntry(source.IndexOf(name));
            const TMAD4ChunkData* chunk = entry ? source.GetChunk(source.IndexOfStart(entry->ChunkStart)) : nullptr;
            if (chunk && chunk->FourCC == FourCC_FVER) {
                if (!CopyVersionChunk(source, *entry, result))
                    throw std::runtime_error("Cannot copy the version chunk");
                continue;
            }
            std::unique_ptr<TStream> data = source.Open(name);
            if (!data) {
                // A link that points nowhere: there is nothing to store.
                Log->Warning("Entry cannot be opened, skipped: " + name, Source);
                continue;
            }
            if (result.Add(name, *data, 0xFFFFFFFF) < 0) throw std::runtime_error("Cannot add entry " + name);
        }
        result.Unmount();
    }
    source.Unmount();
    if (!ReplaceFile(temp, pack)) throw std::runtime_error("Cannot rename " + temp + " to " + pack);
}

int Run() {
    if (Parameters->Count() != 2) return 0;  // the program itself and one argument
    const std::string pack = Parameters->Param(1);
    if (!FileExists(pack)) return 0;
    const std::string backup = pack + ".bak";

    std::error_code ec;
    if (FileExists(backup) && !std::filesystem::remove(backup, ec)) {
        Log->Error("Cannot delete " + backup + ": " + ec.message(), Source);
        return 1;
    }
    std::filesystem::rename(pack, backup, ec);
    if (ec) {
        Log->Error("Cannot rename " + pack + " to " + backup + ": " + ec.message(), Source);
        return 1;
    }
    try {
        Repack(pack, backup);
    } catch (const std::exception& e) {
        Log->Error(std::string("Repack failed: ") + e.what(), Source);
        std::filesystem::remove(pack + ".tmp", ec);
        // Put the previous pack back in place; the backup stays as well.
        std::filesystem::copy_file(backup, pack, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) Log->Error("Cannot restore " + pack + " from " + backup + ": " + ec.message(), Source);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ParametersUnitStart(argc, argv);
    LoggerUnitStart(TLoggerVersion::V111);

    TUnitSequence units;
    units.Add("QVToolbox", "3.28");
    units.Add("VEV4LowLevelUnit", VEV4LowLevelVersionRepack, VEV4LowLevelUnitStart, VEV4LowLevelUnitEnd);
    units.Add("VEV4MidLevelUnit", VEV4MidLevelVersionRepack);
    units.Add("CompressorUnit", CompressorVersionRepack, CompressorUnitStart, CompressorUnitEnd);
    units.Add("MyZStreamUnit", MyZStreamVersionRepack, MyZStreamUnitStart, MyZStreamUnitEnd);
    units.Add("RLEUnit", RLEVersionRepack);
    units.Add("HuffmanUnit", HuffmanVersionRepack, HuffmanUnitStart, HuffmanUnitEnd);
    units.Add("CodingUnit", CodingVersionRepack);
    units.StartAll();

    int code = 0;
    try {
        code = Run();
    } catch (const std::exception& e) {
        Log->Error(std::string("Boxpress failed: ") + e.what(), Source);
        code = 1;
    }

    units.EndAll();
    LoggerUnitEnd();
    ParametersUnitEnd();
    return code;
}
