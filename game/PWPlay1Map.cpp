#include "PWPlay1Map.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "FontCollection.h"
#include "Image.h"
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

// A key that plays no action of the controls (Z, P, H are fixed keys of play
// unless the player gave them to an action).
bool FreeKey(int key) {
    for (const auto& keys : Controls.Keys)
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
    return true;
}

// The box over the middle of the playfield that holds a title and a line of keys.
void DrawMessageBox(const std::string& title, int titleFont, const std::string& keys) {
    FillBox(100, 190, 539, 281, 0, 0, 0);
    FrameRectangle(100, 190, 440, 92, 112, 112, 112);
    if (!FontCollection) return;
    FontCollection->OutText(FontSwitch(titleFont) + title, 320, 202, ALIGN_CENTER);
    PrintSmallLines({keys}, 320, 250, SmallFontHeight);
}
}  // namespace

const char* const DeathKeysLine = "Z: undo \xB7 Backspace: rewind \xB7 Escape: restart";
const char* const PauseKeysLine = "P: go on \xB7 F12: options \xB7 F10: leave";
const char* const ReplayLine = "Replay \xB7 Space: faster \xB7 any key: stop";
const char* const NoHintText = "This map has no hint.";

namespace {
std::set<std::string> TriedMaps;
std::string TriedKey(const std::string& packFile, const std::string& player, int32_t mapIndex) {
    return packFile + '\n' + player + '\n' + std::to_string(mapIndex);
}
}  // namespace

bool MapTriedBefore(const std::string& packFile, const std::string& player, int32_t mapIndex) {
    return TriedMaps.count(TriedKey(packFile, player, mapIndex)) != 0;
}

void RememberMapTried(const std::string& packFile, const std::string& player, int32_t mapIndex) {
    TriedMaps.insert(TriedKey(packFile, player, mapIndex));
}

std::string DeathTitle(TDeathCause cause) { return cause == TDeathCause::Crushed ? "Crushed!" : "Blown up!"; }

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
    return WrapText(Maps->Notes(MapIndex).Hint, HINT_COLUMNS, 2);
}

void TPlay1Map::DrawHint() {
    FillBox(0, 437, 639, 479, 0, 0, 0);
    // One line sits where the second would, in the middle of the status line.
    PrintSmallLines(ShownHint, 320, HINT_LINE1_Y + (ShownHint.size() == 1 ? SmallFontHeight / 2 : 0), SmallFontHeight);
}

void TPlay1Map::StartHint(bool asked) {
    ShownHint = HintLines();
    if (ShownHint.empty() && asked) ShownHint = {NoHintText};
    if (ShownHint.empty()) return;
    HintFrames = HINT_FRAMES;
    DrawHint();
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
    Paused = false;
    Overlay = TOverlay::None;
    Run.clear();
    MoveStarts.clear();
    ResetHeldKeys();
    Maps->StartMap(MapIndex, Seed, nullptr);
    History.assign(1, Maps->State);
    FromX = Maps->PlayerX;
    FromY = Maps->PlayerY;
    FrameCounter = 7;
    HintFrames = 0;
    if (ShowHint && Tried) StartHint(false);
    DrawMapNumber();
    DrawDiamonds();
    DrawTime();
}

bool TPlay1Map::DeathWaits() const { return Controls.Rewind && Maps->DeathCounter >= DEATH_OVER; }

TDeathCause TPlay1Map::Death() const {
    if (Maps->DeathCounter == 0) return TDeathCause::None;
    // The tick that killed him is the last one that began with him alive.
    for (size_t k = History.size() - 1; k > 0; k--)
        if (History[k - 1].DeathCounter == 0) return DeathCause(History[k - 1], History[k]);
    return TDeathCause::BlownUp;
}

