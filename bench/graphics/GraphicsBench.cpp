// Picture decoding, conversion to surfaces, the 2x2 zoom and sprite drawing
// at the game's sizes.
#include <benchmark/benchmark.h>

#include "Image.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "Sprite.h"
#include "Stream.h"

namespace {

// A 640 x 480 run-length true-colour TGA of horizontal stripes.
TMemoryStream MakeRleTga() {
    TMemoryStream m;
    const uint8_t head[18] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 24, 0x20};
    m.WriteBuffer(head, 18);
    // Each row is five runs, each written as one three-byte pixel taken from the row and the run;
    // row 7, run 2 writes {7, 80, 200}, and the byte cast wraps row 300 to 44.
    for (int y = 0; y < 480; ++y)
        for (int run = 0; run < 5; ++run) {
            m.WriteU8(0x80 | 127);
            const uint8_t px[3] = {static_cast<uint8_t>(y), static_cast<uint8_t>(run * 40), 200};
            m.WriteBuffer(px, 3);
        }
    return m;
}

void BM_ReadRleTga(benchmark::State& state) {
    TMemoryStream m = MakeRleTga();
    for (auto _ : state) {
        // The previous read moved the stream's position, so each iteration rewinds before decoding
        // again.
        m.SetPosition(0);
        TRawPicture p;
        p.ReadTGAStream(m);
        // Keeps the decoded pixels from being dropped as unused, which would empty the timed loop.
        benchmark::DoNotOptimize(p.Pixels.data());
    }
}
BENCHMARK(BM_ReadRleTga);

void BM_RawToImage(benchmark::State& state) {
    // The depth is a global read when a picture becomes a surface, so it is set before any image
    // is built.
    ImageDepth = 32;
    TRawPicture p(640, 480);
    for (auto _ : state) {
        TImage img(p);
        benchmark::DoNotOptimize(img.Surface);
    }
}
BENCHMARK(BM_RawToImage);

void BM_Zoom2x2(benchmark::State& state) {
    // Both surfaces are made once outside the loop, so only the zoom is timed; zero masks leave
    // the channel layout to SDL.
    SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0, 0, 0, 0);
    SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0, 0, 0, 0);
    for (auto _ : state) Zoom2x2(src, dst);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_Zoom2x2);

// A full play field of 20 x 12 animated 32 x 32 sprites.
void BM_DrawSpriteField(benchmark::State& state) {
    ImageDepth = 32;
    TImage target(640, 480);
    TImage strip(128, 32);
    // Draw paints into the global SpriteTarget, which is reset to null before the target image
    // goes out of scope.
    SpriteTarget = &target;
    std::vector<TSprite> sprites;
    sprites.reserve(240);
    // Sprite i sits at column i % 20 and row i / 20, so sprite 45 is drawn at (160, 64).
    for (int i = 0; i < 240; ++i) sprites.emplace_back((i % 20) * 32, (i / 20) * 32, 32, SPRITE_LOOP, &strip);
    for (auto _ : state)
        for (TSprite& s : sprites) s.Draw();
    SpriteTarget = nullptr;
}
BENCHMARK(BM_DrawSpriteField);

}  // namespace

BENCHMARK_MAIN();
