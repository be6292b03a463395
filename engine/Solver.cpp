#include "Solver.h"

#include "MapRunner.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <queue>
#include <thread>
#include <vector>

namespace {

constexpr int Cells = MAP_ROWS * MAP_COLUMNS;
constexpr int MaskBytes = (Cells + 7) / 8;
static_assert(Cells <= 256, "cell numbers are kept in one byte");
constexpr uint16_t Far = 0xFFFF;
// What an unreachable target counts as: a wall that must be blasted first.
constexpr int Unreachable = 60;
constexpr char Choices[] = {'U', 'D', 'L', 'R', '.'};

bool IsExit(uint8_t c) {
    return c == Cell::Exit || c == Cell::ExitRequested || c == Cell::ExitOpening || c == Cell::ExitOpen;
}

int Index(int x, int y) { return y * MAP_COLUMNS + x; }

// Ticks to step into a cell, about: brick and plasma give way only to a
// blast (none without barrels), objects to a push, a fall or a blast, steel
// never (0).
constexpr int MaxEntryCost = 12;
int EntryCost(uint8_t c, bool blasts) {
    switch (c) {
    case Cell::Steel: return 0;
    case Cell::Brick:
    case Cell::Plasma: return blasts ? MaxEntryCost : 0;
    case Cell::Boulder:
    case Cell::Barrel:
    case Cell::Balloon: return 6;
    default: return 1;
    }
}

// The way a tunnel cell leads (-1 west, 1 east), 0 for other cells.
int TunnelWay(uint8_t c) {
    if (c == Cell::TunnelLeft || c == Cell::PlayerInLeft) return -1;
    if (c == Cell::TunnelRight || c == Cell::PlayerInRight) return 1;
    return 0;
}

// The distances from one cell by EntryCost (Far where steel cuts it off), by
// Dial's buckets: the costs are small whole numbers. With targets given it
// stops at the nearest target cell and returns it (-1 when none is reached);
// row then holds final distances only for the cells settled so far.
int Spread(const uint8_t (&codes)[MAP_FILE_ROWS][MAP_COLUMNS], int from, uint16_t* row, bool blasts,
           const bool* targets = nullptr) {
    std::fill(row, row + Cells, Far);
    if (EntryCost(codes[from / MAP_COLUMNS][from % MAP_COLUMNS], blasts) == 0) return -1;
    constexpr int Buckets = MaxEntryCost + 1;
    constexpr int MostEntries = 4 * Cells + 1;  // a cell is entered from at most four sides
    int16_t head[Buckets];
    std::fill(head, head + Buckets, int16_t(-1));
    int16_t next[MostEntries];
    uint8_t cell[MostEntries];
    int used = 0, pending = 0;
    auto push = [&](int at, int d) {
        const int b = d % Buckets;
        cell[used] = static_cast<uint8_t>(at);
        next[used] = head[b];
        head[b] = static_cast<int16_t>(used++);
        pending++;
    };
    row[from] = 0;
    push(from, 0);
    for (int d = 0; pending > 0; d++) {
        const int b = d % Buckets;
        int e = head[b];
        head[b] = -1;
        for (; e >= 0; e = next[e]) {
            pending--;
            const int at = cell[e];
            if (row[at] != d) continue;
            if (targets && targets[at]) return at;
            const int x = at % MAP_COLUMNS, y = at / MAP_COLUMNS;
            const int way = TunnelWay(codes[y][x]);
            static constexpr int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
            for (int k = 0; k < 4; k++) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (!TMapState::Inside(nx, ny)) continue;
                // Tunnels are gone through one way only (while no blast can clear them).
                if (!blasts && way && dx[k] != way) continue;
                const int into = blasts ? 0 : TunnelWay(codes[ny][nx]);
                if (into && dx[k] != into) continue;
                const int cost = EntryCost(codes[ny][nx], blasts);
                const int n = Index(nx, ny);
                if (cost == 0 || row[n] <= d + cost) continue;
                row[n] = static_cast<uint16_t>(d + cost);
                push(n, d + cost);
            }
        }
    }
    return -1;
}

// Whether anything can still blow up: only barrels make explosions (but for
// the player's own death).
bool HasBarrels(const TMapState& s) {
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (s.Code(x, y) == Cell::Barrel) return true;
    return false;
}

