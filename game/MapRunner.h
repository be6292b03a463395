// Plays one map of a loaded pack without a screen, exactly as the play loop
// does: a tick every 7 frames, the playfield drawn every frame (so door and
// explosion animations run as in the game), the player's action once per
// tick from a script of held keys, and a fixed random seed.
//
// A script has one character per tick: 'U', 'D', 'L', 'R' or '.' (no key).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PWMaps.h"

class TImage;

struct TSoundEvent {
    int Tick = 0;  // 0 for effects played when the map starts
    std::string Name;
};

struct TMapRunResult {
    bool Completed = false;
    bool Died = false;
    int Ticks = 0;  // ticks played; the tick of completion or death when play stopped there
    std::vector<TSoundEvent> Sounds;
    uint8_t Cells[MAP_COLUMNS][MAP_ROWS] = {};  // the working layer after the last tick
    int32_t PlayerX = 0, PlayerY = 0, DiamondsLeft = 0, DeathCounter = 0;
};

// Checks a script; false (and the offending character in bad) when it holds
// anything but U, D, L, R, '.' and white space (which is skipped).
bool ParseScript(const std::string& text, std::string& keys, char& bad);
TPlayerKeys KeysOf(char scriptChar);

class TMapRunner {
public:
    explicit TMapRunner(TMaps& maps);
    ~TMapRunner();
    TMapRunner(const TMapRunner&) = delete;
    TMapRunner& operator=(const TMapRunner&) = delete;

    // Starts (or restarts) the map as the play loop does; effects played now
    // are recorded at tick 0.
    void Start(int index, unsigned seed);
    // One tick: the six frames before it drawn, then the play loop's tick
    // (player action, Tick) and its own frame drawn. Returns true when the
    // player entered the open exit in this tick.
    bool Step(const TPlayerKeys& keys);
    // Start, then play the script (and then no key until totalTicks ticks in
    // all) until the map is completed, the player dies or the ticks run out.
    TMapRunResult Run(int index, const std::string& script, int totalTicks, unsigned seed);

    int TickCount() const { return TickNumber; }
    const std::vector<TSoundEvent>& Sounds() const { return Played; }
    // The current state in result form.
    TMapRunResult Snapshot() const;

private:
    TMaps& Maps;
    int TickNumber = 0;
    int FrameCounter = 7;
    std::vector<TSoundEvent> Played;
    std::unique_ptr<TImage> OwnTarget;  // drawn on when no screen exists
    TImage* PreviousTarget = nullptr;
};

// The grid, player, diamond and death lines that mapcheck prints.
std::string FormatGrid(const TMapRunResult& result);

// Starts the units that loading and playing a pack without a screen needs, in
// the game's order (video module state, pictures, sprites, codecs, archive
// volumes, stream opener, image collection); the destructor ends them in
// reverse and shuts SDL down.
class THeadlessUnits {
public:
    THeadlessUnits();
    ~THeadlessUnits();
    THeadlessUnits(const THeadlessUnits&) = delete;
    THeadlessUnits& operator=(const THeadlessUnits&) = delete;
};
