// Writers for small fixture pictures of every format the readers take, built
// in memory byte by byte, and a fixture that starts the graphics units.
#pragma once

#include <gtest/gtest.h>

#include "TestBytes.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "Sprite.h"
#include "Stream.h"

inline void PutBGR(TBytes& b, uint32_t rgb) {
    b.push_back(static_cast<uint8_t>(rgb));
    b.push_back(static_cast<uint8_t>(rgb >> 8));
    b.push_back(static_cast<uint8_t>(rgb >> 16));
}

// A picture as 0xRRGGBB values, row by row from the top.
struct TRef {
    int W = 0, H = 0;
    std::vector<uint32_t> Px;
    uint32_t At(int x, int y) const { return Px[static_cast<size_t>(y * W + x)]; }
};

// The 18-byte TGA header followed by the identification field.
inline TBytes TgaHeader(uint8_t type, int w, int h, uint8_t depth, uint8_t descriptor, const TBytes& id = {},
                        int mapLength = 0) {
    TBytes b;
    b.push_back(static_cast<uint8_t>(id.size()));
    b.push_back(mapLength ? 1 : 0);
    b.push_back(type);
    Put16(b, 0);
    Put16(b, static_cast<uint32_t>(mapLength));
    b.push_back(mapLength ? 24 : 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, static_cast<uint32_t>(w));
    Put16(b, static_cast<uint32_t>(h));
    b.push_back(depth);
    b.push_back(descriptor);
    b.insert(b.end(), id.begin(), id.end());
    return b;
}

// An uncompressed 24-bit TGA of the reference, top row first or bottom row first.
inline TBytes Tga24(const TRef& p, bool topFirst, const TBytes& id = {}) {
    TBytes b = TgaHeader(2, p.W, p.H, 24, topFirst ? 0x20 : 0, id);
    for (int s = 0; s < p.H; ++s) {
        const int y = topFirst ? s : p.H - 1 - s;
        for (int x = 0; x < p.W; ++x) PutBGR(b, p.At(x, y));
    }
    return b;
}

inline void WriteFile(const std::string& name, const TBytes& bytes) {
    TMemoryStream m(bytes);
    m.SaveToFile(name);
}

inline uint32_t RawAt(const TRawPicture& p, int x, int y) { return p.PixelBGR(x, y); }

// A reference picture whose colours survive 16-bit encodings.
inline TRef SampleRef(int w, int h) {
    static const uint32_t colours[] = {0xF80000, 0x00FC00, 0x0000F8, 0xF8FCF8, 0x000000, 0x804020, 0x408080, 0xF880F8};
    TRef r{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.Px.push_back(colours[(x * 3 + y * 5) % 8]);
    return r;
}

inline void ExpectPicture(const TRawPicture& p, const TRef& r) {
    ASSERT_EQ(p.Width, r.W);
    ASSERT_EQ(p.Height, r.H);
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) EXPECT_EQ(p.PixelBGR(x, y), r.At(x, y)) << "at " << x << "," << y;
}

// Starts the units the graphics code needs; the stream opener looks in the
// test's scratch folder first.
class GraphicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QVStreamUnitStart();
        RawPictureUnitStart();
        ImageUnitStart();
        SpriteUnitStart();
        QV_SDLUnitStart();
        ImageDepth = 32;
    }
    void TearDown() override {
        QV_SDLUnitEnd();
        QVStreamUnitEnd();
    }
};