// The distances between every two cells of the start.
struct TDistances {
    std::vector<uint16_t> Table = std::vector<uint16_t>(size_t(Cells) * Cells, Far);

    explicit TDistances(const TMapState& s) {
        const bool blasts = HasBarrels(s);
        for (int from = 0; from < Cells; from++) Spread(s.Codes, from, &Table[size_t(from) * Cells], blasts);
    }

    bool Reachable(int a, int b) const { return Table[size_t(a) * Cells + size_t(b)] != Far; }
    int Between(int a, int b) const {
        uint16_t d = Table[size_t(a) * Cells + size_t(b)];
        return d == Far ? Unreachable : d;
    }
};

// What one look over a state's cells tells: whether it can still be
// completed, the ticks still needed (about), and the key of alike states.
struct TLook {
    bool Hopeless = false;
    const char* Why = "";
    int Estimate = 0;
};

TLook Look(const TMapState& s, const TDistances& dist) {
    TLook look;
    // Steel never changes and nothing passes it, nor brick and plasma on a map
    // without barrels: what lies beyond them is out of reach for good.
    int at = Index(std::clamp(s.PlayerX, 0, MAP_COLUMNS - 1), std::clamp(s.PlayerY, 0, MAP_ROWS - 1));
    int diamonds[Cells];
    int count = 0, exitCell = -1;
    bool blasts = false;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = s.Code(x, y);
            blasts |= c == Cell::Barrel;
            if (c == Cell::Diamond) {
                if (dist.Reachable(at, Index(x, y))) diamonds[count++] = Index(x, y);
            } else if (IsExit(c) && dist.Reachable(at, Index(x, y))) {
                exitCell = Index(x, y);
            }
        }
    if (exitCell < 0) {
        look.Hopeless = true;
        look.Why = "no exit";
        return look;
    }
    if (count < s.DiamondsLeft) {
        look.Hopeless = true;
        look.Why = "fewer diamonds than needed";
        return look;
    }
    // The nearest remaining diamonds in turn, then the exit; the first step
    // over the cells as they are now, the others over those of the start.
    const int need = std::min(s.DiamondsLeft, count);
    bool targets[Cells] = {};
    if (need > 0) {
        for (int i = 0; i < count; i++) targets[diamonds[i]] = true;
    } else {
        targets[exitCell] = true;
    }
    uint16_t now[Cells];
    const int first = Spread(s.Codes, at, now, blasts, targets);
    int total = first >= 0 ? now[first] : Unreachable;
    if (need == 0) {
        look.Estimate = total;
        return look;
    }
    if (first >= 0) {
        at = first;
        *std::find(diamonds, diamonds + count, first) = diamonds[count - 1];
        count--;
    } else {
        total = 0;  // the static distances tell more than nothing
    }
    for (int left = need - (first >= 0); left > 0; left--) {
        int best = 0, bestDistance = dist.Between(at, diamonds[0]);
        for (int i = 1; i < count; i++) {
            int d = dist.Between(at, diamonds[i]);
            if (d < bestDistance) best = i, bestDistance = d;
        }
        total += bestDistance;
        at = diamonds[best];
        diamonds[best] = diamonds[--count];
    }
    total += dist.Between(at, exitCell);
    look.Estimate = total;
    return look;
}

// How far a door on its way to open has come: the draws its picture still
// has to play before it opens a stage further, or since its opening began; 0
// for any other cell. Waiting for a door is a move of its own only with it.
int DoorClock(const TMapState& s, int cell) {
    const int x = cell % MAP_COLUMNS, y = cell / MAP_COLUMNS;
    const uint16_t frames = static_cast<uint16_t>(s.Frames);
    if (s.Code(x, y) == Cell::ExitRequested) return std::max(0, int(static_cast<int16_t>(s.Clocks[y][x] - frames))) + 1;
    if (s.Code(x, y) == Cell::ExitOpening) return 0x10000 + static_cast<uint16_t>(frames - s.Clocks[y][x]);
    return 0;
}

