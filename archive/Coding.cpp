#include "Coding.h"
std::unique_ptr<TMemoryStream> Interleave(TStream&, int) { return nullptr; }
std::unique_ptr<TMemoryStream> Deinterleave(TStream&, int) { return nullptr; }
std::unique_ptr<TMemoryStream> DeltaEncode(TStream&) { return nullptr; }
std::unique_ptr<TMemoryStream> DeltaDecode(TStream&) { return nullptr; }
std::unique_ptr<TMemoryStream> MTFEncode(TStream&) { return nullptr; }
std::unique_ptr<TMemoryStream> MTFDecode(TStream&) { return nullptr; }
