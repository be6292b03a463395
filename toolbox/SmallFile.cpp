/*
 * Reads the file in 4096-byte blocks and stops once the text passes maxSize, so a huge file never
 * reaches memory whole.
 */
#include "SmallFile.h"

#include <fstream>

TSmallFileRead ReadSmallFile(const std::string& fileName, size_t maxSize, std::string& text) {
    text.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return TSmallFileRead::Missing;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > maxSize) return TSmallFileRead::TooLarge;
    }
    return in.bad() ? TSmallFileRead::Failed : TSmallFileRead::Read;
}
