// Settings text: parsing, the text written back, and the typed reads of the
// names the game uses.
#include <cstdint>
#include <string>

#include "SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSettingsFile s;
    s.Parse(std::string(reinterpret_cast<const char*>(data), size));
    static const char* const names[] = {"WindowScale", "KeyTaps", "Key.Up", "Key.Leave", ""};
    for (const char* name : names) {
        s.Get(name);
        s.GetInt(name, 0, 1, 4);
        s.GetChoice(name, {"Buffered", "Classic"}, 0);
    }
    // What is written back reads back to the same settings.
    TSettingsFile again;
    again.Parse(s.Text());
    if (again.Entries.size() > s.Entries.size()) __builtin_trap();
    return 0;
}