// Whether a step changed nothing the rules go on from (but the clocks of
// everything but a door on its way to open).
bool SameAs(const TMapState& a, const TMapState& b, const std::vector<int>& exits) {
    for (int cell : exits)
        if (DoorClock(a, cell) != DoorClock(b, cell)) return false;
    return a.PlayerX == b.PlayerX && a.PlayerY == b.PlayerY && a.DiamondsLeft == b.DiamondsLeft &&
           (a.Facing == TFacing::Hidden) == (b.Facing == TFacing::Hidden) &&
           std::memcmp(a.Codes, b.Codes, sizeof a.Flags) == 0 && std::memcmp(a.Flags, b.Flags, sizeof a.Flags) == 0;
}

bool Loose(uint8_t c) { return c == Cell::Diamond || c == Cell::Boulder || c == Cell::Barrel || c == Cell::Balloon; }

// The cells of a state with the sand that nothing leans on shown as dug: the
// player walks through both alike, and only an object beside it, above it
// (straight or aslant) or a balloon under it would tell them apart.
void SandAsDug(const TMapState& s, uint8_t (&cells)[MAP_ROWS][MAP_COLUMNS]) {
    bool leant[MAP_ROWS + 2][MAP_COLUMNS + 2] = {};  // a border all round
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (Loose(s.Code(x, y))) {
                // The cells below it (straight and aslant), beside it, and above it.
                bool* below = &leant[y + 2][x];
                below[0] = below[1] = below[2] = true;
                leant[y + 1][x] = leant[y + 1][x + 2] = true;
                leant[y][x + 1] = true;
            }
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            const uint8_t c = s.Code(x, y);
            cells[y][x] = c == Cell::Sand && !leant[y + 1][x + 1] ? Cell::Blank : c;
        }
}

// The cells, flags and player of a state: what the rules go on from, less the
// tick count and the animation clocks; sand that nothing leans on counts as
// dug when asked.
uint64_t LikeKey(const TMapState& s, bool looseSand, const std::vector<int>& exits) {
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    auto mix = [&h](uint64_t v) {
        h = std::rotl(h ^ v, 29) * 0xBF58476D1CE4E5B9ULL;
    };
    auto words = [&mix](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            mix(w);
        }
    };
    static_assert(sizeof(TMapState::Flags) % 8 == 0);
    if (looseSand) {
        uint8_t cells[MAP_ROWS][MAP_COLUMNS];
        SandAsDug(s, cells);
        words(&cells[0][0], sizeof cells);
    } else {
        words(&s.Codes[0][0], sizeof s.Flags);  // the floor row never changes
    }
    words(&s.Flags[0][0], sizeof s.Flags);
    mix(static_cast<uint64_t>(static_cast<uint32_t>(s.PlayerX)) | uint64_t(static_cast<uint32_t>(s.PlayerY)) << 32);
    for (int cell : exits)
        if (int clock = DoorClock(s, cell)) mix(static_cast<uint64_t>(clock) << 8 | static_cast<uint64_t>(cell));
    mix(static_cast<uint64_t>(static_cast<uint32_t>(s.DiamondsLeft)) |
        uint64_t(static_cast<uint32_t>(s.DeathCounter)) << 32 | uint64_t(s.Facing == TFacing::Hidden) << 63);
    h ^= h >> 31;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 29;
    return h | 1;  // 0 marks a free slot of the table
}

// States as the search keeps them: what differs from the start. The rules read
// the animation clocks and picture variants only in the exit cells, so only
// those are kept; everywhere else the start's stay (they only change what
// would be drawn).
class TPacking {
public:
    explicit TPacking(const TMapState& start) : Start(start) {
        for (int y = 0; y < MAP_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++)
                if (start.Level && start.Level->Stored[y][x] == Cell::Exit) ExitCells.push_back(Index(x, y));
        MaxBytes = 8 + MaskBytes + Cells + 1 + 2 * Cells + 3 * ExitCells.size();
    }

    size_t MaxBytes = 0;
    std::vector<int> ExitCells;  // where the map has its doors

