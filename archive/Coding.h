// Byte filters of the compressor: interleave (2 or 3), delta and move-to-front.
// Each reads the whole stream from position 0 and returns a new stream at
// position 0 of the same size.
#pragma once

#include <memory>

#include "Stream.h"

inline constexpr const char* CodingVersionRepack = "1.07";
inline constexpr const char* CodingVersionGame = "1.07a";

// Bytes 0, n, 2n, ..., then 1, 1+n, ..., up to n-1, 2n-1, ...
std::unique_ptr<TMemoryStream> Interleave(TStream& stream, int n);
std::unique_ptr<TMemoryStream> Deinterleave(TStream& stream, int n);
// Every byte after the first replaced by its difference to the previous one.
std::unique_ptr<TMemoryStream> DeltaEncode(TStream& stream);
std::unique_ptr<TMemoryStream> DeltaDecode(TStream& stream);
// Move-to-front over the table 0..255.
std::unique_ptr<TMemoryStream> MTFEncode(TStream& stream);
std::unique_ptr<TMemoryStream> MTFDecode(TStream& stream);
