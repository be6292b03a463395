// Reads map packs into the editor: the VEV4 packs the editor writes (ReadPack)
// and the older "QVANTOR" packs (ReadOldPack); OpenPackFile picks the reader by
// the file's first four bytes.
#pragma once

#include <optional>
#include <string>

#include "PackModel.h"

class TStream;

// The outcome of a read, as the message box that reports it.
struct TPackMessage {
    bool Success = false;  // an information box when true, an error box otherwise
    std::string Text;
};

// Both readers read from the stream's start and replace the pack's maps only
// once the info text has been read; a failure leaves what was read until then
// (the map list and the cell blocks may then need Normalize).
TPackMessage ReadPack(TStream& stream, TMapPack& pack);
TPackMessage ReadOldPack(TStream& stream, TMapPack& pack);

// Opens fileName into pack: FileName becomes fileName at once; a missing file
// gives no message (nothing is read); otherwise the reader chosen by the magic
// ("QVAN" or "VEV4") runs. Afterwards the pack always holds at least one map and
// as many cell blocks as map list items.
std::optional<TPackMessage> OpenPackFile(const std::string& fileName, TMapPack& pack);

// Reads the text of one map entry (MAPX) into its map list item and cells;
// the reader's error message when the text is no whole map.
std::optional<TPackMessage> ReadMapText(const std::string& text, std::string& item, TMapCells& cells);

// Whether an entry of this name is one the editor writes itself (info, and
// NNN.mpp and NNN.txt for maps 001..999); ReadPack keeps every other stored
// entry in OtherEntries.
bool IsEditorEntryName(const std::string& name);

// One text line as the readers take it: up to a carriage return (the line feed
// after it is skipped), a bare line feed, or the end of the text; at most 255
// characters are kept. Exposed for tests.
std::string ReadPackLine(TStream& stream, int64_t end);
