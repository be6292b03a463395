// Helpers shared by the fuzz targets: a private scratch folder for readers
// that take a file name, and the small input splitters the targets use.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

// A scratch folder of this process (on the RAM disk when there is one),
// created on first use and removed again when the process ends normally.
inline const std::string& FuzzScratchDir() {
    static const std::string dir = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string templ = base + "/pw-fuzz-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) std::abort();
        std::string made(buf.data());
        static std::string toRemove;
        toRemove = made;
        std::atexit([] {
            std::string cmd = "rm -rf '" + toRemove + "'";
            if (std::system(cmd.c_str()) != 0) {}
        });
        return made + "/";
    }();
    return dir;
}

// Writes the bytes to name inside the scratch folder; returns the full path.
inline std::string FuzzWriteFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchDir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// Deletes a file of the scratch folder (missing files are fine).
inline void FuzzRemoveFile(const std::string& name) { std::remove((FuzzScratchDir() + name).c_str()); }

// Reads the input front to back: single bytes and length-prefixed parts.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    // A part whose 16-bit length comes first (cut to what is left).
    std::vector<uint8_t> Part() {
        size_t n = Byte();
        n |= static_cast<size_t>(Byte()) << 8;
        if (n > Size - Pos) n = Size - Pos;
        std::vector<uint8_t> part(Data + Pos, Data + Pos + n);
        Pos += n;
        return part;
    }
    std::vector<uint8_t> Rest() {
        std::vector<uint8_t> rest(Data + Pos, Data + Size);
        Pos = Size;
        return rest;
    }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};
