// A small picture drawn with the video layer's shortcuts, an image loaded from
// a generated TGA file (mirrored by a command) and an animated sprite; the
// back surface and the screen are saved as BMP files. Run under Xvfb to see
// the layer open a real window:  graphics_screenshot [seconds to hold]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Image.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "Sprite.h"
#include "Stream.h"

namespace {

void Put16(TMemoryStream& m, int v) { m.WriteU16(static_cast<uint16_t>(v)); }

// A 4-frame looping strip of 32 x 32 frames: a yellow bar that walks down.
void WriteStrip(const char* name) {
    TMemoryStream m;
    m.WriteU8(2);   // identification field: the animation header
    m.WriteU8(0);
    m.WriteU8(2);   // true colour
    m.WriteBuffer("\0\0\0\0\0", 5);
    Put16(m, 0);
    Put16(m, 0);
    Put16(m, 128);
    Put16(m, 32);
    m.WriteU8(24);
    m.WriteU8(0x20);  // top row first
    m.WriteU8(4);     // four frames
    m.WriteU8(0x10);  // looping
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            const int f = x / 32, fx = x % 32;
            const bool bar = y >= f * 8 && y < f * 8 + 8;
            const bool arrow = fx < 16 && y >= 12 && y < 20 && fx >= y - 12;  // a notch on the left
            const uint8_t r = bar ? 255 : (arrow ? 255 : 40);
            const uint8_t g = bar ? 220 : (arrow ? 255 : 40);
            const uint8_t b = bar ? 0 : (arrow ? 255 : 90);
            m.WriteU8(b);
            m.WriteU8(g);
            m.WriteU8(r);
        }
    m.SaveToFile(name);
}

}  // namespace

int main(int argc, char** argv) {
    const int hold = argc > 1 ? std::atoi(argv[1]) : 0;
    QVStreamUnitStart();
    RawPictureUnitStart();
    ImageUnitStart();
    SpriteUnitStart();
    QV_SDLUnitStart();

    InitVideo(640, 480, 32, VIDEO_BACKSURFACE);
    SetCaption("Pebblewick graphics check");
    SetFrameRate(60);
    WriteStrip("strip.tga");

    TImage strip(std::string("strip.tga"));
    TImage mirrored(std::string("strip.tga:H"));
    TImage frame2(std::string("strip.tga[2]"));
    TSprite sprite(560, 40, &strip);
    sprite.Delay = 0;

    for (int frame = 0; frame < 6; ++frame) {
        ClearScreen(20, 20, 60);
        FillBox(20, 20, 219, 119, 200, 30, 30);          // red box, corners inclusive
        FrameRectangle(240, 20, 200, 100, 30, 200, 30);  // green outline
        FillRectangle(460, 20, 80, 100, 30, 30, 200);    // blue box
        HorizontalLine(20, 140, 619, 255, 255, 255);     // white line across
        for (int i = 0; i < 16; ++i) FillBox(20 + i * 37, 160, 50 + i * 37, 190, i * 16, 255 - i * 16, 128);
        DrawImage(20, 220, &strip);                      // four frames side by side
        DrawImage(20, 280, &mirrored);                   // each frame mirrored in place
        DrawImage(180, 220, &frame2);                    // frame 2 alone
        DrawImagePart(240, 220, 0, 0, 63, 31, &strip);   // the first two frames
        sprite.Draw();
        Flip();
        PumpEvents();
    }
    SDL_SaveBMP(BackSurface, "back.bmp");
    SDL_SaveBMP(ScreenSurface, "screen.bmp");
    std::printf("saved back.bmp and screen.bmp (%ux%u, %d flips)\n", ScreenWidth, ScreenHeight, 6);
    for (int i = 0; i < hold * 60; ++i) {
        Flip();
        PumpEvents();
    }
    Finalize();
    QV_SDLUnitEnd();
    QVStreamUnitEnd();
    return 0;
}
