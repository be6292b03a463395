// The editor's pack readers: every input goes through both the VEV4 reader and
// the older "QVANTOR" reader; afterwards the pack must normalise to matching
// map list and cell blocks.
#include <cstdint>
#include <cstdlib>

#include "PackModel.h"
#include "PackReader.h"
#include "Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int reader = 0; reader < 2; ++reader) {
        TMemoryStream stream(data, size);
        TMapPack pack = TMapPack::NewPack();
        if (reader == 0)
            ReadPack(stream, pack);
        else
            ReadOldPack(stream, pack);
        pack.Normalize();
        if (pack.Maps.empty() || pack.Maps.size() != pack.MapList.size()) std::abort();
    }
    return 0;
}