void TPlay1Map::RunTick() {
    if (Rewinding) FillBox(0, 0, 235, 43, 0, 0, 0);  // the "Rewind" label goes
    Rewinding = false;
    // Dying: the hero is gone and the keys do nothing until the restart.
    if (Maps->DeathCounter > 0) ClearKeyStates();
    TPlayerKeys fresh;
    const TPlayerKeys keys = TickKeys(&fresh);
    // A move begins with a fresh press of its key, or when the hero's
    // direction changes while keys are held (a pause of the key repeat
    // delay inside a hold is no new move).
    const char letter = ScriptLetter(keys);
    const size_t last = Run.find_last_not_of('.');
    const bool pressed = (letter == 'U' && fresh.Up) || (letter == 'D' && fresh.Down) ||
                         (letter == 'L' && fresh.Left) || (letter == 'R' && fresh.Right);
    const bool moveStart = letter != '.' && (pressed || last == std::string::npos || Run[last] != letter);
    RunTickWith(keys, moveStart);
    if (Maps->DeathCounter > 0) Tried = true;
    if (DeathWaits() && ShowHint) StartHint(false);  // the death has played out
}

void TPlay1Map::RunTickWith(const TPlayerKeys& keys, bool moveStart) {
    Ticks++;
    DrawDiamonds();
    FrameCounter = 7;
    FromX = Maps->PlayerX;
    FromY = Maps->PlayerY;
    if (moveStart) MoveStarts.push_back(Run.size());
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

    // Taps left from the screen before (a P or Z typed there) are not for play.
    ClearKeyStates();
    for (;;) {
        // Each start draws its variants from a seed of its own, which the
        // replay keeps, so that the run plays again the same.
        StartMap(static_cast<unsigned>(PWRandom(0x7FFFFFFF)) + 1);
        for (;;) {
            if (!Paused && --FrameCounter <= 0) {
                if (Controls.Rewind && Held(SDLK_BACKSPACE))
                    RewindTick();
                else if (DeathWaits())
                    FrameCounter = 1;  // frozen until the player answers
                else
                    RunTick();
            }
            if (!Paused && HintFrames > 0 && --HintFrames == 0) {
                // The hint's time is up: the status line comes back.
                FillBox(0, 437, 639, 479, 0, 0, 0);
                DrawMapNumber();
                DrawDiamonds();
                DrawTime();
            }
            if (Paused) {
                DrawPause();
            } else if (DeathWaits()) {
                DrawDeathPrompt();
            } else {
                // What covered the playfield goes before it is drawn again.
                if (Overlay != TOverlay::None)
                    FillBox(0, PLAYFIELD_TOP, 639, PLAYFIELD_TOP + MAP_ROWS * CELL_SIZE - 1, 0, 0, 0);
                Overlay = TOverlay::None;
                DrawPlayfield();
            }
            Flip();
            PumpEvents();
            ScreenFrameDone();
            NoteHeldKeys();
            PlayKeys();
            if (ActionHeld(TAction::Leave) || Completed) break;
            if (Paused) continue;
            if (ActionHeld(TAction::Restart) || (!Controls.Rewind && Maps->DeathCounter >= DEATH_OVER)) break;
        }
        if (!ActionHeld(TAction::Leave) && !Completed) {
            Tried = true;
            continue;  // Restart or a death: the map starts over
        }
        if (Completed) {
            const int oldBest =
                Player.empty() || PackFile.empty() ? -1 : BestRunTicks(ReplayPath("", PackFile, MapIndex + 1, Player));
            SaveRun();
            StopSong(Song);
            Song = PlayListSong("MapEnd", 0);
            ShowCompleted(oldBest);
            result = true;
        } else {
            StopSong(Song);
            result = false;
        }
        break;
    }
    return result;
}

void TPlay1Map::PlayKeys() {
    // F12 from the keyboard: the options, with play standing still; the key
    // that closed them must not act here. The controller's Start pauses.
    if (Held(SDLK_F12) && !PadHeld[SDLK_F12] && OptionsScreenHook) {
        ShowOptionsScreen();
        ClearKeyStates();
        if (Paused) DrawPause();
        return;
    }
    const bool pauseKey = (FreeKey(SDLK_p) && (TakeKeyTap(SDLK_p) & TAP_KEYBOARD)) ||
                          (TakeKeyTap(SDLK_F12) & TAP_PAD);
    if (Paused) {
        // The restart key goes on as P does (it does not restart from here).
        if (pauseKey || ActionHeld(TAction::Restart)) {
            Paused = false;
            Overlay = TOverlay::None;
            ClearKeyStates();
            DrawPlayScreenFrame();
            if (HintFrames > 0) DrawHint();
            else DrawMapNumber();
            DrawDiamonds();
            DrawTime();
        }
        return;
    }
    if (pauseKey && !Completed) {
        Paused = true;
        return;
    }
    if (FreeKey(SDLK_h) && TakeKeyTap(SDLK_h)) StartHint(true);
    if (Controls.Rewind && FreeKey(SDLK_z) && TakeKeyTap(SDLK_z)) UndoMove();
}

