// The variable-width LZW code of compressed members: one process-wide codec.
#pragma once
#include <cstdint>

#include "core/stream.h"

void lzwOpen(uint32_t maxCodes, uint32_t alphabetSize);
void lzwRestartDecoder(uint32_t maxCodes, uint32_t alphabetSize);
// Produces exactly count bytes on output from the code stream on input.
void lzwDecode(cStream* input, cStream* output, uint32_t count);
void lzwEndMember();
void lzwClose();
void lzwOpenEncoder(uint32_t maxCodes, uint32_t alphabetSize);
void lzwRestartEncoder(uint32_t maxCodes, uint32_t alphabetSize);
void lzwEncode(cStream* input, cStream* output, uint32_t count);
void lzwFlush();
void lzwFinish();
