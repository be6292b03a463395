// Fixtures the audio tests make themselves: WAV files, a tiny ProTracker module,
// the checked-in MP3 tone, and helpers that run the mixer and measure what it wrote.
#pragma once

#include <gtest/gtest.h>

#include "TestBytes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SoundLayer.h"

inline void PutTag(TBytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A PCM WAV file. values holds the samples as signed 16-bit numbers (interleaved
// for stereo); 8-bit files store them as value/256 + 128.
inline TBytes MakeWav(int rate, int channels, int bits, const std::vector<int16_t>& values) {
    TBytes data;
    for (int16_t v : values) {
        if (bits == 8)
            data.push_back(static_cast<uint8_t>(v / 256 + 128));
        else
            Put16(data, static_cast<uint16_t>(v));
    }
    TBytes b;
    PutTag(b, "RIFF");
    Put32(b, static_cast<uint32_t>(36 + data.size()));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint32_t>(channels * bits / 8));
    Put16(b, static_cast<uint32_t>(bits));
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A mono 16-bit WAV holding frames copies of one value: the mixer's output then
// shows the gains directly.
inline TBytes MakeDcWav(int rate, int frames, int16_t value) {
    return MakeWav(rate, 1, 16, std::vector<int16_t>(static_cast<size_t>(frames), value));
}

// A four-channel ProTracker module: one looped square-wave sample and one
// pattern that plays it on channel 1 at row 0.
inline TBytes MakeMod() {
    TBytes b(20, 0);
    const char* title = "pw test";
    std::copy(title, title + 7, b.begin());
    const int sampleBytes = 32;
    for (int s = 0; s < 31; ++s) {
        TBytes h(30, 0);
        if (s == 0) {
            h[22] = 0;
            h[23] = sampleBytes / 2;  // length in words, big-endian
            h[25] = 64;               // volume
            h[26] = 0;
            h[27] = 0;                // repeat start
            h[28] = 0;
            h[29] = sampleBytes / 2;  // repeat length
        }
        b.insert(b.end(), h.begin(), h.end());
    }
    b.push_back(1);    // song length
    b.push_back(127);  // restart byte
    TBytes orders(128, 0);
    b.insert(b.end(), orders.begin(), orders.end());
    PutTag(b, "M.K.");
    TBytes pattern(64 * 4 * 4, 0);
    const int period = 428, sample = 1;
    pattern[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
    pattern[1] = static_cast<uint8_t>(period & 0xFF);
    pattern[2] = static_cast<uint8_t>((sample & 0x0F) << 4);
    b.insert(b.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < sampleBytes; ++i) b.push_back(static_cast<uint8_t>(i < sampleBytes / 2 ? 100 : -100));
    return b;
}

// tests/audio/fixtures/tone.mp3: half a second of 440 Hz, mono, made by
// fixtures/make_tone_mp3.sh from our own sine.
inline TBytes ToneMp3() {
    const char* src = std::getenv("PW_SOURCE_DIR");
    std::ifstream f(std::string(src ? src : ".") + "/tests/audio/fixtures/tone.mp3", std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const TBytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Runs the mixer for frames stereo frames.
inline std::vector<int16_t> MixFrames(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    SL_Mix(out.data(), frames);
    return out;
}

// Root mean square of one side (0 left, 1 right) or both (-1).
inline double Rms(const std::vector<int16_t>& pcm, int side = -1) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (side >= 0 && static_cast<int>(i % 2) != side) continue;
        sum += static_cast<double>(pcm[i]) * pcm[i];
        ++n;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

// The layer started without a device; tests drive SL_Mix themselves.
class TMixerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SL_Init(44100, TSLDevice::NoSound)); }
    void TearDown() override { SL_Free(); }
};
