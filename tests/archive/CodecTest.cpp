// The compressor's coders one by one: filters, run-length coder, Huffman coder
// and zlib, with exact bytes where the format is fixed.
#include <zlib.h>

#include "ArchiveTestUtil.h"
#include "Coding.h"
#include "RLE.h"

namespace {

TBytes Apply(std::unique_ptr<TMemoryStream> (*f)(TStream&), const TBytes& in) {
    TMemoryStream s(in);
    return f(s)->Bytes();
}

TBytes ApplyN(std::unique_ptr<TMemoryStream> (*f)(TStream&, int), const TBytes& in, int n) {
    TMemoryStream s(in);
    return f(s, n)->Bytes();
}

TBytes RleEncode(const TBytes& in) {
    TMemoryStream src(in), out;
    const int64_t total = RLEEncode(src, out, static_cast<int64_t>(in.size()));
    EXPECT_EQ(total, out.Size());
    EXPECT_EQ(out.Position(), 0);
    return out.Bytes();
}

TBytes RleDecode(const TBytes& in) {
    TMemoryStream src(in), out;
    RLEDecode(src, out);
    return out.Bytes();
}

TBytes HuffEncode(const TBytes& in) {
    TMemoryStream src(in), out;
    THuffman().Encode(src, out);
    return out.Bytes();
}

TBytes HuffDecode(const TBytes& in) {
    TMemoryStream src(in), out;
    THuffman().Decode(src, out);
    return out.Bytes();
}

TBytes Header(uint8_t format, uint32_t total) {
    TBytes b{format};
    PutU32(b, total);
    return b;
}

TBytes Cat(TBytes a, const TBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Filters, InterleaveGroupsPositionsAndIsUndone) {
    const TBytes seven{0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ApplyN(Interleave, seven, 2), (TBytes{0, 2, 4, 6, 1, 3, 5}));
    const TBytes eight{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ApplyN(Interleave, eight, 3), (TBytes{0, 3, 6, 1, 4, 7, 2, 5}));
    for (size_t n : {0u, 1u, 2u, 3u, 11u, 12u, 13u, 16u, 17u, 1000u}) {
        const TBytes data = RandomBytes(n, static_cast<uint32_t>(n));
        for (int k : {2, 3}) EXPECT_EQ(ApplyN(Deinterleave, ApplyN(Interleave, data, k), k), data) << n << " " << k;
    }
}

TEST(Filters, DeltaAndMoveToFront) {
    EXPECT_EQ(Apply(DeltaEncode, {10, 12, 11, 255, 0}), (TBytes{10, 2, 255, 244, 1}));
    EXPECT_EQ(Apply(DeltaDecode, {10, 2, 255, 244, 1}), (TBytes{10, 12, 11, 255, 0}));
    EXPECT_EQ(Apply(MTFEncode, {'b', 'b', 'a', 'b'}), (TBytes{98, 0, 98, 1}));
    EXPECT_EQ(Apply(MTFDecode, {98, 0, 98, 1}), (TBytes{'b', 'b', 'a', 'b'}));
    const TBytes data = RandomBytes(10000, 7);
    EXPECT_EQ(Apply(DeltaDecode, Apply(DeltaEncode, data)), data);
    EXPECT_EQ(Apply(MTFDecode, Apply(MTFEncode, data)), data);
    EXPECT_TRUE(Apply(DeltaEncode, {}).empty());
}

TEST(RunLength, ExactBytes) {
    struct TCase {
        TBytes in, out;
    };
    const std::vector<TCase> cases{
        {{0x41, 0x41, 0x42}, Cat(Header(6, 8), {0xC1, 0x01, 0x42})},
        {{0x41, 0x41, 0x42, 0x43}, Cat(Header(6, 9), {0xC1, 0x01, 0x42, 0x43})},
        {{0x41}, Cat(Header(6, 6), {0x41})},
        {{0x90}, Cat(Header(5, 7), {0x00, 0x90})},
        {{0x90, 0x90, 0x91}, Cat(Header(5, 9), {0x81, 0x90, 0x00, 0x91})},
        {{}, Header(6, 5)},
        // Runs longer than a packet: 128-byte pieces in format 5, 256 in format 6.
        {TBytes(300, 0x90), Cat(Header(5, 11), {0xFF, 0x90, 0xFF, 0x90, 0xAB, 0x90})},
        {TBytes(300, 0x41), Cat(Header(6, 9), {0xC1, 0xFF, 0xC1, 0x2B})},
        {Cat(TBytes(129, 0x90), {0x01}), Cat(Header(5, 11), {0xFF, 0x90, 0x80, 0x90, 0x00, 0x01})},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(RleEncode(c.in), c.out) << c.in.size();
        EXPECT_EQ(RleDecode(c.out), c.in) << c.in.size();
    }
    // A literal stretch of 130 bytes in format 5: packets of 128 and 2.
    TBytes lit(130);
    for (size_t i = 0; i < lit.size(); ++i) lit[i] = static_cast<uint8_t>(0x80 + (i % 2));
    const TBytes enc = RleEncode(lit);
    ASSERT_EQ(enc.size(), 5u + 1 + 128 + 1 + 2);
    EXPECT_EQ(enc[5], 127);
    EXPECT_EQ(enc[5 + 129], 1);
    EXPECT_EQ(RleDecode(enc), lit);
}

TEST(RunLength, OtherFormatByteProducesNothingAndKeepsThePosition) {
    TMemoryStream src(TBytes{9, 1, 2, 3}), out;
    RLEDecode(src, out);
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(src.Position(), 0);
}

TEST(RunLength, CorruptStreamsRaise) {
    const std::vector<TBytes> bad{
        {},                                              // nothing at all
        {6, 9},                                          // header cut short
        Cat(Header(6, 20), {0x41}),                      // length past the data
        Cat(Header(6, 3), {}),                           // length below the header
        Cat(Header(5, 8), {0x05, 0x41, 0x42}),           // literal packet past the length
        Cat(Header(5, 6), {0x85}),                       // run packet without its byte
        Cat(Header(6, 6), {0xC1}),                       // run packet without its count
    };
    for (const TBytes& b : bad) EXPECT_THROW(RleDecode(b), ECompressionError) << b.size();
}

TEST(HuffmanCoder, ExactBytesOfTinyBlocks) {
    // "AAB": B (weight 1) and A (weight 2) join under a root in slot 0: B left, A right.
    EXPECT_EQ(HuffEncode(Text("AAB")), (TBytes{4, 3, 0, 0, 0, 3, 0, 0x50, 0xA8, 0x38}));
    // One byte value: the value on the left, value xor 1 on the right, codes 0.
    EXPECT_EQ(HuffEncode(Text("AAA")), (TBytes{4, 3, 0, 0, 0, 3, 0, 0x50, 0x68, 0x00}));
    EXPECT_EQ(HuffEncode({}), (TBytes{4, 0, 0, 0, 0}));
    EXPECT_EQ(HuffDecode({4, 3, 0, 0, 0, 3, 0, 0x50, 0xA8, 0x38}), Text("AAB"));
    EXPECT_EQ(HuffDecode({4, 3, 0, 0, 0, 3, 0, 0x50, 0x68, 0x00}), Text("AAA"));
    // A tree that is a single leaf (empty codes) is read as well.
    EXPECT_EQ(HuffDecode({4, 3, 0, 0, 0, 3, 0, 0xA0, 0x80}), Text("AAA"));
}

TEST(HuffmanCoder, RoundTripOverBlocksAndAlphabets) {
    TBytes all(256 * 40);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
    TBytes skewed(100000);
    for (size_t i = 0; i < skewed.size(); ++i) skewed[i] = static_cast<uint8_t>(__builtin_ctz(static_cast<unsigned>(i + 1)));
    const std::vector<TBytes> sets{{0}, TBytes(70000, 9), all, RandomBytes(40000, 3), skewed, PictureRows(100, 120)};
    for (const TBytes& data : sets) {
        const TBytes enc = HuffEncode(data);
        EXPECT_EQ(HuffDecode(enc), data) << data.size();
    }
    // Blocks of at most 32752 bytes.
    const TBytes enc = HuffEncode(TBytes(32753, 1));
    EXPECT_EQ(enc[5] | enc[6] << 8, 32752);
}

// Bits most significant first, as the Huffman stream holds them.
class TBits {
public:
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (Used % 8 == 0) Bytes.push_back(0);
            if ((value >> i) & 1) Bytes.back() |= static_cast<uint8_t>(0x80 >> (Used % 8));
            ++Used;
        }
    }
    TBytes Bytes;
    int Used = 0;
};

