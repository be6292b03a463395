// The compressor: method byte and names, choice of the smallest combination,
// and Decompress of every method over varied data, including corrupt input.
#include "ArchiveTestUtil.h"
#include "Coding.h"
#include "RLE.h"

namespace {

struct TDataSet {
    const char* name;
    TBytes bytes;
};

std::vector<TDataSet> DataSets() {
    TBytes runs;
    for (int i = 0; i < 40; ++i) runs.insert(runs.end(), static_cast<size_t>(i * 13 % 300 + 1), static_cast<uint8_t>(i * 37));
    const std::string text =
        "[*Sounds]\r\nboulder.wav\r\ndiamond.wav\r\n[Blocks]\r\nsand=sand.bmp\r\nwall=wall.bmp\r\n"
        "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog.\r\n";
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"two equal bytes", {0x99, 0x99}},
        {"runs", runs},
        {"text", Text(text)},
        {"random", RandomBytes(3000, 11)},
        {"picture rows", PictureRows(96, 48)},
        {"one value, several Huffman blocks", TBytes(70000, 0xE0)},
    };
}

// Builds the compressed stream of data with exactly the given method from the
// coders themselves (the compressor only ever keeps the smallest).
TBytes EncodeWith(uint32_t method, const TBytes& data) {
    TMemoryStream in(data);
    std::unique_ptr<TMemoryStream> f;
    switch (method & 7) {
        case 1: f = Interleave(in, 2); break;
        case 2: f = Interleave(in, 3); break;
        case 3: f = DeltaEncode(in); break;
        case 4: f = MTFEncode(in); break;
        case 5: { auto m = Interleave(in, 2); f = DeltaEncode(*m); break; }
        case 6: { auto m = Interleave(in, 3); f = DeltaEncode(*m); break; }
        case 7: { auto m = DeltaEncode(in); f = MTFEncode(*m); break; }
        default: f = std::make_unique<TMemoryStream>(data); break;
    }
    f->SetPosition(0);
    TMemoryStream staged;
    switch ((method >> 3) & 7) {
        case 1: RLEEncode(*f, staged, f->Size()); break;
        case 2: {
            TMemoryStream rle;
            RLEEncode(*f, rle, f->Size());
            THuffman().Encode(rle, staged);
            break;
        }
        case 4: THuffman().Encode(*f, staged); break;
        default: staged.CopyFrom(*f, 0); break;
    }
    TBytes out{static_cast<uint8_t>(method)};
    if (method & 0x40) {
        const TBytes z = ZCompress(staged.Bytes());
        out.insert(out.end(), z.begin(), z.end());
    } else {
        PutU32(out, static_cast<uint32_t>(data.size()));
        out.insert(out.end(), staged.Bytes().begin(), staged.Bytes().end());
    }
    return out;
}

TEST(MethodNames, FromTheMethodByte) {
    const std::vector<std::pair<uint32_t, std::string>> cases{
        {0x00, "None"},        {0x40, "ZLib"},           {0x4B, "Delta+RLE+ZLib"},
        {0x01, "Intl2"},       {0x08, "RLE"},            {0x10, "RLE+Huff"},
        {0x20, "Huff"},        {0x46, "Intl3+Delta+ZLib"}, {0x56, "Intl3+Delta+RLE+Huff+ZLib"},
        {0x65, "Intl2+Delta+Huff+ZLib"}, {0x44, "MTF+ZLib"}, {0x07, "Delta+MTF"},
    };
    for (const auto& [method, name] : cases) EXPECT_EQ(MethodNameOf(method), name) << method;
}

class CompressorTest : public TArchiveTest {};

TEST_F(CompressorTest, ModeZeroStoresTheDataBehindItsSize) {
    TCompressor c;
    const TBytes data = Text("abcabc");
    TBytes expected{0, 6, 0, 0, 0};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(c.Compress(data, 0), expected);
    EXPECT_EQ(c.MethodByte, 0u);
    EXPECT_EQ(c.MethodName, "None");
}

TEST_F(CompressorTest, TheSmallestCandidateWinsAndTiesGoToTheFirstTried) {
    TCompressor c;
    // Random bytes do not shrink: every filter stores them in the same n + 4
    // bytes, and of these equal candidates the first tried (no filter) wins.
    const TBytes noise = RandomBytes(2000, 5);
    EXPECT_EQ(c.Compress(noise, 4)[0], 0);
    // Empty data: the stored form (4 bytes) beats every other stage.
    EXPECT_EQ(c.Compress(TBytes{}, 4), (TBytes{0, 0, 0, 0, 0}));
    // Text shrinks under zlib alone in mode 1.
    const TBytes text = DataSets()[4].bytes;
    const TBytes z = c.Compress(text, 1);
    EXPECT_EQ(c.MethodByte, 0x40u);
    EXPECT_EQ(c.MethodName, "ZLib");
    EXPECT_EQ(z.size(), ZCompress(text).size() + 1);

    // Mode 4 never does worse than any single method it tries.
    const TBytes picture = PictureRows(64, 64);
    const size_t best = c.Compress(picture, 4).size();
    const uint32_t chosen = c.MethodByte;
    for (uint32_t f = 0; f <= 6; ++f)
        for (uint32_t e : {0u, 1u, 2u, 4u})
            for (uint32_t zl : {0u, 1u}) EXPECT_LE(best, EncodeWith(MakeMethod(f, e, zl), picture).size());
    EXPECT_EQ(c.MethodName, MethodNameOf(chosen));
    EXPECT_EQ(c.Decompress(c.Compress(picture, 4)), picture);
}

