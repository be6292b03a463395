#include "Solver.h"

#include "MapRunner.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <queue>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int Cells = MAP_ROWS * MAP_COLUMNS;
constexpr uint16_t Far = 0xFFFF;
// What an unreachable target counts as: a wall that must be blasted first.
constexpr int Unreachable = 60;
constexpr char Choices[] = {'U', 'D', 'L', 'R', '.'};

bool Blocks(uint8_t c) { return c == Cell::Steel || c == Cell::Brick || c == Cell::Plasma; }

bool IsExit(uint8_t c) {
    return c == Cell::Exit || c == Cell::ExitRequested || c == Cell::ExitOpening || c == Cell::ExitOpen;
}

int Index(int x, int y) { return y * MAP_COLUMNS + x; }

// Walking distances between every two cells of the start, through everything
// but steel, brick and plasma (which barely change during play).
struct TDistances {
    std::vector<uint16_t> Table = std::vector<uint16_t>(size_t(Cells) * Cells, Far);

    explicit TDistances(const TMapState& s) {
        std::vector<int> queue(Cells);
        for (int from = 0; from < Cells; from++) {
            uint16_t* row = &Table[size_t(from) * Cells];
            if (Blocks(s.Code(from % MAP_COLUMNS, from / MAP_COLUMNS))) continue;
            int head = 0, tail = 0;
            row[from] = 0;
            queue[tail++] = from;
            while (head < tail) {
                int at = queue[head++];
                int x = at % MAP_COLUMNS, y = at / MAP_COLUMNS;
                static constexpr int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int d = 0; d < 4; d++) {
                    int nx = x + dx[d], ny = y + dy[d];
                    if (!TMapState::Inside(nx, ny) || Blocks(s.Code(nx, ny))) continue;
                    int n = Index(nx, ny);
                    if (row[n] != Far) continue;
                    row[n] = static_cast<uint16_t>(row[at] + 1);
                    queue[tail++] = n;
                }
            }
        }
    }

    int Between(int a, int b) const {
        uint16_t d = Table[size_t(a) * Cells + size_t(b)];
        return d == Far ? Unreachable : d;
    }
};

// Ticks still needed, about: the nearest remaining diamonds in turn, then the exit.
int Estimate(const TMapState& s, const TDistances& dist) {
    int at = Index(std::clamp(s.PlayerX, 0, MAP_COLUMNS - 1), std::clamp(s.PlayerY, 0, MAP_ROWS - 1));
    int diamonds[Cells];
    int count = 0, exitCell = -1;
    for (int y = 0; y < MAP_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++) {
            uint8_t c = s.Code(x, y);
            if (c == Cell::Diamond) diamonds[count++] = Index(x, y);
            else if (IsExit(c)) exitCell = Index(x, y);
        }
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
    if (exitCell >= 0) total += dist.Between(at, exitCell);
    return total;
}

// Why no move can ever complete the map from this state; "" when one might.
std::string Hopeless(const TMapState& s) {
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

// The cells, flags and player of a state: what the rules go on from, less the clocks.
uint64_t LikeKey(const TMapState& s) {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](uint64_t v) {
        h ^= v;
        h *= 1099511628211ULL;
    };
    const uint8_t* codes = &s.Codes[0][0];
    for (size_t i = 0; i < sizeof s.Codes; i++) mix(codes[i]);
    const uint8_t* flags = &s.Flags[0][0];
    for (size_t i = 0; i < sizeof s.Flags; i++) mix(flags[i]);
    mix(static_cast<uint32_t>(s.PlayerX));
    mix(static_cast<uint32_t>(s.PlayerY));
    mix(static_cast<uint32_t>(s.DiamondsLeft));
    mix(static_cast<uint32_t>(s.DeathCounter));
    return h;
}

struct TNode {
    uint32_t Parent;
    uint32_t Ticks;
    char Choice;
};

