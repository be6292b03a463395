#include "QVStream.h"

TQVStreamOpener* StreamOpener = nullptr;
TQVStreamOpener::TQVStreamOpener(const std::string& baseDir) : FBaseDir(baseDir) {}
TQVStreamOpener::~TQVStreamOpener() = default;
std::unique_ptr<TStream> TQVStreamOpener::OpenStream(const std::string& name) {
    throw EStreamOpenError("OpenStream failed: " + name);
}
TQVFileInfo TQVStreamOpener::GetFileInfo(const std::string&) { return {}; }
std::string TQVStreamOpener::NormaliseName(const std::string& name) { return name; }
bool TQVStreamOpener::IsCached(const std::string&) const { return false; }
void QVStreamUnitStart() { StreamOpener = new TQVStreamOpener(); }
void QVStreamUnitEnd() { delete StreamOpener; StreamOpener = nullptr; }
std::unique_ptr<TMemoryStream> OpenZLStream(const std::string&) { return std::make_unique<TMemoryStream>(); }
std::string DiskFileName(const std::string& name) { return name; }