TEST_F(CompressorTest, ExplicitMethodTriesOnlyItsStages) {
    TCompressor c;
    c.Compress(RandomBytes(500, 9), 4, 0x43);
    EXPECT_EQ(c.MethodByte, 0u);  // Delta and zlib cannot help noise
    TBytes ramp(4000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 3 + (i / 500));
    c.Compress(ramp, 4, 0x43);
    EXPECT_TRUE(c.MethodByte == 0x43 || c.MethodByte == 0x40 || c.MethodByte == 0x03) << c.MethodByte;
    c.Compress(ramp, 4, 0x08);  // RLE only: cannot shrink a ramp
    EXPECT_EQ(c.MethodByte, 0u);
    // Method 6D and above is no explicit method: the mode decides.
    c.Compress(ramp, 0, 0x6D);
    EXPECT_EQ(c.MethodByte, 0u);
    // No mode below 5: DefaultMode (1, zlib) decides.
    c.Compress(ramp, 7, 0xFFFFFFFF);
    EXPECT_EQ(c.MethodByte, 0x40u);
}

TEST_F(CompressorTest, CompressKeepsTheDataPosition) {
    TCompressor c;
    TMemoryStream data(PictureRows(10, 10));
    data.SetPosition(17);
    auto out = c.Compress(data, 1, 0xFFFFFFFF);
    EXPECT_EQ(data.Position(), 17);
    EXPECT_EQ(out->Position(), 0);
    auto back = c.Decompress(*out);
    EXPECT_EQ(back->Position(), 0);
    EXPECT_EQ(back->Bytes(), data.Bytes());
}

TEST_F(CompressorTest, EveryMethodDecodesOverVariedData) {
    TCompressor c;
    std::vector<uint32_t> methods;
    for (uint32_t f = 0; f <= 7; ++f)
        for (uint32_t e : {0u, 1u, 2u, 4u})
            for (uint32_t z : {0u, 1u}) methods.push_back(MakeMethod(f, e, z));
    for (const TDataSet& set : DataSets()) {
        SCOPED_TRACE(set.name);
        for (uint32_t m : methods) EXPECT_EQ(c.Decompress(EncodeWith(m, set.bytes)), set.bytes) << m;
        for (uint32_t mode = 0; mode <= 4; ++mode) {
            const TBytes packed = c.Compress(set.bytes, mode);
            EXPECT_LE(packed.size(), set.bytes.size() + 5);
            EXPECT_EQ(c.Decompress(packed), set.bytes) << "mode " << mode;
        }
    }
}

TEST_F(CompressorTest, AdaptiveStagesDecodeToNothing) {
    TCompressor c;
    EXPECT_TRUE(c.Decompress(TBytes{0x18, 3, 0, 0, 0, 1, 2, 3}).empty());
    EXPECT_TRUE(c.Decompress(TBytes{0x28, 3, 0, 0, 0, 1, 2, 3}).empty());
}

TEST_F(CompressorTest, CorruptStreamsRaiseACatchableError) {
    TCompressor c;
    const TBytes text = DataSets()[4].bytes;
    const std::vector<std::pair<const char*, TBytes>> bad{
        {"empty", {}},
        {"stored, cut in its size", {0, 1, 0}},
        {"bit 7 set", {0x80, 1, 0, 0, 0, 1}},
        {"entropy code 6", {0x30, 1, 0, 0, 0, 1}},
        {"entropy code 7", {0x38, 1, 0, 0, 0, 1}},
        {"zlib garbage", {0x40, 1, 2, 3, 4, 5}},
        {"zlib cut", [&] { TBytes b = EncodeWith(0x40, text); b.resize(b.size() / 2); return b; }()},
        {"RLE cut", [&] { TBytes b = EncodeWith(0x08, text); b.resize(b.size() - 3); return b; }()},
        {"Huffman cut", [&] { TBytes b = EncodeWith(0x20, text); b.resize(b.size() - 3); return b; }()},
    };
    for (const auto& [what, bytes] : bad) EXPECT_THROW(c.Decompress(bytes), ECompressionError) << what;
}

TEST_F(CompressorTest, DamagedStreamsNeverCrash) {
    // Flipped bytes in every kind of stream either decode to something or
    // raise ECompressionError; run under the sanitizers this also checks that
    // nothing reads or writes out of bounds.
    TCompressor c;
    std::mt19937 rng(1234);
    const TBytes data = PictureRows(40, 20);
    for (uint32_t m : {0x00u, 0x08u, 0x0Bu, 0x10u, 0x20u, 0x40u, 0x48u, 0x52u, 0x61u, 0x07u}) {
        const TBytes good = EncodeWith(m, data);
        for (int round = 0; round < 150; ++round) {
            TBytes b = good;
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < flips; ++i) {
                const size_t at = 1 + rng() % (b.size() - 1);
                b[at] = static_cast<uint8_t>(rng());
            }
            if (rng() % 4 == 0) b.resize(1 + rng() % b.size());
            try {
                c.Decompress(b);
            } catch (const ECompressionError&) {
            }
        }
    }
}

}  // namespace
