// One sound effect: a sample of the sound layer, loaded from a resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SoundLayer.h"

class TWave {
public:
    // Loads the sample: an uncompressed resource is read by the sound layer in
    // place (file name, offset, length as the stream opener reports them); a
    // compressed one is read whole into Buffer first. Failure leaves fWave 0
    // and logs "Audio: Loading <name> failed".
    TWave(const std::string& fileName, bool looped, int max);
    ~TWave();
    TWave(const TWave&) = delete;
    TWave& operator=(const TWave&) = delete;

    // Starts one playback on a new channel (or the oldest one when all are busy).
    void Play();
    // The sample's defaults for playbacks started afterwards.
    void SetVolume(float volume);  // 0..1
    void SetPan(float pan);        // -1..1
    void SetFrequency(int frequency);

    HSAMPLE fWave = 0;              // 0 when loading failed
    std::vector<uint8_t> Buffer;    // the file bytes when they had to be read into memory
    int32_t BufferSize = -1;        // size of Buffer; -1 when loaded from a file
};
