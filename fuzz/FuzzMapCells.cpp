// Map cells from the clipboard: any bytes as the private form and as plain
// text. What is read fits the map, and its own forms read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "CellStamp.h"

namespace {
void CheckStamp(const TStamp& s) {
    if (s.Width < 1 || s.Width > MapColumns || s.Height < 1 || s.Height > MapRows) std::abort();
    if (s.Blocks.size() != static_cast<size_t>(s.Width * s.Height)) std::abort();
    if (StampFromBytes(StampBytes(s)) != s) std::abort();
    const TMapCells placed = Stamped(TMapCells{}, s, {MapColumns - s.Width / 2, -1});
    (void)placed;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto s = StampFromBytes(bytes)) CheckStamp(*s);
    if (const auto s = StampFromText(bytes)) {
        CheckStamp(*s);
        if (StampFromText(StampText(*s)) != s) std::abort();
    }
    return 0;
}
