// Draws a test scene from the built data archive (every block picture in rows,
// every font printing a sample line) and saves the back surface as a BMP.
// Not a test: run it under Xvfb (or the dummy driver) and look at the picture.
#include <SDL/SDL.h>

#include <cstdio>

#include "FontCollection.h"
#include "Image.h"
#include "ImageCollection.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "VEV4HighLevel.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: data_scene ARCHIVE OUT.bmp\n");
        return 2;
    }
    VEV4HighLevelUnitStart();
    QVStreamUnitStart();
    RawPictureUnitStart();
    ImageUnitStart();
    QV_SDLUnitStart();
    FontCollectionUnitStart();
    ImageCollectionUnitStart();
    Volumes->Mount(argv[1], 100, true);
    InitVideo(640, 480, 32, 0);
    FramePacing = false;

    ClearScreen(24, 24, 40);
    ImageCollection->Load("controls.ini", "Blocks");
    FontCollection->Load("controls.ini", "Game.Fonts");
    for (int i = 0; i < ImageCollection->Count(); ++i) {
        const int x = 8 + (i % 18) * 35, y = 8 + (i / 18) * 35;
        if (TImage* image = ImageCollection->Objects(i)->Image.get()) DrawImage(x, y, image);
    }
    for (int f = 0; f < 9; ++f) {
        std::string line(1, static_cast<char>(f));
        line += "Font " + std::to_string(f) + ": The quick brown fox! 0123456789";
        FontCollection->OutText(line, 320, 90 + f * 40, 1);
    }
    Flip();
    const int rc = SDL_SaveBMP(BackSurfaceInUse ? BackSurface : ScreenSurface, argv[2]);
    ImageCollectionUnitEnd();
    FontCollectionUnitEnd();
    Finalize();
    QVStreamUnitEnd();
    VEV4HighLevelUnitEnd();
    return rc == 0 ? 0 : 1;
}
