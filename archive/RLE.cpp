#include "RLE.h"
int64_t RLEEncode(TStream&, TStream&, int64_t) { return 0; }
void RLEDecode(TStream&, TStream&) {}
