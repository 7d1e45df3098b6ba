// The variable-width LZW code of compressed members: one process-wide codec.
//
// The code: codes are written least significant bit first into bytes filled
// from bit 7 down. Codes 0..alphabetSize-1 are single bytes, then dictionary
// entries in the order they were made; maxCodes is the reset code. Code k of an
// epoch (the stream's start, or the code after a reset) is bitlength(255 + k)
// bits wide with an alphabet of 256. After the last code come 7 zero bits.
//
// Rules for every call here:
//  - There is one codec: one dictionary and one bit buffer, shared by the
//    decoding and the encoding calls. One stream is decoded or encoded at a
//    time, from start to end; a call of the other direction in between (or a
//    restart) loses the stream under way. Only the program's one thread
//    calls in.
//  - Nothing is reported and nothing throws: the streams' status is the only
//    sign of trouble. A damaged code stream still decodes to exactly the
//    bytes asked for, with unreliable contents. The one failure that ends
//    the program is a lack of memory for the tables ("Out of memory",
//    through the fatal report).
//  - Sizes: the codec works on bytes, so alphabetSize is taken as 256
//    whatever is passed; maxCodes is held to 257..65535. kelmo.dat uses
//    16383 and 256.
//  - Streams are the caller's and outlive the calls that use them (the
//    encoder's output until lzwFlush or lzwFinish). Bytes move in pieces, but
//    what the streams see is what one-byte transfers would leave: every
//    output byte is written before a call returns, and an input's position
//    and status afterwards are those of one-byte reads (it is read ahead
//    only as far as its getSize says there is data, then put back).
//  - Tables: lzwOpen and lzwOpenEncoder allocate them; the restarts reuse
//    them and allocate them only when the codec holds none (after lzwClose or
//    lzwFinish, or before any open); lzwClose and lzwFinish free them.
//    lzwDecode and lzwEncode on a codec without tables restart it with
//    16383 and 256 first.
#pragma once
#include <cstdint>

#include "core/stream.h"

// ---- decoding ----

// Allocates the tables (any held before are freed) and does what
// lzwRestartDecoder does. Start-up calls it once with 16383 and 256.
void lzwOpen(uint32_t maxCodes, uint32_t alphabetSize);
// A fresh dictionary of single bytes, an empty bit reader and no code read
// yet: the next lzwDecode starts a new code stream. Called before every
// compressed member.
void lzwRestartDecoder(uint32_t maxCodes, uint32_t alphabetSize);
// Writes exactly count bytes to output, decoded from the code stream on
// input, and returns. Decoding may be split over several calls: a string cut
// by count goes on in the next call, which reads on from where this one left
// input. Reads no further than the code that supplies the last byte; a count
// of 0 reads and writes nothing. Input that ends early (a read fails and its
// status sticks) leaves its last byte in the bit buffer, and decoding goes on
// with it until count bytes are out. An output in error takes nothing, but
// the codes are still consumed.
void lzwDecode(cStream* input, cStream* output, uint32_t count);
// Does nothing; called after each member.
void lzwEndMember();
// Frees the tables (shut-down). Nothing happens when the codec holds none.
void lzwClose();

// ---- encoding ----

// Allocates the tables (any held before are freed), builds a fresh
// dictionary and empties the bit writer: the start of a new code stream,
// with no output stream yet.
void lzwOpenEncoder(uint32_t maxCodes, uint32_t alphabetSize);
// The same without allocating: the start of a new code stream on the tables
// the codec holds.
void lzwRestartEncoder(uint32_t maxCodes, uint32_t alphabetSize);
// Reads count bytes from input and writes the codes they complete to output;
// every completed byte is written before the call returns, a part-filled
// one waits in the bit buffer. May be called again to feed more of the same
// stream (to the same output). A read that fails leaves its byte as it was:
// past the input's end the last byte read is encoded again, so count bytes
// are always encoded and input's status tells the caller. Output becomes the
// stream that lzwFlush writes to.
void lzwEncode(cStream* input, cStream* output, uint32_t count);
// Ends the stream: writes the code of the pending prefix and 7 zero bits to
// the output of the last lzwEncode, which completes the last byte. An empty
// input (lzwEncode with a count of 0) has no prefix and ends as 0xFF 0x80.
// Nothing happens when no lzwEncode came since the codec was opened or
// restarted. Called once per stream.
void lzwFlush();
// lzwFlush, then frees the tables and forgets the output stream.
void lzwFinish();

// ---- sizes ----

// The most bytes a code stream of dataBytes bytes can decode to with the
// dictionary of kelmo.dat (16383 codes, alphabet 256), counting only the codes
// the bytes hold (not the repeats of the last byte after an early end). Code k
// of an epoch yields at most k bytes and no code more than 16128.
uint64_t lzwMaxDecodedSize(uint64_t dataBytes);
