// A fixture that starts the units the widgets need, opens the video layer on
// SDL's dummy driver and puts a solid test font into the font collection.
#pragma once

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontCollection.h"
#include "Fonts.h"
#include "Image.h"
#include "Logger.h"
#include "QVMouse.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "SetupCommand.h"
#include "Stream.h"

// A QVR cell font whose every character is a solid 8 x 16 block.
inline void WriteSolidFont(const std::string& fileName) {
    std::vector<uint8_t> b = {'Q', 'V', 'A', 'R', 0, 8, 16};
    b.insert(b.end(), 256 * 16, 0xFF);
    TMemoryStream m(b);
    m.SaveToFile(fileName);
}

// Pixel values of the 32-bit drawing target: red in bits 16-23.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// The font colours the fixture's fonts print in.
constexpr uint32_t kFont0Color = Rgb(0, 0, 255);
constexpr uint32_t kFont1Color = Rgb(0, 255, 0);

class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QVStreamUnitStart();
        RawPictureUnitStart();
        ImageUnitStart();
        QV_SDLUnitStart();
        SetupCommandUnitStart();
        FontCollectionUnitStart();
        QVMouseUnitStart();
        FramePacing = false;
        InitVideo(640, 480, 32, VIDEO_BACKSURFACE);
        ASSERT_NE(BackImage, nullptr);
        ImageDepth = 32;
        ClearScreen(0, 0, 0);
    }
    void TearDown() override {
        QVMouseUnitEnd();
        FontCollectionUnitEnd();
        SetupCommandUnitEnd();
        if (ScreenImage) Finalize();
        QV_SDLUnitEnd();
        QVStreamUnitEnd();
    }

    // Fonts 0 (blue) and 1 (green): 8 x 16 solid blocks, no letter space.
    void AddFonts() {
        WriteSolidFont("solid.qvr");
        for (uint32_t color : {kFont0Color, kFont1Color}) {
            auto font = std::make_unique<TQVRFont>("solid.qvr");
            ASSERT_TRUE(font->Valid());
            font->SetColor((color >> 16) & 255, (color >> 8) & 255, color & 255);
            FontCollection->Add(std::move(font), "Solid");
        }
    }

    static uint32_t Pixel(int x, int y) { return BackImage->GetPixel(x, y) & 0xFFFFFF; }

    // Every pixel of the rectangle (corners inclusive) has the colour.
    static ::testing::AssertionResult Filled(int x1, int y1, int x2, int y2, uint32_t color) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Pixel(x, y) != color)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << "," << y << ") is " << std::hex << Pixel(x, y) << ", not " << color;
        return ::testing::AssertionSuccess();
    }

    // Puts a key press or release into SDL's queue; PumpEvents takes it.
    static void PushKey(SDLKey sym, bool down = true, SDLMod mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushMouse(uint8_t type, uint16_t x, uint16_t y, uint8_t buttonOrState = 1) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = buttonOrState;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = buttonOrState;
        }
        SDL_PushEvent(&e);
    }
};
