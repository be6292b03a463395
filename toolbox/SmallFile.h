// SmallFile: reading a whole small text file (settings, histories) with a cap
// on its size, so that a huge or endless file is never read in full.
#pragma once

#include <cstddef>
#include <string>

// Missing when the file cannot be opened, TooLarge when it holds more than
// maxSize bytes, Failed on a read error; text then holds no more than
// maxSize + 4096 bytes of it.
enum class TSmallFileRead { Read, Missing, TooLarge, Failed };
TSmallFileRead ReadSmallFile(const std::string& fileName, size_t maxSize, std::string& text);
