// Picture readers: every format from fixtures built here, the animation and
// font extras of TGA files, the transformations, and damaged files.
#include <cstring>

#include "GraphicsTestSupport.h"
#include "Logger.h"
#include "Toolbox.h"

namespace {

// Adds nothing to GraphicsFixture, so every test below runs with the same set-up and tear-down
// under one suite name.
class RawPictureTest : public GraphicsFixture {};

// Reads a hand-built byte vector through an in-memory stream instead of a file. A fresh picture is
// used each time, so no state carries over from an earlier read. The picture is returned by value
// after the stream goes out of scope.
TRawPicture ReadTgaBytes(const TBytes& bytes) {
    TMemoryStream m(bytes);
    TRawPicture p;
    p.ReadTGAStream(m);
    return p;
}

// --- TGA ---------------------------------------------------------------------

// Run-length packets for a list of values (each value already encoded as bytes).
TBytes RlePackets(const std::vector<TBytes>& values) {
    // Writes TGA-style packets. A repeat packet is a byte with the high bit set and count minus
    // one in the low seven bits, followed by one value. A literal packet has the high bit clear
    // and count minus one, followed by that many values. Both kinds are capped at 128 pixels.
    TBytes out;
    size_t i = 0;
    while (i < values.size()) {
        // Counts how many neighbours equal values[i], up to 128; for A A A B this gives 3.
        size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
        // Two or more equal values become one repeat packet; A A A B starts with header 0x82 and
        // one copy of A.
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), values[i].begin(), values[i].end());
            i += run;
        } else {
            // The literal grows until the next two values are equal, so that pair can start a
            // repeat packet. For A B C C this stops at n = 2, giving header 0x01 with A and B,
            // then 0x81 with C.
            size_t n = 1;
            while (i + n < values.size() && n < 128 && !(i + n + 1 < values.size() && values[i + n] == values[i + n + 1])) ++n;
            out.push_back(static_cast<uint8_t>(n - 1));
            for (size_t k = 0; k < n; ++k) out.insert(out.end(), values[i + k].begin(), values[i + k].end());
            i += n;
        }
    }
    return out;
}

// The pixel encodings the fixtures can write: 24 and 32 bit BGR, 16 bit 565 and 1555, a palette
// index, or one grey byte.
enum class TEnc { True24, True32, True565, True1555, Mapped, Grey };

// Encodes one 0xRRGGBB value as the bytes of a single stored pixel in encoding e; pal is used only
// for palette indices.
TBytes EncodeValue(uint32_t rgb, TEnc e, const std::vector<uint32_t>& pal) {
    TBytes b;
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
    switch (e) {
        case TEnc::True24: PutBGR(b, rgb); break;
        case TEnc::True32: PutBGR(b, rgb); b.push_back(0x7F); break;
        // Keeps the top 5, 6 and 5 bits of the channels. For example, 0xFF8040 gives 0xF800 |
        // 0x0400 | 0x0008 = 0xFC08.
        case TEnc::True565: Put16(b, ((r >> 3) << 11) | ((g >> 2) << 5) | (bl >> 3)); break;
        // Sets the top bit and keeps five bits of each channel, so the low three bits of every
        // channel are lost.
        case TEnc::True1555: Put16(b, 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3)); break;
        // Writes the index of rgb in pal. A value missing from pal writes no byte at all, and a
        // value listed twice would write two. The test builds pal without duplicates.
        case TEnc::Mapped:
            for (size_t i = 0; i < pal.size(); ++i)
                if (pal[i] == rgb) b.push_back(static_cast<uint8_t>(i));
            break;
        // Takes only the low (blue) byte, which is why grey cases first make all three channels
        // equal.
        case TEnc::Grey: b.push_back(static_cast<uint8_t>(rgb & 0xFF)); break;
    }
    return b;
}

// One TGA variant: Name labels the trace and the test, Type is the image type byte, Depth is bits
// per pixel, AlphaBits goes into the low bits of the descriptor, Enc selects the pixel encoding,
// and Grey makes the reference grey.
struct TTgaCase {
    const char* Name;
    uint8_t Type;
    uint8_t Depth;
    uint8_t AlphaBits;
    TEnc Enc;
    bool Grey;
};

// The parameterised suite over TTgaCase, built on the same fixture.
class TgaFormats : public RawPictureTest, public ::testing::WithParamInterface<TTgaCase> {};

