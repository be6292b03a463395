// QVStream: the stream opener through which every resource is opened by name.
#include "QVStream.h"

#include <algorithm>
#include <climits>

#include "Compressor.h"
#include "Logger.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"

// The global opener. It is null until QVStreamUnitStart runs and null again after QVStreamUnitEnd.
TQVStreamOpener* StreamOpener = nullptr;

namespace {
// The source tag passed to every log call of the opener, including those from GetFileInfo.
const char* const Src = "QVStream, TQVStreamOpener.OpenStream";

// Names ending in ".ZL" (any case) are zlib-compressed files.
bool IsZLName(const std::string& name) { return name.size() > 3 && UpperCase(name.substr(name.size() - 3)) == ".ZL"; }

// An empty name is refused before the disk is asked. The test uses the "/"-separated form of the
// name.
bool IsFile(const std::string& name) { return !name.empty() && FileExists(DiskFileName(name)); }

// The copy is left at position 0, so it can be read at once, whether it is stored as a cache item
// or handed out on a cache hit.
std::unique_ptr<TMemoryStream> CopyOf(TStream& source) {
    auto copy = std::make_unique<TMemoryStream>();
    copy->CopyFrom(source, 0);
    copy->SetPosition(0);
    return copy;
}
}  // namespace

std::string DiskFileName(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

TQVStreamOpener::TQVStreamOpener(const std::string& baseDir)
    : FBaseDir(baseDir.empty() ? ExecutableFolder() + "Data/" : baseDir) {}

TQVStreamOpener::~TQVStreamOpener() = default;

// Only leading parent steps are removed: "..\..\gfx\a.png" becomes "gfx\a.png" and "\maps\b.ini"
// becomes "maps\b.ini", but a "..\" later in the name stays.
std::string TQVStreamOpener::NormaliseName(const std::string& name) {
    if (name.compare(0, 2, "\\\\") == 0) return name;
    if (name.compare(0, 1, "\\") == 0) return name.substr(1);
    size_t i = 0;
    while (name.compare(i, 3, "..\\") == 0 || name.compare(i, 3, "../") == 0) i += 3;
    return name.substr(i);
}

bool TQVStreamOpener::IsCached(const std::string& name) const {
    const std::string r = NormaliseName(name);
    return std::any_of(Cache.begin(), Cache.end(), [&](const TQVCacheItem& c) { return SameText(c.Name, r); });
}

std::unique_ptr<TStream> TQVStreamOpener::OpenFromDisk(const std::string& fileName, const std::string& zlTestName) {
    if (IsZLName(zlTestName)) return OpenZLStream(fileName);
    return std::make_unique<TFileStream>(DiskFileName(fileName), TFileStream::TMode::OpenRead);
}

// When the cache already holds 65 items, the least recently used one is dropped before the new one
// goes to the end, so the count never exceeds MaxCacheItems.
void TQVStreamOpener::AddToCache(const std::string& name, TStream& stream) {
    // The first item is the least recently used one.
    if (Cache.size() >= static_cast<size_t>(MaxCacheItems)) Cache.erase(Cache.begin());
    Cache.push_back({name, CopyOf(stream)});
    // Copying moved the source to its end; rewinding it lets the caller read it from the start.
    stream.SetPosition(0);
}

std::unique_ptr<TStream> TQVStreamOpener::OpenStream(const std::string& name) {
    const std::string r = NormaliseName(name);
    Log->Debug("OpenStream('" + name + "')", Src);

    if (CacheEnabled) {
        Log->Debug("Check in cache (" + r + ")", Src);
        const auto hit =
            std::find_if(Cache.begin(), Cache.end(), [&](const TQVCacheItem& c) { return SameText(c.Name, r); });
        // Each hit returns a fresh copy, so callers never share a stream with the cache or with
        // each other.
        if (hit != Cache.end()) {
            auto copy = CopyOf(*hit->Stream);
            // Most recently used goes to the end.
            std::rotate(hit, hit + 1, Cache.end());
            return copy;
        }
    }

    std::unique_ptr<TStream> result;
    Log->Debug("Check on disk (" + name + ")", Src);
    // The name as given is tried first, and its own ending decides whether it is inflated.
    if (IsFile(name)) result = OpenFromDisk(name, name);

    if (!result) {
        // The base folder is joined with the normalised name, so "..\gfx\a.png" is looked for as
        // FBaseDir + "gfx\a.png", and the ".ZL" test uses that normalised name.
        const std::string inBase = FBaseDir + r;
        Log->Debug("Check on disk - Base dir (" + inBase + ")", Src);
        if (IsFile(inBase)) result = OpenFromDisk(inBase, r);
    }

    if (!result) {
        Log->Debug("Check in VEV4 (" + r + ")", Src);
        // An entry that exists but cannot be opened (a version entry, a
        // dangling link) counts as not found.
        if (Volumes && Volumes->IsExists(r)) result = Volumes->Open(r);
    }

    if (!result) {
        Log->Error("Openstream failed: " + name, Src);
        throw EStreamOpenError("OpenStream failed: " + name);
    }

    // The stream is cached under the normalised name, so "..\a.ini" and "a.ini" share one item.
    // Lookups ignore letter case through SameText.
    if (CacheEnabled) AddToCache(r, *result);
    // Streams from the disk and the archives are rewound here as well, so every path returns
    // position 0.
    result->SetPosition(0);
    return result;
}

TQVFileInfo TQVStreamOpener::GetFileInfo(const std::string& name) {
    const std::string r = NormaliseName(name);
    TQVFileInfo info;
    auto onDisk = [&](const std::string& fileName, const std::string& zlTestName) {
        const long long size = FileSizeOf(DiskFileName(fileName));
        info.FileName = fileName;
        info.Position = 0;
        // For example, a file of 3 GB reports 2147483647, and a negative size result reports -1.
        info.Size = static_cast<int32_t>(std::clamp<long long>(size, -1, INT32_MAX));
        info.Compressed = IsZLName(zlTestName);
        return info;
    };

    Log->Debug("GetFileInfo('" + name + "')", Src);
    Log->Debug("Check on disk (" + name + ")", Src);
    if (IsFile(name)) return onDisk(name, name);

    const std::string inBase = FBaseDir + r;
    Log->Debug("Check on disk - Base dir (" + inBase + ")", Src);
    if (IsFile(inBase)) return onDisk(inBase, r);

    Log->Debug("Check in VEV4 (" + r + ")", Src);
    if (Volumes && Volumes->IsExists(r)) {
        // fileName goes in as the archive name and comes back as the file that holds the entry's
        // bytes.
        std::string fileName = r;
        int32_t position = -1, size = -1;
        bool compressed = false;
        Volumes->GetFileInfo(fileName, position, compressed, size);
        // An entry whose bytes cannot be located is reported as missing.
        if (position >= 0) {
            info.FileName = fileName;
            info.Position = position;
            info.Size = size;
            info.Compressed = compressed;
        }
    }
    // When nothing is found, info keeps its defaults: empty FileName, and Position and Size of -1.
    return info;
}

std::unique_ptr<TMemoryStream> OpenZLStream(const std::string& fileName) {
    Log->Debug("Decompressing .ZL file", "QVStream, OpenZLStream");
    TFileStream file(DiskFileName(fileName), TFileStream::TMode::OpenRead);
    auto result = std::make_unique<TMemoryStream>();
    // The whole file is inflated into memory here, so the returned stream holds the complete
    // content.
    ZDecompress(file, *result);
    result->SetPosition(0);
    return result;
}

void QVStreamUnitStart() {
    // Any earlier opener is freed first, so starting the unit twice does not leave two openers;
    // the old cache is lost.
    QVStreamUnitEnd();
    StreamOpener = new TQVStreamOpener();
}

void QVStreamUnitEnd() {
    delete StreamOpener;
    StreamOpener = nullptr;
}