    // Writes the state to out (MaxBytes of room); returns the bytes written.
    size_t Pack(const TMapState& s, uint8_t* out) const {
        uint8_t* p = out;
        *p++ = static_cast<uint8_t>(s.PlayerX);
        *p++ = static_cast<uint8_t>(s.PlayerY);
        *p++ = static_cast<uint8_t>(s.DiamondsLeft & 0xFF);
        *p++ = static_cast<uint8_t>((s.DiamondsLeft >> 8) & 0xFF);
        *p++ = static_cast<uint8_t>(std::min(s.DeathCounter, 255));
        *p++ = static_cast<uint8_t>(s.Facing);
        const uint8_t* codes = &s.Codes[0][0];
        const uint8_t* was = &Start.Codes[0][0];
        uint8_t* mask = p;
        std::memset(mask, 0, MaskBytes);
        p += MaskBytes;
        for (int i = 0; i < Cells; i++)
            if (codes[i] != was[i]) {
                mask[i >> 3] |= static_cast<uint8_t>(1u << (i & 7));
                *p++ = codes[i];
            }
        uint8_t* flagCount = p++;
        *flagCount = 0;
        const uint8_t* flags = &s.Flags[0][0];
        for (int i = 0; i < Cells; i++)
            if (flags[i]) {
                *p++ = static_cast<uint8_t>(i);
                *p++ = flags[i];
                ++*flagCount;
            }
        for (int cell : ExitCells) {
            const int x = cell % MAP_COLUMNS, y = cell / MAP_COLUMNS;
            *p++ = s.Variants[y][x];
            *p++ = static_cast<uint8_t>(s.Clocks[y][x] & 0xFF);
            *p++ = static_cast<uint8_t>(s.Clocks[y][x] >> 8);
        }
        return static_cast<size_t>(p - out);
    }

    void Unpack(const uint8_t* p, uint32_t ticks, TMapState& s) const {
        s = Start;
        s.PlayerX = static_cast<int8_t>(*p++);
        s.PlayerY = static_cast<int8_t>(*p++);
        s.DiamondsLeft = static_cast<int16_t>(p[0] | p[1] << 8);
        p += 2;
        s.DeathCounter = *p++;
        s.Facing = static_cast<TFacing>(*p++);
        const uint8_t* mask = p;
        p += MaskBytes;
        uint8_t* codes = &s.Codes[0][0];
        for (int i = 0; i < Cells; i++)
            if (mask[i >> 3] & (1u << (i & 7))) codes[i] = *p++;
        std::memset(s.Flags, 0, sizeof s.Flags);
        uint8_t* flags = &s.Flags[0][0];
        for (int n = *p++; n > 0; n--, p += 2) flags[p[0]] = p[1];
        for (int cell : ExitCells) {
            const int x = cell % MAP_COLUMNS, y = cell / MAP_COLUMNS;
            s.Variants[y][x] = p[0];
            s.Clocks[y][x] = static_cast<uint16_t>(p[1] | p[2] << 8);
            p += 3;
        }
        s.Ticks = ticks;
        s.Frames = Start.Frames + (ticks - Start.Ticks) * FRAMES_PER_TICK;
    }

private:
    TMapState Start;
};

// The keys of alike states met and the fewest ticks each was met at: open
// addressing, grown at three quarters full.
class TSeen {
public:
    TSeen() { Slots.resize(1 << 16); }
    size_t Size() const { return Count; }
    size_t Bytes() const { return Slots.size() * sizeof(TSlot); }

    // Records key at ticks; false when it was met before at no more ticks.
    bool Offer(uint64_t key, uint32_t ticks) {
        if ((Count + 1) * 4 > Slots.size() * 3) Grow();
        TSlot* slot = Find(key);
        if (slot->Key == key) {
            if (slot->Ticks <= ticks) return false;
            slot->Ticks = ticks;
            return true;
        }
        slot->Key = key;
        slot->Ticks = ticks;
        Count++;
        return true;
    }

private:
    struct TSlot {
        uint64_t Key = 0;
        uint32_t Ticks = 0;
    };
    std::vector<TSlot> Slots;
    size_t Count = 0;

    TSlot* Find(uint64_t key) {
        const size_t mask = Slots.size() - 1;
        for (size_t i = static_cast<size_t>(key) & mask;; i = (i + 1) & mask)
            if (Slots[i].Key == key || Slots[i].Key == 0) return &Slots[i];
    }
    void Grow() {
        std::vector<TSlot> old(Slots.size() * 2);
        old.swap(Slots);
        for (const TSlot& s : old)
            if (s.Key) *Find(s.Key) = s;
    }
};

