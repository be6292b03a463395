// screens_shots: plays the screens on the real game data and saves frames of
// them as BMP pictures (play screen, map selection, outro), for a look by eye.
//
//   screens_shots DATA.vev4 OUTDIR
//
// Run it under a display (xvfb-run -a) or with SDL_VIDEODRIVER=dummy.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../PackFixture.h"
#include "BlockImages.h"
#include "Compressor.h"
#include "FontCollection.h"
#include "Huffman.h"
#include "Image.h"
#include "ImageCollection.h"
#include "Logger.h"
#include "MusicCollection.h"
#include "PWMaps.h"
#include "PWOutro.h"
#include "PWPlay1Map.h"
#include "PWScreens.h"
#include "PWSelectMap.h"
#include "PlayerReg.h"
#include "Playlist.h"
#include "QVAudio.h"
#include "QVMouse.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "RawPicture.h"
#include "SetupCommand.h"
#include "Sprite.h"
#include "VEV4HighLevel.h"
#include "WaveCollection.h"

namespace {
// Set from the second argument before any screen runs; Save builds every picture's path from it.
std::string OutDir;

// Writes whatever is on the back surface at the moment of the call, so the frame hooks below call
// it while a screen is running, and the path is printed for each picture.
void Save(const std::string& name) {
    const std::string path = OutDir + "/" + name + ".bmp";
    SDL_SaveBMP(BackImage->Surface, path.c_str());
    std::printf("saved %s\n", path.c_str());
}

// Twelve rows of twenty columns inside a steel border; all five maps of the pack start from these
// rows.
const std::vector<std::string> kMap1 = {
    "%%%%%%%%%%%%%%%%%%%%",
    "%*....@...$..@....!%",
    "%.##.....#####...#.%",
    "%..$.@.....$.....#.%",
    "%....#..0.....&..#.%",
    "%.@..#......@....#.%",
    "%....#..>...$....#$%",
    "%.$..###.....@@.##.%",
    "%.......<..........%",
    "%..@..$..=..@...$..%",
    "%.....###......###.%",
    "%%%%%%%%%%%%%%%%%%%%",
};
}  // namespace