TEST(HuffmanCoder, CodesLongerThanTheLookupTableAreDecoded) {
    // A chain tree 20 levels deep: value k has the code of k ones and a zero
    // (the last value, 20 ones). The decoder looks codes up a few bits at a
    // time; longer ones go on bit by bit, across refills of its bit buffer.
    constexpr int Depth = 20;
    TBits tree;
    for (int k = 0; k < Depth; ++k) {
        tree.Put(0, 1);
        tree.Put(0x100u | static_cast<uint32_t>(0x30 + k), 9);
    }
    tree.Put(0x100u | 0x7E, 9);
    TBytes data;
    for (int round = 0; round < 40; ++round)
        for (int k : {Depth, 0, Depth - 1, 11, 12, 3, Depth})
            data.push_back(static_cast<uint8_t>(k == Depth ? 0x7E : 0x30 + k));
    TBits codes = tree;
    for (uint8_t v : data) {
        const int k = v == 0x7E ? Depth : v - 0x30;
        codes.Put((1u << k) - 1, k);
        if (k < Depth) codes.Put(0, 1);
    }
    TBytes stream{4};
    PutU32(stream, static_cast<uint32_t>(data.size()));
    stream.push_back(static_cast<uint8_t>(data.size()));
    stream.push_back(static_cast<uint8_t>(data.size() >> 8));
    stream.insert(stream.end(), codes.Bytes.begin(), codes.Bytes.end());
    EXPECT_EQ(HuffDecode(stream), data);

    // Without its last byte the same stream is truncated, not misread.
    stream.pop_back();
    EXPECT_THROW(HuffDecode(stream), ECompressionError);
}

