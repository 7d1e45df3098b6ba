// kelmodat extract: members as files below a folder, backslashes as folders.
// Nothing is written outside the folder: unsafe names are refused before
// anything is written, folders are entered without following links, and each
// file is written under a temporary name and renamed into place, so that a
// link already standing there is replaced, never written through. Only a
// regular file is renamed over; a FIFO or a character device is written to,
// anything else is refused. The archive itself is never written over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kelmodat.h"
#include "tools/common/command_line.h"
#include "tools/file_identity.h"

namespace {

// Turns the command line into a list of archive records and writes each one out as a file.
// kelmodatExtract works in stages: it parses the arguments, opens the archive, chooses the
// records, checks all their names, and only then opens the target folder. Each record's bytes are
// read whole and handed to writeMember with the folder's descriptor. writeMember splits the name
// with parts, walks down one folder at a time relative to that descriptor, and renames a finished
// temporary file into place.
const char usageText[] =
    "usage: kelmodat extract ARCHIVE [-C DIR] [NAME...]\n"
    "Writes the members of ARCHIVE (or only the NAMEs, found as the reader finds them:\n"
    "in upper case, the first record of a name wins) as files below DIR, the current\n"
    "folder by default. Backslashes in member names become folders. A name that would\n"
    "leave DIR (absolute, a drive letter, a \"..\" part) is refused, and then nothing\n"
    "is written.\n";

// "FONTS\system16.sft" gives "FONTS" and "system16.sft". The result has at least one element, even
// for an empty name, so callers may use back().
std::vector<std::string> parts(const std::string& name) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t to = name.find('\\', from);
        out.push_back(name.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) return out;
        from = to + 1;
    }
}

// Writes one member below the folder `root` (an open descriptor).
bool writeMember(int root, const std::string& name, const std::string& bytes) {
    std::vector<std::string> path = parts(name);
    int dir = ::dup(root);
    if (dir < 0) {
        kelmodat::error("%s: %s", name.c_str(), std::strerror(errno));
        return false;
    }
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (::mkdirat(dir, path[i].c_str(), 0777) != 0 && errno != EEXIST) {
            kelmodat::error("%s: cannot make folder %s: %s", name.c_str(), path[i].c_str(), std::strerror(errno));
            ::close(dir);
            return false;
        }
        // A link standing where a folder should be is not followed.
        int sub = ::openat(dir, path[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            const char* why = errno == ELOOP || errno == ENOTDIR ? "is a link or not a folder" : std::strerror(errno);
            kelmodat::error("%s: %s %s", name.c_str(), path[i].c_str(), why);
            ::close(dir);
            return false;
        }
        ::close(dir);
        dir = sub;
    }
    kelmodat::tOutputFile file;
    bool ok = file.openIn(dir, path.back(), name) && kelmodat::writeAll(file.fd, bytes);
    if (!ok && file.fd >= 0) kelmodat::error("%s: %s", name.c_str(), std::strerror(errno));
    ok = ok && file.commit();
    file.abandon();
    ::close(dir);
    return ok;
}

}  // namespace

int kelmodatExtract(int argc, char** argv) {
    tools::cCommandLine line("kelmodat", usageText, "extract");
    const char* archivePath = nullptr;
    const char* target = ".";
    std::vector<std::string> names;
    line.value("-C", nullptr, "a folder", [&](const char* v) { target = v; });
    line.operands([&](const char* a) {
        if (!archivePath)
            archivePath = a;
        else
            names.push_back(a);
    });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (!archivePath) return line.usageError();
    kelmodat::tOpenArchive archive;
    if (!archive.open(archivePath)) return 1;

    std::vector<const kelmodat::tMember*> chosen;
    bool missing = false;
    if (names.empty()) {
        for (const auto& m : archive.members)
            if (!m.hidden) chosen.push_back(&m);
    } else {
        for (const auto& n : names) {
            const kelmodat::tMember* m = archive.find(n);
            if (!m) {
                kelmodat::error("%s: no member %s", archive.path.c_str(), n.c_str());
                missing = true;
            } else if (std::find(chosen.begin(), chosen.end(), m) == chosen.end()) {
                chosen.push_back(m);
            }
        }
    }
    bool unsafe = false;
    for (const auto* m : chosen)
        if (const char* why = kelmodat::unsafeName(m->name)) {
            kelmodat::error("refusing to extract \"%s\": %s", m->name, why);
            unsafe = true;
        }
    if (missing || unsafe) return 1;
    // A member that would land on the archive (its own name, a hard link to
    // it) is refused before anything is written.
    const tools::tFileIdentity archiveId = tools::identityOf(archive.path);
    for (const auto* m : chosen) {
        std::string place = target;
        for (const auto& part : parts(m->name)) place += "/" + part;
        struct stat info;
        if (::lstat(place.c_str(), &info) == 0 &&
            tools::sameFile(tools::tFileIdentity{true, info.st_dev, info.st_ino}, archiveId)) {
            kelmodat::error("extract: %s would be written over the archive it reads", m->name);
            return 2;
        }
    }

    int root = ::open(target, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        kelmodat::error("%s: %s", target, std::strerror(errno));
        return 1;
    }
    int status = 0;
    for (const auto* m : chosen) {
        if (m->method != amStored && m->method != amLzw)
            kelmodat::warning("%s: unknown method %u, extracted empty as the reader reads it", m->name,
                              m->method);
        if (!writeMember(root, m->name, archive.read(*m))) status = 1;
    }
    ::close(root);
    return status;
}
