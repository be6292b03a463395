// The rules engine: one tick of the grid in five passes, explosions, the exit
// door, and the player's own action.
//
// Every test reads the grid as it stands at that moment, changes made earlier
// in the same pass included, so the pass directions matter.
#include "MapState.h"

#include <bit>
#include <cstring>

#include "TileMap.h"

namespace {

// Cell groups as bits of one table entry per code.
enum : uint8_t { Heavy = 1, Sloped = 2, Liftable = 4, Moving = 8 };
// Built at compile time, so Groups is constant data with one byte of group bits per code; codes
// not listed here belong to no group.
struct TGroupTable {
    uint8_t Bits[256] = {};
    constexpr TGroupTable() {
        // These three are in every group: they fall and roll, objects roll off them, and a balloon
        // can lift them.
        for (uint8_t c : {Cell::Diamond, Cell::Barrel, Cell::Boulder}) Bits[c] |= Heavy | Sloped | Liftable | Moving;
        Bits[Cell::Brick] |= Sloped;
        // The player is only liftable: a balloon may carry it up, and phase 3 then moves PlayerY
        // along with it.
        Bits[Cell::Player] |= Liftable;
        // What acts in the movement pass besides heavy objects.
        Bits[Cell::PlayerInRight] |= Moving;
        Bits[Cell::PlayerInLeft] |= Moving;
        // Explosion1 to Explosion4 act in phase 4, which moves each on by one code; Explosion5 is
        // left out because phase 5 clears it.
        for (int c = Cell::Explosion1; c <= Cell::Explosion4; c++) Bits[c] |= Moving;
    }
};
constexpr TGroupTable Groups;

inline bool IsHeavy(uint8_t c) { return Groups.Bits[c] & Heavy; }
// Objects roll off these.
inline bool IsSloped(uint8_t c) { return Groups.Bits[c] & Sloped; }
// A balloon lifts these.
inline bool IsLiftable(uint8_t c) { return Groups.Bits[c] & Liftable; }
// Unlike the Moving set, this range includes Explosion5.
inline bool IsExplosion(uint8_t c) { return c >= Cell::Explosion1 && c <= Cell::Explosion5; }

// Whole rows at a time: most rows of a map have nothing to do in a pass, and
// a row is tested as three (overlapping) 8-byte words.
constexpr uint64_t Ones = 0x0101010101010101ULL;
// HasByte and RowAny only ask whether any byte matches, so the byte order of a word does not
// matter.
constexpr uint64_t Highs = 0x8080808080808080ULL;
static_assert(MAP_COLUMNS == 20, "the row tests read 20 bytes");

// memcpy reads eight bytes from any address without alignment rules, in native byte order.
inline uint64_t Word(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Nonzero when some byte of v equals b.
inline uint64_t HasByte(uint64_t v, uint8_t b) {
    // XOR turns each matching byte into zero. Subtracting 1 from a zero byte sets its high bit,
    // and ~x drops bytes whose high bit was already set. For a byte 0x03 and b 0x03: x is 0, 0 - 1
    // gives 0xFF, ~0 is 0xFF, and the 0x80 bit survives. A borrow can also mark bytes above a true
    // match, but only when there is one, so the any-match answer stays exact.
    const uint64_t x = v ^ (Ones * b);
    return (x - Ones) & ~x & Highs;
}
template <class Test>
inline bool RowAny(const uint8_t* row, Test test) {
    // Words at offsets 0, 8 and 12 cover bytes 0 to 19. Bytes 12 to 15 are tested twice, which
    // does not change an any-match answer.
    return (test(Word(row)) | test(Word(row + 8)) | test(Word(row + 12))) != 0;
}
inline bool RowNonZero(const uint8_t* row) {
    // The identity test is nonzero when any byte of the row is nonzero.
    return RowAny(row, [](uint64_t w) { return w; });
}

// Facts without pictures, built on the first call and kept for the rest of the run; CountVariants
// is run on them once.
const TBlockFacts& NoPictures() {
    static const TBlockFacts facts = [] {
        TBlockFacts f;
        f.CountVariants();
        return f;
    }();
    return facts;
}

// The draws from a sprite's origin (frame 0, nothing counted yet) until it is
// finished, when its loop is switched off at the given age.
int32_t FinishAge(const TSpriteTiming& t, int32_t age) {
    // One frame lasts step draws. A strip that does not loop finishes after all its frames, so 4
    // frames with Delay 1 give 8. For a looping strip, k is the number of whole frames shown by
    // age and q its place in a cycle of Frames plus Pause. On the last frame or in the pause one
    // more frame is waited; otherwise the strip runs on to its end. With Frames 4, Delay 1, Pause
    // 2 and age 5: k 2, q 2, n 2, giving (2 + 2) * 2 = 8.
    if (!t.Animated) return 0;
    const int32_t step = t.Delay + 1;
    const int32_t frames = t.Frames > 0 ? t.Frames : 1;
    if (!t.Loop) return frames * step;
    const int32_t k = age / step;
    const int32_t q = k % (frames + t.Pause);
    const int32_t n = q >= frames - 1 ? 1 : frames - q;
    return (k + n) * step;
}

// The frame a sprite shows at an age.
int FrameAt(const TSpriteTiming& t, int32_t age) {
    // The frame is age divided by the draws per frame, wrapped over Frames plus Pause when
    // looping, and held on the last frame during the pause. With Frames 4, Delay 1, Pause 2 and
    // age 11: k 5, 5 % 6 = 5, shown as frame 3.
    if (!t.Animated || age < 0) return 0;
    const int32_t frames = t.Frames > 0 ? t.Frames : 1;
    int32_t k = age / (t.Delay + 1);
    if (t.Loop) k %= frames + t.Pause;
    return static_cast<int>(k < frames - 1 ? k : frames - 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The level

void TLevel::SetCells(const TXMap& map) {
    // All MAP_FILE_ROWS rows are filled: cells beyond the map's width or height become Blank, and
    // only the low byte of each stored tile is kept.
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            Stored[y][x] = (x < map.Width() && y < map.Height()) ? static_cast<uint8_t>(map.GetStoredTile(x, y) & 0xFF)
                                                                 : Cell::Blank;
    Name = map.MapName;
    Author = map.Author;
}

void TLevel::SetFacts(std::shared_ptr<const TBlockFacts> facts) {
    // Null facts fall back to the shared NoPictures object, wrapped with a deleter that does
    // nothing so that object is never freed. The explosion and door-opening timings are worked out
    // once here for Tick and CellPicture.
    Facts = facts ? std::move(facts) : std::shared_ptr<const TBlockFacts>(&NoPictures(), [](const TBlockFacts*) {});
    Explosion = TBlockFacts::StripTiming(Facts->Picture("X"), 0, false);
    Opening = TBlockFacts::StripTiming(Facts->Picture("!1"), 2, false);
}

// ---------------------------------------------------------------------------
// The C library's generator: r[i] = r[i - 31] + r[i - 3] over a table seeded
// by a multiplicative generator, the first 310 values thrown away, each
// result the value shifted right by one.

TSeededRandom::TSeededRandom(unsigned seed) {
    int32_t r[344];
    // A seed of 0 becomes 1, because the multiplicative generator would stay at 0 for ever.
    r[0] = static_cast<int32_t>(seed == 0 ? 1 : seed);
    for (int i = 1; i < 31; i++) {
        // Computes 16807 * r mod 2147483647 without overflow: r is split by 127773, and a negative
        // result is wrapped by adding the modulus once.
        const int64_t hi = r[i - 1] / 127773, lo = r[i - 1] % 127773;
        int64_t word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        r[i] = static_cast<int32_t>(word);
    }
    // r[31] to r[33] repeat r[0] to r[2].
    for (int i = 31; i < 34; i++) r[i] = r[i - 31];
    for (int i = 34; i < 344; i++)
        r[i] = static_cast<int32_t>(static_cast<uint32_t>(r[i - 31]) + static_cast<uint32_t>(r[i - 3]));
    // The last 34 values go where NextRaw expects them: Ring[j % 34] holds r[j] for j from 310 to
    // 343, and generation goes on at index 344.
    for (int i = 0; i < 34; i++) Ring[(310 + i) % 34] = static_cast<uint32_t>(r[310 + i]);
    Index = 344;
}

int32_t TSeededRandom::NextRaw() {
    // In a ring of 34, slot (Index - 31) % 34 holds r[Index - 31] and slot (Index - 3) % 34 holds
    // r[Index - 3]. The new value overwrites r[Index - 34], which no later value needs. The sum
    // wraps mod 2^32.
    const uint32_t v = Ring[(Index - 31) % 34] + Ring[(Index - 3) % 34];
    Ring[Index % 34] = v;
    Index++;
    // Shifting right by one keeps the result in 0 to 2147483647, so it is never negative.
    return static_cast<int32_t>(v >> 1);
}

// For n below 1 no value is drawn, so the sequence does not advance.
int TSeededRandom::Next(int n) { return n < 1 ? 0 : NextRaw() % n; }

// ---------------------------------------------------------------------------
// The rules at work on one state, with the observer and the effects of the
// current call.

class TRules {
public:
    // Built for one call on a state; Effects collects one bit per effect played during that
    // object's life, and the caller reads them afterwards.
    TRules(TMapState& s, TRulesObserver* o) : S(s), O(o) {}

    uint32_t Effects = 0;

    uint8_t Code(int x, int y) const { return S.Codes[y][x]; }
    void SetCode(int x, int y, uint8_t c) { S.Codes[y][x] = c; }
    uint8_t& F(int x, int y) { return S.Flags[y][x]; }

    void Play(TEffect e) {
        // The bit index is the effect's enumerator value; playing both records the effect and
        // tells the observer.
        Effects |= 1u << static_cast<int>(e);
        if (O) O->Effect(e);
    }
    void ClearPicture(int x, int y) {
        // Clears without telling the observer; RemovePicture adds the notice.
        S.Variants[y][x] = 0;
        S.Clocks[y][x] = 0;
    }
    void RemovePicture(int x, int y) {
        ClearPicture(x, y);
        if (O) O->PictureRemoved(x, y);
    }
    void NewPicture(int x, int y) {
        S.Variants[y][x] = 0;
        // The clock of a picture made in play is the current frame count, so Frames - clock is its
        // age from now.
        S.Clocks[y][x] = static_cast<uint16_t>(S.Frames);
        if (O) O->PictureCreated(x, y);
    }
    void ChangePicture(int x, int y) {
        if (O) O->PictureChanged(x, y);
    }
    void MovePicture(int fx, int fy, int tx, int ty) {
        // The target takes the source's variant and clock before the source is cleared, so the
        // animation keeps its phase.
        S.Variants[ty][tx] = S.Variants[fy][fx];
        S.Clocks[ty][tx] = S.Clocks[fy][fx];
        ClearPicture(fx, fy);
        if (O) O->PictureMoved(fx, fy, tx, ty);
    }
    void MoveObject(int fx, int fy, int tx, int ty) {
        // Flags are not moved; each caller sets the flag of the target cell itself.
        SetCode(tx, ty, Code(fx, fy));
        SetCode(fx, fy, Cell::Blank);
        MovePicture(fx, fy, tx, ty);
    }

    // The draw after which the picture in a door cell asked to open is
    // finished, its loop switched off at draw loopOff.
    uint16_t FinishClock(int x, int y, uint32_t loopOff) const {
        // The meaning of a clock depends on the code. An ExitRequested cell already holds its
        // finish frame and keeps it, so opening twice changes nothing. Explosions and the opening
        // door hold their birth frame and finish one full strip later. The open door loops, so its
        // age at loopOff is taken mod 2^16. Any other cell holds a start offset added to the frame
        // count, so its age at loopOff is loopOff + clock; a still picture is finished now.
        const uint8_t c = Code(x, y);
        const uint16_t clock = S.Clocks[y][x];
        const TLevel& level = *S.Level;
        if (c == Cell::ExitRequested) return clock;
        if (IsExplosion(c)) return static_cast<uint16_t>(clock + FinishAge(level.Explosion, 0));
        if (c == Cell::ExitOpening) return static_cast<uint16_t>(clock + FinishAge(level.Opening, 0));
        if (c == Cell::ExitOpen) {
            const TSpriteTiming open = TBlockFacts::StripTiming(level.Facts->Picture("!2"), 2, true);
            const int32_t age = static_cast<uint16_t>(loopOff - clock);
            return static_cast<uint16_t>(loopOff - static_cast<uint32_t>(age) +
                                         static_cast<uint32_t>(FinishAge(open, age)));
        }
        const TSpriteTiming t = S.CellTiming(x, y);
        if (!t.Animated) return static_cast<uint16_t>(S.Frames);
        const int32_t age = static_cast<int32_t>(loopOff) + clock;
        return static_cast<uint16_t>(FinishAge(t, age) - clock);
    }

    bool Finished(int x, int y) const {
        // The 16-bit difference is read as signed, so wraparound still works while the two are
        // under 32768 frames apart. With Frames low bits 4 and clock 65534, the difference is 6,
        // so the picture is finished.
        return static_cast<int16_t>(static_cast<uint16_t>(S.Frames) - S.Clocks[y][x]) >= 0;
    }

    void CollectDiamond() {
        Play(TEffect::DiamondPickup);
        S.DiamondsLeft--;
        // Only reaching exactly zero opens the exit, with its loops switched off at the current
        // frame.
        if (S.DiamondsLeft == 0) OpenExit(S.Frames);
    }

    // Only cells the level stores as Exit that still show a picture become ExitRequested.
    // FinishClock must run before the code changes, because it works from the current code.
    // Without a level, the effect still plays.
    void OpenExit(uint32_t loopOff) {
        if (S.Level)
            for (int y = 0; y < MAP_ROWS; y++)
                for (int x = 0; x < MAP_COLUMNS; x++)
                    if (S.Level->Stored[y][x] == Cell::Exit && Cell::HasPicture(Code(x, y))) {
                        S.Clocks[y][x] = FinishClock(x, y, loopOff);
                        SetCode(x, y, Cell::ExitRequested);
                    }
        Play(TEffect::ExitOpen);
    }

    void Blast(int x, int y) {
        uint8_t c = Code(x, y);
        // A cell already at Explosion1 is left alone, so a new explosion is not restarted by a
        // second blast in the same tick. Blasting the player starts the death counter.
        if (c == Cell::Explosion1) return;
        if (c == Cell::Player) S.DeathCounter = 1;
        SetCode(x, y, Cell::Explosion1);
        NewPicture(x, y);
    }

    void Explode(int x, int y) {
        Blast(x, y);
        Play(TEffect::Explosion);
        auto neighbour = [this](int nx, int ny) {
            uint8_t c = Code(nx, ny);
            // A barrel's fuse is lit before its code turns to Explosion1, so the flag outlives the
            // code change. Steel is never blasted, and neighbours off the map edge are skipped.
            if (c == Cell::Barrel) F(nx, ny) = Flag::FuseLit;
            if (c != Cell::Steel) Blast(nx, ny);
        };
        if (x > 0) neighbour(x - 1, y);
        if (x < MAP_COLUMNS - 1) neighbour(x + 1, y);
        if (y > 0) neighbour(x, y - 1);
        if (y < MAP_ROWS - 1) neighbour(x, y + 1);
    }

    // The player leaves tunnel cell (x, y) in direction d: on to the next
    // tunnel cell of the same direction, or out of the chain.
    void PlayerLeavesTunnel(int x, int y, int d) {
        // The cell the player reaches is checked for sand or a diamond before the codes change.
        // The cell being left turns back into a plain tunnel.
        const bool right = d > 0;
        const uint8_t tunnel = right ? Cell::TunnelRight : Cell::TunnelLeft;
        int nx = x + d;
        S.PlayerX += d;
        if (TMapState::Inside(S.PlayerX, S.PlayerY)) {
            uint8_t t = Code(S.PlayerX, S.PlayerY);
            if (t == Cell::Sand) Play(TEffect::EatSand);
            if (t == Cell::Diamond) CollectDiamond();
        }
        SetCode(x, y, tunnel);
        ChangePicture(x, y);
        if (nx < 0 || nx >= MAP_COLUMNS) {
            // A chain can only be entered when it leads to a free cell, so this
            // never happens; should it, the player steps out onto the tunnel cell.
            S.PlayerX = x;
            RemovePicture(x, y);
            SetCode(x, y, Cell::Player);
            S.Facing = right ? TFacing::Right : TFacing::Left;
            Play(TEffect::TunnelEnd);
            return;
        }
        // Inside the chain the player stays hidden. The Rested flag matters because phase 4 acts
        // only on Idle cells and scans x upwards: a rightward player would otherwise cross the
        // whole chain in one tick.
        if (Code(nx, y) == tunnel) {
            Play(TEffect::TunnelItem);
            SetCode(nx, y, right ? Cell::PlayerInRight : Cell::PlayerInLeft);
            F(nx, y) = Flag::Rested;
            ChangePicture(nx, y);
        } else {
            // Otherwise the player comes out on the next cell, whatever it held: its picture is
            // dropped and its code overwritten.
            RemovePicture(nx, y);
            SetCode(nx, y, Cell::Player);
            S.Facing = right ? TFacing::Right : TFacing::Left;
            Play(TEffect::TunnelEnd);
        }
    }

    void Tick();
    bool PlayerAction(const TPlayerKeys& keys);

private:
    TMapState& S;
    TRulesObserver* O;

    bool Pushable(int x, int y) const {
        uint8_t c = Code(x, y);
        // A barrel or boulder is pushed only while something is below it, and a balloon only while
        // at the top row or blocked from above, so a push never starts a fall or a rise.
        if (c == Cell::Barrel || c == Cell::Boulder) return Code(x, y + 1) != Cell::Blank;  // it rests on something
        if (c == Cell::Balloon) return y == 0 || Code(x, y - 1) != Cell::Blank;           // it cannot rise
        return false;
    }
};

void TRules::Tick() {
    // Phase 1, rows up: objects that moved last tick land; fuses burn down.
    for (int y = MAP_ROWS - 1; y >= 0; y--) {
        // Rows whose flags are all zero are skipped.
        if (!RowNonZero(S.Flags[y])) continue;
        for (int x = 0; x < MAP_COLUMNS; x++) {
            if (F(x, y) == Flag::Idle) continue;
            if (F(x, y) == Flag::Moved) {
                uint8_t c = Code(x, y);
                uint8_t below = Code(x, y + 1);  // row 12 is the floor
                bool onFloor = y == MAP_ROWS - 1;
                // A diamond or boulder that moved last tick either keeps falling (blank below,
                // made Idle so phase 4 moves it on) or lands. Landing on a barrel blows the barrel
                // up; landing on the player kills it and explodes at the player's cell. Any other
                // landing plays the landing sound.
                if (c == Cell::Diamond || c == Cell::Boulder) {
                    if (below == Cell::Blank) {
                        F(x, y) = Flag::Idle;
                    } else if (below == Cell::Barrel && !onFloor) {
                        // Rested on the blasted cell keeps phase 4, which acts only on Idle cells,
                        // from advancing that explosion in this tick.
                        F(x, y + 1) = Flag::Rested;
                        Explode(x, y + 1);
                    } else if (below == Cell::Player && !onFloor) {
                        S.DeathCounter = 1;
                        Explode(x, y + 1);
                        F(x, y + 1) = Flag::Rested;
                    } else {
                        F(x, y) = Flag::Idle;
                        Play(c == Cell::Diamond ? TEffect::DiamondDown : TEffect::BoulderDown);
                    }
                } else if (c == Cell::Barrel) {
                    // A moving barrel explodes when it lands on anything but blank, sand or a
                    // balloon.
                    if (below == Cell::Blank || below == Cell::Sand || below == Cell::Balloon) {
                        F(x, y) = Flag::Idle;
                    } else {
                        F(x, y) = Flag::Rested;
                        Explode(x, y);
                    }
                } else {
                    F(x, y) = Flag::Idle;
                }
            }
            // Checked even after the Moved branch, so a cell can land and then burn out in the
            // same pass.
            if (F(x, y) == Flag::FuseOut) {
                F(x, y) = Flag::Rested;
                Explode(x, y);
            }
        }
    }

    // Phase 2, rows up: carried objects and fuses count down.
    for (int y = MAP_ROWS - 1; y >= 0; y--) {
        uint8_t* row = S.Flags[y];
        if (!RowNonZero(row))  continue;
        // Subtracts the comparison's 0 or 1 with no branch: flags 5 to 10 drop by one, so 7
        // becomes 6 and 5 becomes 4, while 11 and 4 stay.
        for (int x = 0; x < MAP_COLUMNS; x++) row[x] = static_cast<uint8_t>(row[x] - (row[x] >= 5 && row[x] <= 10));
    }

    // Phase 3, rows down: balloons sink under two heavy objects, rise, or lift.
    for (int y = 0; y < MAP_ROWS; y++) {
        // Only rows holding a balloon code are scanned.
        if (!RowAny(S.Codes[y], [](uint64_t w) { return HasByte(w, Cell::Balloon); })) continue;
        for (int x = 0; x < MAP_COLUMNS; x++) {
            if (F(x, y) != Flag::Idle || Code(x, y) != Cell::Balloon) continue;
            // A balloon sinks when the cell below is blank and two heavy objects are stacked above
            // it. The balloon moves down and the lower object follows into its cell. The balloon's
            // picture must move first, or the object's move would overwrite it. The upper object
            // is marked Moved, so next tick's phase 1 decides whether it falls.
            if (y > 1 && y < MAP_ROWS - 1 && Code(x, y + 1) == Cell::Blank && IsHeavy(Code(x, y - 1)) &&
                IsHeavy(Code(x, y - 2))) {
                SetCode(x, y + 1, Cell::Balloon);
                SetCode(x, y, Code(x, y - 1));
                SetCode(x, y - 1, Cell::Blank);
                MovePicture(x, y, x, y + 1);
                MovePicture(x, y - 1, x, y);
                F(x, y + 1) = Flag::Carried;
                F(x, y) = Flag::Carried;
                F(x, y - 1) = Flag::Idle;
                F(x, y - 2) = Flag::Moved;
                Play(TEffect::BalloonUp);
            } else if (y > 0 && Code(x, y - 1) == Cell::Blank) {
                MoveObject(x, y, x, y - 1);
                F(x, y - 1) = Flag::Moved;
                F(x, y) = Flag::Idle;
                Play(TEffect::BalloonUp);
            } else if (y > 1 && IsLiftable(Code(x, y - 1)) && Code(x, y - 2) == Cell::Blank) {
                uint8_t load = Code(x, y - 1);
                SetCode(x, y - 2, load);
                SetCode(x, y - 1, Cell::Balloon);
                SetCode(x, y, Cell::Blank);
                if (load == Cell::Player) S.PlayerY--;
                MovePicture(x, y - 1, x, y - 2);
                MovePicture(x, y, x, y - 1);
                F(x, y - 2) = Flag::Carried;
                F(x, y - 1) = Flag::Carried;
                F(x, y) = Flag::Idle;
                Play(TEffect::BalloonUp);
            }
        }
    }

    // Phase 4, rows down: falling and rolling, the player in a tunnel,
    // explosions advancing.
    for (int y = 0; y < MAP_ROWS; y++) {
        // Heavy objects, and the tunnel and explosion codes (all above 0x7F).
        if (!RowAny(S.Codes[y], [](uint64_t w) {
                return (w & Highs) | HasByte(w, Cell::Diamond) | HasByte(w, Cell::Barrel) | HasByte(w, Cell::Boulder);
            }))
            continue;
        for (int x = 0; x < MAP_COLUMNS; x++) {
            const uint8_t c = Code(x, y);
            // Only Idle cells act, so anything flagged Moved, Carried or Rested this tick stays
            // where it is.
            if (!(Groups.Bits[c] & Moving) || F(x, y) != Flag::Idle) continue;
            if (IsHeavy(c)) {
                // Heavy objects in the bottom row do not move.
                if (y >= MAP_ROWS - 1) continue;  // row 11 rests on the floor
                // The fallen object is flagged Moved, so it is not moved again when the downward
                // scan reaches row y + 1.
                if (Code(x, y + 1) == Cell::Blank) {
                    MoveObject(x, y, x, y + 1);
                    F(x, y + 1) = Flag::Moved;
                } else if (IsSloped(Code(x, y + 1))) {
                    // Rolling needs both the side cell and the cell below it blank, and left is
                    // tried before right. A right roll flags its target Moved, so the scan skips
                    // it when it reaches x + 1.
                    if (x > 0 && Code(x - 1, y) == Cell::Blank && Code(x - 1, y + 1) == Cell::Blank) {
                        MoveObject(x, y, x - 1, y);
                        F(x - 1, y) = Flag::Moved;
                    } else if (x < MAP_COLUMNS - 1 && Code(x + 1, y) == Cell::Blank &&
                               Code(x + 1, y + 1) == Cell::Blank) {
                        MoveObject(x, y, x + 1, y);
                        F(x + 1, y) = Flag::Moved;
                    }
                }
            } else if (c == Cell::PlayerInRight) {
                PlayerLeavesTunnel(x, y, +1);
            } else if (c == Cell::PlayerInLeft) {
                PlayerLeavesTunnel(x, y, -1);
            } else {  // an explosion advances
                // Explosion1 to Explosion4 move on one code each tick; Explosion5 is removed in
                // phase 5.
                SetCode(x, y, static_cast<uint8_t>(c + 1));
            }
        }
    }

    // Phase 5, rows up, every cell: markers and the exit door stages.
    for (int y = MAP_ROWS - 1; y >= 0; y--) {
        // The codes of this pass: 1F and some above 0x7F.
        if (!RowAny(S.Codes[y], [](uint64_t w) { return (w & Highs) | HasByte(w, Cell::JustLeft); })) continue;
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = Code(x, y);
            // The cell the player left stays JustLeft, not Blank, through this tick's earlier
            // passes, so nothing fell or rolled into it during them.
            if (c == Cell::JustLeft) {
                SetCode(x, y, Cell::Blank);
            } else if (c == Cell::Explosion5) {
                SetCode(x, y, Cell::Blank);
                RemovePicture(x, y);
            } else if (c == Cell::ExitRequested) {
                // The observer hears about a waiting door on every tick until it is finished.
                if (O) O->LoopEnded(x, y);
                if (Finished(x, y)) {
                    SetCode(x, y, Cell::ExitOpening);
                    NewPicture(x, y);
                }
            } else if (c == Cell::ExitOpening) {
                // The door counts as open once its age since birth reaches the full length of the
                // opening strip.
                if (static_cast<uint16_t>(S.Frames - S.Clocks[y][x]) >= FinishAge(S.Level->Opening, 0)) {
                    SetCode(x, y, Cell::ExitOpen);
                    NewPicture(x, y);
                }
            }
        }
    }
}

// At most one move per tick. Keys are tried in the order Up, Down, Left, Right. Left and Right
// each try a walk, then a tunnel, then a push. The result is true only when a walk enters the open
// exit.
bool TRules::PlayerAction(const TPlayerKeys& keys) {
    const int px = S.PlayerX, py = S.PlayerY;
    bool completed = false;

    auto walk = [&](int tx, int ty, TFacing facing) {
        S.Facing = facing;
        SetCode(px, py, Cell::JustLeft);
        S.PlayerX = tx;
        S.PlayerY = ty;
        // The target's picture (sand, a diamond, the open door) is dropped before the player's
        // code replaces it.
        if (Cell::HasPicture(Code(tx, ty))) RemovePicture(tx, ty);
        uint8_t t = Code(tx, ty);
        if (t == Cell::Sand) Play(TEffect::EatSand);
        if (t == Cell::Diamond) CollectDiamond();
        if (t == Cell::ExitOpen) completed = true;
        SetCode(tx, ty, Cell::Player);
    };
    auto enterTunnel = [&](int d) {
        int tx = px + d;
        S.Facing = TFacing::Hidden;
        SetCode(px, py, Cell::JustLeft);
        S.PlayerX = tx;
        SetCode(tx, py, d < 0 ? Cell::PlayerInLeft : Cell::PlayerInRight);
        ChangePicture(tx, py);
        // Rested flags are cleared at the start of PlayTick, before this action, so this one lasts
        // the whole tick: phase 4 leaves the hidden player in the first tunnel cell until the next
        // tick.
        F(tx, py) = Flag::Rested;
        Play(TEffect::TunnelStart);
    };
    auto push = [&](int d) {
        S.Facing = d < 0 ? TFacing::Left : TFacing::Right;
        SetCode(px + 2 * d, py, Code(px + d, py));
        MovePicture(px + d, py, px + 2 * d, py);
        // The pushed object is flagged Rested so it does not fall or roll in this tick's phase 4.
        // Its picture moves before the player's code takes its old cell.
        F(px + 2 * d, py) = Flag::Rested;
        SetCode(px, py, Cell::JustLeft);
        S.PlayerX = px + d;
        SetCode(S.PlayerX, py, Cell::Player);
        Play(TEffect::Pushing);
    };

    // A player position off the map gives no action.
    if (!TMapState::Inside(px, py)) return false;
    auto walkable = [this](int x, int y) { return S.IsWalkable(x, y); };
    // Up and Down only walk; tunnels and pushes are sideways only.
    if (keys.Up && py > 0 && walkable(px, py - 1))
        walk(px, py - 1, TFacing::Up);
    else if (keys.Down && py < MAP_ROWS - 1 && walkable(px, py + 1))
        walk(px, py + 1, TFacing::Down);
    else if (keys.Left && px > 0 && walkable(px - 1, py))
        walk(px - 1, py, TFacing::Left);
    else if (keys.Left && px > 0 && Code(px - 1, py) == Cell::TunnelLeft && S.TunnelIsFree(px, py, -1))
        enterTunnel(-1);
    else if (keys.Left && px > 1 && Code(px - 2, py) == Cell::Blank && Pushable(px - 1, py))
        push(-1);
    else if (keys.Right && px < MAP_COLUMNS - 1 && walkable(px + 1, py))
        walk(px + 1, py, TFacing::Right);
    else if (keys.Right && px < MAP_COLUMNS - 1 && Code(px + 1, py) == Cell::TunnelRight && S.TunnelIsFree(px, py, 1))
        enterTunnel(1);
    else if (keys.Right && px < MAP_COLUMNS - 2 && Code(px + 2, py) == Cell::Blank && Pushable(px + 1, py))
        push(1);
    return completed;
}

// ---------------------------------------------------------------------------
// The state

TMapState::TMapState() {
    // A new state is an all-Blank grid with every flag, variant and clock zero.
    std::memset(Codes, Cell::Blank, sizeof Codes);
    std::memset(Flags, 0, sizeof Flags);
    std::memset(Variants, 0, sizeof Variants);
    std::memset(Clocks, 0, sizeof Clocks);
}

// Copies the first MAP_ROWS stored rows, then gives each cell a variant and a start frame. The
// draws are made column by column, skipping blank and player cells, so changing this order changes
// every seeded start and its hash.
void TMapState::SetActive(const TLevel& level, TRandomSource& random) {
    Level = &level;
    std::memcpy(Codes, level.Stored, sizeof Codes);
    std::memset(Flags, 0, sizeof Flags);
    std::memset(Variants, 0, sizeof Variants);
    std::memset(Clocks, 0, sizeof Clocks);
    const TBlockFacts& facts = *level.Facts;
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++) {
            const uint8_t c = Codes[y][x];
            if (c == Cell::Blank || c == Cell::Player) continue;
            const int k = facts.VariantCount(c);
            // A count of 0 asks for "c1", which then draws as a blank cell.
            const int variant = k >= 0 ? random.Next(k) + 1 : 0;
            const TPictureFacts picture = facts.Picture(TBlockFacts::CellImage(c, variant));
            const TSpriteTiming timing = TBlockFacts::CellTiming(picture);
            // Plasma animates in step; every other strip starts at a random frame.
            int start = picture.StartFrame;
            // A picture wider than a cell is a strip; it starts on a random frame, which costs one
            // draw. The clock is the start frame times the draws per frame, so Frames + clock
            // falls on that frame.
            if (picture.Width > CELL_SIZE) start = c == Cell::Plasma ? 0 : random.Next(timing.Frames);
            Variants[y][x] = static_cast<uint8_t>(variant);
            Clocks[y][x] = static_cast<uint16_t>(start * (timing.Delay + 1));
        }
    Ticks = 0;
    Frames = 1;  // the start draws every cell once
}

// Scans column by column and takes the first player in the stored map; with none the player is at
// 0, 0.
void TMapState::FindPlayer() {
    PlayerX = 0;
    PlayerY = 0;
    if (!Level) return;
    for (int x = 0; x < MAP_COLUMNS; x++)
        for (int y = 0; y < MAP_ROWS; y++)
            if (Level->Stored[y][x] == Cell::Player) {
                PlayerX = x;
                PlayerY = y;
                return;
            }
}

// Counts diamonds in the stored map, not in Codes.
void TMapState::CountDiamonds() {
    DiamondsLeft = 0;
    if (!Level) return;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (Level->Stored[y][x] == Cell::Diamond) DiamondsLeft++;
}

void TMapState::Start(const TLevel& level, unsigned seed, TRulesObserver* observer) {
    // Each start reseeds, so the same seed gives the same start.
    TSeededRandom random(seed);
    Start(level, random, observer);
}

void TMapState::Start(const TLevel& level, TRandomSource& random, TRulesObserver* observer) {
    DeathCounter = 0;
    SetActive(level, random);
    FindPlayer();
    CountDiamonds();
    Facing = TFacing::Down;
    // A map with no diamonds opens its exit at once.
    if (DiamondsLeft == 0) OpenExit(observer);
}

TStepResult TMapState::Step(const TPlayerKeys& keys, TRulesObserver* observer) {
    // During the rules the frame count is FRAMES_PER_TICK - 1 draws on, and afterwards one more.
    // That is the frame OpenExit passes in from Start, so a door opened at the start and one
    // opened during the first tick agree.
    Frames += FRAMES_PER_TICK - 1;
    TStepResult result = PlayTick(keys, observer);
    Frames += 1;
    return result;
}

TStepResult TMapState::PlayTick(const TPlayerKeys& keys, TRulesObserver* observer) {
    TStepResult result;
    Ticks++;
    // Captured before the counter moves, so Died is true only on the tick the death happened.
    const bool alive = DeathCounter == 0;
    // After a death the counter rises each tick and the player stays hidden, so it takes no
    // further action.
    if (DeathCounter > 0) {
        DeathCounter++;
        Facing = TFacing::Hidden;
    }
    // Rested holds a cell for a single tick: last tick's Rested flags become Idle before anything
    // acts.
    for (auto& row : Flags)
        if (RowAny(row, [](uint64_t w) { return HasByte(w, Flag::Rested); }))
            for (auto& flag : row)
                if (flag == Flag::Rested) flag = Flag::Idle;
    TRules rules(*this, observer);
    // The player acts before the grid's passes, so the passes see the player's new position.
    if (Facing != TFacing::Hidden && Level) result.Completed = rules.PlayerAction(keys);
    if (Level) rules.Tick();
    result.Effects = rules.Effects;
    result.Died = alive && DeathCounter > 0;
    return result;
}

void TMapState::Tick(TRulesObserver* observer) {
    if (!Level) return;
    TRules(*this, observer).Tick();
}

bool TMapState::PlayerAction(const TPlayerKeys& keys, TRulesObserver* observer) {
    if (!Level) return false;
    return TRules(*this, observer).PlayerAction(keys);
}

void TMapState::Explode(int x, int y, TRulesObserver* observer) {
    if (Inside(x, y)) TRules(*this, observer).Explode(x, y);
}

void TMapState::Blast(int x, int y, TRulesObserver* observer) {
    if (Inside(x, y)) TRules(*this, observer).Blast(x, y);
}

// The loop-off frame is the one the first Step's rules will see.
void TMapState::OpenExit(TRulesObserver* observer) {
    TRules(*this, observer).OpenExit(Frames + FRAMES_PER_TICK - 1);
}

bool TMapState::IsWalkable(int x, int y) const {
    uint8_t c = Code(x, y);
    return c == Cell::Blank || c == Cell::Diamond || c == Cell::Sand || c == Cell::ExitOpen;
}

// Walks from the player's cell over tunnel cells of either direction until it finds blank, a
// diamond or sand (true), or any other code or the map edge (false).
bool TMapState::TunnelIsFree(int x, int y, int d) const {
    for (;;) {
        x += d;
        if (x < 0 || x >= MAP_COLUMNS) return false;  // beyond the edge is solid
        uint8_t c = Code(x, y);
        if (c == Cell::Blank || c == Cell::Diamond || c == Cell::Sand) return true;
        if (c != Cell::TunnelLeft && c != Cell::TunnelRight) return false;
    }
}

void TMapState::RemoveObject(int x, int y, TRulesObserver* observer) {
    // Only cells showing a picture are removed.
    if (!Inside(x, y) || !Cell::HasPicture(Code(x, y))) return;
    TRules rules(*this, observer);
    rules.RemovePicture(x, y);
    SetCode(x, y, Cell::Blank);
}

// ---------------------------------------------------------------------------
// Values

bool TMapState::operator==(const TMapState& o) const {
    // The Level pointer is not compared, so two states of different levels with equal contents
    // count as equal.
    return std::memcmp(Codes, o.Codes, sizeof Codes) == 0 && std::memcmp(Flags, o.Flags, sizeof Flags) == 0 &&
           std::memcmp(Variants, o.Variants, sizeof Variants) == 0 &&
           std::memcmp(Clocks, o.Clocks, sizeof Clocks) == 0 && PlayerX == o.PlayerX && PlayerY == o.PlayerY &&
           DiamondsLeft == o.DiamondsLeft && DeathCounter == o.DeathCounter && Ticks == o.Ticks &&
           Frames == o.Frames && Facing == o.Facing;
}

namespace {
// The canonical layout: a version byte, the cells row by row, the flags, the
// variants, the clocks (16 bits each), the scalars (32 bits each), the facing,
// zeros up to a multiple of 8 bytes; all little-endian.
constexpr size_t SerialSize = (1 + sizeof(TMapState::Codes) + sizeof(TMapState::Flags) +
                               sizeof(TMapState::Variants) + sizeof(TMapState::Clocks) + 6 * 4 + 1 + 7) /
                              8 * 8;

// SerialSize is the layout rounded up to a multiple of 8 bytes, so Hash can read it in whole
// words.
void SerializeTo(const TMapState& s, uint8_t (&out)[SerialSize]) {
    uint8_t* p = out;
    *p++ = 1;
    std::memcpy(p, s.Codes, sizeof s.Codes);
    p += sizeof s.Codes;
    std::memcpy(p, s.Flags, sizeof s.Flags);
    p += sizeof s.Flags;
    std::memcpy(p, s.Variants, sizeof s.Variants);
    p += sizeof s.Variants;
    // On little-endian hosts the clocks are copied as they lie; elsewhere they are written low
    // byte first, so every host produces the same bytes.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, s.Clocks, sizeof s.Clocks);
        p += sizeof s.Clocks;
    } else {
        for (const auto& row : s.Clocks)
            for (uint16_t c : row) {
                *p++ = static_cast<uint8_t>(c & 0xFF);
                *p++ = static_cast<uint8_t>(c >> 8);
            }
    }
    for (uint32_t v : {static_cast<uint32_t>(s.PlayerX), static_cast<uint32_t>(s.PlayerY),
                       static_cast<uint32_t>(s.DiamondsLeft), static_cast<uint32_t>(s.DeathCounter), s.Ticks, s.Frames})
        for (int i = 0; i < 4; i++) *p++ = static_cast<uint8_t>(v >> (8 * i));
    *p++ = static_cast<uint8_t>(s.Facing);
    while (p < out + SerialSize) *p++ = 0;
}
}  // namespace

std::string TMapState::Serialize() const {
    uint8_t bytes[SerialSize];
    SerializeTo(*this, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), SerialSize);
}

