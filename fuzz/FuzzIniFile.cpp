// INI text: parsing, then every section and list item read back, and the
// typed reads of a few keys (conversion errors are the expected outcome).
#include <cstdint>
#include <string>

#include "IniFile.h"
#include "Stream.h"
#include "Toolbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream stream(data, size);
    const TIniFile ini(stream);
    static const char* const keys[] = {"Type", "File", "Color", "Size", "Name", "Item", ""};
    for (int s = 0; s < ini.SectionCount(); ++s) {
        const std::string section = ini.SectionName(s);
        if (ini.SectionKind(section) == stList) {
            const int n = ini.ListItemCount(section);
            for (int i = -1; i <= n; ++i) ini.ReadListItem(section, i);
        }
        for (const char* key : keys) {
            ini.ReadString(section, key, "default");
            ini.ReadBool(section, key, false);
            try {
                ini.ReadInteger(section, key, 0);
            } catch (const EConvertError&) {
            }
            try {
                ini.ReadRGB(section, key, 1, 2, 3);
            } catch (const EConvertError&) {
            }
        }
    }
    return 0;
}
