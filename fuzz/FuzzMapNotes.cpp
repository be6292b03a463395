// The per-map notes reader: any bytes give notes whose written form reads back
// to the same notes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MapNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TMapNotes notes = ParseMapNotes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!notes.Hint.empty() && !IsValidHint(notes.Hint)) std::abort();
    std::string keys;
    if (!ParseSolutionKeys(notes.Solution, keys) || keys != notes.Solution) std::abort();
    if (ParseMapNotes(FormatMapNotes(notes)) != notes) std::abort();
    return 0;
}