// Each type and depth, both row orders, decodes to the same picture.
TEST_P(TgaFormats, DecodesEveryTypeInBothRowOrders) {
    const TTgaCase c = GetParam();
    TRef ref = SampleRef(5, 4);
    // Copies blue into all three channels, so 0x123456 becomes 0x565656, which a grey byte can
    // carry exactly.
    if (c.Grey)
        for (auto& v : ref.Px) v = (v & 0xFF) * 0x010101;
    // The mask clears the low three bits of every channel, matching what 1555 keeps; 0x8F4C27
    // becomes 0x884820.
    if (c.Enc == TEnc::True1555)  // 5 bits of green only
        for (auto& v : ref.Px) v &= 0xF8F8F8;
    // Lists the distinct colours in first-seen order. Palette indices refer to this order, and its
    // size is the colour map length written into the header.
    std::vector<uint32_t> pal;
    for (uint32_t v : ref.Px)
        if (std::find(pal.begin(), pal.end(), v) == pal.end()) pal.push_back(v);
    const bool mapped = c.Enc == TEnc::Mapped;
    // Each variant is written and read twice, once with descriptor bit 0x20 (top row first) and
    // once without it.
    for (bool topFirst : {false, true}) {
        SCOPED_TRACE(std::string(c.Name) + (topFirst ? " top first" : " bottom first"));
        // The descriptor combines the row-order bit with the alpha bits. A colour map length is
        // given only for mapped types.
        TBytes b = TgaHeader(c.Type, ref.W, ref.H, c.Depth, static_cast<uint8_t>((topFirst ? 0x20 : 0) | c.AlphaBits),
                             {}, mapped ? static_cast<int>(pal.size()) : 0);
        // Colour map entries are written as BGR directly after the header, before any pixel data.
        if (mapped)
            for (uint32_t v : pal) PutBGR(b, v);
        // Values are gathered in stored order: stored row s is picture row s when top first, and
        // row H - 1 - s otherwise.
        std::vector<TBytes> values;
        for (int s = 0; s < ref.H; ++s)
            for (int x = 0; x < ref.W; ++x) values.push_back(EncodeValue(ref.At(x, topFirst ? s : ref.H - 1 - s), c.Enc, pal));
        // Types 9 and above are the run-length types here. Packing the whole list at once lets
        // packets cross row ends.
        if (c.Type >= 9) {
            const TBytes packed = RlePackets(values);
            b.insert(b.end(), packed.begin(), packed.end());
        } else {
            for (auto& v : values) b.insert(b.end(), v.begin(), v.end());
        }
        // Kind 0 is expected when the header has no identification field.
        const TRawPicture p = ReadTgaBytes(b);
        EXPECT_EQ(p.Kind, 0);
        ExpectPicture(p, ref);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TgaFormats,
                         ::testing::Values(TTgaCase{"type2-24", 2, 24, 0, TEnc::True24, false},
                                           TTgaCase{"type2-32", 2, 32, 8, TEnc::True32, false},
                                           TTgaCase{"type2-565", 2, 16, 0, TEnc::True565, false},
                                           TTgaCase{"type2-1555", 2, 16, 1, TEnc::True1555, false},
                                           TTgaCase{"type1", 1, 8, 0, TEnc::Mapped, false},
                                           TTgaCase{"type3", 3, 8, 0, TEnc::Grey, true},
                                           TTgaCase{"type9", 9, 8, 0, TEnc::Mapped, false},
                                           TTgaCase{"type10-24", 10, 24, 0, TEnc::True24, false},
                                           TTgaCase{"type10-32", 10, 32, 8, TEnc::True32, false},
                                           TTgaCase{"type10-565", 10, 16, 0, TEnc::True565, false},
                                           TTgaCase{"type11", 11, 8, 0, TEnc::Grey, true}),
                         [](const auto& info) {
                             // Replaces dashes with underscores, since test names generated from
                             // parameters may hold only letters, digits and underscores.
                             std::string n = info.param.Name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// A bottom-row-first run-length picture whose packets run across row ends
// (one run covers the whole 4 x 3 picture, another crosses the first row end).
TEST_F(RawPictureTest, RunLengthPacketsMayCrossRowsBottomFirst) {
    // Descriptor 0 means the bottom row is stored first.
    TBytes b = TgaHeader(10, 4, 3, 24, 0);
    b.push_back(0x80 | 5);  // 6 pixels: stored row 0 and half of stored row 1
    PutBGR(b, 0x112233);
    b.push_back(0x80 | 5);  // the remaining 6
    PutBGR(b, 0x445566);
    const TRawPicture p = ReadTgaBytes(b);
    ASSERT_EQ(p.Width, 4);
    // The first packet fills stored row 0 (picture row 2) and x 0 and 1 of stored row 1 (picture
    // row 1). The second packet fills x 2 and 3 of row 1 and all of row 0.
    EXPECT_EQ(RawAt(p, 0, 2), 0x112233u);  // stored row 0 is the bottom row
    EXPECT_EQ(RawAt(p, 1, 1), 0x112233u);
    EXPECT_EQ(RawAt(p, 2, 1), 0x445566u);
    EXPECT_EQ(RawAt(p, 3, 0), 0x445566u);
}

// Each pixel holds x in red, y in green and its frame x / 32 in blue. The two-byte id {4, 0} is
// expected to give Kind 1 with four frames.
TEST_F(RawPictureTest, TwoByteIdGivesFourFramesThatMirrorOneByOne) {
    TRef ref{128, 32, {}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) ref.Px.push_back(static_cast<uint32_t>((x << 16) | (y << 8) | (x / 32)));
    TRawPicture p = ReadTgaBytes(Tga24(ref, false, {0x04, 0x00}));
    EXPECT_EQ(p.Kind, 1);
    EXPECT_EQ(p.AnimationFrames(), 4);
    // "H" mirrors each 32-pixel frame in place rather than the whole strip. Frame 1 at x 0 is
    // expected to show ref column 63.
    p.MultiTransform("H");
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(RawAt(p, f * 32 + x, 5), ref.At(f * 32 + 31 - x, 5)) << "frame " << f << " x " << x;
        }
}

// Four 32 x 32 frames are stacked in a 32 x 128 picture, with red holding the frame number.
// Reading turns them into a 128 x 32 strip.
TEST_F(RawPictureTest, SixteenByteIdWithVerticalFramesBecomesAStrip) {
    TRef ref{32, 128, {}};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 32; ++x) ref.Px.push_back(static_cast<uint32_t>(((y / 32) << 16) | ((y % 32) << 8) | x));
    TBytes id(16, 0);
    id[0] = 4;
    id[1] = 0x10;  // looping
    id[2] = 2;     // delay
    id[6] = 0x80;  // frames one above the other
    const TRawPicture p = ReadTgaBytes(Tga24(ref, true, id));
    EXPECT_EQ(p.Kind, 2);
    ASSERT_EQ(p.Width, 128);
    ASSERT_EQ(p.Height, 32);
    for (int f = 0; f < 4; ++f) {
        // Frame f's pixel (7, 9) is expected at column f * 32 + 7; for f = 2 that is column 71,
        // value 0x020907.
        EXPECT_EQ(RawAt(p, f * 32 + 7, 9), static_cast<uint32_t>((f << 16) | (9 << 8) | 7));
        EXPECT_EQ(RawAt(p, f * 32 + 31, 31), static_cast<uint32_t>((f << 16) | (31 << 8) | 31));
    }
}

// A 32-byte id gives Kind 3. Info keeps those 32 bytes followed by the trailer. The three set bits
// (characters 32, 65 and 71) bring eight bytes each, so 24 in all. Character c sits in byte c / 8
// under bit 0x80 >> (c % 8); for 65 that is byte 8, bit 0x40.
TEST_F(RawPictureTest, FontCharacterTableTrailerIsRead) {
    TBytes id(32, 0);
    id[4] = 0x80;  // character 32
    id[8] = 0x41;  // characters 65 and 71
    TBytes b = Tga24(SampleRef(4, 2), true, id);
    // The trailer bytes count 1 to 24, so its first and last positions can be checked at Info[32]
    // and Info[55].
    for (int i = 0; i < 24; ++i) b.push_back(static_cast<uint8_t>(i + 1));
    const TRawPicture p = ReadTgaBytes(b);
    EXPECT_EQ(p.Kind, 3);
    ASSERT_EQ(p.Info.size(), 32u + 24u);
    EXPECT_EQ(p.Info[32], 1);
    EXPECT_EQ(p.Info[55], 24);
}

// A three-byte id matches none of the lengths used above, so Kind is 255. InfoByte returns 0 for
// any index outside the id, including negative ones.
TEST_F(RawPictureTest, OtherIdLengthsGiveKind255AndInfoByteIsBounded) {
    const TRawPicture p = ReadTgaBytes(Tga24(SampleRef(2, 2), true, {9, 8, 7}));
    EXPECT_EQ(p.Kind, 255);
    EXPECT_EQ(p.InfoByte(0), 9);
    EXPECT_EQ(p.InfoByte(2), 7);
    EXPECT_EQ(p.InfoByte(3), 0);
    EXPECT_EQ(p.InfoByte(-1), 0);
}

// These messages go to standard output rather than the log, so they are captured with gtest's
// stdout capture and compared line for line.
TEST_F(RawPictureTest, TgaProblemsGoToStandardOutput) {
    struct {
        TBytes Bytes;
        const char* Line;
    } cases[] = {
        {TgaHeader(0, 2, 2, 24, 0), "RTGA: No image data included in file!"},
        {TgaHeader(2, 2, 2, 8, 0), "RTGA: Illegal Image Pixel Size!"},
        {TgaHeader(2, 2, 2, 16, 4), "RTGA: Illegal Image Descriptor Byte!"},
        {TgaHeader(3, 2, 2, 24, 0), "Illegal Image Pixel Size!"},
        {TgaHeader(32, 2, 2, 8, 0), "RTGA: Compressed images are not supported!"},
        {TgaHeader(7, 2, 2, 8, 0), "RTGA: Unkown image type!"},
    };
    for (auto& c : cases) {
        ::testing::internal::CaptureStdout();
        const TRawPicture p = ReadTgaBytes(c.Bytes);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Each message must end with exactly one newline and come alone.
        EXPECT_EQ(out, std::string(c.Line) + "\n");
        // The picture keeps its size with black pixels.
        EXPECT_EQ(p.Width, 2);
        EXPECT_EQ(RawAt(p, 1, 1), 0u);
    }
    // Byte 8 of a TGA header is the low byte of the x origin. A nonzero value only prints a
    // notice, and the picture still decodes unchanged.
    TBytes origin = Tga24(SampleRef(2, 2), true);
    origin[8] = 5;
    ::testing::internal::CaptureStdout();
    const TRawPicture p = ReadTgaBytes(origin);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "RTGA: Ignoring Origin settings!\n");
    ExpectPicture(p, SampleRef(2, 2));
}