uint64_t TMapState::Hash() const {
    uint8_t bytes[SerialSize];
    SerializeTo(*this, bytes);
    // The FNV-1a offset basis and prime, applied to eight-byte words rather than single bytes.
    // Each word is read as little-endian on any host, so the hash does not depend on the platform.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < SerialSize; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
        h ^= word;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string HashText(uint64_t hash) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    // Fills from the last digit, four bits at a time, so 31 gives "000000000000001f".
    for (int i = 15; i >= 0; i--, hash >>= 4) s[static_cast<size_t>(i)] = digits[hash & 0xF];
    return s;
}

bool ParseHashText(const std::string& text, uint64_t& hash) {
    // Accepts 1 to 16 hex digits of either case, so "1F" parses as 31. On failure hash is left
    // unchanged.
    if (text.empty() || text.size() > 16) return false;
    uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = (v << 4) | static_cast<uint64_t>(d);
    }
    hash = v;
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

TSpriteTiming TMapState::CellTiming(int x, int y) const {
    const TBlockFacts& facts = Level ? *Level->Facts : NoPictures();
    uint8_t c = Code(x, y);
    // A player inside a tunnel takes the tunnel's picture timing.
    if (c == Cell::PlayerInRight) c = Cell::TunnelRight;
    if (c == Cell::PlayerInLeft) c = Cell::TunnelLeft;
    return TBlockFacts::CellTiming(facts.Picture(TBlockFacts::CellImage(c, Variants[y][x])));
}

