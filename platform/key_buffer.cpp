// The 16-key buffer shared by both backends.
#include "platform/key_buffer.h"

#include "platform/pc_keys.h"

namespace platform {

bool cKeyBuffer::put(uint8_t charCode, uint8_t scanCode) {
    if (full()) return false;
    // The ring wraps: with first 14 and count 3, the new key goes to index 17 % 16 = 1.
    keys[(first + count) % capacity] = {charCode, scanCode};
    ++count;
    return true;
}

void cKeyBuffer::putWheel(int steps) {
    const uint8_t scan = steps > 0 ? pckeys::scanUp : pckeys::scanDown;
    const int keys = steps < 0 ? -steps : steps;
    for (int i = 0; i < keys && i < wheelKeysPerTurn; ++i) put(0, scan);
}

int cKeyBuffer::read() {
    if (empty()) return 0;
    const tKey key = keys[first];
    // The first read of an extended key leaves count and readCount alone, so a script waiting on
    // keysRead() moves on only once the scan code is taken too.
    if (key.charCode == 0 && !scanPending) {
        scanPending = true;
        return 0;
    }
    scanPending = false;
    first = (first + 1) % capacity;
    --count;
    ++readCount;
    return key.charCode == 0 ? key.scanCode : key.charCode;
}

void cKeyBuffer::clear() {
    first = count = 0;
    scanPending = false;
    readCount = 0;
}

}  // namespace platform