// Damaged files: never a read or write outside the buffers, a warning, and a
// picture that is either empty or has the promised size.
TEST_F(RawPictureTest, DamagedTgaFilesAreSafe) {
    // The run covers 128 pixels of a 4-pixel picture. The reader must stop at the picture's end
    // and ignore the raw packet whose data is missing.
    TBytes runPastEnd = TgaHeader(10, 2, 2, 24, 0x20);
    runPastEnd.push_back(0xFF);  // 128 pixels for a 4-pixel picture
    PutBGR(runPastEnd, 0xABCDEF);
    runPastEnd.push_back(0x7F);  // 128 raw pixels, data ends at once
    // A literal of 128 grey bytes for a 3-pixel picture; only the first three may be used.
    TBytes rawPastEnd = TgaHeader(11, 3, 1, 8, 0x20);
    rawPastEnd.push_back(0x7F);
    for (int i = 0; i < 128; ++i) rawPastEnd.push_back(static_cast<uint8_t>(i));
    // A 300-entry colour map whose entry i is i * 0x010101; index 255 is white, and entry 299 is
    // green.
    TBytes bigMap = TgaHeader(1, 2, 1, 8, 0x20, {}, 300);
    for (int i = 0; i < 300; ++i) PutBGR(bigMap, static_cast<uint32_t>(i == 299 ? 0x00FF00 : i * 0x010101));
    bigMap.push_back(5);
    bigMap.push_back(255);
    // Removing the last ten bytes cuts off part of the last pixels while the header stays whole.
    TBytes truncated = Tga24(SampleRef(4, 4), true);
    truncated.resize(truncated.size() - 10);
    // An identification length of 200 in a file holding only the header.
    TBytes shortId = TgaHeader(2, 4, 4, 24, 0, {});
    shortId[0] = 200;  // identification field longer than the file
    // 32 bytes of 0xFF set every bit, promising 256 eight-byte records that the file lacks.
    TBytes trailerShort = Tga24(SampleRef(2, 2), true, TBytes(32, 0xFF));  // 256 records promised

    struct {
        const char* Name;
        TBytes Bytes;
        int Width;
        const char* Warning;
    } cases[] = {
        {"zero width", TgaHeader(2, 0, 5, 24, 0), 0, "Invalid picture size! (0x5)"},
        {"huge", TgaHeader(2, 65535, 65535, 24, 0), 0, "Invalid picture size! (65535x65535)"},
        {"run past end", runPastEnd, 2, nullptr},
        {"raw past end", rawPastEnd, 3, nullptr},
        {"map of 300", bigMap, 2, nullptr},
        {"truncated", truncated, 4, "Picture data ends early!"},
        {"header only", TBytes(10, 0), 0, "Picture data ends early!"},
        {"id past end", shortId, 0, "Picture data ends early!"},
        {"trailer short", trailerShort, 2, "Picture data ends early!"},
    };
    // Every case must leave three bytes per pixel, whether the picture came out empty or at full
    // size.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture cap;
        const TRawPicture p = ReadTgaBytes(c.Bytes);
        EXPECT_EQ(p.Width, c.Width);
        EXPECT_EQ(p.Pixels.size(), static_cast<size_t>(p.Width) * p.Height * 3);
        if (c.Warning) {
            EXPECT_TRUE(cap.ContainsPart(c.Warning));
        }
    }
    const TRawPicture run = ReadTgaBytes(runPastEnd);
    EXPECT_EQ(RawAt(run, 1, 1), 0xABCDEFu);
    const TRawPicture map = ReadTgaBytes(bigMap);
    EXPECT_EQ(RawAt(map, 0, 0), 0x050505u);
    // An 8-bit index reaches at most entry 255, so the green entry 299 can never appear.
    EXPECT_EQ(RawAt(map, 1, 0), 0xFFFFFFu);  // entries past 256 are not used
    const TRawPicture trailer = ReadTgaBytes(trailerShort);
    // Even a short trailer leaves Info at its full promised length of 32 + 2048 bytes.
    EXPECT_EQ(trailer.Info.size(), 32u + 8u * 256u);
}