void TPlay1Map::DrawPause() {
    if (Overlay == TOverlay::Pause) return;
    // The playfield as last shown, at half brightness. It is not drawn
    // again: a drawing counts as a frame of play.
    auto dim = std::make_unique<TImage>(640, MAP_ROWS * CELL_SIZE);
    GrabScreen(0, PLAYFIELD_TOP, dim.get());
    SDL_SetAlpha(dim->Surface, SDL_SRCALPHA, 112);
    FillBox(0, PLAYFIELD_TOP, 639, PLAYFIELD_TOP + MAP_ROWS * CELL_SIZE - 1, 0, 0, 0);
    DrawImage(0, PLAYFIELD_TOP, dim.get());
    DrawMessageBox("Paused", 5, PauseKeysLine);
    Overlay = TOverlay::Pause;
}

void TPlay1Map::DrawDeathPrompt() {
    if (Overlay == TOverlay::Death) return;
    // The map stands still: drawn once more (the screen may have been
    // covered), then left as it is. The state drawn is never played on: the
    // player goes back in time or starts again.
    if (Overlay != TOverlay::None) FillBox(0, PLAYFIELD_TOP, 639, PLAYFIELD_TOP + MAP_ROWS * CELL_SIZE - 1, 0, 0, 0);
    DrawPlayfield();
    DrawMessageBox(DeathTitle(Death()), 4, DeathKeysLine);
    Overlay = TOverlay::Death;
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
    bool fast = false;
    const auto drawLine = [&fast] {
        // "Replay" beside the logo, the keys in small letters after it.
        FillBox(0, 0, 235, 43, 0, 0, 0);
        std::string line = ReplayLine;
        if (fast) line.replace(line.find("faster"), 6, "slower");
        const size_t dot1 = line.find(" \xB7 "), dot2 = line.find(" \xB7 ", dot1 + 3);
        if (!FontCollection) return;
        FontCollection->OutText(FontSwitch(5) + line.substr(0, dot1), 16, 8, ALIGN_LEFT);
        FontCollection->OutText(FontSwitch(SmallFont) + line.substr(dot1 + 3, dot2 - dot1 - 3), ReplayKeysX, 5,
                                ALIGN_LEFT);
        FontCollection->OutText(FontSwitch(SmallFont) + line.substr(dot2 + 3), ReplayKeysX, 5 + SmallFontHeight,
                                ALIGN_LEFT);
    };
    drawLine();
    size_t next = 0;
    int idle = 0;  // ticks after the keys ran out
    const auto keyAt = [&keys](size_t k) { return k < keys.size() ? keys[k] : '.'; };
    // Whether the coming tick holds no key and changes nothing on the board.
    const auto quietAhead = [&] {
        if (keyAt(next) != '.') return false;
        TMapState ahead = Maps->State;
        ahead.Step(TPlayerKeys{});
        return SameBoard(ahead, Maps->State);
    };
    bool quiet = quietAhead();
    // Ends with the map completed, when a death has played out, a second
    // after the keys ran out, or on any key but Space.
    const auto running = [&] { return !Completed && Maps->DeathCounter < DEATH_OVER && idle <= 9; };
    while (running()) {
        // Every frame of play is drawn once, the last one shown, as in play.
        const int frames = std::max(fast ? PLAYBACK_FAST : 1, quiet ? QUIET_SPEED : 1);
        for (int f = 0; f < frames && running(); f++) {
            if (--FrameCounter <= 0) {
                if (next >= keys.size()) idle++;
                RunTickWith(KeysOf(keyAt(next)));
                next++;
                quiet = quietAhead();
            }
            if (f + 1 < frames && running()) Maps->Draw();
        }
        DrawPlayfield();
        Flip();
        PumpEvents();
        ScreenFrameDone();
        if (TakeKeyTap(SDLK_SPACE)) {
            fast = !fast;
            drawLine();
        }
        bool otherKey = false;
        for (int k = 1; k < KEY_STATE_COUNT && !otherKey; k++)
            otherKey = k != SDLK_SPACE && (KeyStates[k] != 0 || KeyTaps[k] != 0);
        if (otherKey) break;
    }
    ClearKeyStates();
}

