// Plays one map without a screen, exactly as the play loop does: a tick every
// 7 frames, the player's action once per tick from a script of held keys, and
// a fixed random seed. Nothing is drawn: the frames only count, because the
// exit door waits for its animation.
//
// A script has one character per tick: 'U', 'D', 'L', 'R' or '.' (no key).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MapState.h"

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
    uint64_t Hash = 0;  // of the state after the last tick
};

// Checks a script; false (and the offending character in bad) when it holds
// anything but U, D, L, R, '.' and white space (which is skipped).
bool ParseScript(const std::string& text, std::string& keys, char& bad);
TPlayerKeys KeysOf(char scriptChar);
// The script letter of held keys (the one the player's action would take
// first: Up, Down, Left, Right), '.' for none.
char ScriptLetter(const TPlayerKeys& keys);

// Whatever holds the maps and the state in play: the engine's own pack, or
// the game's maps with their sprites.
class TMapHost {
public:
    virtual ~TMapHost() = default;
    virtual int MapCount() const = 0;
    // Starts map index as the play loop does, with its random draws from the seed.
    virtual void StartMap(int index, unsigned seed, TRulesObserver* observer) = 0;
    virtual TMapState& PlayState() = 0;
    // Told about every picture change of the rules (the game's sprites); may be null.
    virtual TRulesObserver* PictureObserver() { return nullptr; }
};

class TMapRunner : private TRulesObserver {
public:
    explicit TMapRunner(TMapHost& host);
    ~TMapRunner() override;
    TMapRunner(const TMapRunner&) = delete;
    TMapRunner& operator=(const TMapRunner&) = delete;

    // Starts (or restarts) the map as the play loop does; effects played now
    // are recorded at tick 0.
    void Start(int index, unsigned seed);
    // One tick with the frames around it. Returns true when the player
    // entered the open exit in this tick.
    bool Step(const TPlayerKeys& keys);
    // Start, then play the script (and then no key until totalTicks ticks in
    // all) until the map is completed, the player dies or the ticks run out.
    TMapRunResult Run(int index, const std::string& script, int totalTicks, unsigned seed);

    int TickCount() const { return static_cast<int>(Host.PlayState().Ticks); }
    const std::vector<TSoundEvent>& Sounds() const { return Played; }
    // The current state in result form.
    TMapRunResult Snapshot() const;

private:
    TMapHost& Host;
    std::vector<TSoundEvent> Played;

    void Effect(TEffect e) override;
    void PictureMoved(int fx, int fy, int tx, int ty) override;
    void PictureRemoved(int x, int y) override;
    void PictureCreated(int x, int y) override;
    void PictureChanged(int x, int y) override;
    void LoopEnded(int x, int y) override;
};

// The grid, player, diamond and death lines that mapcheck prints.
std::string FormatGrid(const TMapRunResult& result);
