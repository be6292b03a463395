// TMaps::Tick on a busy map: boulders and diamonds falling and rolling,
// balloons rising and lifting, a chain of barrels going off. The map is
// restarted (outside the timing) before it settles. Time per tick is the
// reported time divided by 24 (or 1 / items_per_second).
#include <benchmark/benchmark.h>

#include <time.h>
#include <memory>

#include "BlockImages.h"
#include "Image.h"
#include "PWMaps.h"
#include "Sprite.h"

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

void BM_Tick(benchmark::State& state) {
    TSimpleBlockImages blocks;
    for (const char* name : {"$1", "@1", "&1", "01", ".1", "#", "%", "=", "!", "!1", "!2", "X", "<", ">", "<2", ">2"})
        blocks.AddStrip(name, 4);
    TImage target(640, 480);
    SpriteTarget = &target;
    TMaps maps;
    maps.Images = &blocks;
    maps.OnSound = [](const std::string&) {};
    auto map = std::make_unique<TXMap>();
    map->SetSize(MAP_COLUMNS, MAP_FILE_ROWS);
    for (int y = 0; y < MAP_FILE_ROWS; y++)
        for (int x = 0; x < MAP_COLUMNS; x++)
            map->SetStoredTile(x, y, y < MAP_ROWS ? static_cast<uint8_t>(BusyMap[y][x]) : '%');
    maps.AddMap(std::move(map));
    maps.CountVariants();
    maps.SetActive(0);
    // One iteration is a restart (not timed) and 24 timed ticks, before the
    // map settles; the "per_tick" counter is the time of one tick.
    constexpr int TicksPerRun = 24;
    for (auto _ : state) {
        maps.SetActive(0);
        double start = ThreadSeconds();
        for (int i = 0; i < TicksPerRun; i++) maps.Tick();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * TicksPerRun);
    maps.ClearSprites();
    SpriteTarget = nullptr;
}
BENCHMARK(BM_Tick)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
