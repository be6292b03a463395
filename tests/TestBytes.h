// Little-endian byte builders for the fixtures the tests write themselves.
#pragma once

#include <cstdint>
#include <vector>

using TBytes = std::vector<uint8_t>;

inline void Put16(TBytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(TBytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
