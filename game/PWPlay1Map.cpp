#include "PWPlay1Map.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "FontCollection.h"
#include "Logger.h"
#include "PWControls.h"
#include "PWMaps.h"
#include "PWScreens.h"
#include "Playlist.h"
#include "Replay.h"
#include "Toolbox.h"
#include "QV_SDL.h"

namespace {
const char* const PlaySource = "PWPlay1MapUnit, TPlay1Map.Play";

// A font-select character inside a collection text.
std::string FontSwitch(int font) { return std::string(1, static_cast<char>(font)); }

bool Held(int key) { return KeyStates[key] != 0; }
}  // namespace

void DrawPlayScreenFrame() {
    FillBox(0, 0, 639, 479, 0, 0, 0);
    // Four lines each side of the playfield, bright next to it, fading away.
    for (int i = 0; i < 4; i++) {
        const uint8_t level = static_cast<uint8_t>(255 - 64 * i);
        HorizontalLine(0, 47 - i, 639, level, level, level);
        HorizontalLine(0, 432 + i, 639, level, level, level);
    }
    DrawImageFile(240, 7, "logolite.tga");
}

TPlay1Map::TPlay1Map(int32_t mapIndex, TMaps* maps) : MapIndex(mapIndex), Maps(maps ? maps : GameMaps) {}

void TPlay1Map::DrawDiamonds() {
    if (HintFrames > 0) return;
    FillBox(16, 443, 229, 470, 0, 0, 0);
    if (FontCollection)
        FontCollection->OutText(FontSwitch(0) + "Diamonds: " + FontSwitch(1) + std::to_string(Maps->DiamondsLeft), 16,
                                443, ALIGN_LEFT);
}

void TPlay1Map::DrawTime() {
    if (HintFrames > 0) return;
    FillBox(230, 443, 439, 470, 0, 0, 0);
    if (FontCollection)
        FontCollection->OutText(FontSwitch(1) + TicksAsSeconds(static_cast<int>(Maps->State.Ticks)), 335, 443,
                                ALIGN_CENTER);
}

std::vector<std::string> TPlay1Map::HintLines() const {
    if (!ShowHint) return {};
    return WrapText(Maps->Notes(MapIndex).Hint, HINT_COLUMNS, 2);
}

void TPlay1Map::DrawHint() {
    FillBox(0, 437, 639, 479, 0, 0, 0);
    PrintSmallLines(HintLines(), 320, HINT_LINE1_Y, SmallFontHeight);
}

void TPlay1Map::DrawMapNumber() {
    if (HintFrames > 0) return;
    FillBox(440, 443, 624, 470, 0, 0, 0);
    if (FontCollection)
        FontCollection->OutText(FontSwitch(0) + "Map: " + FontSwitch(1) + std::to_string(MapIndex + 1), 624, 443,
                                ALIGN_RIGHT);
}

void TPlay1Map::StartMap(unsigned seed) {
    Starts++;
    Maps->DeathCounter = 0;
    DrawPlayScreenFrame();
    Seed = seed;
    Rewinding = false;
    Run.clear();
    Maps->StartMap(MapIndex, Seed, nullptr);
    History.assign(1, Maps->State);
    FromX = Maps->PlayerX;
    FromY = Maps->PlayerY;
    FrameCounter = 7;
    HintFrames = HintLines().empty() ? 0 : HINT_FRAMES;
    if (HintFrames > 0) DrawHint();
    DrawMapNumber();
    DrawDiamonds();
    DrawTime();
}

void TPlay1Map::RunTick() {
    if (Rewinding) FillBox(0, 0, 235, 43, 0, 0, 0);  // the "Rewind" label goes
    Rewinding = false;
    // Dying: the hero is gone and the keys do nothing until the restart.
    if (Maps->DeathCounter > 0) ClearKeyStates();
    RunTickWith(TickKeys());
}

