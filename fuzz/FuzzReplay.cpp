// Replay files: reading, and a read replay written and read again the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TReplay replay;
    std::string error;
    if (!ParseReplay(text, replay, error)) return 0;
    // Header values with line breaks cannot be written back as they are.
    for (const std::string* v : {&replay.Pack, &replay.Player, &replay.Date})
        if (v->find_first_of("\r\n") != std::string::npos) return 0;
    TReplay again;
    if (!ParseReplay(FormatReplay(replay), again, error)) std::abort();
    if (again.Keys != replay.Keys || again.Hash != replay.Hash || again.Player != replay.Player) std::abort();
    return 0;
}
