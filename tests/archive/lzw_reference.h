// A plain LZW codec for kelmo.dat written straight from the code's rules, to
// hold the fast codec against: child lists, one bit at a time, one parent walk
// per output byte. It also answers input no writer makes the way the codec
// documents (first code of an epoch taken as a byte, a code above the next
// entry taken as the next entry, a full dictionary adds nothing and takes an
// unknown code as the previous one, the last byte repeated after an early end).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

inline uint32_t bitLength(uint32_t n) {
    uint32_t bits = 0;
    for (; n; n >>= 1) ++bits;
    return bits;
}

struct tEntry {
    uint32_t parent, value, firstChild, nextSibling, depth;
};

class tDictionary {
public:
    tDictionary(uint32_t maxCodes, uint32_t alphabetSize)
        : maxCodes(maxCodes), alphabetSize(alphabetSize), entries(maxCodes) {
        reset();
    }
    void reset() {
        for (uint32_t b = 0; b < alphabetSize; ++b) entries[b] = {none(), b, none(), none(), 0};
        entryCount = alphabetSize;
    }
    uint32_t none() const { return maxCodes; }
    // Appends to the parent's child list; nothing when full.
    void add(uint32_t parent, uint32_t value) {
        if (entryCount == maxCodes) return;
        uint32_t e = entryCount++;
        entries[e] = {parent, value, none(), none(), entries[parent].depth + 1};
        if (entries[parent].firstChild == none()) {
            entries[parent].firstChild = e;
        } else {
            uint32_t c = entries[parent].firstChild;
            while (entries[c].nextSibling != none()) c = entries[c].nextSibling;
            entries[c].nextSibling = e;
        }
    }
    uint32_t child(uint32_t parent, uint32_t value) const {
        if (parent == none()) return value;
        for (uint32_t c = entries[parent].firstChild; c != none(); c = entries[c].nextSibling)
            if (entries[c].value == value) return c;
        return none();
    }
    // The byte at position p of entry e's string.
    uint32_t charAt(uint32_t e, uint32_t p) const {
        while (entries[e].depth != p) e = entries[e].parent;
        return entries[e].value;
    }

    uint32_t maxCodes, alphabetSize, entryCount = 0;
    std::vector<tEntry> entries;
};

class tEncoder {
public:
    explicit tEncoder(uint32_t maxCodes = 16383, uint32_t alphabetSize = 256) : dict(maxCodes, alphabetSize) {
        prefix = dict.none();
        width = bitLength(dict.entryCount);
    }
    void encode(const std::string& input) {
        for (unsigned char b : input) {
            if (dict.entryCount == dict.maxCodes) {
                writeCode(dict.maxCodes);
                std::string saved;
                for (uint32_t e = prefix; e != dict.none(); e = dict.entries[e].parent)
                    saved.insert(saved.begin(), static_cast<char>(dict.entries[e].value));
                prefix = dict.none();
                dict.reset();
                width = bitLength(dict.entryCount);
                for (unsigned char s : saved) step(s);
            }
            step(b);
        }
    }
    std::string finish() {
        writeCode(prefix);
        for (int i = 0; i < 7; ++i) writeBit(0);
        return out;
    }

private:
    void step(uint32_t b) {
        uint32_t c = dict.child(prefix, b);
        if (c != dict.none()) {
            prefix = c;
            return;
        }
        dict.add(prefix, b);
        writeCode(prefix);
        prefix = b;
        if (dict.entryCount >= (1u << width)) width = bitLength(dict.entryCount);
    }
    void writeCode(uint32_t code) {
        for (uint32_t i = 0; i < width; ++i) writeBit((code >> i) & 1);
    }
    void writeBit(uint32_t bit) {
        if (bit) buffer |= mask;
        mask >>= 1;
        if (!mask) {
            out.push_back(static_cast<char>(buffer));
            buffer = 0;
            mask = 0x80;
        }
    }

    tDictionary dict;
    uint32_t prefix, width;
    uint8_t buffer = 0, mask = 0x80;
    std::string out;
};

inline std::string encode(const std::string& input) {
    tEncoder e;
    e.encode(input);
    return e.finish();
}

// Decodes in as many calls as wanted; `consumed` counts the bytes read.
class tDecoder {
public:
    explicit tDecoder(std::string codes, uint32_t maxCodes = 16383, uint32_t alphabetSize = 256)
        : dict(maxCodes, alphabetSize), codes(std::move(codes)) {
        width = bitLength(dict.entryCount);
        known = fresh = dict.none();
    }

    std::string decode(uint32_t count) {
        std::string out;
        while (out.size() < count) out.push_back(static_cast<char>(step()));
        return out;
    }
    size_t consumed = 0;

private:
    uint32_t step() {
        if (known != dict.none()) {
            if (knownPos <= dict.entries[known].depth) return dict.charAt(known, knownPos++);
            dict.add(previous, dict.charAt(known, 0));
            previous = current;
            known = dict.none();
        }
        if (fresh != dict.none()) {
            if (freshPos <= dict.entries[fresh].depth) return dict.charAt(fresh, freshPos++);
            uint32_t c = dict.charAt(fresh, 0);
            dict.add(previous, c);
            previous = current;
            fresh = dict.none();
            return c;
        }
        uint32_t code = readCode();
        if (!haveCode) {
            haveCode = true;
            previous = code % dict.alphabetSize;
            return dict.entries[previous].value;
        }
        if (code == dict.maxCodes) {
            dict.reset();
            width = bitLength(dict.entryCount + 1);
            code = readCode();
            previous = code % dict.alphabetSize;
            return dict.entries[previous].value;
        }
        if (code >= dict.entryCount && dict.entryCount == dict.maxCodes) code = previous;
        if (code < dict.entryCount) {
            current = code;
            known = code;
            knownPos = 1;
            return dict.charAt(code, 0);
        }
        current = dict.entryCount;
        fresh = previous;
        freshPos = 1;
        return dict.charAt(previous, 0);
    }
    uint32_t readCode() {
        if (dict.entryCount + 1 >= (1u << width)) width = bitLength(dict.entryCount + 1);
        uint32_t code = 0;
        for (uint32_t i = 0; i < width; ++i) code |= readBit() << i;
        return code;
    }
    uint32_t readBit() {
        mask >>= 1;
        if (!mask) {
            // Past the end the last byte stays in the buffer.
            if (consumed < codes.size()) buffer = static_cast<uint8_t>(codes[consumed++]);
            mask = 0x80;
        }
        return (buffer & mask) ? 1 : 0;
    }

    tDictionary dict;
    std::string codes;
    uint32_t width;
    uint8_t buffer = 0, mask = 0;
    bool haveCode = false;
    uint32_t previous = 0, current = 0;
    uint32_t known, knownPos = 0, fresh, freshPos = 0;
};

}  // namespace reference
