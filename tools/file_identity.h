// Files told apart as the system tells them: by device and inode, so that an
// output named through a link (symbolic or hard) is still known for the file
// it is. The editors' tools refuse an output that is one of their inputs.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tools {

struct tFileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// The file a path names, links followed; exists is false when there is none.
inline tFileIdentity identityOf(const std::string& path) {
    tFileIdentity id;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) id = {true, info.st_dev, info.st_ino};
    return id;
}

inline bool sameFile(const tFileIdentity& a, const tFileIdentity& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

inline bool sameFile(const std::string& a, const std::string& b) { return sameFile(identityOf(a), identityOf(b)); }

// True when path, which need not exist yet, is the folder or lies anywhere
// below it: the part of path that exists is taken with its links followed,
// and each folder above it is compared with the folder.
inline bool insideFolder(const std::string& path, const std::string& folder) {
    const tFileIdentity dir = identityOf(folder);
    if (!dir.exists) return false;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return false;
    p = std::filesystem::weakly_canonical(p, ec);
    if (ec) return false;
    for (;;) {
        if (sameFile(identityOf(p.string()), dir)) return true;
        const std::filesystem::path up = p.parent_path();
        if (up == p || up.empty()) return false;
        p = up;
    }
}

}  // namespace tools
