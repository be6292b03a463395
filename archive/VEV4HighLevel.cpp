#include "VEV4HighLevel.h"
TMAD4HighLevel* Volumes = nullptr;
void TMAD4HighLevel::Mount(const std::string&, int32_t, bool) {}
void TMAD4HighLevel::Unmount(const std::string&) {}
int TMAD4HighLevel::IndexOfVolume(const std::string&) const { return -1; }
std::unique_ptr<TStream> TMAD4HighLevel::Open(const std::string&) { return nullptr; }
bool TMAD4HighLevel::IsExists(const std::string&) { return false; }
void TMAD4HighLevel::GetFileInfo(std::string&, int32_t&, bool&, int32_t&) {}
void TMAD4HighLevel::ListVolumes() {}
std::string TMAD4HighLevel::NormalizeName(const std::string& n) { return n; }
void VEV4HighLevelUnitStart() { Volumes = new TMAD4HighLevel(); }
void VEV4HighLevelUnitEnd() { delete Volumes; Volumes = nullptr; }