// --- transformations -----------------------------------------------------------

TEST_F(RawPictureTest, SingleTransformations) {
    // 3 x 2 picture: a b c / d e f
    const uint32_t a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
    // Each case gives a command string and the expected size and pixels in row order.
    struct {
        const char* Cmd;
        int W, H;
        std::vector<uint32_t> Px;
    } cases[] = {
        {"H", 3, 2, {c, b, a, f, e, d}},
        {"V", 3, 2, {d, e, f, a, b, c}},
        {"R", 2, 3, {d, a, e, b, f, c}},
        {"r", 2, 3, {c, f, b, e, a, d}},
        {"HV", 3, 2, {f, e, d, c, b, a}},
        {"RRRR", 3, 2, {a, b, c, d, e, f}},
        {"Rr", 3, 2, {a, b, c, d, e, f}},
        {"  ", 3, 2, {a, b, c, d, e, f}},
        {"H?V", 3, 2, {f, e, d, c, b, a}},
    };
    // R turns a b c / d e f into d a / e b / f c. r turns the other way. Spaces are ignored, and
    // an unknown letter is logged while the letters around it still apply.
    for (auto& k : cases) {
        SCOPED_TRACE(k.Cmd);
        TRawPicture p(3, 2);
        const uint32_t src[] = {a, b, c, d, e, f};
        for (int i = 0; i < 6; ++i) p.SetPixelBGR(i % 3, i / 3, src[i]);
        TLogCapture cap;
        p.MultiTransform(k.Cmd);
        TRef want{k.W, k.H, k.Px};
        ExpectPicture(p, want);
        EXPECT_EQ(cap.ContainsPart("Unknown transformation command (?)"), std::string(k.Cmd) == "H?V");
    }
    // "I" replaces each channel v with 255 - v, so 0x102030 becomes 0xEFDFCF.
    TRawPicture inv(1, 1);
    inv.SetPixelBGR(0, 0, 0x102030);
    inv.MultiTransform("I");
    EXPECT_EQ(RawAt(inv, 0, 0), 0xEFDFCFu);
}

TEST_F(RawPictureTest, DoublingComesAfterTheOtherCommands) {
    // A single red pixel at (0, 0) is expected to end as a 2 x 2 block at x 62–63, y 0–1.
    TRawPicture p(32, 32);
    p.SetPixelBGR(0, 0, 0xFF0000);
    p.MultiTransform("HD");
    ASSERT_EQ(p.Width, 64);
    ASSERT_EQ(p.Height, 64);
    EXPECT_EQ(RawAt(p, 62, 0), 0xFF0000u);
    EXPECT_EQ(RawAt(p, 63, 1), 0xFF0000u);
    EXPECT_EQ(RawAt(p, 61, 0), 0u);
    TRawPicture q(32, 32);
    // Two doublings make 32 into 128.
    q.MultiTransform("DD");
    EXPECT_EQ(q.Width, 128);
    // Doubling stops with a warning where the picture would grow too large.
    TRawPicture big(32, 32);
    TLogCapture cap;
    // Twelve doublings would ask for 32 × 4096 pixels per side; the width must stay within
    // RAW_MAX_SIDE.
    big.MultiTransform(std::string(12, 'D'));
    EXPECT_LE(big.Width, RAW_MAX_SIDE);
    EXPECT_TRUE(cap.ContainsPart("Picture too large to double!"));
}

