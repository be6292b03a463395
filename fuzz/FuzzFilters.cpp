// The compressor's byte filters: the first byte picks one (interleave by 2 or
// 3, delta, move-to-front); the rest is decoded as it is, and encoded and
// decoded again, which must give it back unchanged.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Coding.h"
#include "Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int filter = data[0] % 4;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    auto encode = [&](TStream& s) {
        switch (filter) {
            case 0: return Interleave(s, 2);
            case 1: return Interleave(s, 3);
            case 2: return DeltaEncode(s);
            default: return MTFEncode(s);
        }
    };
    auto decode = [&](TStream& s) {
        switch (filter) {
            case 0: return Deinterleave(s, 2);
            case 1: return Deinterleave(s, 3);
            case 2: return DeltaDecode(s);
            default: return MTFDecode(s);
        }
    };
    TMemoryStream in(bytes);
    decode(in);
    in.SetPosition(0);
    auto coded = encode(in);
    auto back = decode(*coded);
    if (back->Bytes() != bytes) std::abort();
    return 0;
}
