// Byte filters: interleave, delta and move-to-front. All work on whole memory
// copies of their input.
#include "Coding.h"

#include <cstring>

namespace {

std::vector<uint8_t> AllBytes(TStream& stream) {
    std::vector<uint8_t> bytes = stream.ReadAll();
    stream.SetPosition(0);
    return bytes;
}

std::unique_ptr<TMemoryStream> Result(std::vector<uint8_t> bytes) {
    return std::make_unique<TMemoryStream>(std::move(bytes));
}

}  // namespace

// Output holds input bytes 0, n, 2n, …, then 1, 1+n, …; the groups split the indices, so every
// byte is written once. For example, n = 2 turns "abcde" into "acebd".
std::unique_ptr<TMemoryStream> Interleave(TStream& stream, int n) {
    const std::vector<uint8_t> in = AllBytes(stream);
    // An n below 2 gives an unchanged copy.
    if (n < 2) return Result(in);
    std::vector<uint8_t> out(in.size());
    size_t o = 0;
    for (int group = 0; group < n; ++group)
        for (size_t i = static_cast<size_t>(group); i < in.size(); i += static_cast<size_t>(n)) out[o++] = in[i];
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> Deinterleave(TStream& stream, int n) {
    // Walks the same index order as Interleave but reads sequentially and writes by index, so n =
    // 2 turns "acebd" back into "abcde".
    const std::vector<uint8_t> in = AllBytes(stream);
    if (n < 2) return Result(in);
    std::vector<uint8_t> out(in.size());
    size_t o = 0;
    for (int group = 0; group < n; ++group)
        for (size_t i = static_cast<size_t>(group); i < in.size(); i += static_cast<size_t>(n)) out[i] = in[o++];
    return Result(std::move(out));
}

std::unique_ptr<TMemoryStream> DeltaEncode(TStream& stream) {
    std::vector<uint8_t> bytes = AllBytes(stream);
    uint8_t previous = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // previous keeps the original byte, not the stored difference; the differences wrap mod
        // 256. For example, 10,12,9 becomes 10,2,253.
        const uint8_t b = bytes[i];
        if (i > 0) bytes[i] = static_cast<uint8_t>(b - previous);
        previous = b;
    }
    return Result(std::move(bytes));
}

std::unique_ptr<TMemoryStream> DeltaDecode(TStream& stream) {
    std::vector<uint8_t> bytes = AllBytes(stream);
    // bytes[i - 1] is already restored, so this is a running sum: 10,2,253 gives 10,12,265 mod 256
    // = 9.
    for (size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + bytes[i - 1]);
    return Result(std::move(bytes));
}

std::unique_ptr<TMemoryStream> MTFEncode(TStream& stream) {
    // Each byte becomes its current table index and moves to the front: 5,5,3 becomes 5,0,4.
    std::vector<uint8_t> bytes = AllBytes(stream);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (uint8_t& b : bytes) {
        int index = 0;
        while (table[index] != b) ++index;
        if (index > 0) {
            // The ranges overlap, hence memmove; entries 0..index-1 shift up one slot.
            std::memmove(table + 1, table, static_cast<size_t>(index));
            table[0] = b;
        }
        b = static_cast<uint8_t>(index);
    }
    return Result(std::move(bytes));
}

std::unique_ptr<TMemoryStream> MTFDecode(TStream& stream) {
    std::vector<uint8_t> bytes = AllBytes(stream);
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (uint8_t& b : bytes) {
        // The byte is read as an index, and the same move keeps the table in step with the
        // encoder's: 5,0,4 gives 5,5,3.
        const int index = b;
        const uint8_t value = table[index];
        if (index > 0) {
            std::memmove(table + 1, table, static_cast<size_t>(index));
            table[0] = value;
        }
        b = value;
    }
    return Result(std::move(bytes));
}
