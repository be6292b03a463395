/*
 * Builds a map pack file in memory as a row of stored chunks and writes it out in one piece.
 * BuildPackImage writes a "VEV4" tag and a size placeholder. It then adds one chunk per map made
 * by BuildMapText, the notes that are not empty, the other tools' entries as held, and the info
 * text from BuildInfoText. It closes with an "ENDS" chunk and patches the placeholder with the
 * total. SavePack only hands the finished bytes to WriteFileAtomically.
 */
#include "PackWriter.h"

#include <stdexcept>

#include "Blocks.h"
#include "MapNotes.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
const char* const CRLF = "\r\n";

// Each chunk is the tag "RAWD", then a 32-bit length that counts the name-length byte, the name
// and the text, then those three. The name's length goes in one byte, so names stay at most 255
// bytes long. Example: "001.mpp" (7 bytes) with a 100-byte text gives a length of 108.
void PutChunk(TMemoryStream& out, const std::string& name, const std::string& text) {
    out.WriteString("RAWD");
    out.WriteU32(static_cast<uint32_t>(1 + name.size() + text.size()));
    out.WriteU8(static_cast<uint8_t>(name.size()));
    out.WriteString(name);
    out.WriteString(text);
}
}  // namespace

std::string MapEntryName(int k) { return MapEntryNumber(k) + ".mpp"; }

std::string BuildMapText(const std::string& mapItem, const TMapCells& cells) {
    std::string name, author;
    SplitMapItem(mapItem, name, author);
    std::string t = "MAPX\r\nWI20\r\nHE13\r\n";
    t += "AU" + LineSafeText(author) + CRLF;
    t += "MN" + LineSafeText(name) + CRLF;
    t += std::string("GM\x01\x64", 4) + '\0' + CRLF;
    for (int y = 0; y < MapRows; ++y) {
        t += "MP ";
        for (int x = 0; x < MapColumns; ++x) {
            t += "00" + IntToHexPadded(CodeOfCell(cells.Get(x, y)), 2) + " ";
        }
        t += CRLF;
    }
    // A last MP line follows the rows, with the same fixed value for every column.
    t += "MP";
    for (int x = 0; x < MapColumns; ++x) t += " 0025";
    t += CRLF;
    t += "XX";
    t += CRLF;
    return t;
}

std::string BuildInfoText(const TMapPack& pack) {
    std::string t = "Info\r\n";
    t += "  " + LineSafeText(pack.PackName) + CRLF;
    t += "  " + LineSafeText(pack.PackAuthor) + CRLF;
    t += "\r\nOrder\r\n";
    // The order lines count 0 to Maps.size()-1, so the order written is always the stored order of
    // the maps.
    for (size_t i = 0; i < pack.Maps.size(); ++i) t += "  " + std::to_string(i) + CRLF;
    t += "\r\n!END\r\n";
    return t;
}

std::vector<uint8_t> BuildPackImage(const TMapPack& pack) {
    if (pack.Maps.size() > static_cast<size_t>(MaxMapsInPack))
        throw std::length_error("A map pack holds at most 999 maps!");
    TMemoryStream out;
    out.WriteString("VEV4");
    // Placeholder for the total size, patched once the whole image is known.
    out.WriteU32(0);
    for (size_t k = 0; k < pack.Maps.size(); ++k) {
        // Maps without a map list item get an item with an empty name and author.
        const std::string item = k < pack.MapList.size() ? pack.MapList[k] : MakeMapItem("", "");
        PutChunk(out, MapEntryName(static_cast<int>(k + 1)), BuildMapText(item, pack.Maps[k]));
    }
    // The notes come after all maps, so the maps stand where they always stood.
    for (size_t k = 0; k < pack.Maps.size() && k < pack.Notes.size(); ++k)
        if (!pack.Notes[k].Empty())
            PutChunk(out, MapNotesEntryName(static_cast<int>(k + 1)), FormatMapNotes(pack.Notes[k]));
    for (const TPackEntry& entry : pack.OtherEntries) PutChunk(out, entry.Name, entry.Data);
    PutChunk(out, "info", BuildInfoText(pack));
    // The total counts everything written so far plus the 12 bytes of the ENDS chunk: its tag, its
    // length and the total itself.
    const uint32_t total = static_cast<uint32_t>(out.Size() + 12);
    out.WriteString("ENDS");
    out.WriteU32(4);
    out.WriteU32(total);
    // Back to the placeholder behind "VEV4", so the header carries the same total as the trailer.
    out.SetPosition(4);
    out.WriteU32(total);
    return std::move(out.Bytes());
}

void SavePack(const TMapPack& pack, const std::string& fileName) {
    const std::vector<uint8_t> bytes = BuildPackImage(pack);
    if (!WriteFileAtomically(fileName, bytes.data(), bytes.size()))
        throw EStreamError("Cannot write file \"" + fileName + "\"");
}
