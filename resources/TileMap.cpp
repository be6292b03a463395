// TileMapUnit and XMapUnit: tile maps in memory and their four file formats.
#include "TileMap.h"

#include <climits>
#include <memory>
#include <unordered_map>

#include "Logger.h"
#include "QVStream.h"
#include "Stream.h"
#include "Toolbox.h"

namespace {
const char* const SrcLoad = "XMapUnit, TXMap.Load";

// A field of exactly-digit text (the wrap entries), as an unsigned number.
uint32_t DigitsToInt(const std::string& text) {
    // Only the digits 0 to 9 are accepted, with no sign or spaces, so a padded field such as "
    // 0042" raises EConvertError while "00042" gives 42; an empty field gives 0.
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw EConvertError("'" + text + "' is not a valid integer value");
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

// A length byte, then that many bytes of text; a length byte of 0 gives empty text, which the
// binary loader reads as "keep the default" or as the end of the extra lines.
std::string ReadShortString(TStream& stream) {
    const uint8_t n = stream.ReadU8();
    std::string s(n, '\0');
    if (n) stream.ReadBuffer(s.data(), n);
    return s;
}
}  // namespace

// ------------------------------------------------------------------ TTileMap

void TTileMap::Clear() {
    // shrink_to_fit releases the layers' memory as well, not just their contents.
    Stored.clear();
    Stored.shrink_to_fit();
    Logical.clear();
    Logical.shrink_to_fit();
    FWidth = 0;
    FHeight = 0;
    MapName = "Unknown";
    Author = "Unknown";
    GameName = "Unknown";
    ExtraLines.clear();
    Wraps.clear();
}

bool TTileMap::SetSize(int width, int height) {
    // Unlike Allocate, this also resets the texts, extra lines and wraps before sizing.
    Clear();
    return Allocate(width, height, "TileMapUnit, TTileMap.SetSize");
}

bool TTileMap::Allocate(int width, int height, const std::string& source) {
    // The layers are emptied before the size check, so a refused size leaves a 0 x 0 map on which
    // InRange is false for every cell.
    Stored.clear();
    Logical.clear();
    FWidth = 0;
    FHeight = 0;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
        Log->Warning("Invalid map size! (" + std::to_string(width) + " x " + std::to_string(height) + ")", source);
        return false;
    }
    // The product is taken in size_t; the largest accepted map, 4096 x 4096, has 16,777,216 cells
    // in each layer.
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    Stored.assign(cells, 0);
    Logical.assign(cells, 0);
    FWidth = width;
    FHeight = height;
    return true;
}

uint32_t TTileMap::GetTile(int x, int y) const {
    // Row-major index: on a map 32 wide, cell (3, 2) is element 2 * 32 + 3 = 67.
    return InRange(x, y) ? Logical[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] : 0;
}

void TTileMap::SetTile(int x, int y, uint32_t value) {
    if (InRange(x, y)) Logical[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] = value;
}

uint32_t TTileMap::GetStoredTile(int x, int y) const {
    return InRange(x, y) ? Stored[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] : 0;
}

void TTileMap::SetStoredTile(int x, int y, uint32_t value) {
    if (InRange(x, y)) Stored[static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)] = value;
}

void TTileMap::AddLogicalWrap(uint32_t fromValue, uint32_t toValue) {
    Wraps.push_back({fromValue, toValue});
    Log->Debug(std::to_string(fromValue) + ", " + std::to_string(toValue), "TileMapUnit, AddLogicalWrap");
}

void TTileMap::BuildLogicalTiles() {
    // The first wrap of a from value wins (emplace keeps the first).
    std::unordered_map<uint32_t, uint32_t> wrapOf;
    // Only one wrap step is applied per cell: with wraps 5->7 and 7->8, stored 5 becomes 7, not 8.
    // Stored values without a wrap are copied unchanged.
    for (const auto& w : Wraps) wrapOf.emplace(w.From, w.To);
    for (size_t i = 0; i < Stored.size(); ++i) {
        const auto it = wrapOf.find(Stored[i]);
        Logical[i] = it == wrapOf.end() ? Stored[i] : it->second;
    }
}

// --------------------------------------------------------------------- TXMap

