// Widget setup strings: the first byte picks the widget kind, the rest is the
// text; every stored value is read back afterwards.
#include <cstdint>
#include <string>

#include "SetupCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kinds[] = {"EditBox", "ListBox", "Menu", "ScrollBox", "Button", "Unknown"};
    const std::string kind = kinds[data[0] % 6];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TSetupCommandHandler handler;
    try {
        handler.Parse(kind, "W", text);
    } catch (const ESetupCommandError&) {
    } catch (const EConvertError&) {
    }
    for (int i = 0; i < handler.Count(); ++i) {
        const std::string& entry = handler.EntryName(i);
        const std::string key = entry.substr(entry.find('.') + 1);
        handler.GetValue("W", key);
        handler.GetValues("W", key);
        handler.Exists("W", key);
    }
    handler.Clear("W");
    return 0;
}
