// Small fixture files for the font and image collection tests, written byte by
// byte into the test's scratch folder (the stream opener finds them there),
// and a fixture that starts the graphics units with a small back surface.
#pragma once

#include <gtest/gtest.h>

#include "TestBytes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Image.h"
#include "IniFile.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "Sprite.h"
#include "Stream.h"

namespace fonttest {


inline void WriteBytes(const std::string& name, const TBytes& bytes) {
    TMemoryStream m(bytes);
    m.SaveToFile(name);
}
inline void WriteText(const std::string& name, const std::string& text) {
    WriteBytes(name, TBytes(text.begin(), text.end()));
}

// A picture as 0xRRGGBB values, row by row from the top.
struct TPic {
    int W = 0, H = 0;
    std::vector<uint32_t> Px;
    TPic(int w, int h, uint32_t fill = 0) : W(w), H(h), Px(static_cast<size_t>(w * h), fill) {}
    uint32_t& At(int x, int y) { return Px[static_cast<size_t>(y * W + x)]; }
    uint32_t At(int x, int y) const { return Px[static_cast<size_t>(y * W + x)]; }
};

// Uncompressed 24-bit TGA, top row first, with an optional identification
// field and bytes after the pixel data.
inline TBytes Tga24(const TPic& p, const TBytes& id = {}, const TBytes& trailer = {}) {
    TBytes b{static_cast<uint8_t>(id.size()), 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, static_cast<uint32_t>(p.W));
    Put16(b, static_cast<uint32_t>(p.H));
    b.push_back(24);
    b.push_back(0x20);
    b.insert(b.end(), id.begin(), id.end());
    for (uint32_t v : p.Px) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v >> 16));
    }
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

// Grey TGA (type 3, 8 bits), top row first; grey levels row by row.
inline TBytes TgaGrey(int w, int h, const TBytes& grey, const TBytes& id, const TBytes& trailer) {
    TBytes b{static_cast<uint8_t>(id.size()), 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, static_cast<uint32_t>(w));
    Put16(b, static_cast<uint32_t>(h));
    b.push_back(8);
    b.push_back(0x20);
    b.insert(b.end(), id.begin(), id.end());
    b.insert(b.end(), grey.begin(), grey.end());
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

// Windows V3 BMP, 24 bits, rows bottom first padded to 4 bytes.
inline TBytes Bmp24(const TPic& p) {
    const int rowBytes = (p.W * 3 + 3) / 4 * 4;
    TBytes b{'B', 'M'};
    Put32(b, static_cast<uint32_t>(54 + rowBytes * p.H));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(p.W));
    Put32(b, static_cast<uint32_t>(p.H));
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (int y = p.H - 1; y >= 0; --y) {
        int n = 0;
        for (int x = 0; x < p.W; ++x, n += 3) {
            const uint32_t v = p.At(x, y);
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v >> 16));
        }
        for (; n < rowBytes; ++n) b.push_back(0);
    }
    return b;
}

// One rectangle of a font, corners inclusive.
struct TRect {
    int Left, Top, Right, Bottom;
};

// The 32-byte character table and the 8-byte rectangles in code order.
inline void CharTable(const std::map<int, TRect>& glyphs, TBytes& table, TBytes& records) {
    table.assign(32, 0);
    records.clear();
    for (const auto& [code, r] : glyphs) {
        table[static_cast<size_t>(code / 8)] |= static_cast<uint8_t>(0x80 >> (code % 8));
        Put16(records, static_cast<uint32_t>(r.Left));
        Put16(records, static_cast<uint32_t>(r.Top));
        Put16(records, static_cast<uint32_t>(r.Right));
        Put16(records, static_cast<uint32_t>(r.Bottom));
    }
}

// An INI file parsed from text.
inline TIniFile IniFromText(const std::string& text) {
    TMemoryStream m(text.data(), text.size());
    return TIniFile(m);
}

inline uint32_t Rgb(const TImage* img, int x, int y) { return img->GetPixel(x, y) & 0xFFFFFF; }

// Starts the graphics units; the stream opener looks in the scratch folder.
class GraphicsUnits : public ::testing::Test {
protected:
    void SetUp() override {
        QVStreamUnitStart();
        RawPictureUnitStart();
        ImageUnitStart();
        QV_SDLUnitStart();
        ImageDepth = 32;
    }
    void TearDown() override {
        QV_SDLUnitEnd();
        QVStreamUnitEnd();
    }
};

// The same with a video mode and a black back surface to draw on.
class VideoUnits : public GraphicsUnits {
protected:
    void SetUp() override {
        GraphicsUnits::SetUp();
        InitVideo(200, 60, 32, VIDEO_BACKSURFACE);
        ASSERT_NE(BackImage, nullptr);
        ClearScreen(0, 0, 0);
    }
    void TearDown() override {
        if (ScreenImage) Finalize();
        GraphicsUnits::TearDown();
    }
};

}  // namespace fonttest
