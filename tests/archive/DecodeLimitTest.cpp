// Decoder stages that expand their input (Huffman, RLE, zlib) refuse streams
// that would grow past MaxDecodedSize or past what their data can hold,
// instead of allocating gigabytes for a few kilobytes of hostile input.
#include "ArchiveTestUtil.h"
#include "RLE.h"

namespace {

// A Huffman stream of single-leaf blocks: each 4-byte block (length 65535,
// tree "leaf 'A'") claims 65535 bytes. This is the shape of input the fuzzing
// of the decoder ran into (64 KB of it decoded into 1 GB before the check).
TBytes SingleLeafBomb(size_t blocks) {
    TBytes b{4};
    PutU32(b, static_cast<uint32_t>(blocks * 65535));
    for (size_t i = 0; i < blocks; ++i) b.insert(b.end(), {0xFF, 0xFF, 0xA0, 0x80});
    return b;
}

TBytes HuffDecode(const TBytes& in) {
    TMemoryStream src(in), out;
    THuffman().Decode(src, out);
    return out.Bytes();
}

// An RLE stream (format 6) of packets that each repeat a byte 256 times.
TBytes RleRuns(size_t packets) {
    TBytes b{6};
    PutU32(b, static_cast<uint32_t>(5 + 2 * packets));
    for (size_t i = 0; i < packets; ++i) b.insert(b.end(), {0x81, 0xFF});
    return b;
}

TEST(DecodeLimits, HuffmanStreamClaimingMoreThanItsBitsCanHoldIsRefused) {
    EXPECT_THROW(HuffDecode(SingleLeafBomb(16000)), ECompressionError);
    EXPECT_THROW(HuffDecode(SingleLeafBomb(1)), ECompressionError);
    // Right at the limit of 8 bytes per data byte a single leaf still decodes.
    TBytes ok{4};
    PutU32(ok, 32);
    ok.insert(ok.end(), {32, 0, 0xA0, 0x80});
    EXPECT_EQ(HuffDecode(ok), TBytes(32, 'A'));
    ok[1] = 33;
    ok[5] = 33;
    EXPECT_THROW(HuffDecode(ok), ECompressionError);
}

TEST(DecodeLimits, EachExpandingStageStopsAtTheLimit) {
    // RLE: just under the limit decodes, one packet over it is refused.
    const size_t fit = MaxDecodedSize / 256;
    {
        TMemoryStream in(RleRuns(fit)), out;
        RLEDecode(in, out);
        EXPECT_EQ(static_cast<size_t>(out.Size()), MaxDecodedSize);
    }
    {
        TMemoryStream in(RleRuns(fit + 1)), out;
        EXPECT_THROW(RLEDecode(in, out), ECompressionError);
    }
    // zlib: a few kilobytes that inflate past the limit.
    const TBytes bomb = ZCompress(TBytes(MaxDecodedSize + 1, 0));
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_THROW(ZDecompress(bomb), ECompressionError);
    // The whole decoder: zlib, then RLE, each within bounds on its own input.
    TBytes stream{static_cast<uint8_t>(MakeMethod(0, 1, 1))};
    const TBytes z = ZCompress(RleRuns(fit + 1));
    stream.insert(stream.end(), z.begin(), z.end());
    EXPECT_THROW(TCompressor().Decompress(stream), ECompressionError);
}

}  // namespace

namespace {

TEST(DecodeLimits, HugeDataIsStoredSoItCanBeReadBack) {
    TBytes data(MaxDecodedSize / 2 + 1, 0);
    data[12345] = 7;
    TCompressor compressor;
    const TBytes packed = compressor.Compress(data, 4);
    EXPECT_EQ(compressor.MethodByte, 0u);
    EXPECT_EQ(compressor.Decompress(packed), data);
}

}  // namespace
