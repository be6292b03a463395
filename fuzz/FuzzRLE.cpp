// The run-length decoder on any bytes; every input also goes through the
// encoder and must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Compressor.h"
#include "RLE.h"
#include "Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        TMemoryStream in(data, size), out;
        try {
            RLEDecode(in, out);
        } catch (const ECompressionError&) {
        }
    }
    {
        TMemoryStream in(data, size), coded, decoded;
        RLEEncode(in, coded, static_cast<int64_t>(size));
        RLEDecode(coded, decoded);
        if (decoded.Bytes() != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    return 0;
}
