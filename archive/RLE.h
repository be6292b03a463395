// Run-length coder. An RLE stream is a format byte (5 or 6), its total length
// including this 5-byte header, then packets.
//  Format 5 (data holds bytes >= 80 hex): c < 80: c+1 literal bytes follow;
//           c >= 80: one byte v follows, repeated (c & 7F) + 1 times.
//  Format 6 (all bytes < 80 hex): c < 80: the byte c itself; c >= 80: one
//           byte n follows, (c & 7F) repeated n + 1 times.
#pragma once

#include <cstdint>

#include "Stream.h"

inline constexpr const char* RLEVersionRepack = "1.25";
inline constexpr const char* RLEVersionGame = "1.25a";

// Writes one RLE stream of the next count input bytes at output's position and
// leaves output positioned at the stream's start. Returns its total length.
int64_t RLEEncode(TStream& input, TStream& output, int64_t count);
// Decodes the RLE stream at input's position, appending to output, which is
// then positioned at 0. A first byte other than 5 or 6 produces nothing (input
// left where it was). Raises ECompressionError on a truncated or inconsistent
// stream.
void RLEDecode(TStream& input, TStream& output);