// Packed states one after another in large blocks.
class TArena {
public:
    uint8_t* Keep(const uint8_t* data, size_t size) {
        if (Blocks.empty() || Used + size > BlockSize) {
            Blocks.push_back(std::make_unique<uint8_t[]>(BlockSize));
            Used = 0;
        }
        uint8_t* at = Blocks.back().get() + Used;
        std::memcpy(at, data, size);
        Used += size;
        return at;
    }
    size_t Bytes() const { return Blocks.size() * BlockSize; }

private:
    static constexpr size_t BlockSize = size_t(1) << 22;
    std::vector<std::unique_ptr<uint8_t[]>> Blocks;
    size_t Used = 0;
};

struct TNode {
    const uint8_t* State;  // null once expanded
    uint32_t Parent;
    uint32_t Ticks : 24;
    uint32_t Choice : 8;
};
constexpr int MostTicks = (1 << 24) - 1;

struct TChild {
    bool Completed = false, Dead = false;
    uint64_t Key = 0;
    int Estimate = 0;
    size_t Offset = 0, Size = 0;  // of the packed state in the batch's buffer
};

struct TOpen {
    int Rank;
    uint32_t Ticks;
    uint32_t Node;
    bool operator<(const TOpen& o) const {
        // std::priority_queue keeps the largest on top: the lowest rank first,
        // then the deepest.
        if (Rank != o.Rank) return Rank > o.Rank;
        return Ticks < o.Ticks;
    }
};

}  // namespace

std::string ImpossibleAtStart(const TMapState& s) {
    bool player = false;
    for (int y = 0; y < MAP_ROWS && !player; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (s.Code(x, y) == Cell::Player) player = true;
    if (!player) return "no player";
    int diamonds = 0;
    bool exitFound = false;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = s.Code(x, y);
            if (c == Cell::Diamond) diamonds++;
            else if (IsExit(c)) exitFound = true;
        }
    if (!exitFound) return "no exit";
    if (diamonds < s.DiamondsLeft) return "fewer diamonds than needed";
    return "";
}

std::string DeadStateReason(const TMapState& s) {
    if (s.DeathCounter > 0) return "player dead";
    uint16_t reach[Cells];
    const int at = Index(std::clamp(s.PlayerX, 0, MAP_COLUMNS - 1), std::clamp(s.PlayerY, 0, MAP_ROWS - 1));
    Spread(s.Codes, at, reach, HasBarrels(s));
    int diamonds = 0;
    bool exitFound = false, exitReached = false;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            const uint8_t c = s.Code(x, y);
            const bool reached = reach[Index(x, y)] != Far;
            if (c == Cell::Diamond && reached) diamonds++;
            if (IsExit(c)) {
                exitFound = true;
                exitReached |= reached;
            }
        }
    if (!exitFound) return "no exit";
    if (!exitReached) return "exit out of reach";
    if (diamonds < s.DiamondsLeft) return "fewer diamonds within reach than needed";
    return "";
}

uint64_t AlikeStateKey(const TMapState& s, bool looseSand) {
    std::vector<int> exits;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            if (s.Level && s.Level->Stored[y][x] == Cell::Exit) exits.push_back(Index(x, y));
    return LikeKey(s, looseSand, exits);
}

std::string OutcomeText(const TSolverResult& r) {
    switch (r.Outcome) {
    case TSolverOutcome::Solved: return "solved";
    case TSolverOutcome::Impossible: return r.Reason;
    case TSolverOutcome::TimeUp: return "time limit reached";
    case TSolverOutcome::MemoryFull: return "memory limit reached";
    case TSolverOutcome::Exhausted: return r.Reason.empty() ? "every reachable state tried" : r.Reason;
    case TSolverOutcome::Cancelled: return "cancelled";
    case TSolverOutcome::StateLimit: return "state limit reached";
    }
    return "";
}

