// Cost of the mixer per second of audio: every iteration mixes one second
// (44100 frames, in device-sized buffers of 1024 frames), so the reported time
// per iteration is the CPU time one second of sound costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "AudioTestSupport.h"

namespace {

constexpr int Rate = 44100;
constexpr int Buffer = 1024;

// A looped 440 Hz mono tone, one second long.
TBytes ToneWav() {
    std::vector<int16_t> v(Rate);
    for (int i = 0; i < Rate; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(i * 0.0627));
    return MakeWav(22050, 1, 16, v);  // at half the output rate, so every channel resamples
}

void MixOneSecond(std::vector<int16_t>& out) {
    for (int done = 0; done < Rate; done += Buffer) SL_Mix(out.data(), Buffer);
    benchmark::DoNotOptimize(out.data());
}

// effects: looped effect channels; music: 0 none, 1 module, 2 MP3 stream.
void BM_Mix(benchmark::State& state) {
    const int effects = static_cast<int>(state.range(0));
    const int music = static_cast<int>(state.range(1));
    setenv("PW_SOURCE_DIR", PW_SOURCE_DIR, 0);
    SL_Init(Rate, TSLDevice::NoSound);
    const TBytes wav = ToneWav();
    HSAMPLE s = SL_SampleLoadMemory(wav.data(), static_cast<int64_t>(wav.size()), 16, SL_SAMPLE_LOOP | SL_SAMPLE_OVER_POS);
    for (int i = 0; i < effects; ++i) SL_ChannelPlay(SL_SampleGetChannel(s, false), false);
    const TBytes mod = MakeMod();
    const TBytes mp3 = ToneMp3();
    if (music == 1) SL_ChannelPlay(SL_MusicLoad(mod.data(), static_cast<int64_t>(mod.size()), SL_SAMPLE_LOOP), true);
    if (music == 2)
        SL_ChannelPlay(SL_StreamCreateMemory(mp3.data(), static_cast<int64_t>(mp3.size()), SL_SAMPLE_LOOP), true);
    std::vector<int16_t> out(Buffer * 2);
    for (auto _ : state) MixOneSecond(out);
    state.SetLabel(std::to_string(effects) + " effects" +
                   (music == 1 ? " + module" : music == 2 ? " + MP3 stream" : ""));
    SL_Free();
}

}  // namespace

BENCHMARK(BM_Mix)->Args({8, 1})->Args({8, 0})->Args({0, 1})->Args({8, 2})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
