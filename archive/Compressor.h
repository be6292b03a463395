// TCompressor: tries every allowed combination of a byte filter, an entropy
// stage and zlib and keeps the smallest result. A compressed stream is the
// method byte, then (without zlib) the 32-bit data size and the staged data, or
// (with zlib, bit 6) a zlib stream of the staged data.
//
// Method byte: bits 0-2 filter (0 none, 1 Intl2, 2 Intl3, 3 Delta, 4 MTF,
// 5 Intl2+Delta, 6 Intl3+Delta, 7 Delta+MTF, decoded only), bits 3-5 entropy
// stage (0 none, 1 RLE, 2 RLE+Huff, 3 RLE+AHuff, 4 Huff, 5 AHuff; 3 and 5 have
// no coder), bit 6 zlib.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Stream.h"

inline constexpr const char* CompressorVersionRepack = "1.20";
inline constexpr const char* CompressorVersionGame = "1.21a";
inline constexpr const char* MyZStreamVersionRepack = "1.01";
inline constexpr const char* MyZStreamVersionGame = "1.02";

// Raised by every decoder on corrupt or truncated input, and on zlib failures.
class ECompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No decoder stage (zlib, RLE, Huffman) produces more than this many bytes; a
// stream that would is refused with ECompressionError. The largest resource
// the game reads is a picture of at most 48 MiB of pixels, so nothing real
// comes near it, while a few kilobytes of hostile RLE, Huffman or zlib data
// could otherwise demand gigabytes.
inline constexpr size_t MaxDecodedSize = 64u * 1024 * 1024;

// Method byte for a filter, entropy and zlib code.
constexpr uint32_t MakeMethod(uint32_t filter, uint32_t entropy, uint32_t zlib) {
    return filter + 8 * entropy + 64 * zlib;
}
// "ZLib" for 40 hex, "Delta+RLE+ZLib" for 4B hex, "None" for 0.
std::string MethodNameOf(uint32_t method);

class TCompressor {
public:
    // Compresses the whole data stream (its position is kept). mode: 0 stored
    // only, 1 zlib, 2 filters + zlib, 3 entropy stages + zlib, 4 everything;
    // 5 or more means DefaultMode. A method below 6D hex selects exactly that
    // method's stages (each with or without). Sets MethodByte and MethodName.
    std::unique_ptr<TMemoryStream> Compress(TStream& data, uint32_t mode, uint32_t method = 0xFFFFFFFF);
    std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, uint32_t mode, uint32_t method = 0xFFFFFFFF);
    // Decodes a compressed stream (read from position 0) into a new stream at
    // position 0. Raises ECompressionError on corrupt input.
    std::unique_ptr<TMemoryStream> Decompress(TStream& stream);
    std::vector<uint8_t> Decompress(const std::vector<uint8_t>& compressed);

    int32_t DefaultMode = 1;
    std::string MethodName;
    uint32_t MethodByte = 0;
};

extern TCompressor* Compressor;
void CompressorUnitStart();
void CompressorUnitEnd();

// How hard the zlib stage works. Every effort writes a standard zlib stream
// that zlib's own inflate reads. Best: libdeflate's near-optimal parsing
// (level 11; its top level 12 gains a few bytes in ten thousand at a much
// higher cost), usually smaller than zlib's level 9; Quick: libdeflate at a
// fast level, used to rank candidates; Zlib9: zlib itself at level 9.
enum class TDeflateEffort { Best, Quick, Zlib9 };
inline constexpr int BestDeflateLevel = 11;
inline constexpr int QuickDeflateLevel = 6;

// Appends the zlib stream (Best effort) of count bytes read from source's
// position to dest.
void ZCompress(TStream& source, TStream& dest, int64_t count);
// Inflates the zlib stream at source's position, appending the data to dest.
// Raises ECompressionError on a broken or truncated stream.
void ZDecompress(TStream& source, TStream& dest);
std::vector<uint8_t> ZCompress(const std::vector<uint8_t>& data);
std::vector<uint8_t> ZCompress(const uint8_t* data, size_t size, TDeflateEffort effort = TDeflateEffort::Best);
std::vector<uint8_t> ZDecompress(const std::vector<uint8_t>& data);
// sizeHint: the expected data size when known (0: guessed); the output grows
// past it when needed.
std::vector<uint8_t> ZDecompress(const uint8_t* data, size_t size, size_t sizeHint = 0);

// Kept for the unit's start and end entries; inflating needs no shared buffer.
void MyZStreamUnitStart();
void MyZStreamUnitEnd();