namespace {

// The searches of one map: what they share, and one best-first search.
class TSearcher {
public:
    TSearcher(const TMapState& start, const TSolverLimits& limits,
              const std::function<void(const TSolverProgress&)>& progress, const std::atomic<bool>* cancel)
        : Start(start), Limits(limits), Progress(progress), Cancel(cancel), Dist(start), Packing(start) {}

    TSolverProgress Stats;

    double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count(); }

    // Searches with the estimate weighted so, for solutions shorter than
    // maxTicks, until the given second; found holds the keys when Solved.
    TSolverOutcome Run(double weight, int maxTicks, double until, std::string& found) {
        const unsigned threads = Limits.Threads ? Limits.Threads : std::max(1u, std::thread::hardware_concurrency());
        const size_t batchSize = size_t(threads) * 96;

        std::vector<TNode> nodes;
        TArena arena;
        TSeen seen;
        std::priority_queue<TOpen> open;
        std::vector<uint8_t> scratch(Packing.MaxBytes);

        auto add = [&](uint32_t parent, char choice, uint32_t ticks, const uint8_t* packed, size_t size, int estimate) {
            uint32_t id = static_cast<uint32_t>(nodes.size());
            nodes.push_back({arena.Keep(packed, size), parent, ticks, static_cast<uint8_t>(choice)});
            int rank = static_cast<int>(ticks) + static_cast<int>(weight * estimate);
            open.push({rank, ticks, id});
        };
        seen.Offer(LikeKey(Start, Limits.LooseSand, Packing.ExitCells), Start.Ticks);
        add(UINT32_MAX, '.', Start.Ticks, scratch.data(), Packing.Pack(Start, scratch.data()), Look(Start, Dist).Estimate);

        auto spell = [&](uint32_t node, char last) {
            std::string keys(1, last);
            for (uint32_t n = node; n != 0; n = nodes[n].Parent) keys += static_cast<char>(nodes[n].Choice);
            std::reverse(keys.begin(), keys.end());
            return keys;
        };

        std::vector<uint32_t> batch;
        std::vector<TChild> children;
        std::vector<uint8_t> buffer;
        found.clear();
        uint32_t foundTicks = 0;

        while (found.empty()) {
            Stats.Elapsed = Elapsed();
            Stats.Kept = seen.Size();
            Stats.MemoryBytes = arena.Bytes() + nodes.capacity() * sizeof(TNode) + seen.Bytes() +
                                open.size() * sizeof(TOpen) * 2 + buffer.capacity();
            if (Progress && Stats.Elapsed - LastReport >= 0.25) {
                LastReport = Stats.Elapsed;
                Progress(Stats);
            }
            if (Cancel && Cancel->load()) return TSolverOutcome::Cancelled;
            if (Stats.Elapsed >= until) return TSolverOutcome::TimeUp;
            if (Stats.MemoryBytes >= Limits.MemoryBytes) return TSolverOutcome::MemoryFull;
            if (Limits.MaxExplored && Stats.Explored >= Limits.MaxExplored) return TSolverOutcome::StateLimit;
            if (open.empty()) return TSolverOutcome::Exhausted;

            batch.clear();
            while (!open.empty() && batch.size() < batchSize) {
                TOpen top = open.top();
                open.pop();
                if (static_cast<int>(top.Ticks) >= std::min(maxTicks, MostTicks) || !nodes[top.Node].State) continue;
                batch.push_back(top.Node);
            }
            if (batch.empty()) continue;

            children.assign(batch.size() * 5, TChild{});
            buffer.resize(children.size() * Packing.MaxBytes);
            auto expand = [&](size_t first) {
                TMapState from, next;
                for (size_t b = first; b < batch.size(); b += threads) {
                    const TNode& node = nodes[batch[b]];
                    Packing.Unpack(node.State, node.Ticks, from);
                    for (int c = 0; c < 5; c++) {
                        const size_t n = b * 5 + size_t(c);
                        TChild& child = children[n];
                        next = from;
                        TStepResult step = next.Step(KeysOf(Choices[c]));
                        child.Completed = step.Completed;
                        if (child.Completed) continue;
                        if (step.Died || next.DeathCounter > 0 || SameAs(next, from, Packing.ExitCells)) {
                            child.Dead = true;  // or nothing changed: met already, earlier
                            continue;
                        }
                        TLook look = Look(next, Dist);
                        if (look.Hopeless) {
                            child.Dead = true;
                            continue;
                        }
                        child.Key = LikeKey(next, Limits.LooseSand, Packing.ExitCells);
                        child.Estimate = look.Estimate;
                        child.Offset = n * Packing.MaxBytes;
                        child.Size = Packing.Pack(next, buffer.data() + child.Offset);
                    }
                }
            };
            if (threads == 1) {
                expand(0);
            } else {
                std::vector<std::thread> pool;
                for (unsigned t = 1; t < threads; t++) pool.emplace_back(expand, size_t(t));
                expand(0);
                for (auto& t : pool) t.join();
            }

            for (uint32_t id : batch) {
                nodes[id].State = nullptr;
                Stats.Explored++;
                Stats.Depth = std::max(Stats.Depth, static_cast<int>(nodes[id].Ticks));
            }
            for (size_t n = 0; n < children.size(); n++) {
                const TChild& child = children[n];
                const uint32_t parent = batch[n / 5];
                const char choice = Choices[n % 5];
                const uint32_t ticks = nodes[parent].Ticks + 1;
                if (child.Completed) {
                    if (found.empty() || ticks < foundTicks) {
                        found = spell(parent, choice);
                        foundTicks = ticks;
                    }
                    continue;
                }
                if (child.Dead || !seen.Offer(child.Key, ticks)) continue;
                add(parent, choice, ticks, buffer.data() + child.Offset, child.Size, child.Estimate);
            }
        }

        return TSolverOutcome::Solved;
    }

private:
    const std::chrono::steady_clock::time_point Began = std::chrono::steady_clock::now();
    const TMapState& Start;
    const TSolverLimits& Limits;
    const std::function<void(const TSolverProgress&)>& Progress;
    const std::atomic<bool>* Cancel;
    const TDistances Dist;
    const TPacking Packing;
    double LastReport = 0;
};

}  // namespace

