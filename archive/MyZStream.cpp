#include "Compressor.h"
void ZCompress(TStream&, TStream&, int64_t) {}
void ZDecompress(TStream&, TStream&) {}
std::vector<uint8_t> ZCompress(const std::vector<uint8_t>&) { return {}; }
std::vector<uint8_t> ZDecompress(const std::vector<uint8_t>&) { return {}; }
void MyZStreamUnitStart() {}
void MyZStreamUnitEnd() {}
