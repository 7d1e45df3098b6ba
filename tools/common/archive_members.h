// The members of an archive file as the reader's walk finds them
// (walkArchive), for the tools that describe an archive without opening its
// members.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct tArchiveMember {
    std::string name;     // as stored
    uint32_t size = 0;    // bytes after decoding
    uint32_t stored = 0;  // bytes of data in the archive
    uint8_t method = 0;   // 0 stored, 1 LZW
};

// The member records in file order. False, with "PATH: why" in error, when
// the file cannot be read or a record is damaged; a member whose recorded
// size is more than its data can give is listed as it is recorded (nothing
// is decoded here).
bool readArchiveMembers(const std::string& path, std::vector<tArchiveMember>& members, std::string& error);

}  // namespace tools
