// Helpers for the fuzz targets: the input as the process-wide archive, and
// the reader's fatal report turned into a jump back into the target.
//
// A target that opens members (fonts, pictures, cursors, pages) from its input:
//
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//         fuzz::tArchiveInput archive(data, size);   // archiveFile, until the end of the scope
//         fuzz::survives([&] { ... open and read members ... });
//         return 0;
//     }
//
// Inputs that legitimately end in the reader's fatal report (a member that is
// not there, a damaged one) come back from survives() with false instead of
// ending the process. Whatever the code had allocated up to the report is
// abandoned there: such a target leaks for those inputs. Construct the
// objects that may report into storage on the stack (placement new, as
// archive_fuzz.cpp does with cArchiveStream, which frees its own data before
// it reports), or run the target with -detect_leaks=0 if that is not possible.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "core/log.h"
#include "core/stream.h"

namespace fuzz {

// A cFileStream over the bytes. A memory file (memfd) behaves as a disk file
// does (seeks past the end succeed, the read there fails); fmemopen is the
// fallback where memfd is missing.
inline cFileStream* fileStream(const uint8_t* data, size_t size) {
    auto* stream = new cFileStream("/nonexistent/kelmo-fuzz", "rb");  // opens nothing
    std::FILE* file = nullptr;
    int fd = memfd_create("kelmo-fuzz", MFD_CLOEXEC);
    if (fd >= 0) {
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::lseek(fd, 0, SEEK_SET);
        file = fdopen(fd, "rb");
        if (!file) ::close(fd);
    }
    if (!file) {
        static std::string copy;  // fmemopen needs the bytes for the stream's life
        copy.assign(reinterpret_cast<const char*>(data), size);
        file = fmemopen(copy.data(), copy.size(), "rb");
    }
    stream->file = file;
    stream->reset();
    if (!file) stream->error(stOpen, 0);
    return stream;
}

// The input as archiveFile for the life of the object.
class tArchiveInput {
public:
    tArchiveInput(const uint8_t* data, size_t size) {
        previous = archiveFile;
        archiveFile = fileStream(data, size);
    }
    ~tArchiveInput() {
        destroy(archiveFile);
        archiveFile = previous;
    }
    tArchiveInput(const tArchiveInput&) = delete;
    tArchiveInput& operator=(const tArchiveInput&) = delete;

private:
    cFileStream* previous;
};

inline std::jmp_buf*& fatalJump() {
    static std::jmp_buf* jump = nullptr;
    return jump;
}

[[noreturn]] inline void jumpBack(const char*) { std::longjmp(*fatalJump(), 1); }

// Runs f; false when it ended in the reader's fatal report.
template <class F>
bool survives(F&& f) {
    std::jmp_buf here;
    std::jmp_buf* outer = fatalJump();
    fatalJump() = &here;
    setFatalHandler(jumpBack);
    if (setjmp(here) == 0) {
        f();
        fatalJump() = outer;
        if (!outer) setFatalHandler(nullptr);
        return true;
    }
    fatalJump() = outer;
    if (!outer) setFatalHandler(nullptr);
    return false;
}

// A check that must hold: a finding when it does not.
inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        __builtin_trap();
    }
}

}  // namespace fuzz