TEST(HuffmanCoder, EncodedSizeIsTheSizeOfTheEncoding) {
    TBytes skewed(50000);
    for (size_t i = 0; i < skewed.size(); ++i) skewed[i] = static_cast<uint8_t>(__builtin_ctz(static_cast<unsigned>(i + 1)));
    const std::vector<TBytes> sets{{}, {7}, Text("AAB"), TBytes(70000, 9), RandomBytes(40000, 3), skewed,
                                   PictureRows(100, 120)};
    const THuffman huffman;
    for (const TBytes& data : sets)
        EXPECT_EQ(huffman.EncodedSize(data.data(), data.size()), HuffEncode(data).size()) << data.size();
}

TEST(HuffmanCoder, CorruptStreamsRaise) {
    TBytes tooManyNodes{4, 100, 0, 0, 0, 100, 0};
    tooManyNodes.insert(tooManyNodes.end(), 100, 0x00);  // inner nodes only
    const std::vector<TBytes> bad{
        {4, 3, 0},                                       // header cut short
        {4, 3, 0, 0, 0},                                 // no block
        {4, 3, 0, 0, 0, 3},                              // block length cut short
        {4, 3, 0, 0, 0, 0, 0, 0x50},                     // empty block
        {4, 3, 0, 0, 0, 4, 0, 0x50, 0xA8, 0x38},         // block longer than the total
        {4, 3, 0, 0, 0, 3, 0, 0x50, 0xA8},               // codes cut short
        {4, 3, 0, 0, 0, 3, 0, 0x50},                     // tree cut short
        tooManyNodes,
    };
    for (const TBytes& b : bad) EXPECT_THROW(HuffDecode(b), ECompressionError) << b.size();
}

TEST(ZlibStage, Level9WithHeaderAndCorruptionRaises) {
    const TBytes data = PictureRows(64, 64);
    const TBytes z = ZCompress(data);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0xDA);
    EXPECT_EQ(ZDecompress(z), data);

    TMemoryStream src(z), out;
    out.WriteU8(0xEE);  // appends behind what is there
    ZDecompress(src, out);
    EXPECT_EQ(out.Size(), static_cast<int64_t>(data.size()) + 1);

    TBytes broken = z;
    broken[5] ^= 0xFF;
    broken[6] ^= 0x55;
    EXPECT_THROW(ZDecompress(broken), ECompressionError);
    EXPECT_THROW(ZDecompress(TBytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2))),
                 ECompressionError);
    EXPECT_THROW(ZDecompress(TBytes{}), ECompressionError);
    EXPECT_THROW(ZDecompress(Text("not zlib at all")), ECompressionError);
}

TEST(ZlibStage, EveryEffortWritesWhatZlibItselfInflates) {
    const std::vector<TBytes> sets{{}, Text("A"), RandomBytes(5000, 2), PictureRows(80, 60), TBytes(100000, 0x11)};
    for (const TBytes& data : sets)
        for (TDeflateEffort effort : {TDeflateEffort::Best, TDeflateEffort::Quick, TDeflateEffort::Zlib9}) {
            const TBytes z = ZCompress(data.data(), data.size(), effort);
            TBytes back(data.size() + 1);
            uLongf size = static_cast<uLongf>(back.size());
            ASSERT_EQ(uncompress(back.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK) << data.size();
            back.resize(size);
            EXPECT_EQ(back, data);
        }
}

TEST(ZlibStage, InflateDoesNotDependOnTheSizeHint) {
    const TBytes data = PictureRows(120, 90);
    const TBytes z = ZCompress(data);
    for (size_t hint : {size_t{0}, size_t{1}, data.size() - 1, data.size(), data.size() + 1, data.size() * 10})
        EXPECT_EQ(ZDecompress(z.data(), z.size(), hint), data) << hint;
    TBytes cut(z.begin(), z.end() - 5);
    EXPECT_THROW(ZDecompress(cut.data(), cut.size(), data.size()), ECompressionError);
}

}  // namespace