void TPlay1Map::RunTickWith(const TPlayerKeys& keys) {
    Ticks++;
    DrawDiamonds();
    FrameCounter = 7;
    FromX = Maps->PlayerX;
    FromY = Maps->PlayerY;
    Run += ScriptLetter(keys);
    if (Maps->PlayTick(keys).Completed) Completed = true;
    History.push_back(Maps->State);
    DrawTime();
}

bool TPlay1Map::Play() {
    Completed = false;
    bool result = false;
    if (!Maps || Maps->MapCount() == 0) {
        Log->Error("No map pack loaded!", PlaySource);
        return false;
    }

    // The level's song: one per map, round the "InGame" list.
    Song.clear();
    if (TPlayList* list = PlayLists ? PlayLists->Find("InGame") : nullptr; list && list->Count() > 0) {
        const int n = list->Count();
        Song = PlayListSong("InGame", ((MapIndex % n) + n) % n);
    }

    for (;;) {
        // Each start draws its variants from a seed of its own, which the
        // replay keeps, so that the run plays again the same.
        StartMap(static_cast<unsigned>(PWRandom(0x7FFFFFFF)) + 1);
        for (;;) {
            if (--FrameCounter <= 0) {
                if (Controls.Rewind && Held(SDLK_BACKSPACE))
                    RewindTick();
                else
                    RunTick();
            }
            if (HintFrames > 0 && --HintFrames == 0) {
                // The hint's time is up: the status line comes back.
                FillBox(0, 437, 639, 479, 0, 0, 0);
                DrawMapNumber();
                DrawDiamonds();
                DrawTime();
            }
            DrawPlayfield();
            Flip();
            PumpEvents();
            ScreenFrameDone();
            if (Held(SDLK_F12) && OptionsScreenHook) {
                // Play stands still while the options are shown; the key that
                // closed them must not act here.
                ShowOptionsScreen();
                ClearKeyStates();
            }
            if (ActionHeld(TAction::Leave) || ActionHeld(TAction::Restart) || Completed || Maps->DeathCounter > 16)
                break;
        }
        if (!ActionHeld(TAction::Leave) && !Completed) continue;  // Restart or a death: the map starts over
        if (Completed) {
            SaveRun();
            StopSong(Song);
            Song = PlayListSong("MapEnd", 0);
            ShowCompleted();
            result = true;
        } else {
            StopSong(Song);
            result = false;
        }
        break;
    }
    return result;
}

void TPlay1Map::DrawPlayfield() {
    // FrameCounter is 7 in the tick's own frame and 1 in the last before the next.
    const int glideLeft = Controls.SmoothMovement ? std::clamp(FrameCounter - 1, 0, CELL_GLIDE_STEPS - 1) : 0;
    Maps->Draw(glideLeft);
    if (Maps->PlayerImage == NoPlayerImage) return;
    int x = Maps->PlayerX * CELL_SIZE, y = Maps->PlayerY * CELL_SIZE + PLAYFIELD_TOP;
    const int sx = FromX - Maps->PlayerX, sy = FromY - Maps->PlayerY;
    if (std::abs(sx) + std::abs(sy) == 1) {
        x += sx * CELL_SIZE * glideLeft / CELL_GLIDE_STEPS;
        y += sy * CELL_SIZE * glideLeft / CELL_GLIDE_STEPS;
    }
    DrawImage(x, y, BlockPicture(*Maps, Maps->PlayerImage));
}

