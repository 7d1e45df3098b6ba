// The variable-width LZW code of compressed members: one process-wide codec.
//
// The code: codes are written least significant bit first into bytes filled
// from bit 7 down. Codes 0..alphabetSize-1 are single bytes, then dictionary
// entries in the order they were made; maxCodes is the reset code. Code k of an
// epoch (the stream's start, or the code after a reset) is bitlength(255 + k)
// bits wide with an alphabet of 256. After the last code come 7 zero bits.
//
// Every operation acts on the single codec: one dictionary and one bit buffer
// shared by the decoding and encoding operations. Nothing is reported; the
// streams' status is the only sign of trouble.
#pragma once
#include <cstdint>

#include "core/stream.h"

// Allocates the tables and restarts the decoder. Start-up calls it once with
// 16383 and 256. The codec works on bytes: alphabetSize is taken as 256 (no
// other value is used), and maxCodes is held to 257..65535.
void lzwOpen(uint32_t maxCodes, uint32_t alphabetSize);
// A fresh dictionary of single bytes, an empty bit reader and no code read yet.
// Called before every compressed member; the tables are reused (and allocated
// when the codec holds none).
void lzwRestartDecoder(uint32_t maxCodes, uint32_t alphabetSize);
// Produces exactly count bytes on output from the code stream on input. A
// string cut by count goes on in the next call. Reads no further than the code
// that supplies the last byte: input's position and status afterwards are those
// of one-byte reads. Input that ends early leaves its last byte in the bit
// buffer, and decoding goes on with it until count bytes are out.
void lzwDecode(cStream* input, cStream* output, uint32_t count);
void lzwEndMember();
// Frees the tables.
void lzwClose();
void lzwOpenEncoder(uint32_t maxCodes, uint32_t alphabetSize);
void lzwRestartEncoder(uint32_t maxCodes, uint32_t alphabetSize);
// Reads count bytes from input and writes the codes to output; every completed
// byte is written before the call returns. May be called again to feed more of
// the same stream.
void lzwEncode(cStream* input, cStream* output, uint32_t count);
// Writes the pending code and 7 zero bits to the stream of the last lzwEncode.
void lzwFlush();
// lzwFlush, then frees the tables.
void lzwFinish();

// The most bytes a code stream of dataBytes bytes can decode to with the
// dictionary of kelmo.dat (16383 codes, alphabet 256), counting only the codes
// the bytes hold (not the repeats of the last byte after an early end). Code k
// of an epoch yields at most k bytes and no code more than 16128.
uint64_t lzwMaxDecodedSize(uint64_t dataBytes);
