// The players' history text: parsing, the lookups the game makes, and the
// text written back.
#include <cstdint>
#include <string>

#include "PlayerHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPlayerHistory h;
    h.Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& block : h.Players) {
        h.LastPack(block.Player);
        for (int map : {0, 1, 1023, 5000}) h.Tried(block.Player, "Main.pw", map);
    }
    // What is written back reads back to the same text.
    TPlayerHistory again;
    again.Parse(h.Text());
    if (again.Text() != h.Text()) __builtin_trap();
    return 0;
}