TSolverResult SolveMap(const TMapState& start, const TSolverLimits& limits,
                       const std::function<void(const TSolverProgress&)>& progress,
                       const std::atomic<bool>* cancel) {
    TSolverResult result;
    if (std::string why = ImpossibleAtStart(start); !why.empty()) {
        result.Outcome = TSolverOutcome::Impossible;
        result.Reason = why;
        return result;
    }

    TSearcher searcher(start, limits, progress, cancel);
    std::string found;
    TSolverOutcome outcome = searcher.Run(limits.Weight, limits.MaxTicks, limits.Seconds, found);
    // A solution found greedily is mostly longer than need be: searches with
    // less weight on the estimate look for shorter ones, for about as long as
    // the first search took (at least a second), within the limit.
    if (outcome == TSolverOutcome::Solved && limits.Shorten) {
        const double until = std::min(limits.Seconds, 2 * searcher.Elapsed() + 1);
        for (double weight = limits.Weight / 2; weight >= 1; weight /= 2) {
            std::string shorter;
            TSolverOutcome better =
                searcher.Run(weight, static_cast<int>(start.Ticks + found.size()) - 1, until, shorter);
            if (better == TSolverOutcome::Cancelled) outcome = better;
            if (better != TSolverOutcome::Solved) break;
            found = shorter;
        }
    }
    result.Stats = searcher.Stats;
    result.Stats.Elapsed = searcher.Elapsed();
    result.Outcome = outcome;
    if (outcome == TSolverOutcome::Exhausted)
        result.Reason = "every reachable state within " + std::to_string(limits.MaxTicks) + " ticks tried";
    if (outcome != TSolverOutcome::Solved) return result;

    // The path as the rules play it from the start.
    TMapState replay(start);
    for (size_t i = 0; i < found.size(); i++) {
        TStepResult step = replay.Step(KeysOf(found[i]));
        if (step.Completed && i + 1 == found.size()) {
            result.Outcome = TSolverOutcome::Solved;
            result.Solution = found;
            result.Ticks = static_cast<int>(replay.Ticks);
            return result;
        }
        if (step.Completed || step.Died) break;
    }
    result.Outcome = TSolverOutcome::Exhausted;
    result.Reason = "the path found did not replay";
    return result;
}
