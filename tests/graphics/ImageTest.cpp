// Images from file specifications, raw pictures and grey maps; drawing and
// pixels; masks.
#include "GraphicsTestSupport.h"
#include "Logger.h"

namespace {

// Each test writes its pictures as files and loads them back through TImage's file specifications,
// so the fixture's scratch folder must be set up by GraphicsFixture first.
class ImageTest : public GraphicsFixture {
protected:
    // A 128 x 32 strip of four frames; frame i is filled with colour i + 1
    // (and pixel (0,0) of each frame is black).
    void WriteElf(const char* name = "elf.tga", uint8_t flags = 0x10) {
        // Stored bottom row first; the identification field holds the frame count 4 and the flag
        // byte.
        TRef ref{128, 32, {}};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 128; ++x) ref.Px.push_back((x % 32 == 0 && y == 0) ? 0 : FrameColour(x / 32));
        WriteFile(name, Tga24(ref, false, {0x04, flags}));
    }
    // Frame 0 is 0x102030 and frame 3 is 0x4080C0; four steps never carry from one channel into
    // the next.
    static uint32_t FrameColour(int f) { return 0x102030u * static_cast<uint32_t>(f + 1); }
    // The top byte is masked off so results compare with 0xRRGGBB reference values.
    static uint32_t Pixel(const TImage& img, int x, int y) { return img.GetPixel(x, y) & 0xFFFFFF; }
};

// A reversed range keeps only its first frame; "[3..5][0]" yields frame 3, black frames for 4 and
// 5 beyond the strip, then frame 0; an unreadable range such as "[x]" or "[-2]" falls back to all
// frames, and "[1..x]" to frame 1 alone.
TEST_F(ImageTest, FrameRangesPickAndOrderFrames) {
    WriteElf();
    struct {
        const char* Spec;
        std::vector<int> Frames;  // frames expected in order; -1 = black
    } cases[] = {
        {"elf.tga", {0, 1, 2, 3}},          {"elf.tga[0]", {0}},
        {"elf.tga[1..2]", {1, 2}},          {"elf.tga[2..1]", {2}},
        {"elf.tga[x]", {0, 1, 2, 3}},       {"elf.tga[3..5][0]", {3, -1, -1, 0}},
        {"elf.tga[-2]", {0, 1, 2, 3}},      {"elf.tga[1..x]", {1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Spec);
        TImage img{std::string(c.Spec)};
        ASSERT_TRUE(img.HasSurface());
        EXPECT_TRUE(img.Animated);
        EXPECT_EQ(img.FrameCount, static_cast<int>(c.Frames.size()));
        EXPECT_EQ(img.Width(), 32 * static_cast<int>(c.Frames.size()));
        EXPECT_EQ(img.Height(), 32);
        for (size_t i = 0; i < c.Frames.size(); ++i)
            EXPECT_EQ(Pixel(img, static_cast<int>(i) * 32 + 5, 5), c.Frames[i] < 0 ? 0u : FrameColour(c.Frames[i]));
    }
}

TEST_F(ImageTest, AnimationFieldsFromTheHeader) {
    // Frame count 4, all four flag bits set, delay 3 and pause 2.
    TBytes id(16, 0);
    id[0] = 4;
    id[1] = 0x10 | 0x20 | 0x40 | 0x80;
    id[2] = 3;
    id[3] = 2;
    WriteFile("anim.tga", Tga24(SampleRef(128, 32), true, id));
    TImage img{std::string("anim.tga")};
    EXPECT_TRUE(img.Animated && img.Looped && img.RandomStart && img.ColorKeyed && img.Stopped);
    EXPECT_EQ(img.FrameCount, 4);
    EXPECT_EQ(img.Delay, 3);
    EXPECT_EQ(img.Pause, 2);
    EXPECT_TRUE(img.Surface->flags & SDL_SRCCOLORKEY);

    WriteElf("plain.tga", 0x00);
    TImage two{std::string("plain.tga")};
    EXPECT_TRUE(two.Animated);
    EXPECT_FALSE(two.Looped || two.ColorKeyed || two.Stopped);
    EXPECT_EQ(two.Delay, 0);

    // A picture without a header ignores frame ranges.
    WriteFile("boulder.tga", Tga24(SampleRef(64, 32), true));
    // Collects log messages so the test can check the warning.
    TLogCapture cap;
    TImage boulder{std::string("boulder.tga[0]")};
    EXPECT_FALSE(boulder.Animated);
    EXPECT_EQ(boulder.Width(), 64);
    EXPECT_TRUE(cap.Contains("<ImageUnit, TImage.Create> No clipping."));

    // More frames than columns: one plain picture.
    WriteFile("thin.tga", Tga24(SampleRef(3, 2), true, {10, 0}));
    TImage thin{std::string("thin.tga")};
    EXPECT_FALSE(thin.Animated);
    EXPECT_EQ(thin.FrameCount, 0);
}

TEST_F(ImageTest, CommandsAfterTheColon) {
    TRef ref = SampleRef(4, 3);
    WriteFile("pic.tga", Tga24(ref, true));
    // ":HV" flips both ways, so pixel (x,y) comes from (3-x, 2-y); ":D" doubles the width from 4
    // to 8.
    TImage img{std::string("pic.tga:HV")};
    ASSERT_TRUE(img.HasSurface());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(img, x, y), ref.At(3 - x, 2 - y));
    TImage doubled{std::string("pic.tga:D")};
    EXPECT_EQ(doubled.Width(), 8);

    // "C:" is a drive letter, not a command text.
    TLogCapture cap;
    TImage drive{std::string("C:pic.tga")};
    EXPECT_FALSE(drive.HasSurface());
    EXPECT_TRUE(cap.ContainsPart("File not found: C:pic.tga"));
}

