// The compressor's decoder: method byte, filters, entropy stages and zlib in
// any combination, on any bytes.
#include <cstdint>
#include <vector>

#include "Compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCompressor compressor;
    try {
        compressor.Decompress(std::vector<uint8_t>(data, data + size));
    } catch (const ECompressionError&) {
    }
    return 0;
}
