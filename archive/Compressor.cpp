#include "Compressor.h"
TCompressor* Compressor = nullptr;
std::string MethodNameOf(uint32_t) { return "None"; }
std::unique_ptr<TMemoryStream> TCompressor::Compress(TStream&, uint32_t, uint32_t) { return std::make_unique<TMemoryStream>(); }
std::vector<uint8_t> TCompressor::Compress(const std::vector<uint8_t>&, uint32_t, uint32_t) { return {}; }
std::unique_ptr<TMemoryStream> TCompressor::Decompress(TStream&) { return std::make_unique<TMemoryStream>(); }
std::vector<uint8_t> TCompressor::Decompress(const std::vector<uint8_t>&) { return {}; }
void CompressorUnitStart() { Compressor = new TCompressor(); }
void CompressorUnitEnd() { delete Compressor; Compressor = nullptr; }