TCellPicture TMapState::CellPicture(int x, int y) const {
    TCellPicture p;
    const uint8_t c = Code(x, y);
    if (y >= MAP_ROWS || !Cell::HasPicture(c) || !Level) return p;
    const uint16_t clock = Clocks[y][x];
    // Age mod 2^16, for codes whose clock holds the frame the picture was made at.
    const int32_t born = static_cast<uint16_t>(Frames - clock);  // age of a picture made in play
    if (IsExplosion(c)) {
        p.Image = "X";
        p.Frame = FrameAt(Level->Explosion, born);
    } else if (c == Cell::ExitOpening) {
        p.Image = "!1";
        p.Frame = FrameAt(Level->Opening, born);
    } else if (c == Cell::ExitOpen) {
        p.Image = "!2";
        p.Frame = FrameAt(TBlockFacts::StripTiming(Level->Facts->Picture("!2"), 2, true), born);
    } else if (c == Cell::ExitRequested) {
        // The closed door plays out: the frames left until it is finished.
        p.Image = "!";
        const TSpriteTiming t = TBlockFacts::CellTiming(Level->Facts->Picture("!"));
        // Here the clock holds the finish frame. left is the number of frames still to go, rounded
        // up to whole frames; the door shows that many frames before its last. With Frames 4,
        // Delay 1 and left 3: steps 2, frame 2.
        const int left = static_cast<int16_t>(clock - static_cast<uint16_t>(Frames));
        const int steps = left <= 0 ? 0 : (left + t.Delay) / (t.Delay + 1);
        p.Frame = t.Frames - steps > 0 ? t.Frames - steps : 0;
    } else {
        p.Image = c == Cell::PlayerInRight ? ">2" : c == Cell::PlayerInLeft ? "<2" : TBlockFacts::CellImage(c, Variants[y][x]);
        // For other cells the clock is a start offset, so the age is Frames + clock.
        p.Frame = FrameAt(CellTiming(x, y), static_cast<int32_t>(Frames) + clock);
    }
    return p;
}

// ---------------------------------------------------------------------------

const std::string& FacingImage(TFacing facing) {
    static const std::string names[] = {"*U", "*D", "*L", "*R", NoPlayerImage};
    // Any facing beyond the four directions maps to NoPlayerImage.
    return names[static_cast<int>(facing) <= 4 ? static_cast<int>(facing) : 4];
}

TFacing FacingOfImage(const std::string& image) {
    // An image matching none of the four facings gives Hidden.
    for (TFacing f : {TFacing::Up, TFacing::Down, TFacing::Left, TFacing::Right})
        if (FacingImage(f) == image) return f;
    return TFacing::Hidden;
}

const std::string& EffectName(TEffect effect) {
    static const std::string names[EFFECT_COUNT] = {"EatSand",   "DiamondPickup", "DiamondDown", "BoulderDown",
                                                    "Explosion", "BalloonUp",     "Pushing",     "TunnelStart",
                                                    "TunnelItem", "TunnelEnd",    "ExitOpen"};
    // The modulo keeps any enumerator value inside the table.
    return names[static_cast<int>(effect) % EFFECT_COUNT];
}
