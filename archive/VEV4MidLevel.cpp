#include "VEV4MidLevel.h"
TMAD4MidLevel::TMAD4MidLevel(TMAD4Flavour flavour) : TMAD4LowLevel(flavour) {}
TMAD4MidLevel::~TMAD4MidLevel() = default;
void TMAD4MidLevel::Mount(const std::string&, bool) {}
void TMAD4MidLevel::Unmount() {}
int TMAD4MidLevel::IndexOf(const std::string&) const { return -1; }
int TMAD4MidLevel::IndexOfChunkStart(int32_t) const { return -1; }
const TMAD4FileData* TMAD4MidLevel::GetEntry(int) const { return nullptr; }
std::unique_ptr<TStream> TMAD4MidLevel::Open(const std::string&) { return nullptr; }
void TMAD4MidLevel::GetFileInfo(std::string&, int32_t& position, bool&, int32_t&) { position = -1; }
int32_t TMAD4MidLevel::Add(const std::string&, TStream&, uint32_t) { return -1; }
bool TMAD4MidLevel::Delete(const std::string&, bool) { return false; }
std::vector<std::string> TMAD4MidLevel::ListFiles() const { return {}; }
void TMAD4MidLevel::BuildDirectory() {}
uint32_t TMAD4MidLevel::ChunkTypeOf(const TMAD4FileData&) const { return 0; }
