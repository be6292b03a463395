// Music through the sound layer: the first byte picks a tracker module (even)
// or an MP3 stream (odd); the rest is loaded from memory, played and mixed for
// a short stretch, then freed.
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
    if (size == 0) return 0;
    const bool mp3 = data[0] & 1;
    const uint8_t* body = data + 1;
    const int64_t length = static_cast<int64_t>(size - 1);
    std::vector<int16_t> out(2 * 1024);
    if (mp3) {
        HSTREAM stream = SL_StreamCreateMemory(body, length, SL_SAMPLE_LOOP);
        if (!stream) return 0;
        SL_ChannelPlay(stream, true);
        SL_Mix(out.data(), 1024);
        SL_StreamFree(stream);
    } else {
        HMUSIC music = SL_MusicLoad(body, length, SL_SAMPLE_LOOP);
        if (!music) return 0;
        SL_ChannelPlay(music, true);
        SL_ChannelSetVolume(music, 0.5f);
        SL_Mix(out.data(), 1024);
        SL_MusicFree(music);
    }
    return 0;
}