void TPlay1Map::PlayBack(const std::string& keys, unsigned seed) {
    if (!Maps || Maps->MapCount() == 0) return;
    Completed = false;
    ShowHint = false;
    ClearKeyStates();
    StartMap(seed);
    if (FontCollection) FontCollection->OutText(FontSwitch(5) + "Replay", 16, 8, ALIGN_LEFT);
    size_t next = 0;
    int idle = 0;  // ticks after the keys ran out
    // Ends with the map completed, after the restart a death would bring,
    // a second after the keys ran out, or on any key but Space.
    while (!Completed && Maps->DeathCounter <= 16 && idle <= 9) {
        // Space runs four frames of play in every frame shown.
        const int frames = Held(SDLK_SPACE) ? PLAYBACK_FAST : 1;
        for (int f = 0; f < frames && !Completed && Maps->DeathCounter <= 16; f++) {
            if (--FrameCounter <= 0) {
                if (next >= keys.size()) idle++;
                RunTickWith(KeysOf(next < keys.size() ? keys[next++] : '.'));
            }
            if (f + 1 < frames) Maps->Draw();
        }
        DrawPlayfield();
        Flip();
        PumpEvents();
        ScreenFrameDone();
        bool otherKey = false;
        for (int k = 1; k < KEY_STATE_COUNT && !otherKey; k++) otherKey = k != SDLK_SPACE && KeyStates[k] != 0;
        if (otherKey) break;
    }
    ClearKeyStates();
}

void TPlay1Map::RewindTick() {
    if (History.size() > 1) {
        History.pop_back();
        Run.pop_back();
    }
    Maps->RestoreState(History.back());
    FromX = Maps->PlayerX;
    FromY = Maps->PlayerY;
    // The frame drawn now is the tick's own; the first tick comes one frame
    // sooner after the start, whose frame the state has counted already.
    FrameCounter = History.size() == 1 ? 6 : 7;
    if (!Rewinding && FontCollection) FontCollection->OutText(FontSwitch(4) + "Rewind", 16, 8, ALIGN_LEFT);
    Rewinding = true;
    DrawDiamonds();
    DrawTime();
}

void TPlay1Map::SaveRun() {
    const char* const source = "PWPlay1MapUnit, TPlay1Map.SaveRun";
    TReplay replay;
    replay.Pack = PackFile;
    replay.Map = MapIndex + 1;
    replay.Player = Player;
    replay.Ticks = static_cast<int>(Run.size());
    replay.Date = DateTimeNow();
    replay.HasHash = true;
    replay.Hash = Maps->State.Hash();
    replay.HasSeed = true;
    replay.Seed = Seed;
    replay.Keys = Run;
    std::string error;
    if (!RecordFile.empty()) {
        if (WriteReplayFile(RecordFile, replay, error))
            Log->Status("Run recorded in " + RecordFile, source);
        else
            Log->Error("Run not recorded: " + error, source);
    }
    if (Player.empty() || PackFile.empty()) return;
    const std::string path = ReplayPath("", PackFile, MapIndex + 1, Player);
    const int best = BestRunTicks(path);
    if (best >= 0 && best <= replay.Ticks) return;
    if (!WriteReplayFile(path, replay, error)) Log->Error("Best run not kept: " + error, source);
}

void TPlay1Map::ShowCompleted() {
    TakeScreenKeys();
    bool taken[MAP_COLUMNS][MAP_ROWS] = {};
    int remaining = MAP_COLUMNS * MAP_ROWS;
    int countdown = 340;
    do {
        if (remaining > 0) {
            int x, y;
            do {
                x = PWRandom(MAP_COLUMNS);
                y = PWRandom(MAP_ROWS);
            } while (taken[x][y]);
            taken[x][y] = true;
            remaining--;
            Maps->RemoveObject(x, y);
        }
        Maps->Draw();
        DrawImage(Maps->PlayerX * CELL_SIZE, Maps->PlayerY * CELL_SIZE + PLAYFIELD_TOP, BlockPicture(*Maps, "*D"));
        if (FontCollection)
            if (TFont* font = FontCollection->Fonts(5)) font->OutText("Map Completed!", 320, 220, ALIGN_CENTER);
        Flip();
        PumpEvents();
        ScreenFrameDone();
        countdown--;
    } while (!Held(SDLK_SPACE) && !Held(SDLK_F2) && countdown > 0);
    StopSong(Song);
}
