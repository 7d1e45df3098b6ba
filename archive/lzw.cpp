// Placeholder until the codec lands.
#include "archive/lzw.h"

void lzwOpen(uint32_t, uint32_t) {}
void lzwRestartDecoder(uint32_t, uint32_t) {}
void lzwDecode(cStream*, cStream*, uint32_t) {}
void lzwEndMember() {}
void lzwClose() {}
void lzwOpenEncoder(uint32_t, uint32_t) {}
void lzwRestartEncoder(uint32_t, uint32_t) {}
void lzwEncode(cStream*, cStream*, uint32_t) {}
void lzwFlush() {}
void lzwFinish() {}