// Returns 2 on a wrong argument count, 1 when the written pack cannot be loaded, and 0 after all
// four screens have run.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screens_shots DATA.vev4 OUTDIR\n");
        return 2;
    }
    OutDir = argv[2];
    MyZStreamUnitStart();
    HuffmanUnitStart();
    CompressorUnitStart();
    VEV4HighLevelUnitStart();
    QVStreamUnitStart();
    RawPictureUnitStart();
    ImageUnitStart();
    QV_SDLUnitStart();
    SpriteUnitStart();
    SetupCommandUnitStart();
    FontCollectionUnitStart();
    QVMouseUnitStart();
    QVAudioStart();
    WaveCollectionUnitStart();
    ImageCollectionUnitStart();
    PlaylistUnitStart();
    MusicCollectionUnitStart();
    // The registry file name is set before PlayerRegistryUnitStart and the old file is removed, so
    // each run starts with an empty registry in the output folder.
    PlayerRegFileName = OutDir + "/shots.vmu";
    std::remove(PlayerRegFileName.c_str());
    PlayerRegistryUnitStart();

    InitVideo(640, 480, 32, VIDEO_BACKSURFACE);
    SetFrameRate(60);
    FramePacing = false;
    ImageDepth = 32;
    Init_Audio();
    // The data archive is mounted before the fonts, play lists and music are loaded from
    // controls.ini, because those come from it.
    Volumes->Mount(argv[1], 100, true);
    FontCollection->Load("controls.ini", "Game.Fonts");
    PlayLists->Load("controls.ini", "PlayLists");
    MusicCollection->Load("controls.ini", "Music");
    // A fixed seed makes the random choices the same from run to run.
    std::srand(1);

    // A pack of five maps, the first one a busy one.
    std::vector<std::pair<std::string, std::string>> entries = {{"info", InfoText("Pebble Hills", "Shot Maker")}};
    const char* names[] = {"First Steps", "Balloon Ride", "Barrel Roll", "Tunnel Vision", "Last Diamond"};
    for (int i = 0; i < 5; i++) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%03d.mpp", i + 1);
        // The last map: the hero beside a door, no diamonds, so it opens at once.
        std::vector<std::string> rows = kMap1;
        if (i == 4)
            for (std::string& row : rows)
                for (char& c : row)
                    if (c == '$') c = '@';
        // The hero '*' now stands directly left of the door '!' in column 18, so a single step to
        // the right reaches it.
        if (i == 4) rows[1] = "%..@.......@.....*!%";
        std::string text = MapText(rows, names[i]);
        // The two odd-numbered maps get another author; the 8 characters replaced are "AUAuthor",
        // which the map text from MapText must contain.
        if (i % 2) text.replace(text.find("AUAuthor"), 8, "AUPip Stonefield");
        entries.push_back({entry, text});
    }
    const std::string packFile = OutDir + "/shots.pw";
    WritePack(packFile, entries);
    TMaps maps;
    GameMaps = &maps;
    if (!maps.Load(packFile)) return 1;
    PlayerReg->AddPlayer("Ann");
    PlayerReg->AddLevelPack(packFile);
    // The first map is marked completed for Ann, so the selection shows more than one state.
    PlayerReg->SetMapState(packFile, "Ann", MapCompleted, 0);

    // The play screen: a few steps to the right and down, then F10.
    {
        // Right is held for frames 1 to 29 and Down for 30 to 44, the picture is saved at 80, and
        // F10 at 81 ends play; the static counter belongs to this lambda only.
        TPlay1Map play(0);
        ScreenFrameHook = [&] {
            static int frame = 0;
            frame++;
            KeyStates[SDLK_RIGHT] = frame < 30;
            KeyStates[SDLK_DOWN] = frame >= 30 && frame < 45;
            if (frame == 80) Save("play");
            if (frame == 81) KeyStates[SDLK_F10] = 1;
        };
        play.Play();
        // Held keys are cleared so that they do not act on the next screen.
        ClearKeyStates();
    }
    // The ending of a completed map, half dissolved.
    {
        // Right is held until the map is completed; endAt keeps the frame of completion, and the
        // picture is taken 120 frames into the ending.
        TPlay1Map play(4);
        int frame = 0;
        ScreenFrameHook = [&] {
            frame++;
            if (!play.Completed) KeyStates[SDLK_RIGHT] = 1;
            static int endAt = 0;
            if (play.Completed && !endAt) endAt = frame;
            if (endAt && frame == endAt + 120) Save("play_completed");
        };
        play.Play();
        ClearKeyStates();
    }
    // The map selection.
    {
        // The picture is taken at frame 40, and Escape is set at frame 41.
        TSelectMap select(packFile, "Ann");
        ScreenFrameHook = [&] {
            static int frame = 0;
            if (++frame == 40) Save("select");
            if (frame == 41) KeyStates[SDLK_ESCAPE] = 1;
        };
        select.Run(SELECT_FIRST_RUN);
        ClearKeyStates();
    }
    // The outro: the diamond flight, a speech bubble, the family, the end.
    {
        // Each picture is timed from the first frame on which outro.Step reaches a given value; at
        // ClosingStep the last picture is taken and Space is held.
        TOutro outro;
        int frame = 0;
        ScreenFrameHook = [&] {
            frame++;
            static int saidAt = 0, flightAt = 0, familyAt = 0;
            if (outro.Step == 6 && !saidAt) saidAt = frame;
            if (saidAt && frame == saidAt + 5) Save("outro_say");
            if (outro.Step == 9 && !flightAt) flightAt = frame;
            if (flightAt && frame == flightAt + 200) Save("outro_flight");
            if (outro.Step == 17 && !familyAt) familyAt = frame;
            if (familyAt && frame == familyAt + 260) Save("outro_family");
            if (outro.Step == TOutro::ClosingStep) {
                Save("outro_end");
                KeyStates[SDLK_SPACE] = 1;
            }
        };
        outro.Play();
    }
    // The hook is cleared first because it refers to locals of the finished blocks, and then the
    // shared maps pointer is cleared.
    ScreenFrameHook = nullptr;
    GameMaps = nullptr;
    maps.ClearSprites();
    MusicCollection->Clear();
    PlayerRegistryUnitEnd();
    QVAudio::Finalize();
    ImageCollectionUnitEnd();
    Finalize();
    return 0;
}
