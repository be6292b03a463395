// One music track: an MP3 stream or a tracker module of the sound layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SoundLayer.h"

class TMusic {
public:
    // Names ending in ".MP3" (any case) become looping streams (read in place
    // when uncompressed, else from Buffer); everything else is module music read
    // into Buffer. Failure (also a resource that cannot be found) leaves
    // fMusic 0 and logs "Audio: Loading <name> failed".
    explicit TMusic(const std::string& fileName);
    ~TMusic();
    TMusic(const TMusic&) = delete;
    TMusic& operator=(const TMusic&) = delete;

    void Play();  // from the start
    void Stop();
    void SetVolume(float volume);  // clamped to 0..1

    bool IsStream = false;        // true for ".MP3" files
    uint32_t fMusic = 0;          // HSTREAM or HMUSIC; 0 when loading failed
    std::vector<uint8_t> Buffer;  // the file bytes when they had to be read into memory
    int32_t BufferSize = -1;      // size of Buffer; -1 when read from the file in place
};