// --- BMP -----------------------------------------------------------------------

// A V3 bitmap; rows are given top first and written in the stored order.
TBytes Bmp(int w, int h, int bpp, uint32_t compression, const std::vector<uint32_t>& pal, const TBytes& data,
           uint32_t colorsUsed = 0) {
    // Builds a 14-byte file header and a 40-byte information header, then the palette as B G R 0
    // entries, then the data unchanged. A negative height converted to uint32_t keeps its
    // two's-complement bits.
    TBytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 0);
    Put32(b, 0);
    // Pixel data starts after 54 header bytes plus four bytes per palette entry; 16 entries give
    // 118.
    Put32(b, static_cast<uint32_t>(54 + pal.size() * 4));
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bpp));
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, colorsUsed);
    Put32(b, 0);
    for (uint32_t c : pal) {
        PutBGR(b, c);
        b.push_back(0);
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Reads BMP bytes from memory into a fresh picture, in the same way as ReadTgaBytes.
TRawPicture ReadBmpBytes(const TBytes& bytes) {
    TMemoryStream m(bytes);
    TRawPicture p;
    p.ReadBMPStream(m);
    return p;
}

TEST_F(RawPictureTest, BmpDepthsAndRowOrders) {
    const std::vector<uint32_t> pal2 = {0x000000, 0xFFFFFF};
    // 1 bit, 10 x 2: top row 1000000001, bottom row 0100000000 (bottom stored first).
    TRawPicture p1 = ReadBmpBytes(Bmp(10, 2, 1, 0, pal2, {0x40, 0x00, 0, 0, 0x80, 0x40, 0, 0}));
    ASSERT_EQ(p1.Width, 10);
    // The top row's bytes 0x80 0x40 are 1000000001, so pixels 0 and 9 are white. The first stored
    // row, 0x40 0x00, is the bottom row, where only pixel 1 is white.
    EXPECT_EQ(RawAt(p1, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(RawAt(p1, 9, 0), 0xFFFFFFu);
    EXPECT_EQ(RawAt(p1, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(RawAt(p1, 0, 1), 0u);
    // 4 bits, 3 x 1, odd width: the last pixel is the high nibble.
    std::vector<uint32_t> pal16(16);
    // Entry i is i * 0x111111, so a nibble value is easy to read back from the colour.
    for (int i = 0; i < 16; ++i) pal16[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 0x111111);
    // The high nibble comes first: 0x12 0x3F gives 1, 2, 3. The F and the two zero bytes fill out
    // the 4-byte row.
    TRawPicture p4 = ReadBmpBytes(Bmp(3, 1, 4, 0, pal16, {0x12, 0x3F, 0, 0}));
    EXPECT_EQ(RawAt(p4, 0, 0), 0x111111u);
    EXPECT_EQ(RawAt(p4, 1, 0), 0x222222u);
    EXPECT_EQ(RawAt(p4, 2, 0), 0x333333u);
    // 8 bits with colours used 0: all 256 palette entries are read.
    std::vector<uint32_t> pal256(256);
    // Only entry 255 is green; with colours used 0, the reader must take all 256 entries to reach
    // it.
    pal256[255] = 0x00FF00;
    TRawPicture p8 = ReadBmpBytes(Bmp(1, 1, 8, 0, pal256, {255, 0, 0, 0}));
    EXPECT_EQ(RawAt(p8, 0, 0), 0x00FF00u);
    // 24 bits, 2 x 2, rows padded to 8 bytes; negative height means top row first.
    const TBytes rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // Bottom-up order: the first stored row is y = 1, and bytes 1 2 3 are B G R, giving 0x030201.
    TRawPicture up = ReadBmpBytes(Bmp(2, 2, 24, 0, {}, rows));
    EXPECT_EQ(RawAt(up, 0, 1), 0x030201u);
    EXPECT_EQ(RawAt(up, 1, 0), 0x0C0B0Au);
    // The same bytes with height -2 are top first, so that row is y = 0.
    TRawPicture down = ReadBmpBytes(Bmp(2, -2, 24, 0, {}, rows));
    ASSERT_EQ(down.Height, 2);
    EXPECT_EQ(RawAt(down, 0, 0), 0x030201u);
    EXPECT_EQ(RawAt(down, 1, 1), 0x0C0B0Au);
}

TEST_F(RawPictureTest, BmpRunLength) {
    std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const TBytes data = {
        3, 1,           // 3 x red on the bottom row
        0, 3, 2, 3, 2,  // literal: green, blue, green
        0,              // pad byte after an odd literal
        0, 0,           // end of row
        0, 2, 1, 1,     // delta: one right, one up
        200, 3,         // a run far past the row end: clipped
        0, 1};
    // Compression 1 is 8-bit run length. After the end-of-row code the position is x 0 of picture
    // row 1. The delta moves one right and one up to x 1 of row 0, where the 200-pixel blue run is
    // cut at x 5.
    TRawPicture p = ReadBmpBytes(Bmp(6, 3, 8, 1, pal, data, 4));
    ASSERT_EQ(p.Width, 6);
    EXPECT_EQ(RawAt(p, 0, 2), 0xFF0000u);
    EXPECT_EQ(RawAt(p, 2, 2), 0xFF0000u);
    EXPECT_EQ(RawAt(p, 3, 2), 0x00FF00u);
    EXPECT_EQ(RawAt(p, 4, 2), 0x0000FFu);
    EXPECT_EQ(RawAt(p, 5, 2), 0x00FF00u);
    EXPECT_EQ(RawAt(p, 0, 0), 0u);  // delta moved to row 2 from the bottom, column 1
    EXPECT_EQ(RawAt(p, 1, 0), 0x0000FFu);
    EXPECT_EQ(RawAt(p, 5, 0), 0x0000FFu);
    // Row 1 is skipped by the delta and stays black.
    EXPECT_EQ(RawAt(p, 0, 1), 0u);
}

TEST_F(RawPictureTest, BmpRejections) {
    TBytes notBmp = Bmp(1, 1, 24, 0, {}, {1, 2, 3, 0});
    notBmp[0] = 'X';
    TBytes v4 = Bmp(1, 1, 24, 0, {}, {1, 2, 3, 0});
    // Byte 14 is the information header size; 108 is not the 40 of a V3 header.
    v4[14] = 108;
    struct {
        TBytes Bytes;
        const char* Warning;
    } cases[] = {
        {notBmp, "Not a .BMP file!"},
        {v4, "Only Windows V3 BMP header supported!"},
        {Bmp(-3, 2, 24, 0, {}, {}), "Invalid picture size! (-3x2)"},
        {Bmp(40000, 1, 24, 0, {}, {}), "Invalid picture size! (40000x1)"},
        {Bmp(4, 4, 24, 0, {}, {1, 2, 3}), "Picture data ends early!"},
        {Bmp(2, 2, 8, 0, {}, {}, 70000), "Picture data ends early!"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Warning);
        TLogCapture cap;
        // The picture starts as 1 x 1, so the check shows that every rejection still leaves a
        // consistent buffer.
        TRawPicture p(1, 1);
        TMemoryStream m(c.Bytes);
        p.ReadBMPStream(m);
        EXPECT_TRUE(cap.ContainsPart(c.Warning));
        EXPECT_EQ(p.Pixels.size(), static_cast<size_t>(p.Width) * p.Height * 3);
    }
    // A rejected signature leaves the picture as it was.
    TRawPicture keep(7, 3);
    TMemoryStream m(notBmp);
    keep.ReadBMPStream(m);
    EXPECT_EQ(keep.Width, 7);
}

// --- CEL, MI, KEP, K16, GSD ----------------------------------------------------

TEST_F(RawPictureTest, SmallFormats) {
    // CEL 2 x 1 with a 6-bit palette.
    TBytes cel = {0x19, 0x91};
    // CEL: the two signature bytes, width and height, padding up to 32 bytes, a 768-byte palette,
    // then one index per pixel.
    Put16(cel, 2);
    Put16(cel, 1);
    cel.resize(32, 0);
    TBytes pal(768, 0);
    pal[3] = 63;  // entry 1 red
    pal[7] = 16;  // entry 2 green
    cel.insert(cel.end(), pal.begin(), pal.end());
    cel.push_back(1);
    cel.push_back(2);
    TRawPicture pc;
    TMemoryStream mc(cel);
    pc.ReadCELStream(mc);
    // Palette values have six bits and are shifted left by two: 63 gives 0xFC and 16 gives 0x40.
    EXPECT_EQ(RawAt(pc, 0, 0), 0xFC0000u);
    EXPECT_EQ(RawAt(pc, 1, 0), 0x004000u);

    // MI in all three depths.
    auto mi = [](const char* tag, const TBytes& px) {
        // MI: the signature and version bytes, a two-letter depth tag, two zero bytes, width,
        // height, then the pixels.
        TBytes b = {'M', 'I', 0x00, 0x01, static_cast<uint8_t>(tag[0]), static_cast<uint8_t>(tag[1]), 0, 0};
        Put16(b, 2);
        Put16(b, 1);
        b.insert(b.end(), px.begin(), px.end());
        TMemoryStream m(b);
        TRawPicture p;
        p.ReadMIStream(m);
        return p;
    };
    EXPECT_EQ(RawAt(mi("GS", {0x40, 0x80}), 1, 0), 0x808080u);
    // 24-bit MI stores R G B in that order, so the second pixel 4 5 6 reads as 0x040506.
    EXPECT_EQ(RawAt(mi("24", {1, 2, 3, 4, 5, 6}), 1, 0), 0x040506u);
    // Read as little-endian 565, 0xF800 is full red and 0x001F is full blue, each coming out as 31
    // << 3 = 0xF8.
    EXPECT_EQ(RawAt(mi("16", {0x00, 0xF8, 0x1F, 0x00}), 0, 0), 0xF80000u);
    EXPECT_EQ(RawAt(mi("16", {0x00, 0xF8, 0x1F, 0x00}), 1, 0), 0x0000F8u);
    {
        TLogCapture cap;
        // An unknown depth tag leaves an empty picture and a log line.
        EXPECT_EQ(mi("32", {}).Width, 0);
        EXPECT_TRUE(cap.Contains("[RawPictureUnit, ReadMI100] Invalid color depth! (3233)"));
    }

    // KEP: a 10 x 10 stored size with 125 bytes in all reads as 11 x 11.
    TBytes kep;
    // 125 bytes are 4 header bytes plus 121 = 11 × 11 pixel bytes. The picture is 11 x 11, and
    // every pixel is index 3 of the default palette.
    Put16(kep, 10);
    Put16(kep, 10);
    kep.resize(125, 3);
    TRawPicture pk;
    TMemoryStream mk(kep);
    pk.ReadKEPStream(mk);
    EXPECT_EQ(pk.Width, 11);
    EXPECT_EQ(pk.Height, 11);
    EXPECT_EQ(RawAt(pk, 10, 10), 0xF02814u);  // default palette entry 3

    // K16 stores the largest coordinates.
    TBytes k16;
    // K16 is read as 2 x 1 from its stored 1 and 0. 0x07E0 has only the six green bits, giving 63
    // << 2 = 0xFC green.
    Put16(k16, 1);
    Put16(k16, 0);
    Put16(k16, 0x07E0);
    Put16(k16, 0xFFFF);
    TRawPicture p16;
    TMemoryStream m16(k16);
    p16.ReadK16Stream(m16);
    EXPECT_EQ(p16.Width, 2);
    EXPECT_EQ(RawAt(p16, 0, 0), 0x00FC00u);
    EXPECT_EQ(RawAt(p16, 1, 0), 0xF8FCF8u);

    // GSD: grey bytes; a short file leaves the rest black.
    TBytes gsd;
    // A 3 x 1 picture with only two data bytes: the third pixel stays black and a warning is
    // logged.
    Put16(gsd, 3);
    Put16(gsd, 1);
    gsd.push_back(0x11);
    gsd.push_back(0x22);
    TLogCapture cap;
    TRawPicture pg;
    TMemoryStream mg(gsd);
    pg.ReadGSDStream(mg);
    EXPECT_EQ(RawAt(pg, 1, 0), 0x222222u);
    EXPECT_EQ(RawAt(pg, 2, 0), 0u);
    EXPECT_TRUE(cap.ContainsPart("Picture data ends early!"));
}

// --- the choice of reader ----------------------------------------------------------

TEST_F(RawPictureTest, ReaderIsChosenByExtension) {
    // A .tga name goes to the TGA reader, and the file decodes like the in-memory one.
    WriteFile("pic.tga", Tga24(SampleRef(3, 2), false));
    TRawPicture p;
    p.ReadFile("pic.tga");
    ExpectPicture(p, SampleRef(3, 2));

    // The expected lines show that ".tga.zl" also goes to the TGA reader and "Bmp" matches
    // regardless of case. An unknown extension is logged in capitals, and a name without one is
    // logged as "()".
    struct {
        const char* Name;
        const char* Line;
    } cases[] = {
        {"missing.tga.zl", "[RawPictureUnit, TRawPicture.ReadTGA] File not found: missing.tga.zl"},
        {"missing.Bmp", "[RawPictureUnit, TRawPicture.ReadBMP] File not found: missing.Bmp"},
        {"missing.gsd", "[RawPictureUnit, TRawPicture.ReadGSD] File not found: missing.gsd"},
        {"pic.mator", "{RawPictureUnit, TRawPicture.ReadFile} Unknown file extension! (MATOR)"},
        {"noextension", "{RawPictureUnit, TRawPicture.ReadFile} Unknown file extension! ()"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture cap;
        TRawPicture q;
        q.ReadFile(c.Name);
        EXPECT_EQ(q.Width, 0);
        EXPECT_TRUE(cap.ContainsPart(c.Line)) << (cap.Lines().empty() ? "" : cap.Lines().back());
    }
}

// Every reader on damaged copies of a good file: each byte of the header area
// set to a few hostile values, and the file cut at every length. Nothing may
// read or write outside the buffers (the sanitizer build checks that), and
// the picture's buffer always matches its size.
TEST_F(RawPictureTest, EveryReaderSurvivesDamagedHeadersAndCuts) {
    using TReader = void (TRawPicture::*)(TStream&);
    // Small valid files for each reader; the KEP and K16 readers reuse the GSD bytes, which also
    // start with two 16-bit sizes.
    TBytes gsd;
    Put16(gsd, 3);
    Put16(gsd, 2);
    gsd.resize(10, 0x55);
    TBytes mi = {'M', 'I', 0x00, 0x01, '2', '4', 0, 0};
    Put16(mi, 2);
    Put16(mi, 2);
    mi.resize(12 + 12, 0x33);
    TBytes cel = {0x19, 0x91, 2, 0, 2, 0};
    cel.resize(800 + 4, 7);
    TBytes id(16, 0);
    id[0] = 2;
    id[6] = 0x80;
    // The 16-byte id marks two vertical frames; four run packets of 4 pixels each (0x83) fill the
    // 4 x 4 picture.
    TBytes rleTga = TgaHeader(10, 4, 4, 24, 0, id);
    for (int i = 0; i < 4; ++i) {
        rleTga.push_back(0x83);
        PutBGR(rleTga, 0x010203);
    }
    // Each id byte 0x01 marks one character, so 32 characters need 32 × 8 trailer bytes, which the
    // resize adds.
    TBytes fontTga = Tga24(SampleRef(2, 2), true, TBytes(32, 0x01));
    fontTga.resize(fontTga.size() + 32 * 8, 9);
    const std::vector<std::uint8_t> hostile = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    struct {
        const char* Name;
        TReader Reader;
        TBytes Good;
    } formats[] = {
        {"tga", &TRawPicture::ReadTGAStream, Tga24(SampleRef(3, 2), false, {2, 0})},
        {"rle tga", &TRawPicture::ReadTGAStream, rleTga},
        {"font tga", &TRawPicture::ReadTGAStream, fontTga},
        {"bmp", &TRawPicture::ReadBMPStream, Bmp(3, 2, 8, 0, {0x112233, 0x445566}, TBytes(8, 1), 2)},
        {"rle bmp", &TRawPicture::ReadBMPStream, Bmp(3, 2, 8, 1, {0x112233}, {3, 0, 0, 0, 0, 4, 0, 0, 0, 2, 5, 5, 0, 1}, 1)},
        {"cel", &TRawPicture::ReadCELStream, cel},
        {"mi", &TRawPicture::ReadMIStream, mi},
        {"gsd", &TRawPicture::ReadGSDStream, gsd},
        {"kep", &TRawPicture::ReadKEPStream, gsd},
        {"k16", &TRawPicture::ReadK16Stream, gsd},
    };
    TLogCapture quiet;
    for (auto& f : formats) {
        SCOPED_TRACE(f.Name);
        // The reader's standard-output messages are captured and dropped. Then the buffer size and
        // stream position are checked, every transformation is run, and the size is checked again.
        auto check = [&](const TBytes& bytes) {
            TMemoryStream m(bytes);
            TRawPicture p;
            ::testing::internal::CaptureStdout();
            (p.*f.Reader)(m);
            ::testing::internal::GetCapturedStdout();
            ASSERT_EQ(p.Pixels.size(), static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * 3);
            ASSERT_LE(m.Position(), m.Size());
            p.MultiTransform("HVRrID");
            ASSERT_EQ(p.Pixels.size(), static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * 3);
        };
        // Tries every proper prefix of the good file, starting with the empty one.
        for (size_t cut = 0; cut < f.Good.size(); ++cut) check(TBytes(f.Good.begin(), f.Good.begin() + static_cast<long>(cut)));
        // Each of the first 60 bytes is set to each hostile value in turn: up to 300 damaged
        // copies per format.
        for (size_t at = 0; at < std::min<size_t>(f.Good.size(), 60); ++at)
            for (uint8_t v : hostile) {
                TBytes bad = f.Good;
                bad[at] = v;
                check(bad);
            }
    }
}

// A header that promises far more pixels than its data can give is taken for
// damage before any picture of that size is made; a file merely cut short,
// or a small one, is still read with black for what it lacks, and run-length
// data that really fills a large picture is read in full.
TEST_F(RawPictureTest, HeadersPromisingFarMoreThanTheDataAreRefused) {
    using TReader = void (TRawPicture::*)(TStream&);
    // Writes width, height, then the given number of data bytes, all 0x40.
    auto gsd = [](int w, int h, size_t bytes) {
        TBytes b;
        Put16(b, static_cast<uint32_t>(w));
        Put16(b, static_cast<uint32_t>(h));
        b.resize(4 + bytes, 0x40);
        return b;
    };
    TBytes tga = TgaHeader(2, 2000, 2000, 24, 0x20);
    tga.resize(tga.size() + 30, 9);
    // 512 × 128 = 65536 = 256 × 256 pixels, so 1024 bytes of data really fill the picture.
    TBytes runs = TgaHeader(11, 256, 256, 8, 0x20);  // 512 packets of 128 grey pixels
    for (int i = 0; i < 512; ++i) {
        runs.push_back(0xFF);
        runs.push_back(0x77);
    }
    TBytes mi = {'M', 'I', 0x00, 0x01, '2', '4', 0, 0};
    Put16(mi, 300);
    Put16(mi, 300);
    mi.resize(mi.size() + 3, 1);
    struct {
        const char* Name;
        TReader Reader;
        TBytes Bytes;
        int Width;
    } cases[] = {
        {"gsd of 4000 x 4000 in 10 bytes", &TRawPicture::ReadGSDStream, gsd(4000, 4000, 10), 0},
        {"tga of 2000 x 2000 in 30 bytes", &TRawPicture::ReadTGAStream, tga, 0},
        {"mi of 300 x 300 in 3 bytes", &TRawPicture::ReadMIStream, mi, 0},
        {"bmp of 1000 x 1000 without pixels", &TRawPicture::ReadBMPStream, Bmp(1000, 1000, 24, 0, {}, {}), 0},
        {"small picture cut short", &TRawPicture::ReadGSDStream, gsd(60, 60, 10), 60},
        {"large picture more than half there", &TRawPicture::ReadGSDStream, gsd(200, 200, 20001), 200},
        {"run-length data filling 256 x 256", &TRawPicture::ReadTGAStream, runs, 256},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogCapture cap;
        TMemoryStream m(c.Bytes);
        TRawPicture p;
        (p.*c.Reader)(m);
        EXPECT_EQ(p.Width, c.Width);
        EXPECT_EQ(p.Pixels.size(), static_cast<size_t>(p.Width) * p.Height * 3);
        // Refused headers must log a message beginning with the early-end warning followed by "(".
        if (c.Width == 0) {
            EXPECT_TRUE(cap.ContainsPart("Picture data ends early! (")) << (cap.Lines().empty() ? "" : cap.Lines().back());
        }
    }
    TMemoryStream m(runs);
    TRawPicture p;
    p.ReadTGAStream(m);
    // The last pixel comes from the last packet, which shows the run-length data was read to its
    // end.
    EXPECT_EQ(RawAt(p, 255, 255), 0x777777u);
}

// GlobalPalette must already hold these default values without any file having been read in this
// test.
TEST_F(RawPictureTest, DefaultPaletteIsLoaded) {
    EXPECT_EQ(GlobalPalette[1][0], 0xFC);
    EXPECT_EQ(GlobalPalette[2][2], 0xD8);
    EXPECT_EQ(GlobalPalette[255][0], 0x0C);
    EXPECT_EQ(GlobalPalette[160][2], 0xFC);
}

}  // namespace
