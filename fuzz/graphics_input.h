// Shared by the font, BMP and cursor fuzz targets: the input served as one
// member of a small archive made in memory, and a 640 x 480 headless screen.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "graphics/display.h"
#include "platform/headless.h"

namespace fuzz {

inline void put8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
inline void put16(std::string& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
inline void put32(std::string& out, uint32_t v) {
    put16(out, v);
    put16(out, v >> 16);
}

// A stored member record.
inline std::string memberRecord(const std::string& name, const std::string& data) {
    std::string body;
    put32(body, static_cast<uint32_t>(name.size()));
    body += name;
    put32(body, 0);
    put8(body, 0);
    put32(body, static_cast<uint32_t>(data.size()));
    put32(body, 0);
    put8(body, 0);
    body += data;
    std::string record;
    put8(record, 1);
    put32(record, static_cast<uint32_t>(body.size()));
    return record + body;
}

// An archive of the four fonts the display loads (empty) and the given members.
inline std::string archiveWith(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out;
    for (const auto& [name, data] : members) out += memberRecord(name, data);
    for (const char* font : {"FONTS\\bgoth25b.sft", "FONTS\\sanss11.sft", "FONTS\\sanssb11.sft", "FONTS\\system16.sft"})
        out += memberRecord(font, "");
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

inline std::string bytesOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
