// Recovery of damaged packs: any bytes give a pack that the writer can save
// and the editor's reader opens again with the same maps, and a report that
// fits the maps found.
#include <cstdint>
#include <cstdlib>

#include "PackReader.h"
#include "PackRecovery.h"
#include "PackWriter.h"
#include "Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPackRecovery r = RecoverPack(data, size);
    const TMapPack& pack = r.Pack;
    if (r.MapsFound < 0 || r.MapsFound > MaxMapsInPack) std::abort();
    if (r.MapsFound == 0) return 0;
    const size_t maps = static_cast<size_t>(r.MapsFound);
    if (pack.Maps.size() != maps || pack.MapList.size() != maps || pack.Notes.size() != maps) std::abort();
    TMemoryStream image(BuildPackImage(pack));
    TMapPack back;
    if (!ReadPack(image, back).Success || back.Maps != pack.Maps || back.OtherEntries != pack.OtherEntries)
        std::abort();
    return 0;
}
