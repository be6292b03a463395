#include "VEV4LowLevel.h"
std::string FourCCText(uint32_t) { return {}; }
TMAD4LowLevel::TMAD4LowLevel(TMAD4Flavour flavour) : Flavour(flavour) {}
TMAD4LowLevel::~TMAD4LowLevel() = default;
void TMAD4LowLevel::Mount(const std::string&, bool) {}
void TMAD4LowLevel::Unmount() {}
int32_t TMAD4LowLevel::Add(uint32_t, TStream&) { return -1; }
int32_t TMAD4LowLevel::Add(uint32_t, const void*, int32_t) { return -1; }
TMAD4ChunkData TMAD4LowLevel::ReadChunkData(int64_t) { return {}; }
void TMAD4LowLevel::WriteTrailer() {}
void TMAD4LowLevel::WriteNull(int32_t, int32_t) {}
void TMAD4LowLevel::CombineNulls() {}
void TMAD4LowLevel::DeleteChunk(int32_t) {}
std::unique_ptr<TStream> TMAD4LowLevel::OpenChunk(int32_t, int32_t&) { return nullptr; }
int TMAD4LowLevel::IndexOfStart(int32_t) const { return -1; }
const TMAD4ChunkData* TMAD4LowLevel::GetChunk(int) const { return nullptr; }
void TMAD4LowLevel::AppendTrailer() {}
void TMAD4LowLevel::WriteHeaderLength() {}
void TMAD4LowLevel::CloseArchive() {}
void VEV4LowLevelUnitStart() {}
void VEV4LowLevelUnitEnd() {}
