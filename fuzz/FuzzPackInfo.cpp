// The pack list's look into a pack file: the archive is mounted and the
// name and author are read from its "info" entry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "MapPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzWriteFile("info.pw", data, size);
    std::string name, author;
    const bool read = ReadPackInfo(path, name, author);
    if (!read && (!name.empty() || !author.empty())) std::abort();
    return 0;
}
