/*
 * Plays the game-end cut-scene as a fixed script of drawing steps on the 640 x 480 screen. Play
 * loads the outro pictures, draws the castle stage from outro.mpt and keeps a copy of the screen
 * in Background. Every moving figure, bubble and diamond is drawn over the screen, flipped, and
 * then wiped by copying its area back from Background, so whatever must stay in the scene has to
 * be saved into Background first. Each loop checks CutShort once per frame: Space held ends the
 * current action, and Escape ends all remaining ones. Step, DiamondsArrived and FiguresOut record
 * how far the script got.
 */
#include "PWOutro.h"

#include <SDL/SDL.h>

#include <cmath>
#include <vector>

#include "FontCollection.h"
#include "Image.h"
#include "ImageCollection.h"
#include "Logger.h"
#include "PWMaps.h"
#include "PWPlay1Map.h"
#include "PWScreens.h"
#include "QV_SDL.h"
#include "TileMap.h"

namespace {
bool SpaceHeld() { return KeyStates[SDLK_SPACE] != 0; }

// Integer division rounding toward minus infinity (the arcs of diamonds
// that fly to the left need it).
int FloorDiv(int a, int b) {
    // Example: -7 / 2 gives q = -3 with remainder -1 and differing signs, so q becomes -4; 7 / 2
    // stays 3.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}

// The speech bubbles' font and the colour it had before the outro took it.
TFont* BubbleFont() { return FontCollection ? FontCollection->FontByName("Anti") : nullptr; }
}  // namespace

void PlayOutro() {
    TOutro outro;
    outro.Play();
}

TOutro::TOutro() = default;
TOutro::~TOutro() = default;

// Null while no collection is loaded, which is before Play starts and after it ends.
TImage* TOutro::Image(const std::string& name) { return Images ? Images->FindImage(name) : nullptr; }

bool TOutro::CutShort() {
    // A tap of Escape is enough: the rest of the scene goes by at once.
    if (KeyHeldOrTapped(SDLK_ESCAPE)) Leaving = true;
    return Leaving || SpaceHeld();
}

void TOutro::Show(const std::string& name, int x, int y) { DrawImage(x, y, Image(name)); }

// ---------------------------------------------------------------------------
// Building blocks

void TOutro::Wait(int frames) {
    for (int i = 0; i < frames; i++) {
        // Only waits for the frame's time when pacing is on and time is left; nothing is redrawn,
        // so the screen stays as it is.
        const uint32_t left = FrameTimeLeft();
        if (FramePacing && left > 0) VideoDelay(left);
        PumpEvents();
        ScreenFrameDone();
        if (CutShort()) break;
    }
}

void TOutro::Walk(int x1, int y1, int x2, int y2, int steps, const std::string& imageName) {
    TImage* image = Image(imageName);
    const int w = image ? image->Width() : 0, h = image ? image->Height() : 0;
    // Running i from 1 to steps puts the last frame exactly on (x2, y2); Walk(128, 240, 352, 272,
    // 224) moves x one pixel a frame and y one pixel about every seventh frame.
    for (int i = 1; i <= steps; i++) {
        const int x = x1 + (i * (x2 - x1)) / steps;
        const int y = y1 + (i * (y2 - y1)) / steps;
        DrawImage(x, y, image);
        Flip();
        // The figure is wiped with the background right after it was shown.
        DrawImagePart(x, y, x, y, x + w - 1, y + h - 1, Background.get());
        PumpEvents();
        ScreenFrameDone();
        if (CutShort()) break;
    }
}

void TOutro::Say(const std::string& text, int x, int y, int tailX, int tail, int alignment) {
    TFont* font = BubbleFont();
    const int w = font ? font->TextWidth(text) : 0;
    // Right alignment makes the text end on x: w = 40 at x = 368 gives left = 329.
    const int left = alignment == ALIGN_CENTER ? x - w / 2 : alignment == ALIGN_RIGHT ? x - w + 1 : x;
    // A white box with its corners cut, the text, and a triangle under it.
    FillBox(left, y - 1, left + w - 1, y + 16, 255, 255, 255);
    FillBox(left - 1, y, left + w, y + 15, 255, 255, 255);
    if (font) font->OutText(text, left, y, ALIGN_LEFT);
    // With tail 8, rows y + 17 to y + 24 end at tailX + 8 down to tailX + 1, a triangle narrowing
    // downwards.
    for (int i = 0; i < tail; i++) HorizontalLine(tailX, y + 17 + i, tailX + tail - i, 255, 255, 255);
}

void TOutro::SaveBackground() { GrabScreen(0, 0, Background.get()); }
void TOutro::RestoreBackground() { DrawImage(0, 0, Background.get()); }

// The castle of outro.mpt with the villain and his guards.
void TOutro::DrawStage() {
    FillBox(0, 0, 639, 479, 0, 0, 0);
    TXMap stage;
    bool loaded = false;
    try {
        loaded = stage.Load("outro.mpt");
    } catch (const std::exception& e) {
        Log->Error(std::string("The outro stage is unreadable: ") + e.what(), "PWOutroUnit, PlayOutro");
    }
    // A throw and a false return are both logged; the screen frame is still drawn, and the tiles
    // only when the map was read.
    if (!loaded) Log->Error("The outro stage outro.mpt cannot be read!", "PWOutroUnit, PlayOutro");
    DrawPlayScreenFrame();
    if (!loaded) return;
    for (int y = 0; y < MAP_ROWS && y < stage.Height(); y++)
        for (int x = 0; x < stage.Width() && x < MAP_COLUMNS; x++) {
            const int sx = x * CELL_SIZE, sy = y * CELL_SIZE + PLAYFIELD_TOP;
            switch (stage.GetStoredTile(x, y)) {
                case '#': Show("Wall", sx, sy); break;
                case '.': Show("Grass", sx, sy); break;
                case '1': Show("ElfBad2", sx - 4, sy - 4); break;
                case '2': Show("ElfBad2", sx - 4, sy); break;
                case '3': Show("ElfBad1", sx - 2, sy - 4); break;
                case 'b': Show("ElfBoss1", sx, sy); break;
                default: break;
            }
        }
}

// A hundred diamonds rise from the hero to the villain on sideways arcs.
void TOutro::DiamondFlight() {
    int arc[97];
    // A half sine: arc[k] rises from 0 to 255 at k = 48 and falls back to 0 at k = 96.
    for (int k = 0; k <= 96; k++) arc[k] = static_cast<int>(std::lround(255.0 * std::sin(k * M_PI / 96.0)));
    struct TDiamond {
        int Y, A, Delay;
        bool Active;
        TImage* Picture;
    };
    std::vector<TDiamond> diamonds;
    for (int d = 0; d < 100; d++) {
        TDiamond dia;
        dia.Y = 280;
        dia.A = PWRandom(100) - 50;
        // Diamond d starts after 4 * d frames, so the last one waits 396 frames and arrives 96
        // frames later.
        dia.Delay = 4 * d;
        dia.Active = true;
        dia.Picture = Image("Diam" + std::to_string(1 + PWRandom(4)));
        diamonds.push_back(dia);
    }
    DiamondsArrived = 0;
    while (DiamondsArrived < 100) {
        for (TDiamond& dia : diamonds) {
            if (!dia.Active) continue;
            if (dia.Delay > 0) {
                dia.Delay--;
                continue;
            }
            // Y is lowered before drawing, so the index dia.Y - 184 runs from 95 down to 0 and a
            // diamond arrives at Y = 184.
            dia.Y--;
            // Example: A = -50 at Y = 232 gives -50 * 255 = -12750, floored over 256 to -50, so
            // the diamond is drawn at x = 310.
            DrawImage(360 + FloorDiv(dia.A * arc[dia.Y - 184], 256), dia.Y, dia.Picture);
            if (dia.Y <= 184) {
                dia.Active = false;
                DiamondsArrived++;
            }
        }
        Flip();
        PumpEvents();
        ScreenFrameDone();
        DrawImagePart(240, 184, 240, 184, 495, 295, Background.get());
        // When cut short, DiamondsArrived stays below 100.
        if (CutShort()) break;
    }
}

// The mother and fifteen children come in through the door and walk out to
// the left, climbing the slope on the way.
void TOutro::FamilyExit() {
    static const char* const kids[] = {"ElfKidA2", "ElfKidB2", "ElfKidC2", "ElfKidD2"};
    struct TFigure {
        int X, Y, Delay;
        bool Active;
        TImage* Picture;
    };
    std::vector<TFigure> family;
    family.push_back({640, 304, 0, true, Image("ElfMrs2")});
    // Kid f starts after 10 * f + 8 frames, from 18 for the first to 158 for the last, eight
    // pixels lower than the mother.
    for (int f = 1; f < 16; f++) family.push_back({640, 312, 10 * f + 8, true, Image(kids[PWRandom(4)])});
    FiguresOut = 0;
    while (FiguresOut < 16) {
        for (TFigure& fig : family) {
            if (!fig.Active) continue;
            if (fig.Delay > 0) {
                fig.Delay--;
                continue;
            }
            fig.X -= 2;
            // X takes the 32 values 318 down to 256 here, so each figure climbs 64 pixels.
            if (fig.X >= 256 && fig.X < 320) fig.Y -= 2;
            DrawImage(fig.X, fig.Y, fig.Picture);
            // From 640, a figure takes 336 frames to reach -32.
            if (fig.X <= -32) {
                fig.Active = false;
                FiguresOut++;
            }
        }
        Flip();
        PumpEvents();
        ScreenFrameDone();
        DrawImagePart(0, 240, 0, 240, 639, 336, Background.get());
        if (CutShort()) break;
    }
}

void TOutro::ClosingMessage() {
    ClearScreen(0, 0, 0);
    TakeScreenKeys();
    if (FontCollection) {
        static const char fonts[] = {1, 4, 0, 5, 2, 3, 6, 1, 4, 0, 5, 2, 3, 6, 1, 4};
        const std::string word = "Congratulations!";
        std::string text;
        for (size_t i = 0; i < word.size(); i++) {
            // Each letter of the word is preceded by the table's byte for its position, cycling
            // with i % sizeof fonts.
            text += fonts[i % sizeof fonts];
            text += word[i];
        }
        FontCollection->OutText(text, 320, 180, ALIGN_CENTER);
        FontCollection->OutText("\x05You completed all maps", 320, 240, ALIGN_CENTER);
        FontCollection->OutText("\x05in this level pack!", 320, 280, ALIGN_CENTER);
        FontCollection->OutText(std::string(1, '\0') + "Press Space!", 320, 430, ALIGN_CENTER);
    }
    Flip();
}

// ---------------------------------------------------------------------------
// The outro

void TOutro::Play() {
    // Resetting these lets a second Play start the script from the beginning.
    Step = 0;
    Leaving = false;
    Song = PlayListSong("GameEnd", 0);
    Images = std::make_unique<TImageCollection>();
    Images->Load("controls.ini", "Outro");

    DrawStage();
    // Made after DrawStage, so the first copy holds the stage alone; Walk and the loops wipe from
    // it, so it must exist before step 1.
    Background = std::make_unique<TImage>(640, 480);
    SaveBackground();
    TFont* anti = BubbleFont();
    const TFontColor oldColor = anti ? anti->Color() : TFontColor{};
    if (anti) anti->SetColor(20, 20, 20);

    // The hero walks in and up to the villain.
    Step = 1;  Walk(-32, 240, 128, 240, 160, "Elf4");
    Step = 2;  Walk(128, 240, 352, 272, 224, "Elf4");
    Step = 3;  Wait(30);
    Step = 4;  Show("Elf3", 352, 272); Flip();
    // Saving with Elf3 in place keeps the hero on stage while the bubbles are wiped.
    Step = 5;  SaveBackground(); Wait(60);
    Step = 6;  Say("Do you have the diamonds?", 368, 148, 368, 8, ALIGN_CENTER); Flip(); Wait(420); RestoreBackground();
    Step = 7;  Say("Yes.", 368, 244, 368, 8, ALIGN_CENTER); Flip(); Wait(300); RestoreBackground();
    Step = 8;  Say("Hand them over!", 368, 148, 368, 8, ALIGN_CENTER); Flip(); Wait(420); RestoreBackground();
    Step = 9;  DiamondFlight(); RestoreBackground(); Flip(); Wait(120);
    Step = 10; Say("And now my family!", 368, 244, 368, 8, ALIGN_CENTER); Flip(); Wait(420); RestoreBackground();
    // The villain turns to his guard and sends him to the door.
    Step = 11; Show("ElfBoss4", 352, 176); Flip(); Wait(15);
    Step = 12; Say("Let them go!", 368, 148, 368, 8, ALIGN_CENTER); Flip(); Wait(300); RestoreBackground();
    // Blacking out the guard's spot before saving makes the walking guard's wipe leave black, not
    // a copy of himself.
    Step = 13; FillBox(414, 172, 449, 207, 0, 0, 0); SaveBackground();
    Step = 14; Walk(414, 172, 572, 268, 158, "ElfBad4"); Wait(30);
    Step = 15; Show("ElfBad4", 572, 268); FillBox(608, 304, 639, 335, 0, 0, 0); Flip();
    Step = 16;
    // The guard is drawn as ElfBad2 and saved, so the family's wipes keep him in place.
    RestoreBackground(); Wait(15); FillBox(608, 304, 639, 335, 0, 0, 0); Show("ElfBad2", 572, 268);
    SaveBackground(); Flip();
    // The family leaves, then the hero.
    Step = 17; FamilyExit(); Wait(60);
    // The hero's spot is blacked out and saved for the same reason before his walk out.
    Step = 18; FillBox(352, 272, 383, 303, 0, 0, 0); SaveBackground();
    Step = 19; Walk(352, 272, 128, 240, 224, "Elf2");
    Step = 20; Walk(128, 240, -32, 240, 160, "Elf2"); Wait(120);

    // Escape leaves without the closing message.
    Step = ClosingStep;
    if (!Leaving) {
        ClosingMessage();
        // A frame at a time like every other screen: Flip paces it.
        do {
            Flip();
            PumpEvents();
            ScreenFrameDone();
        } while (!SpaceHeld() && !KeyHeldOrTapped(SDLK_ESCAPE));
    }

    StopSong(Song);
    // The font gets its colour back only when it was found and the stored red is not negative.
    if (anti && oldColor.Red >= 0) anti->SetColor(oldColor.Red, oldColor.Green, oldColor.Blue);
    Background.reset();
    Images.reset();
    ClearScreen(0, 0, 0);
    Step = FinishedStep;
}
