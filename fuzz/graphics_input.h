// Shared by the font, BMP and cursor fuzz targets: the input served as one
// member of a small archive made in memory, and a 640 x 480 headless screen.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/members.h"
#include "fuzz_support.h"
#include "graphics/display.h"
#include "platform/headless/headless.h"
#include "support/fixtures.h"

namespace fuzz {

using fixture::put16;
using fixture::put32;
using fixture::put8;

// An archive of the four fonts the display loads (empty) and the given members.
inline std::string archiveWith(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out;
    for (const auto& [name, data] : members) out += fixture::member({name, data});
    for (const tFontMember& font : fontMembers) out += fixture::member({font.member, ""});
    return out;
}

// The archive as archiveFile for the life of the object.
class tMemberArchive {
public:
    explicit tMemberArchive(const std::vector<std::pair<std::string, std::string>>& members)
        : bytes(archiveWith(members)), archive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

private:
    std::string bytes;
    tArchiveInput archive;
};

// Opens the 640 x 480 screen if it is not open (a fatal report closes it),
// with a picture in the buffer that is presented: every pixel differs from
// its neighbours, so that a pointer that is not put back shows.
inline void openScreen() {
    if (isGraphicsMode()) return;
    platform::headless::start();
    tMemberArchive fonts({});
    openDisplay(vmMode640);
    require(isGraphicsMode(), "the display opens");
    static const std::vector<uint16_t> picture = [] {
        std::vector<uint16_t> p(640 * 480);
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint16_t>(0x8000 | (i * 7919ULL) % 0x7FFF);
        return p;
    }();
    std::copy(picture.begin(), picture.end(), screenBuffer);
    presentAll();
}

// The input as a member stream of its own, for the format readers that the
// loaders use: what they say about it must agree with what was loaded.
class tMemberBytes {
public:
    tMemberBytes(const uint8_t* data, size_t size) : stream(new cMemoryStream(0, 4096)) {
        if (size > 0) stream->write(data, static_cast<uint32_t>(size));
        stream->seek(0);
    }
    ~tMemberBytes() { destroy(stream); }
    tMemberBytes(const tMemberBytes&) = delete;
    tMemberBytes& operator=(const tMemberBytes&) = delete;
    cStream* get() { return stream; }

private:
    cMemoryStream* stream;
};

inline std::string bytesOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
