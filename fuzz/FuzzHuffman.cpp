// The block Huffman decoder on any bytes; every input also goes through the
// encoder and must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Compressor.h"
#include "Huffman.h"
#include "Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    THuffman huffman;
    {
        TMemoryStream in(data, size), out;
        try {
            huffman.Decode(in, out);
        } catch (const ECompressionError&) {
        }
    }
    {
        TMemoryStream in(data, size), coded, decoded;
        huffman.Encode(in, coded);
        coded.SetPosition(0);
        huffman.Decode(coded, decoded);
        if (decoded.Bytes() != std::vector<uint8_t>(data, data + size)) std::abort();
    }
    return 0;
}