struct TChild {
    uint32_t Parent = 0;
    char Choice = '.';
    bool Completed = false, Dead = false;
    uint64_t Key = 0;
    int Estimate = 0;
    std::unique_ptr<TMapState> State;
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
    return Hopeless(s);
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
    const unsigned threads =
        limits.Threads ? limits.Threads : std::max(1u, std::thread::hardware_concurrency());
    const size_t batchSize = size_t(threads) * 24;
    const size_t perState = sizeof(TMapState) + sizeof(TNode) + 48;  // state, node, table entry

    std::vector<TNode> nodes;
    std::vector<std::unique_ptr<TMapState>> states;  // null once expanded
    std::unordered_map<uint64_t, uint32_t> seen;      // alike states: the fewest ticks met
    std::priority_queue<TOpen> open;
    size_t liveStates = 0;

    auto add = [&](uint32_t parent, char choice, uint32_t ticks, std::unique_ptr<TMapState> state, int estimate) {
        uint32_t id = static_cast<uint32_t>(nodes.size());
        nodes.push_back({parent, ticks, choice});
        states.push_back(std::move(state));
        liveStates++;
        int rank = static_cast<int>(ticks) + static_cast<int>(limits.Weight * estimate);
        open.push({rank, ticks, id});
    };
    seen[LikeKey(start)] = 0;
    add(UINT32_MAX, '.', 0, std::make_unique<TMapState>(start), Estimate(start, dist));

    auto spell = [&](uint32_t node, char last) {
        std::string keys(1, last);
        for (uint32_t n = node; n != 0; n = nodes[n].Parent) keys += nodes[n].Choice;
        std::reverse(keys.begin(), keys.end());
        return keys;
    };

    double lastReport = 0;
    std::vector<uint32_t> batch;
    std::vector<TChild> children;
    std::string found;
    uint32_t foundTicks = 0;

    while (found.empty()) {
        result.Stats.Elapsed = elapsed();
        result.Stats.Kept = seen.size();
        result.Stats.MemoryBytes = liveStates * perState + (nodes.size() - liveStates) * sizeof(TNode) +
                                   seen.size() * 32;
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
            if (static_cast<int>(top.Ticks) >= limits.MaxTicks) continue;
            batch.push_back(top.Node);
        }
        if (batch.empty()) continue;

        children.clear();
        children.resize(batch.size() * 5);
        auto expand = [&](size_t first) {
            for (size_t b = first; b < batch.size(); b += threads) {
                const TMapState& from = *states[batch[b]];
                for (int c = 0; c < 5; c++) {
                    TChild& child = children[b * 5 + size_t(c)];
                    child.Parent = batch[b];
                    child.Choice = Choices[c];
                    auto next = std::make_unique<TMapState>(from);
                    TStepResult step = next->Step(KeysOf(Choices[c]));
                    child.Completed = step.Completed;
                    child.Dead = step.Died || next->DeathCounter > 0 || !Hopeless(*next).empty();
                    if (child.Completed || child.Dead) {
                        if (child.Completed) child.State = std::move(next);
                        continue;
                    }
                    child.Key = LikeKey(*next);
                    child.Estimate = Estimate(*next, dist);
                    child.State = std::move(next);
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
            states[id].reset();
            liveStates--;
            result.Stats.Explored++;
            result.Stats.Depth = std::max(result.Stats.Depth, static_cast<int>(nodes[id].Ticks));
        }
        for (TChild& child : children) {
            uint32_t ticks = nodes[child.Parent].Ticks + 1;
            if (child.Completed) {
                if (found.empty() || ticks < foundTicks) {
                    found = spell(child.Parent, child.Choice);
                    foundTicks = ticks;
                }
                continue;
            }
            if (child.Dead || !child.State) continue;
            auto [it, fresh] = seen.try_emplace(child.Key, ticks);
            if (!fresh) {
                if (it->second <= ticks) continue;
                it->second = ticks;
            }
            add(child.Parent, child.Choice, ticks, std::move(child.State), child.Estimate);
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