bool TXMap::Load(const std::string& fileName) {
    Log->Debug("FileName=" + fileName, SrcLoad);
    // Without a global stream opener nothing is read. Errors from the opener are caught, but an
    // EConvertError from LoadFromStream passes through to the caller.
    if (!StreamOpener) return false;
    std::unique_ptr<TStream> stream;
    try {
        stream = StreamOpener->OpenStream(fileName);
    } catch (const std::exception&) {
        return false;  // the opener has logged it; the map stays as it was
    }
    // LoadFromStream clears the map first, so true means the file was opened, even if its content
    // turned out unreadable and the map is now empty.
    LoadFromStream(*stream);
    return true;
}

void TXMap::LoadFromStream(TStream& stream) {
    // Clearing first means every early return below leaves an empty map with "Unknown" texts.
    Clear();
    char magic[4] = {0, 0, 0, 0};
    const int64_t got = stream.Read(magic, 4);
    const std::string first(magic, static_cast<size_t>(got > 0 ? got : 0));
    Log->Debug("First 4 char: '" + first + "'", SrcLoad);
    // A stream shorter than four bytes or not starting with "MAP" leaves the map empty, with only
    // the debug line above.
    if (got < 4 || first.compare(0, 3, "MAP") != 0) return;
    switch (magic[3]) {
        case 'B': LoadBinary(stream, false); break;
        case 'W': LoadBinary(stream, true); break;
        case 'T': LoadText(stream, false); break;
        case 'X': LoadText(stream, true); break;
        case 'P':
        case 'Q':
        case 'C':
            Log->Warning(std::string("The MAP") + magic[3] + " and other compressed formats are no longer supported.", SrcLoad);
            break;
        default: Log->Warning(std::string("XMAP.Load: Unknown DFS byte! (") + magic[3] + ")", SrcLoad); break;
    }
}

void TXMap::LoadBinary(TStream& stream, bool wide) {
    const std::string source = wide ? "XMapUnit, TXMap.LoadMAPW" : "XMapUnit, TXMap.LoadMAPB";
    try {
        // One byte each, so binary maps are at most 255 per side; a 0 is refused by Allocate.
        const int width = stream.ReadU8();
        const int height = stream.ReadU8();
        if (!Allocate(width, height, source)) return;
        const size_t cells = Stored.size();
        if (wide) {
            std::vector<uint8_t> bytes(cells * 2);
            stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            // MAPW cells are little-endian: bytes 0x23 0x01 give tile 0x0123 (291).
            for (size_t i = 0; i < cells; ++i) Stored[i] = bytes[2 * i] | static_cast<uint32_t>(bytes[2 * i + 1]) << 8;
        } else {
            std::vector<uint8_t> bytes(cells);
            stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            for (size_t i = 0; i < cells; ++i) Stored[i] = bytes[i];
        }
        std::string text = ReadShortString(stream);
        if (!text.empty()) Author = text;
        text = ReadShortString(stream);
        if (!text.empty()) MapName = text;
        text = ReadShortString(stream);
        if (!text.empty()) GameName = text;
        // The wrap count and each from/to value are 16-bit in MAPW and 8-bit in MAPB.
        const uint32_t wrapCount = wide ? stream.ReadU16() : stream.ReadU8();
        for (uint32_t i = 0; i < wrapCount; ++i) {
            const uint32_t from = wide ? stream.ReadU16() : stream.ReadU8();
            const uint32_t to = wide ? stream.ReadU16() : stream.ReadU8();
            AddLogicalWrap(from, to);
        }
        // The logical layer is built before the extra lines, because those lines may be cut off
        // and land in the catch below.
        BuildLogicalTiles();
        for (;;) {
            text = ReadShortString(stream);
            if (text.empty()) break;
            ExtraLines.push_back(text);
        }
    } catch (const EStreamError&) {
        // A cut-off file keeps what was read so far.
        Log->Warning("Unexpected end of map data!", source);
        // If the data ran out before the size was read, the layers are empty and this does
        // nothing.
        BuildLogicalTiles();
    }
}