void TPlay1Map::RewindTick() {
    // A tick that changed the board goes back alone; quiet ticks go back
    // QUIET_SPEED at a time.
    size_t back = History.size() - 1;
    for (int steps = 0; back > 0 && steps < QUIET_SPEED; steps++) {
        const bool quiet = SameBoard(History[back], History[back - 1]);
        if (steps > 0 && !quiet) break;
        back--;
        if (!quiet) break;
    }
    GoBackTo(back);
    if (!Rewinding && FontCollection) FontCollection->OutText(FontSwitch(4) + "Rewind", 16, 8, ALIGN_LEFT);
    Rewinding = true;
}

namespace {
// The board and the player's place: what the player sees of a state.
bool LooksTheSame(const TMapState& a, const TMapState& b) {
    return a.PlayerX == b.PlayerX && a.PlayerY == b.PlayerY && std::memcmp(a.Codes, b.Codes, sizeof a.Codes) == 0;
}
}  // namespace

void TPlay1Map::UndoMove() {
    const size_t now = History.size() - 1;
    while (!MoveStarts.empty() && MoveStarts.back() >= now) MoveStarts.pop_back();
    // A press that changed nothing (walking into steel, pushing what does not
    // move) is passed over, so that every Z visibly goes back.
    size_t back = 0;
    while (!MoveStarts.empty()) {
        back = MoveStarts.back();
        MoveStarts.pop_back();
        if (!LooksTheSame(History[back], History[now])) break;
        back = 0;
    }
    GoBackTo(back);
}

void TPlay1Map::GoBackTo(size_t ticks) {
    if (ticks < History.size()) {
        History.resize(ticks + 1);
        Run.resize(ticks);
    }
    while (!MoveStarts.empty() && MoveStarts.back() >= Run.size()) MoveStarts.pop_back();
    Maps->RestoreState(History.back());
    FromX = Maps->PlayerX;
    FromY = Maps->PlayerY;
    // The frame drawn now is the tick's own; the first tick comes one frame
    // sooner after the start, whose frame the state has counted already.
    FrameCounter = History.size() == 1 ? 6 : 7;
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

std::string TPlay1Map::CompletedTimeLine() const {
    std::string line = "Time " + TicksAsSeconds(static_cast<int>(Run.size()));
    const int par = Maps->Notes(MapIndex).Par;
    if (par >= 0) line += "   par " + TicksAsSeconds(par);
    return line;
}

std::string TPlay1Map::NewBestLine(int ticks, int oldBest) {
    if (oldBest < 0 || ticks >= oldBest) return "";
    return "New best! (was " + TicksAsSeconds(oldBest) + ")";
}

void TPlay1Map::ShowCompleted(int oldBest) {
    TakeScreenKeys();
    const std::string timeLine = CompletedTimeLine();
    const std::string bestLine = NewBestLine(static_cast<int>(Run.size()), oldBest);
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
        // The lines on a framed black box, readable over any map.
        const int bottom = bestLine.empty() ? 299 : 335;
        FillBox(100, 206, 539, bottom, 0, 0, 0);
        FrameRectangle(100, 206, 440, bottom - 205, 112, 112, 112);
        if (FontCollection) {
            if (TFont* font = FontCollection->Fonts(5)) font->OutText("Map Completed!", 320, 220, ALIGN_CENTER);
            FontCollection->OutText(FontSwitch(1) + timeLine, 320, 262, ALIGN_CENTER);
            if (!bestLine.empty()) FontCollection->OutText(FontSwitch(6) + bestLine, 320, 298, ALIGN_CENTER);
        }
        Flip();
        PumpEvents();
        ScreenFrameDone();
        countdown--;
    } while (!Held(SDLK_SPACE) && !Held(SDLK_F2) && countdown > 0);
    StopSong(Song);
}
