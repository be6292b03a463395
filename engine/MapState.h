// The rules engine: one map in play as a plain value (TMapState) and the
// rules that advance it tick by tick.
//
// A state holds everything the rules read: the working cells (the floor row
// included), the cell flags, the player, the diamonds left, the death
// counter, the tick and frame counts, and per cell the picture variant and an
// animation clock, because an exit door opens only once the picture in its
// cell has played its strip to the end. Pictures and sprites stay with the
// screens, which draw from the state (CellPicture); the rules tell them what
// moved through an optional observer. A state copies with memcpy, compares
// field by field and hashes to the same 64 bits on every machine; nothing in
// it points anywhere but to its level, which must outlive it. Different
// states may be stepped on different threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BlockFacts.h"
#include "MapCells.h"

class TXMap;

// One map ready to play: the cells as loaded and the block facts its
// pictures have. Never changes while states refer to it.
struct TLevel {
    uint8_t Stored[MAP_FILE_ROWS][MAP_COLUMNS] = {};  // [row][column], the low bytes of the map
    std::shared_ptr<const TBlockFacts> Facts;
    TSpriteTiming Explosion;  // "X": played once, a frame per draw
    TSpriteTiming Opening;    // "!1": played once, a frame every third draw
    std::string Name, Author;

    // Takes the stored layer of a 20 x 13 map (other sizes: what fits).
    void SetCells(const TXMap& map);
    // Sets the facts (null: no pictures at all) and the timings taken from them.
    void SetFacts(std::shared_ptr<const TBlockFacts> facts);
};

// Random integers for a map start: variants and animation start frames.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;
    // 0..n-1; 0 without drawing when n < 1.
    virtual int Next(int n) = 0;
};

// The C library's rand() sequence (glibc's additive generator) for a seed,
// without touching the library's own state; seed 0 counts as 1.
class TSeededRandom : public TRandomSource {
public:
    explicit TSeededRandom(unsigned seed);
    int Next(int n) override;
    int32_t NextRaw();  // what rand() would return

private:
    uint32_t Ring[34];  // the last 34 values r[i - 34] .. r[i - 1]
    uint32_t Index = 0;
};

// Told what the rules did, in the order they did it; every call is optional.
class TRulesObserver {
public:
    virtual ~TRulesObserver() = default;
    virtual void Effect(TEffect) {}
    // The picture of (fromX, fromY) now draws (toX, toY); whatever drew the
    // target before is gone. The source may have had no picture (the player).
    virtual void PictureMoved(int /*fromX*/, int /*fromY*/, int /*toX*/, int /*toY*/) {}
    virtual void PictureRemoved(int /*x*/, int /*y*/) {}
    // A new picture from its first frame: an explosion or a door stage.
    virtual void PictureCreated(int /*x*/, int /*y*/) {}
    // A tunnel cell shows the other tunnel picture, at the same frame.
    virtual void PictureChanged(int /*x*/, int /*y*/) {}
    // A door asked to open stops looping and plays its strip to the end.
    virtual void LoopEnded(int /*x*/, int /*y*/) {}
};

// What one step did.
struct TStepResult {
    bool Completed = false;  // the player entered an open exit
    bool Died = false;       // the player died in this step
    uint32_t Effects = 0;    // bit (1 << effect) for every effect played
    bool Played(TEffect e) const { return (Effects >> static_cast<int>(e)) & 1u; }
};

// The picture a cell shows now: its image name and frame ("" for none).
struct TCellPicture {
    std::string Image;
    int Frame = 0;
};

