// Block Huffman coder. A Huffman stream is the byte 4, the total data length
// (32-bit), then blocks of up to 32752 bytes: the block length (16-bit), then a
// bit stream (most significant bit first, zero-padded to a byte) holding the
// code tree in pre-order (0 inner node, 1 leaf + 8 bits of its value) and the
// codes (0 left, 1 right).
//
// A block with a single byte value is coded with a root of two leaves: the
// value on the left, (value xor 1) on the right, so each byte costs one 0 bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Stream.h"

inline constexpr const char* HuffmanVersionRepack = "1.03";
inline constexpr const char* HuffmanVersionGame = "1.03a";

class THuffman {
public:
    // Huffman stream of the whole input (from position 0; position restored),
    // written at output's position.
    void Encode(TStream& input, TStream& output);
    // Decodes the Huffman stream at input's position, appending to output.
    // Raises ECompressionError on corrupt or truncated input.
    void Decode(TStream& input, TStream& output);

    // The same on memory. EncodedSize is the exact size Encode would give,
    // found from the code lengths alone. used: input bytes the stream took.
    std::vector<uint8_t> Encode(const uint8_t* data, size_t size) const;
    size_t EncodedSize(const uint8_t* data, size_t size) const;
    std::vector<uint8_t> Decode(const uint8_t* data, size_t size, size_t& used) const;

    int32_t BlockLimit = 32752;
};

extern THuffman* Huffman;
void HuffmanUnitStart();
void HuffmanUnitEnd();
