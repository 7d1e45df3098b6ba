// kelmodat pack: every file below a folder becomes a member of a new archive,
// named by its path with backslashes, in a sorted order, written atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/lzw.h"
#include "core/stream.h"
#include "kelmodat.h"

namespace fs = std::filesystem;

namespace {

const char usageText[] =
    "usage: kelmodat pack DIR -o ARCHIVE [--store | --lzw]\n"
    "Packs every file below DIR into a new ARCHIVE. A file's member name is its path\n"
    "below DIR with backslashes (IMAGES\\logo.bmp), its case kept. Each member is\n"
    "stored LZW-compressed or as it is, whichever is smaller; --store and --lzw force\n"
    "one. Members are sorted by name, so the same tree gives the same archive byte\n"
    "for byte. ARCHIVE is replaced only when the whole archive has been written.\n";

struct tFile {
    std::string name;  // member name
    fs::path path;
};

enum tMethodChoice { mcSmaller, mcStore, mcLzw };

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

std::string memoryContents(cMemoryStream& s) {
    std::string out(s.getSize(), '\0');
    s.seek(0);
    if (!out.empty()) s.read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

std::string lzwEncoded(const std::string& bytes) {
    cMemoryStream in(0, 0x10000), out(0, 0x10000);
    if (!bytes.empty()) in.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.seek(0);
    lzwOpenEncoder(16383, 256);
    lzwEncode(&in, &out, static_cast<uint32_t>(bytes.size()));
    lzwFinish();
    return memoryContents(out);
}

// The decoder must give the bytes back: a member that would not is not written.
bool lzwDecodesTo(const std::string& codes, const std::string& bytes) {
    cMemoryStream in(0, 0x10000), out(0, 0x10000);
    if (!codes.empty()) in.write(codes.data(), static_cast<uint32_t>(codes.size()));
    in.seek(0);
    lzwRestartDecoder(16383, 256);
    lzwDecode(&in, &out, static_cast<uint32_t>(bytes.size()));
    lzwEndMember();
    return memoryContents(out) == bytes;
}

bool readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    bytes = s.str();
    return true;
}

// Every file below dir, or false after a message.
bool collect(const fs::path& dir, const fs::path& output, std::vector<tFile>& files) {
    std::error_code ec;
    fs::path outputReal = fs::weakly_canonical(output, ec);
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) {
        kelmodat::error("%s: %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            kelmodat::error("%s: %s", dir.c_str(), ec.message().c_str());
            return false;
        }
        const fs::directory_entry& e = *it;
        const fs::path& p = e.path();
        fs::file_status linkStatus = e.symlink_status(ec);
        fs::file_status status = e.status(ec);
        if (fs::is_directory(linkStatus)) continue;
        if (fs::is_symlink(linkStatus) && fs::is_directory(status)) {
            kelmodat::error("%s: a link to a folder (not followed)", p.c_str());
            return false;
        }
        if (!fs::is_regular_file(status)) {
            kelmodat::error("%s: not a regular file", p.c_str());
            return false;
        }
        // The archive being written is not one of its own members.
        if (!outputReal.empty() && fs::weakly_canonical(p, ec) == outputReal) continue;
        std::string name;
        for (const auto& part : p.lexically_relative(dir)) {
            std::string s = part.string();
            if (s.find('\\') != std::string::npos) {
                kelmodat::error("%s: a backslash in a file name cannot be told from a folder", p.c_str());
                return false;
            }
            if (!name.empty()) name += '\\';
            name += s;
        }
        if (name.size() > kArchiveNameMax) {
            kelmodat::error("%s: member name of %zu bytes is longer than %u", name.c_str(), name.size(),
                            kArchiveNameMax);
            return false;
        }
        if (const char* why = kelmodat::unsafeName(name)) {
            kelmodat::error("%s: %s", name.c_str(), why);
            return false;
        }
        files.push_back({name, p});
    }
    std::sort(files.begin(), files.end(), [](const tFile& a, const tFile& b) { return a.name < b.name; });
    // The reader finds names in upper case: two that differ only in case
    // would leave one of them unreachable.
    std::vector<std::pair<std::string, std::string>> uppers;
    for (const auto& f : files) uppers.push_back({kelmodat::upper(f.name), f.name});
    std::sort(uppers.begin(), uppers.end());
    for (size_t i = 1; i < uppers.size(); ++i)
        if (uppers[i].first == uppers[i - 1].first) {
            kelmodat::error("%s and %s are the same name for the reader", uppers[i - 1].second.c_str(),
                            uppers[i].second.c_str());
            return false;
        }
    return true;
}

}  // namespace