struct TMapState {
    const TLevel* Level = nullptr;
    uint8_t Codes[MAP_FILE_ROWS][MAP_COLUMNS];  // [row][column]; row 12 is the floor
    uint8_t Flags[MAP_ROWS][MAP_COLUMNS];
    uint8_t Variants[MAP_ROWS][MAP_COLUMNS];    // picture variant 1..9, 0 for blocks without
    // Per cell, by its code: for a block from the map start the phase of its
    // animation at draw 0; for an explosion or a door stage the draw that made
    // it; for a door asked to open (E4) the draw after which it is finished.
    // Draw numbers are kept in their low 16 bits.
    uint16_t Clocks[MAP_ROWS][MAP_COLUMNS];
    int32_t PlayerX = 0, PlayerY = 0;
    int32_t DiamondsLeft = 0;
    int32_t DeathCounter = 0;
    uint32_t Ticks = 0;   // ticks played since the start
    uint32_t Frames = 0;  // frames drawn since the start (the start's own frame included)
    TFacing Facing = TFacing::Down;

    TMapState();

    // --- cells ------------------------------------------------------------------
    // The code of a cell; y may be 12 (the floor). No bounds checks.
    uint8_t Code(int x, int y) const { return Codes[y][x]; }
    void SetCode(int x, int y, uint8_t code) { Codes[y][x] = code; }
    uint8_t Flag(int x, int y) const { return Flags[y][x]; }
    static bool Inside(int x, int y) { return x >= 0 && x < MAP_COLUMNS && y >= 0 && y < MAP_ROWS; }

    // --- a map start ----------------------------------------------------------------
    // Starts the level as the play loop does: the grid (SetActive), the player
    // and the diamonds, facing down, no death, and the door opening at once
    // when the map has no diamonds. The seed gives variants and animation start
    // frames in the order the C library's rand() would (TSeededRandom).
    void Start(const TLevel& level, unsigned seed, TRulesObserver* observer = nullptr);
    void Start(const TLevel& level, TRandomSource& random, TRulesObserver* observer = nullptr);
    // Only the grid: cells from the stored layer, flags 0, variants and
    // animation start frames drawn from random; the start's frame counted.
    void SetActive(const TLevel& level, TRandomSource& random);
    void FindPlayer();
    void CountDiamonds();

    // --- playing ----------------------------------------------------------------------
    // One tick of the play loop with the frames around it: the six frames
    // before it, the tick itself (PlayTick) and its own frame.
    TStepResult Step(const TPlayerKeys& keys, TRulesObserver* observer = nullptr);
    // The tick alone: the death counter runs on and hides the player, rested
    // flags end, the player acts (unless hidden), then Tick.
    TStepResult PlayTick(const TPlayerKeys& keys, TRulesObserver* observer = nullptr);

    // --- the rules ------------------------------------------------------------------------
    void Tick(TRulesObserver* observer = nullptr);
    // The player's action of one tick; true when the player entered an open exit.
    bool PlayerAction(const TPlayerKeys& keys, TRulesObserver* observer = nullptr);
    void Explode(int x, int y, TRulesObserver* observer = nullptr);
    void Blast(int x, int y, TRulesObserver* observer = nullptr);
    // Starts opening every exit door (called between ticks: the doors stop
    // looping in the coming tick).
    void OpenExit(TRulesObserver* observer = nullptr);
    bool IsWalkable(int x, int y) const;
    bool TunnelIsFree(int x, int y, int d) const;
    void RemoveObject(int x, int y, TRulesObserver* observer = nullptr);

    // --- values ----------------------------------------------------------------------------
    bool operator==(const TMapState& other) const;  // the level is not compared
    bool operator!=(const TMapState& other) const { return !(*this == other); }
    // The canonical bytes of the state (little-endian, fixed layout).
    std::string Serialize() const;
    // FNV-1a (64 bit) over the canonical bytes read as little-endian 64-bit words.
    uint64_t Hash() const;

    // --- drawing -----------------------------------------------------------------------------
    // The picture of cell (x, y) at the current frame ("" for blank, the player
    // and the cell just left), as the game's sprites show it.
    TCellPicture CellPicture(int x, int y) const;

    // The timing of the picture a cell from the map start shows.
    TSpriteTiming CellTiming(int x, int y) const;
};

// The hash as 16 lower-case hex digits, and back (false for anything else).
std::string HashText(uint64_t hash);
bool ParseHashText(const std::string& text, uint64_t& hash);
