/*
 * Replays one map without a screen for tools and tests. Start resets the counters, seeds rand and
 * readies the map, Step plays one tick as seven drawn frames, and Run drives Step from a script
 * and packs the outcome with Snapshot. For its lifetime the runner hooks Maps.OnSound to log each
 * sound with the current tick, and it swaps the global SpriteTarget, restoring it in the
 * destructor.
 */
#include "MapRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <SDL/SDL.h>

#include "Compressor.h"
#include "Huffman.h"
#include "Image.h"
#include "ImageCollection.h"
#include "QVStream.h"
#include "RawPicture.h"
#include "VEV4HighLevel.h"
#include "QV_SDL.h"
#include "Sprite.h"

// keys is cleared first, so on failure it holds what came before the bad character: "R R\n." gives
// "RR." and true, while "RX" gives false with bad 'X' and keys "R".
bool ParseScript(const std::string& text, std::string& keys, char& bad) {
    keys.clear();
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c != 'U' && c != 'D' && c != 'L' && c != 'R' && c != '.') {
            bad = c;
            return false;
        }
        keys += c;
    }
    return true;
}

TPlayerKeys KeysOf(char c) {
    TPlayerKeys keys;
    keys.Up = c == 'U';
    keys.Down = c == 'D';
    keys.Left = c == 'L';
    keys.Right = c == 'R';
    return keys;
}

TMapRunner::TMapRunner(TMaps& maps) : Maps(maps) {
    PreviousTarget = SpriteTarget;
    // Without a video mode the sprites draw on an off-screen picture.
    if (!SpriteTarget && !DrawingTarget()) {
        OwnTarget = std::make_unique<TImage>(640, 480);
        SpriteTarget = OwnTarget.get();
    }
    // The lambda captures this, which is why the destructor clears OnSound before the runner goes
    // away.
    Maps.OnSound = [this](const std::string& name) { Played.push_back({TickNumber, name}); };
}

TMapRunner::~TMapRunner() {
    Maps.OnSound = nullptr;
    // The sprites may draw on our picture: they go with it.
    if (OwnTarget) Maps.ClearSprites();
    SpriteTarget = PreviousTarget;
}

void TMapRunner::Start(int index, unsigned seed) {
    std::srand(seed);
    TickNumber = 0;
    Played.clear();
    Maps.DeathCounter = 0;
    Maps.SetActive(static_cast<uint16_t>(index));
    Maps.FindPlayer();
    Maps.CountDiamonds();
    Maps.PlayerImage = "*D";
    FrameCounter = 7;
    if (Maps.DiamondsLeft == 0) Maps.OpenExit();
}

bool TMapRunner::Step(const TPlayerKeys& keys) {
    // The frames before the tick: counted down and drawn.
    while (--FrameCounter > 0) Maps.Draw();
    TickNumber++;
    bool completed = false;
    // Once a death has begun, the counter advances each tick and the player image is hidden, which
    // also skips PlayerAction below.
    if (Maps.DeathCounter > 0) {
        Maps.DeathCounter++;
        Maps.PlayerImage = NoPlayerImage;
    }
    for (auto& column : Maps.CellFlags)
        for (auto& flag : column)
            if (flag == Flag::Rested) flag = Flag::Idle;
    if (Maps.PlayerImage != NoPlayerImage) completed = Maps.PlayerAction(keys);
    FrameCounter = 7;
    Maps.Tick();
    Maps.Draw();  // the tick's own frame
    return completed;
}

TMapRunResult TMapRunner::Run(int index, const std::string& script, int totalTicks, unsigned seed) {
    Start(index, seed);
    TMapRunResult result;
    // The script is never cut short: "RR" with totalTicks 5 plays R, R and three '.' ticks, and
    // totalTicks 1 still plays both keys.
    int ticks = std::max(totalTicks, static_cast<int>(script.size()));
    for (int i = 0; i < ticks; i++) {
        char c = i < static_cast<int>(script.size()) ? script[static_cast<size_t>(i)] : '.';
        // A death counts only when it begins during this step, not when the map was already
        // counting one down.
        bool alive = Maps.DeathCounter == 0;
        if (Step(KeysOf(c))) result.Completed = true;
        if (alive && Maps.DeathCounter > 0) result.Died = true;
        if (result.Completed || result.Died) break;
    }
    TMapRunResult snap = Snapshot();
    snap.Completed = result.Completed;
    snap.Died = result.Died;
    return snap;
}

TMapRunResult TMapRunner::Snapshot() const {
    TMapRunResult r;
    r.Ticks = TickNumber;
    r.Sounds = Played;
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) r.Cells[x][y] = Maps.Code(x, y);
    r.PlayerX = Maps.PlayerX;
    r.PlayerY = Maps.PlayerY;
    r.DiamondsLeft = Maps.DiamondsLeft;
    r.DeathCounter = Maps.DeathCounter;
    return r;
}

std::string FormatGrid(const TMapRunResult& r) {
    std::string out;
    char buf[8];
    for (int y = 0; y < MAP_ROWS; y++) {
        for (int x = 0; x < MAP_COLUMNS; x++) {
            // Rows run down the map and columns across, two hex digits per cell with a space
            // before every cell after the first; buf holds at most " FF" and its terminator.
            std::snprintf(buf, sizeof buf, x ? " %02X" : "%02X", r.Cells[x][y]);
            out += buf;
        }
        out += '\n';
    }
    out += "player " + std::to_string(r.PlayerX) + " " + std::to_string(r.PlayerY) + "\n";
    out += "diamonds " + std::to_string(r.DiamondsLeft) + "\n";
    out += "death " + std::to_string(r.DeathCounter) + "\n";
    return out;
}

THeadlessUnits::THeadlessUnits() {
    QV_SDLUnitStart();
    ImageUnitStart();
    RawPictureUnitStart();
    SpriteUnitStart();
    MyZStreamUnitStart();
    HuffmanUnitStart();
    CompressorUnitStart();
    VEV4HighLevelUnitStart();
    QVStreamUnitStart();
    ImageCollectionUnitStart();
}

THeadlessUnits::~THeadlessUnits() {
    ImageCollectionUnitEnd();
    QVStreamUnitEnd();
    VEV4HighLevelUnitEnd();
    CompressorUnitEnd();
    HuffmanUnitEnd();
    MyZStreamUnitEnd();
    QV_SDLUnitEnd();
    SDL_Quit();
}
