// What the map generator prints: any bytes as its standard output (the line of
// its first map) and as each of its standard error lines (progress).
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "MapgenOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto line = ParseMapgenMapLine(text)) {
        if (line->Name.contains('\n') || line->Figures.contains('\n')) std::abort();
    }
    for (const QString& l : text.split('\n')) {
        if (const auto p = ParseMapgenProgress(l)) {
            if (p->Seconds < -1 || p->Text.contains('\n')) std::abort();
        }
    }
    return 0;
}
