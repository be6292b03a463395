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

// Ticks to step into a cell of the start, about: brick and plasma only give
// way to a blast, steel never.
int EntryCost(uint8_t c) {
    if (c == Cell::Steel) return 0;  // never
    if (c == Cell::Brick || c == Cell::Plasma) return 12;
    return 1;
}

// Walking distances between every two cells of the start, through brick and
// plasma at a price, never through steel.
struct TDistances {
    std::vector<uint16_t> Table = std::vector<uint16_t>(size_t(Cells) * Cells, Far);

    explicit TDistances(const TMapState& s) {
        // Dial's buckets: the costs are small whole numbers.
        constexpr int MaxCost = 12;
        std::vector<std::vector<int>> buckets(MaxCost + 1);
        for (int from = 0; from < Cells; from++) {
            uint16_t* row = &Table[size_t(from) * Cells];
            if (s.Code(from % MAP_COLUMNS, from / MAP_COLUMNS) == Cell::Steel) continue;
            row[from] = 0;
            buckets[0].push_back(from);
            int pending = 1;
            for (int d = 0; pending > 0; d++) {
                std::vector<int>& bucket = buckets[size_t(d % (MaxCost + 1))];
                for (size_t i = 0; i < bucket.size(); i++) {
                    const int at = bucket[i];
                    pending--;
                    if (row[at] != d) continue;
                    const int x = at % MAP_COLUMNS, y = at / MAP_COLUMNS;
                    static constexpr int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                    for (int k = 0; k < 4; k++) {
                        const int nx = x + dx[k], ny = y + dy[k];
                        if (!TMapState::Inside(nx, ny)) continue;
                        const int cost = EntryCost(s.Code(nx, ny));
                        const int n = Index(nx, ny);
                        if (cost == 0 || row[n] <= d + cost) continue;
                        row[n] = static_cast<uint16_t>(d + cost);
                        buckets[size_t((d + cost) % (MaxCost + 1))].push_back(n);
                        pending++;
                    }
                }
                bucket.clear();
            }
        }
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
    // Steel never changes and nothing passes it: what lies beyond the steel
    // round the player is out of reach for good.
    int at = Index(std::clamp(s.PlayerX, 0, MAP_COLUMNS - 1), std::clamp(s.PlayerY, 0, MAP_ROWS - 1));
    int diamonds[Cells];
    int count = 0, exitCell = -1;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = s.Code(x, y);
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
    // The nearest remaining diamonds in turn, then the exit.
    int total = 0;
    for (int need = std::min(s.DiamondsLeft, count); need > 0; need--) {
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

// The cells, flags and player of a state: what the rules go on from, less the
// tick count and the animation clocks.
uint64_t LikeKey(const TMapState& s) {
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
    words(&s.Codes[0][0], sizeof s.Flags);  // the floor row never changes
    words(&s.Flags[0][0], sizeof s.Flags);
    mix(static_cast<uint64_t>(static_cast<uint32_t>(s.PlayerX)) | uint64_t(static_cast<uint32_t>(s.PlayerY)) << 32);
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
    std::vector<int> ExitCells;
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

std::string OutcomeText(const TSolverResult& r) {
    switch (r.Outcome) {
    case TSolverOutcome::Solved: return "solved";
    case TSolverOutcome::Impossible: return r.Reason;
    case TSolverOutcome::TimeUp: return "time limit reached";
    case TSolverOutcome::MemoryFull: return "memory limit reached";
    case TSolverOutcome::Exhausted: return r.Reason.empty() ? "every reachable state tried" : r.Reason;
    case TSolverOutcome::Cancelled: return "cancelled";
    }
    return "";
}

TSolverResult SolveMap(const TMapState& start, const TSolverLimits& limits,
                       const std::function<void(const TSolverProgress&)>& progress,
                       const std::atomic<bool>* cancel) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    TSolverResult result;
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - began).count(); };

    if (std::string why = ImpossibleAtStart(start); !why.empty()) {
        result.Outcome = TSolverOutcome::Impossible;
        result.Reason = why;
        return result;
    }

    const TDistances dist(start);
    const TPacking packing(start);
    const unsigned threads =
        limits.Threads ? limits.Threads : std::max(1u, std::thread::hardware_concurrency());
    const size_t batchSize = size_t(threads) * 96;

    std::vector<TNode> nodes;
    TArena arena;
    TSeen seen;
    std::priority_queue<TOpen> open;
    std::vector<uint8_t> scratch(packing.MaxBytes);

    auto add = [&](uint32_t parent, char choice, uint32_t ticks, const uint8_t* packed, size_t size, int estimate) {
        uint32_t id = static_cast<uint32_t>(nodes.size());
        nodes.push_back({arena.Keep(packed, size), parent, ticks, static_cast<uint8_t>(choice)});
        int rank = static_cast<int>(ticks) + static_cast<int>(limits.Weight * estimate);
        open.push({rank, ticks, id});
    };
    seen.Offer(LikeKey(start), start.Ticks);
    add(UINT32_MAX, '.', start.Ticks, scratch.data(), packing.Pack(start, scratch.data()), Look(start, dist).Estimate);

    auto spell = [&](uint32_t node, char last) {
        std::string keys(1, last);
        for (uint32_t n = node; n != 0; n = nodes[n].Parent) keys += static_cast<char>(nodes[n].Choice);
        std::reverse(keys.begin(), keys.end());
        return keys;
    };

    double lastReport = 0;
    std::vector<uint32_t> batch;
    std::vector<TChild> children;
    std::vector<uint8_t> buffer;
    std::string found;
    uint32_t foundTicks = 0;

    while (found.empty()) {
        result.Stats.Elapsed = elapsed();
        result.Stats.Kept = seen.Size();
        result.Stats.MemoryBytes = arena.Bytes() + nodes.capacity() * sizeof(TNode) + seen.Bytes() +
                                   open.size() * sizeof(TOpen) * 2 + buffer.capacity();
        if (progress && result.Stats.Elapsed - lastReport >= 0.25) {
            lastReport = result.Stats.Elapsed;
            progress(result.Stats);
        }
        if (cancel && cancel->load()) {
            result.Outcome = TSolverOutcome::Cancelled;
            return result;
        }
        if (result.Stats.Elapsed >= limits.Seconds) {
            result.Outcome = TSolverOutcome::TimeUp;
            return result;
        }
        if (result.Stats.MemoryBytes >= limits.MemoryBytes) {
            result.Outcome = TSolverOutcome::MemoryFull;
            return result;
        }
        if (open.empty()) {
            result.Outcome = TSolverOutcome::Exhausted;
            result.Reason = "every reachable state within " + std::to_string(limits.MaxTicks) + " ticks tried";
            return result;
        }

        batch.clear();
        while (!open.empty() && batch.size() < batchSize) {
            TOpen top = open.top();
            open.pop();
            if (static_cast<int>(top.Ticks) >= std::min(limits.MaxTicks, MostTicks) || !nodes[top.Node].State) continue;
            batch.push_back(top.Node);
        }
        if (batch.empty()) continue;

        children.assign(batch.size() * 5, TChild{});
        buffer.resize(children.size() * packing.MaxBytes);
        auto expand = [&](size_t first) {
            TMapState from, next;
            for (size_t b = first; b < batch.size(); b += threads) {
                const TNode& node = nodes[batch[b]];
                packing.Unpack(node.State, node.Ticks, from);
                for (int c = 0; c < 5; c++) {
                    const size_t n = b * 5 + size_t(c);
                    TChild& child = children[n];
                    next = from;
                    TStepResult step = next.Step(KeysOf(Choices[c]));
                    child.Completed = step.Completed;
                    if (child.Completed) continue;
                    if (step.Died || next.DeathCounter > 0) {
                        child.Dead = true;
                        continue;
                    }
                    TLook look = Look(next, dist);
                    if (look.Hopeless) {
                        child.Dead = true;
                        continue;
                    }
                    child.Key = LikeKey(next);
                    child.Estimate = look.Estimate;
                    child.Offset = n * packing.MaxBytes;
                    child.Size = packing.Pack(next, buffer.data() + child.Offset);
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
            result.Stats.Explored++;
            result.Stats.Depth = std::max(result.Stats.Depth, static_cast<int>(nodes[id].Ticks));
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

    // The path as the rules play it from the start.
    TMapState replay(start);
    for (size_t i = 0; i < found.size(); i++) {
        TStepResult step = replay.Step(KeysOf(found[i]));
        if (step.Completed && i + 1 == found.size()) {
            result.Outcome = TSolverOutcome::Solved;
            result.Solution = found;
            result.Ticks = static_cast<int>(replay.Ticks);
            result.Stats.Elapsed = elapsed();
            return result;
        }
        if (step.Completed || step.Died) break;
    }
    result.Outcome = TSolverOutcome::Exhausted;
    result.Reason = "the path found did not replay";
    return result;
}
