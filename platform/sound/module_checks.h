// The checks the kit makes of an Impulse Tracker file before the module
// library sees it: the signature, the header and the tables that follow it,
// and the sample data its sample headers declare. Only the header, the
// tables and the sample headers are read, never the rest of the file.
#pragma once
#include <cstdint>

namespace platform::modulechecks {

// The largest module file the kit holds in memory, in bytes.
constexpr uint64_t maxModuleBytes = 64ull * 1024 * 1024;

// What the checks found: a result code of soundLoadModule (sound.h), 0 when
// the file may go to the library, and the sample data it declares.
struct tModuleCheck {
    int result = 0;
    uint64_t sampleBytes = 0;
};

// Checks the open file `fd` of `size` bytes (read with pread, so its
// position is left alone): soundBadSignature without "IMPM" at its start,
// soundNoMemory for a file larger than maxModuleBytes, soundLoaderError for
// one that cannot be read or is too short for its header and tables. The
// sample data counts the sample headers that lie inside the file.
tModuleCheck checkModuleFile(int fd, uint64_t size);

}  // namespace platform::modulechecks
