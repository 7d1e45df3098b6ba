// kelmodat's streams over descriptors: members are packed and written out in
// pieces, never held whole.
#include <unistd.h>

#include <cerrno>

#include "kelmodat.h"

namespace kelmodat {

void tDescriptorInput::read(void* buffer, uint32_t count) {
    if (status != 0) return;
    // A read of nothing fails, as the file stream's does.
    if (count == 0 || pos + count > length) {
        error(stShort, 0);
        return;
    }
    auto* p = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, p + done, count - done, static_cast<off_t>(base + pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : 0;
            error(stShort, 0);
            return;
        }
        done += static_cast<uint32_t>(n);
    }
    pos += count;
}

void tDescriptorOutput::write(const void* buffer, uint32_t count) {
    if (status != 0) return;
    auto* p = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
            error(stShort, 0);
            return;
        }
        done += static_cast<uint32_t>(n);
    }
    written += count;
}

}  // namespace kelmodat
