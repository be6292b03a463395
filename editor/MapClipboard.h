// Map cells on the system clipboard, so they go between maps, packs and
// editor windows: the private form (exact blocks) under StampMimeType, and
// the plain text of map characters that other programs and the map sources
// understand.
#pragma once

#include <optional>

#include "CellStamp.h"

class QMimeData;

extern const char* const StampMimeType;  // "application/x-pebblewick-cells"

// Mime data holding both forms.
QMimeData* StampMimeData(const TStamp& stamp);
// The private form when it is there and sound, else the plain text; nothing
// when neither holds map cells.
std::optional<TStamp> StampFromMimeData(const QMimeData* data);

void PutStampOnClipboard(const TStamp& stamp);
std::optional<TStamp> StampFromClipboard();
