// Helpers shared by the archive tests: a scratch folder per test, whole-file
// reads and writes, and the archive units started for the test's lifetime.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Compressor.h"
#include "Huffman.h"
#include "Stream.h"
#include "VEV4HighLevel.h"

using TBytes = std::vector<uint8_t>;

inline TBytes ReadFileBytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& name, const TBytes& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

inline void PutU32(TBytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutChunk(TBytes& b, const char* fourCC, const TBytes& body) {
    b.insert(b.end(), fourCC, fourCC + 4);
    PutU32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
}

// A named entry body: length byte, name, data.
inline TBytes NamedBody(const std::string& name, const TBytes& data) {
    TBytes b;
    b.reserve(1 + name.size() + data.size());
    b.push_back(static_cast<uint8_t>(name.size()));
    for (char c : name) b.push_back(static_cast<uint8_t>(c));
    for (uint8_t x : data) b.push_back(x);
    return b;
}

// "VEV4", header length, the given chunks, and the trailer.
inline TBytes MakeArchive(const TBytes& chunks) {
    TBytes b = Text("VEV4");
    PutU32(b, 0);
    b.insert(b.end(), chunks.begin(), chunks.end());
    b.insert(b.end(), {'E', 'N', 'D', 'S', 4, 0, 0, 0});
    const uint32_t total = static_cast<uint32_t>(b.size() + 4);
    PutU32(b, total);
    for (int i = 0; i < 4; ++i) b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((total - 8) >> (8 * i));
    return b;
}

// Data sets of varied character.
inline TBytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    TBytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

inline TBytes PictureRows(size_t width, size_t rows) {
    // 24-bit rows of smooth gradients with a few flat areas, like a tile picture.
    TBytes b;
    for (size_t y = 0; y < rows; ++y)
        for (size_t x = 0; x < width; ++x) {
            const bool flat = (x / 16 + y / 16) % 3 == 0;
            b.push_back(flat ? 40 : static_cast<uint8_t>(x * 2 + y));
            b.push_back(flat ? 40 : static_cast<uint8_t>(x + y * 3));
            b.push_back(flat ? 200 : static_cast<uint8_t>(128 + x / 4));
        }
    return b;
}

// A fresh folder per test, removed afterwards; the archive units run meanwhile.
class TArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        Dir = std::filesystem::current_path() / ("tmp_" + name);
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        CompressorUnitStart();
        MyZStreamUnitStart();
        HuffmanUnitStart();
        VEV4HighLevelUnitStart();
    }
    void TearDown() override {
        VEV4HighLevelUnitEnd();
        HuffmanUnitEnd();
        MyZStreamUnitEnd();
        CompressorUnitEnd();
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    std::filesystem::path Dir;
};
