// Helpers shared by the progress tests: a scratch folder per test, whole-file
// reads and writes, a builder for registry file bytes and VEV4-layout fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Compressor.h"
#include "Stream.h"
#include "VEV4MidLevel.h"

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

inline TBytes ReadFileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& name, const TBytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian field builder for hand-made registry files.
struct TBytesBuilder {
    TBytes Out;
    TBytesBuilder& Raw(const std::string& s) {
        Out.insert(Out.end(), s.begin(), s.end());
        return *this;
    }
    TBytesBuilder& Bytes(const TBytes& b) {
        Out.insert(Out.end(), b.begin(), b.end());
        return *this;
    }
    TBytesBuilder& U16(uint16_t v) {
        Out.push_back(uint8_t(v));
        Out.push_back(uint8_t(v >> 8));
        return *this;
    }
    TBytesBuilder& I32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) Out.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    TBytesBuilder& Text(const std::string& s) { return U16(static_cast<uint16_t>(s.size())).Raw(s); }
};

// Writes an archive in the older registry layout: each entry's bytes under its
// name, the ones listed in compressed stored with zlib, the others as they are.
inline void WriteVEV4Registry(const std::string& fileName, const std::map<std::string, TBytes>& entries,
                              const std::vector<std::string>& compressed = {}) {
    std::filesystem::remove(fileName);
    TMAD4MidLevel archive(TMAD4Flavour::Repack);
    archive.Mount(fileName, false);
    ASSERT_TRUE(archive.Mounted);
    for (const auto& [name, bytes] : entries) {
        TMemoryStream data(bytes);
        const bool zlib = std::find(compressed.begin(), compressed.end(), name) != compressed.end();
        ASSERT_GE(archive.Add(name, data, MakeMethod(0, 0, zlib ? 1 : 0)), 0) << name;
    }
    archive.Unmount();
}

// Each test works in a fresh folder of its own under the scratch folder, so
// tests running side by side never share a file. The compressor is started
// because VEV4 entries may be compressed.
class TProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        Folder = fs::current_path() / name;
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        CompressorUnitStart();
    }
    void TearDown() override { CompressorUnitEnd(); }

    std::string Path(const std::string& name) const { return (Folder / name).string(); }

    fs::path Folder;
};
