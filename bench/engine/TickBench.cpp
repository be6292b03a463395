// TMapState::Tick on a busy map: boulders and diamonds falling and rolling,
// balloons rising and lifting, a chain of barrels going off. The map is
// restarted (outside the timing) before it settles. Time per tick is the
// reported time divided by 24 (or 1 / items_per_second).
//
// BM_StepWithSnapshot plays the same map step by step (frames counted, rested
// flags cleared, no key) and keeps a copy of the state after every step, as a
// rewind does; BM_SnapshotCopy times the copy alone.
#include <benchmark/benchmark.h>

#include <time.h>
#include <memory>
#include <vector>

#include "MapState.h"

namespace {

// CPU time of this thread: the machine is shared, so wall time is noisy.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const char* const BusyMap[MAP_ROWS] = {
    "@$@$@$@ $@$@$@ $@$@$",
    "$@$@$@$ @$@$@$ @$@$@",
    "                    ",
    " #  #  #  #  #  #  #",
    "     &&&&&&&&       ",
    "    ##########      ",
    "0 0 0 0       0 0 0 ",
    "$ @ & $   *   @ $ @ ",
    "0 0 0 0  ...  0 0 0 ",
    "                    ",
    "  @@  $$  ==  %%  ##",
    "##  ##  ##  ##  ##  ",
};

constexpr int TicksPerRun = 24;

// Every block a strip of 4 frames, as the game's pictures are strips.
const TLevel& BusyLevel() {
    static const TLevel level = [] {
        auto facts = std::make_shared<TBlockFacts>();
        TPictureFacts strip;
        strip.Width = 4 * CELL_SIZE;
        for (const char* name : {"$1", "@1", "&1", "01", ".1", "#", "%", "=", "!", "!1", "!2", "X", "<", ">", "<2", ">2"})
            facts->Add(name, strip);
        facts->CountVariants();
        TLevel l;
        for (int y = 0; y < MAP_FILE_ROWS; y++)
            for (int x = 0; x < MAP_COLUMNS; x++)
                l.Stored[y][x] = y < MAP_ROWS ? static_cast<uint8_t>(BusyMap[y][x]) : Cell::Steel;
        l.SetFacts(facts);
        return l;
    }();
    return level;
}

void BM_Tick(benchmark::State& state) {
    TMapState map;
    // One iteration is a restart (not timed) and 24 timed ticks, before the
    // map settles; the "per_tick" counter is the time of one tick.
    for (auto _ : state) {
        map.Start(BusyLevel(), 1u);
        double start = ThreadSeconds();
        for (int i = 0; i < TicksPerRun; i++) map.Tick();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * TicksPerRun);
}
BENCHMARK(BM_Tick)->UseManualTime();

void BM_StepWithSnapshot(benchmark::State& state) {
    TMapState map;
    std::vector<TMapState> snapshots(TicksPerRun + 1);
    const TPlayerKeys none;
    for (auto _ : state) {
        map.Start(BusyLevel(), 1u);
        double start = ThreadSeconds();
        snapshots[0] = map;
        for (int i = 0; i < TicksPerRun; i++) {
            map.Step(none);
            snapshots[static_cast<size_t>(i + 1)] = map;
        }
        state.SetIterationTime(ThreadSeconds() - start);
        benchmark::DoNotOptimize(snapshots.data());
    }
    state.SetItemsProcessed(state.iterations() * TicksPerRun);
    state.counters["snapshot_bytes"] = sizeof(TMapState);
}
BENCHMARK(BM_StepWithSnapshot)->UseManualTime();

void BM_SnapshotCopy(benchmark::State& state) {
    TMapState map;
    map.Start(BusyLevel(), 1u);
    std::vector<TMapState> snapshots(TicksPerRun);
    for (auto _ : state) {
        for (auto& s : snapshots) s = map;
        benchmark::DoNotOptimize(snapshots.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * TicksPerRun);
}
BENCHMARK(BM_SnapshotCopy);

void BM_Hash(benchmark::State& state) {
    TMapState map;
    map.Start(BusyLevel(), 1u);
    for (auto _ : state) benchmark::DoNotOptimize(map.Hash());
}
BENCHMARK(BM_Hash);

}  // namespace

BENCHMARK_MAIN();
