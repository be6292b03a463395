// The decoders behind the sound layer: WAV files into PCM at load time, and the
// sources that the mixer pulls music from (tracker modules through libopenmpt,
// MP3 through libmpg123). Used by SoundLayer.cpp; public for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A WAV file decoded into signed 16-bit interleaved frames.
struct TPcmData {
    int Rate = 0;
    int Channels = 0;            // 1 or 2
    std::vector<int16_t> Frames; // Channels values per frame
    uint32_t FrameCount() const { return Channels ? static_cast<uint32_t>(Frames.size() / Channels) : 0; }
};

// Decodes a RIFF/WAVE file held in memory: PCM (also in a WAVE_FORMAT_EXTENSIBLE
// wrapper), 8 or 16 bits, mono or stereo, 1..384000 Hz. Any other or damaged
// data gives false with a short reason in error; nothing is read out of bounds
// (a data chunk longer than the file is cut to what is there).
bool DecodeWav(const uint8_t* data, size_t size, TPcmData& pcm, std::string& error);

// Where a stream's bytes come from: a memory block that the owner keeps alive,
// or a region of a file read with pread (the file stays open while the source lives).
class TByteRegion {
public:
    static std::unique_ptr<TByteRegion> FromMemory(const void* data, int64_t length);
    // length < 0: to the end of the file. nullptr when the file cannot be opened
    // or the region lies outside it.
    static std::unique_ptr<TByteRegion> FromFile(const std::string& fileName, int64_t offset, int64_t length);
    ~TByteRegion();
    TByteRegion(const TByteRegion&) = delete;
    TByteRegion& operator=(const TByteRegion&) = delete;

    // Reads up to count bytes at the current position; -1 on an I/O error.
    int64_t Read(void* buffer, int64_t count);
    // Like lseek; -1 when the target lies outside the region.
    int64_t Seek(int64_t offset, int whence);
    int64_t Length() const { return Len; }
    // The whole region (for samples, which are decoded at once).
    bool ReadAll(std::vector<uint8_t>& bytes);

private:
    TByteRegion() = default;
    const uint8_t* Mem = nullptr;
    int Fd = -1;
    int64_t Offset = 0, Len = 0, Pos = 0;
};

// A source of stereo float frames (-1..1) at the output rate, pulled by the mixer.
class TAudioSource {
public:
    virtual ~TAudioSource() = default;
    // Renders up to frames frames into out (2 floats per frame); returns the
    // number rendered. Fewer than asked means the end (a looping source only
    // ends when its data fails).
    virtual int Render(float* out, int frames) = 0;
    // Back to the start.
    virtual void Rewind() = 0;
    // Does the expensive part of opening, if it was put off, before the first
    // playback. Called on the program's thread while the mixer does not render
    // this source; a source that fails here renders nothing.
    virtual void Prepare() {}
};

// A tracker module (copied); nullptr and a reason when libopenmpt does not
// recognise its header. The module itself is parsed by Prepare (or the first
// Render), so loading songs that are never played costs only the copy.
std::unique_ptr<TAudioSource> CreateModuleSource(const void* data, size_t size, int outputRate, bool loop,
                                                 std::string& error);
// An MP3 read from the region; the first frames are decoded at once so that data
// which is not MPEG audio fails here (nullptr and a reason).
std::unique_ptr<TAudioSource> CreateMp3Source(std::unique_ptr<TByteRegion> region, int outputRate, bool loop,
                                              std::string& error);