void TXMap::LoadText(TStream& stream, bool hex) {
    const std::string mode = hex ? "MAPX" : "MAPT";
    const std::string source = "XMapUnit, TXMap.Load" + mode;
    // Skips the rest of the magic line, whatever line ending it uses.
    ReadLine(stream);  // the rest of the magic line, whichever line end it has
    int width = 0, height = 0;  // as declared so far (0: not yet)
    int row = 0;
    while (stream.Position() < stream.Size()) {
        const std::string line = ReadLine(stream);
        // Each line is a two-character identifier and its value; a line shorter than two
        // characters, such as an empty line, falls through to the unknown-identifier warning.
        const std::string id = line.substr(0, 2);
        const std::string value = line.size() > 2 ? line.substr(2) : std::string();
        if (id == "WI" || id == "HE") {
            // StrToInt raises EConvertError for text that is not a decimal number; in-range but
            // bad sizes clear the map instead.
            const int n = StrToInt(value);
            if (n < 1 || n > MaxSide) {
                Log->Warning(std::string(id == "WI" ? "Invalid map width! (" : "Invalid map height! (") + value + ")", source);
                Clear();
                return;
            }
            (id == "WI" ? width : height) = n;
            // The layers are allocated once both sizes are known; Allocate keeps the texts and
            // wraps already read.
            if (width && height) Allocate(width, height, source);
        } else if (id == "AU") {
            Author = value;
        } else if (id == "MN") {
            MapName = value;
        } else if (id == "GM") {
            GameName = value;
        } else if (id == "EX") {
            ExtraLines.push_back(value);
        } else if (id == "LW") {
            // A MAPT entry is four characters: one raw character as the from value and three
            // digits as the to value, so "A066" maps 65 to 66. A MAPX entry is two five-digit
            // fields, as in "0006500066". A trailing partial entry is skipped.
            const size_t entry = hex ? 10 : 4;
            for (size_t p = 0; p + entry <= value.size(); p += entry) {
                if (hex)
                    AddLogicalWrap(DigitsToInt(value.substr(p, 5)), DigitsToInt(value.substr(p + 5, 5)));
                else
                    AddLogicalWrap(static_cast<uint8_t>(value[p]), DigitsToInt(value.substr(p + 1, 3)));
            }
        } else if (id == "MP") {
            // Map rows before the sizes fall back to a height of 20 and a width of 32. For
            // example, if only WI10 was given, the map becomes 10 x 20.
            if (height == 0) {
                Log->Warning("Map height is not specified!", source);
                height = 20;
                if (width) Allocate(width, height, source);
            }
            if (width == 0) {
                Log->Warning("Map width is not specified!", source);
                width = 32;
                Allocate(width, height, source);
            }
            // Rows beyond the height are dropped with a warning rather than written past the
            // layer.
            if (row >= FHeight) {
                Log->Warning("Too many map lines in " + mode + " mode.", source);
                continue;
            }
            uint32_t* cells = &Stored[static_cast<size_t>(row) * static_cast<size_t>(FWidth)];
            for (int x = 0; x < FWidth; ++x) {
                if (!hex) {
                    // In MAPT each character is one tile; a row shorter than the width is padded
                    // with 32 (space).
                    cells[x] = static_cast<size_t>(x) < value.size() ? static_cast<uint8_t>(value[static_cast<size_t>(x)]) : 32u;
                    continue;
                }
                // " 0023 0024 ...": a separator, then four hex digits and a separator per tile.
                const size_t at = 1 + 5 * static_cast<size_t>(x);
                const std::string group = at < value.size() ? value.substr(at, 4) : std::string();
                // Tile x = 2 reads the four characters at offset 11. A missing or blank group
                // becomes 32; a group that is not hexadecimal raises EConvertError through
                // HexToInt.
                cells[x] = TrimSpaces(group).empty() ? 32u : HexToInt(group);
            }
            ++row;
        } else if (id == "XX") {
            // "XX" ends the map; any lines after it are never read.
            BuildLogicalTiles();
            return;
        } else {
            Log->Warning("Unknown identifier in " + mode + " mode. (" + id + ")", source);
        }
    }
    // The stream ended without "XX": take the map as it stands.
    Log->Warning("Missing end of map (XX) in " + mode + " mode.", source);
    // Without "XX", the rows read so far are kept and given their logical values.
    BuildLogicalTiles();
}
