// The stream opener: every resource of the game is opened by name through one
// global object. A name is looked up as a file, then under the Data folder
// beside the executable, then in the mounted VEV4 volumes; ".ZL" files are
// inflated on the way. Recently opened resources can be kept in a small
// least-recently-used memory cache.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Stream.h"

// Raised by OpenStream when a resource is found nowhere; the message is
// "OpenStream failed: " followed by the name asked for.
class EStreamOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a resource's bytes lie, without reading them.
struct TQVFileInfo {
    std::string FileName;     // the file holding the bytes; empty when not found
    int32_t Position = -1;    // offset of the first byte in FileName; -1 when not found
    int32_t Size = -1;        // number of bytes; -1 when not found
    bool Compressed = false;  // a ".ZL" file or a "COMP" archive entry
};

// One cached resource: its normalised name and a full copy of its bytes.
struct TQVCacheItem {
    std::string Name;
    std::unique_ptr<TMemoryStream> Stream;
};

class TQVStreamOpener {
public:
    // The cache holds at most this many resources.
    static constexpr int MaxCacheItems = 65;

    // baseDir is the Data folder with its trailing separator; empty means
    // ExecutableFolder() + "Data/".
    explicit TQVStreamOpener(const std::string& baseDir = "");
    ~TQVStreamOpener();
    TQVStreamOpener(const TQVStreamOpener&) = delete;
    TQVStreamOpener& operator=(const TQVStreamOpener&) = delete;

    // A new readable stream positioned at 0, owned by the caller. Raises
    // EStreamOpenError when the resource is found nowhere; a corrupt file or
    // archive entry raises the error of the layer that reads it.
    std::unique_ptr<TStream> OpenStream(const std::string& name);
    // Where the bytes of the resource lie; Position and Size are -1 when it
    // is found nowhere. Never raises for a missing resource.
    TQVFileInfo GetFileInfo(const std::string& name);

    // The name as the cache and the archives know it: a name starting with
    // two backslashes stays as it is, one leading backslash is dropped,
    // otherwise every leading "..\" (or "../") is removed.
    static std::string NormaliseName(const std::string& name);

    const std::string& BaseDir() const { return FBaseDir; }
    // Switches the cache lookups and additions of OpenStream on or off.
    bool CacheEnabled = true;

    // Cache inspection (diagnostics and tests).
    int CacheCount() const { return static_cast<int>(Cache.size()); }
    bool IsCached(const std::string& name) const;

private:
    std::unique_ptr<TStream> OpenFromDisk(const std::string& fileName, const std::string& zlTestName);
    void AddToCache(const std::string& name, TStream& stream);

    std::string FBaseDir;
    std::vector<TQVCacheItem> Cache;  // first item = least recently used
};

// The global opener, created by QVStreamUnitStart (base folder Data/ beside
// the executable) and freed by QVStreamUnitEnd.
extern TQVStreamOpener* StreamOpener;
void QVStreamUnitStart();
void QVStreamUnitEnd();

// Inflates a whole zlib-compressed file into a new memory stream at position 0.
std::unique_ptr<TMemoryStream> OpenZLStream(const std::string& fileName);

// The name as the file system wants it: "\" separators become "/".
std::string DiskFileName(const std::string& name);
