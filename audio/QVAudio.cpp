#include "QVAudio.h"

#include "Logger.h"
#include "SoundLayer.h"

bool AudioReady = false;

namespace {
constexpr uint32_t ExpectedLayerVersion = 0x0100;  // major.minor of SoundLayer this unit was written for
constexpr int OutputRate = 44100;
}  // namespace

void Init_Audio() {
    const std::string src = "QVAudio, Init_Audio";
    if ((SL_GetVersion() >> 16) != ExpectedLayerVersion) {
        Log->Error("Audio: the sound layer has an unexpected version", src);
        AudioReady = false;
        return;
    }
    Log->Status("Audio: sound layer V1.0 loaded.", src);
    if (SL_IsStarted() || !SL_Init(OutputRate, TSLDevice::Default)) {
        Log->Error("Audio: Can't initialize device!", src);
        AudioReady = false;
        return;
    }
    Log->Status("Audio: Device initialized.", src);
    AudioReady = true;
}

void QVAudio::Finalize() {
    if (AudioReady) {
        SL_Free();
        Log->Status("Audio: Shutdown...", "QVAudio, Finalize");
    }
    AudioReady = false;
}

void QVAudioStart() { AudioReady = false; }

void QVAudioEnd() {
    QVAudio::Finalize();
    // Test mode clears AudioReady so that Finalize leaves the device alone and
    // writes nothing; the device is still closed here, quietly, so that its
    // thread never outlives the program's objects.
    if (SL_IsStarted()) SL_Free();
}
