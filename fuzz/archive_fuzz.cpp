// Fuzz target: the input is kelmo.dat. Its records are walked as the reader
// walks them, and every member name found is opened (as stored, in other case,
// and a name that is not there) and read to its end.
#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "fuzz_support.h"

namespace {

// The names the walk meets, up to a limit (each open walks the whole file).
std::vector<std::string> memberNames(cFileStream* file) {
    std::vector<std::string> names;
    file->reset();
    file->seek(0);
    const uint32_t size = file->getSize();
    uint32_t start = 0;
    tArchiveRecord record;
    while (file->status == 0 && names.size() < 32) {
        if (!readArchiveRecord(file, start, size, record)) break;
        if (record.type == artMember && record.complete) names.push_back(record.name);
        uint32_t next;
        if (!nextArchiveRecord(record, next) || next >= size) break;
        file->reset();
        file->seek(next);
        start = next;
    }
    return names;
}

void readMember(const std::string& name, uint64_t fileSize) {
    // On the stack: an open that ends in the fatal report leaves nothing behind.
    alignas(cArchiveStream) unsigned char storage[sizeof(cArchiveStream)];
    fuzz::survives([&] {
        auto* s = new (storage) cArchiveStream(name.c_str());
        fuzz::require(s->status == 0 && s->getPos() == 0, "a member opens at 0 with a good status");
        const uint32_t size = s->getSize();
        // Never more than the file's bytes could decode to.
        fuzz::require(size <= std::max<uint64_t>(fileSize, lzwMaxDecodedSize(fileSize)), "member size is bounded");
        std::vector<uint8_t> piece(4096);
        uint32_t got = 0;
        while (got < size) {
            uint32_t n = std::min<uint32_t>(size - got, static_cast<uint32_t>(piece.size()));
            s->read(piece.data(), n);
            fuzz::require(s->status == 0, "reads inside the member succeed");
            got += n;
        }
        uint8_t past;
        s->read(&past, 1);
        fuzz::require(s->status == stPosition, "the read past the end turns the status");
        fuzz::require(s->getSize() == size, "getSize after a failed read");
        s->reset();
        s->seek(0);
        if (size > 0) {
            s->read(piece.data(), 1);
            fuzz::require(s->status == 0, "reset and seek(0) read again");
        }
        s->~cArchiveStream();
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lzwOpen(16383, 256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::tArchiveInput archive(data, size);
    std::vector<std::string> names = memberNames(archiveFile);
    std::set<std::string> tried;
    for (const auto& name : names) {
        if (!tried.insert(name).second) continue;
        readMember(name, size);
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower != name) readMember(lower, size);
    }
    // A name no record carries: the reader's fatal report, and back.
    bool found = fuzz::survives([&] {
        alignas(cArchiveStream) unsigned char storage[sizeof(cArchiveStream)];
        auto* s = new (storage) cArchiveStream("\x01no such member\x02");
        s->~cArchiveStream();
    });
    fuzz::require(!found || size > 0, "an empty archive holds no member");
    return 0;
}
