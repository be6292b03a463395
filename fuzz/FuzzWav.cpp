// WAV sound effects through the sound layer: load from memory, play on two
// channels at a changed rate, mix a short stretch, free.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SoundLayer.h"

// The layer starts once, without a device: the target mixes itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!SL_Init(44100, TSLDevice::NoSound)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HSAMPLE sample = SL_SampleLoadMemory(data, static_cast<int64_t>(size), 2, SL_SAMPLE_LOOP);
    if (!sample) return 0;
    TSLSampleInfo info;
    if (SL_SampleGetInfo(sample, info)) {
        info.Frequency = 96000;
        SL_SampleSetInfo(sample, info);
    }
    for (int i = 0; i < 2; ++i) {
        HCHANNEL channel = SL_SampleGetChannel(sample, false);
        if (channel) SL_ChannelPlay(channel, true);
    }
    std::vector<int16_t> out(2 * 512);
    SL_Mix(out.data(), 512);
    SL_SampleFree(sample);
    return 0;
}