int kelmodatPack(int argc, char** argv) {
    if (kelmodat::wantsHelp(argc, argv)) {
        std::fputs(usageText, stdout);
        return 0;
    }
    const char* dirArg = nullptr;
    const char* outArg = nullptr;
    tMethodChoice choice = mcSmaller;
    bool forced = false;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "-o") || !std::strcmp(a, "--output")) {
            if (i + 1 >= argc) {
                kelmodat::error("pack: %s needs a file name", a);
                return 2;
            }
            outArg = argv[++i];
        } else if (!std::strncmp(a, "--output=", 9)) {
            outArg = a + 9;
        } else if (!std::strcmp(a, "--store") || !std::strcmp(a, "--lzw")) {
            tMethodChoice c = a[2] == 's' ? mcStore : mcLzw;
            if (forced && c != choice) {
                kelmodat::error("pack: --store and --lzw exclude each other");
                return 2;
            }
            choice = c;
            forced = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            kelmodat::error("pack: unknown option %s", a);
            return 2;
        } else if (!dirArg) {
            dirArg = a;
        } else {
            kelmodat::error("pack: one folder only (%s)", a);
            return 2;
        }
    }
    if (!dirArg || !outArg) {
        std::fputs(usageText, stderr);
        return 2;
    }
    const fs::path dir = dirArg;
    const fs::path output = outArg;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        kelmodat::error("%s: not a folder", dirArg);
        return 1;
    }

    std::vector<tFile> files;
    if (!collect(dir, output, files)) return 1;

    // Written beside the archive and renamed over it at the end: the archive
    // is never half there.
    std::string temp = output.string() + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        kelmodat::error("%s: %s", outArg, std::strerror(errno));
        return 1;
    }
    auto abandon = [&](const char* what, const std::string& detail) {
        kelmodat::error("%s: %s", what, detail.c_str());
        ::close(fd);
        ::unlink(temp.c_str());
        return 1;
    };
    uint64_t total = 0;
    for (const auto& f : files) {
        std::string bytes;
        if (!readFile(f.path, bytes)) return abandon(f.path.c_str(), std::strerror(errno ? errno : EIO));
        if (bytes.size() > UINT32_MAX) return abandon(f.path.c_str(), "larger than 4 GB");
        uint8_t method = amStored;
        std::string data;
        if (choice != mcStore) {
            std::string codes = lzwEncoded(bytes);
            if (choice == mcLzw || codes.size() < bytes.size()) {
                if (!lzwDecodesTo(codes, bytes)) return abandon(f.name.c_str(), "the LZW code does not decode back");
                method = amLzw;
                data = std::move(codes);
            }
        }
        if (method == amStored) data = bytes;
        // type, length, name length, name, reserved 4 + 1, size, reserved 4, method, data
        std::string rec;
        rec.push_back(static_cast<char>(artMember));
        const uint64_t length = 18 + f.name.size() + data.size();
        if (length > UINT32_MAX) return abandon(f.name.c_str(), "record larger than 4 GB");
        put32(rec, static_cast<uint32_t>(length));
        put32(rec, static_cast<uint32_t>(f.name.size()));
        rec += f.name;
        put32(rec, 0);
        rec.push_back('\0');
        put32(rec, static_cast<uint32_t>(bytes.size()));
        put32(rec, 0);
        rec.push_back(static_cast<char>(method));
        total += rec.size() + data.size();
        if (total > UINT32_MAX) return abandon(outArg, "the archive would be larger than 4 GB");
        if (!kelmodat::writeAll(fd, rec) || !kelmodat::writeAll(fd, data)) return abandon(outArg, std::strerror(errno));
    }
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0) return abandon(outArg, std::strerror(errno));
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        kelmodat::error("%s: %s", outArg, std::strerror(errno));
        return 1;
    }
    if (std::rename(temp.c_str(), outArg) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        kelmodat::error("%s: %s", outArg, std::strerror(e));
        return 1;
    }
    return 0;
}
