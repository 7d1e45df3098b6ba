// The Impulse Tracker checks of a module file.
#include "platform/sound/module_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/sound/sound.h"

namespace platform::modulechecks {
namespace {

// An open module file, of which the checks read only the header, the tables
// and the sample headers.
struct tModuleFile {
    int fd = -1;
    uint64_t size = 0;

    // False when the file does not hold all of [at, at + n).
    bool read(uint64_t at, size_t n, unsigned char* out) const {
        if (at > size || size - at < n) return false;
        size_t done = 0;
        while (done < n) {
            const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(at + done));
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }
};

uint32_t get16(const unsigned char* d) { return d[0] | (d[1] << 8); }
uint32_t get32(const unsigned char* d) { return get16(d) | (get16(d + 2) << 16); }

constexpr size_t itHeaderBytes = 0xC0;

// The sample data the module's sample headers declare, in bytes. Headers
// that lie outside the file count nothing; the loader judges the rest.
uint64_t declaredSampleBytes(const tModuleFile& f, const unsigned char* header) {
    const uint64_t orders = get16(header + 0x20), instruments = get16(header + 0x22), samples = get16(header + 0x24);
    const uint64_t table = itHeaderBytes + orders + 4 * instruments;
    // The offsets that the file holds in full.
    const uint64_t held = table < f.size ? std::min(samples, (f.size - table) / 4) : 0;
    std::vector<unsigned char> offsets(static_cast<size_t>(4 * held));
    if (held == 0 || !f.read(table, offsets.size(), offsets.data())) return 0;
    uint64_t total = 0;
    for (uint64_t i = 0; i < held; ++i) {
        const uint64_t at = get32(offsets.data() + 4 * i);
        unsigned char sample[0x50];
        if (!f.read(at, sizeof sample, sample)) continue;
        const unsigned flags = sample[0x12];
        if (!(flags & 1)) continue;
        uint64_t bytes = get32(sample + 0x30);
        if (flags & 2) bytes *= 2;
        if (flags & 4) bytes *= 2;
        total += bytes;
    }
    return total;
}

// An Impulse Tracker file holds at least its 0xC0-byte header and the tables
// that follow it: the order list, then the offsets of the instruments, the
// samples and the patterns. A shorter file is refused before the library
// sees it (it would read past what the file gives).
bool holdsHeaderAndTables(const tModuleFile& f, const unsigned char* header) {
    const uint64_t tables = uint64_t{get16(header + 0x20)} +
                            4 * (uint64_t{get16(header + 0x22)} + get16(header + 0x24) + get16(header + 0x26));
    return f.size >= itHeaderBytes + tables;
}

}  // namespace

tModuleCheck checkModuleFile(int fd, uint64_t size) {
    const tModuleFile f{fd, size};
    // The header, or as much of it as the file holds, read once.
    unsigned char header[itHeaderBytes];
    const size_t held = static_cast<size_t>(std::min<uint64_t>(f.size, sizeof header));
    if (!f.read(0, held, header)) return {soundLoaderError, 0};
    if (held < 4 || std::memcmp(header, "IMPM", 4) != 0) return {soundBadSignature, 0};
    if (f.size > maxModuleBytes) return {soundNoMemory, 0};
    if (held < sizeof header || !holdsHeaderAndTables(f, header)) return {soundLoaderError, 0};
    return {0, declaredSampleBytes(f, header)};
}

}  // namespace platform::modulechecks
