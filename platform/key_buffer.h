// The keyboard buffer of the BIOS: 16 keys, each one character or an extended
// key (0 and a scan code), read one character at a time.
#pragma once
#include <cstdint>

namespace platform {

class cKeyBuffer {
public:
    static constexpr int capacity = 16;

    // Appends a key; false (and the key is dropped) when the buffer is full.
    // charCode 0 marks an extended key, whose scan code is read second; for an
    // ordinary key only the character is ever read.
    bool put(uint8_t charCode, uint8_t scanCode);
    // One turn of the mouse wheel, as the DOS wheel drivers gave it: Up for
    // each notch away from the reader (steps > 0), Down for each towards,
    // at most wheelKeysPerTurn keys; what the buffer has no room for is lost.
    static constexpr int wheelKeysPerTurn = 3;
    void putWheel(int steps);
    // Every place is taken (capacity keys); none is; how many are.
    bool full() const { return count == capacity; }
    bool empty() const { return count == 0; }
    int size() const { return count; }
    // The next character: the character of an ordinary key, or 0 and then the
    // scan code of an extended key. 0 when the buffer is empty.
    int read();
    // Keys taken out completely since the last clear.
    uint64_t keysRead() const { return readCount; }
    // Drops every key, a half-read extended one too, and the count read.
    void clear();

private:
    struct tKey {
        uint8_t charCode;
        uint8_t scanCode;
    };
    tKey keys[capacity] = {};
    int first = 0;
    int count = 0;
    // The 0 of an extended key has been read and its scan code not yet; the
    // key keeps its place in the buffer until then.
    bool scanPending = false;
    uint64_t readCount = 0;
};

}  // namespace platform
