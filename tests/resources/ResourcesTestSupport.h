// Small helpers shared by the resources tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Stream.h"

// The stream is built over the text's bytes and its size, so no terminating zero is part of the
// stream.
inline std::unique_ptr<TMemoryStream> TextStream(const std::string& text) {
    return std::make_unique<TMemoryStream>(text.data(), text.size());
}

// Parent folders are made first so a path such as "maps/001.mpp" can be written into a fresh
// working folder; trunc replaces whatever the file held before.
inline void WriteTestFile(const std::string& path, const std::string& bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Converts the bytes from ReadAll one for one into a string, so CR and LF pass through unchanged.
inline std::string ReadAllText(TStream& s) {
    const auto bytes = s.ReadAll();
    return std::string(bytes.begin(), bytes.end());
}