TEST_F(ImageTest, MissingPictureLeavesNoSurfaceAndDrawsNothing) {
    TLogCapture cap;
    TImage missing{std::string("nothing.tga")};
    EXPECT_FALSE(missing.HasSurface());
    EXPECT_TRUE(cap.ContainsPart("Loading failed."));
    // Drawing to, from or on an image without a surface changes nothing.
    TImage target(8, 8);
    target.Draw(0, 0, &missing);
    target.CopyFrom(0, 0, 0, 0, 8, 8, &missing);
    missing.FillRect(0, 0, 5, 5, 255, 255, 255);
    missing.Draw(0, 0, &target);
    EXPECT_EQ(missing.GetPixel(0, 0), 0u);
    EXPECT_EQ(target.GetPixel(0, 0), 0u);
    TMask mask(&missing, 1);
    EXPECT_EQ(mask.Width, 0);
    auto grey = ImageToGreyMap(&missing);
    // Only the header is written: width and height, both 0, as two 16-bit values.
    EXPECT_EQ(grey->Size(), 4);
}

TEST_F(ImageTest, FromRawPictureAndPixels) {
    TRawPicture raw(3, 2);
    raw.SetPixelBGR(2, 1, 0x123456);
    TImage img(raw);
    EXPECT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Surface->format->BitsPerPixel, 32);
    EXPECT_EQ(Pixel(img, 2, 1), 0x123456u);
    // Reads outside the picture give 0 on either side.
    EXPECT_EQ(img.GetPixel(3, 0), 0u);
    EXPECT_EQ(img.GetPixel(-1, 0), 0u);
    ImageDepth = 24;
    TImage img24(raw);
    EXPECT_EQ(img24.Surface->format->BytesPerPixel, 3);
    // With 3 bytes a pixel the value is put together from the three stored bytes.
    EXPECT_EQ(img24.GetPixel(2, 1), 0x123456u);  // b0 + 256 b1 + 65536 b2
    EXPECT_FALSE(TImage(TRawPicture()).HasSurface());
}

TEST_F(ImageTest, FillsFramesAndClipping) {
    TImage img(10, 10);
    // Only the outline is drawn, so the inside point (3,2) stays black.
    img.FrameRect(1, 1, 5, 4, 255, 0, 0);
    EXPECT_EQ(Pixel(img, 1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(img, 5, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(img, 3, 2), 0u);
    EXPECT_EQ(Pixel(img, 6, 1), 0u);
    // The line covers rows 0 to 2; row 3 is left untouched.
    img.VerticalLine(8, 0, 3, 0, 0, 255);
    EXPECT_EQ(Pixel(img, 8, 2), 0x0000FFu);
    EXPECT_EQ(Pixel(img, 8, 3), 0u);
    // Negative sizes draw nothing; far-off coordinates do not wrap round.
    img.FillRect(0, 0, -5, 3, 0, 255, 0);
    // An x of 65538 would land on column 2 if cut to 16 bits.
    img.FillRect(65536 + 2, 2, 1, 1, 0, 255, 0);
    EXPECT_EQ(Pixel(img, 2, 2), 0u);
    // The rectangle is clipped to the two columns and rows inside the image.
    img.FillRect(-3, -3, 5, 5, 0, 255, 0);
    EXPECT_EQ(Pixel(img, 1, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(img, 2, 2), 0u);
    EXPECT_THROW(TImage(-1, 5), EImageError);
}

TEST_F(ImageTest, GreyMapRoundTripAndMask) {
    TImage src(3, 2);
    src.FillRect(0, 0, 1, 1, 255, 255, 255);
    src.FillRect(1, 0, 1, 1, 100, 0, 0);
    src.FillRect(2, 1, 1, 1, 0, 0, 200);
    auto grey = ImageToGreyMap(&src);
    EXPECT_EQ(grey->Position(), grey->Size());
    // Width 3 and height 2 as 16-bit values, then one grey byte a pixel: white is 255, red 100
    // gives 30, blue 200 gives 22.
    const TBytes want = {3, 0, 2, 0, 255, 30, 0, 0, 0, 22};
    EXPECT_EQ(grey->Bytes(), want);

    // Two leading bytes, then a 2 x 1 grey map with values 0 and 255.
    TMemoryStream m(TBytes{9, 9, 2, 0, 1, 0, 0, 255});
    m.SetPosition(2);
    TImage coloured(m, 200, 100, 0);
    // The constructor reads from the current position and leaves the stream where it found it.
    EXPECT_EQ(m.Position(), 2);
    ASSERT_EQ(coloured.Width(), 2);
    EXPECT_EQ(Pixel(coloured, 0, 0), 0u);
    // Grey 255 takes the full given colour (200, 100, 0); grey 0 stays black.
    EXPECT_EQ(Pixel(coloured, 1, 0), 0xC86400u);

    // Non-black pixels take the value 7 and black ones 0; positions outside the mask read as 0.
    TMask mask(&src, 7);
    EXPECT_EQ(mask.Width, 3);
    EXPECT_EQ(mask.At(0, 0), 7);
    EXPECT_EQ(mask.At(1, 1), 0);
    EXPECT_EQ(mask.At(2, 1), 7);
    EXPECT_EQ(mask.At(9, 9), 0);
}

}  // namespace
