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
#include <string>
#include <vector>

#include "archive/lzw.h"
#include "core/endian.h"
#include "core/stream.h"
#include "kelmodat.h"
#include "tools/common/command_line.h"
#include "tools/file_identity.h"

namespace fs = std::filesystem;

namespace {

const char usageText[] =
    "usage: kelmodat pack DIR -o ARCHIVE [--store | --lzw] [--check]\n"
    "Packs every file below DIR into a new ARCHIVE. A file's member name is its path\n"
    "below DIR with backslashes (IMAGES\\logo.bmp), its case kept. Each member is\n"
    "stored LZW-compressed or as it is, whichever is smaller; --store and --lzw force\n"
    "one. Members are sorted by name, so the same tree gives the same archive byte\n"
    "for byte. ARCHIVE is replaced only when the whole archive has been written, and\n"
    "only if it is a regular file; a FIFO or a character device is written to. ARCHIVE\n"
    "may not lie inside DIR.\n"
    "--check decodes each compressed member again and compares it with its file.\n";

struct tFile {
    std::string name;  // member name
    fs::path path;
};

enum tMethodChoice { mcSmaller, mcStore, mcLzw };

// type, length, name length, name, reserved 4 + 1, size, reserved 4, method
std::string recordHeader(const std::string& name, uint32_t length, uint32_t size, uint8_t method) {
    std::string rec;
    rec.push_back(static_cast<char>(artMember));
    appendLe32(rec, length);
    appendLe32(rec, static_cast<uint32_t>(name.size()));
    rec += name;
    appendLe32(rec, 0);
    rec.push_back('\0');
    appendLe32(rec, size);
    appendLe32(rec, 0);
    rec.push_back(static_cast<char>(method));
    return rec;
}

// Pieces of a file moved through memory when a member is stored or checked.
constexpr uint32_t kCopyPiece = 1 << 18;

// Takes the decoder's output and compares it with the file it was encoded
// from, piece by piece.
class tCompare : public cStream {
public:
    explicit tCompare(int fd) : source(fd, 0, UINT32_MAX), piece(kCopyPiece) {}
    void write(const void* buffer, uint32_t count) override {
        const auto* p = static_cast<const char*>(buffer);
        while (count > 0 && same) {
            const uint32_t n = count < kCopyPiece ? count : kCopyPiece;
            source.seek(static_cast<uint32_t>(done));
            source.read(piece.data(), n);
            same = source.status == 0 && std::memcmp(piece.data(), p, n) == 0;
            done += n;
            p += n;
            count -= n;
        }
    }
    bool same = true;

private:
    kelmodat::tDescriptorInput source;
    std::vector<char> piece;
    uint64_t done = 0;
};

// The archive being written, through a buffer of 1 MiB: the small members
// of a large tree go out in few writes. `written` is the archive's length so
// far, buffered bytes included. Every few MiB the kernel is asked to start
// writing them out, so that the sync before the rename finds little left to
// do and the disk works while the encoder does. A failed write sticks
// (stShort, its errno in failure).
class tArchiveOutput : public cStream {
public:
    explicit tArchiveOutput(int fd) : fd(fd) { buffer.reserve(kBuffer); }
    void write(const void* bytes, uint32_t count) override {
        if (status != 0) return;
        const auto* p = static_cast<const char*>(bytes);
        while (count > 0) {
            const uint32_t room = static_cast<uint32_t>(kBuffer - buffer.size());
            const uint32_t n = count < room ? count : room;
            buffer.insert(buffer.end(), p, p + n);
            written += n;
            p += n;
            count -= n;
            if (buffer.size() == kBuffer && !writeOut()) return;
        }
    }
    // Writes out what is buffered; false on a write error.
    bool writeOut() {
        if (status != 0) return false;
        kelmodat::tDescriptorOutput out(fd);
        out.write(buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (out.status != 0) {
            failure = out.failure;
            error(stShort, 0);
            return false;
        }
        buffer.clear();
        if (written - synced >= kWriteBehind) {
            ::sync_file_range(fd, static_cast<off_t>(synced), static_cast<off_t>(written - synced),
                              SYNC_FILE_RANGE_WRITE);
            synced = written;
        }
        return true;
    }
    // Puts bytes at an earlier place of the archive (a record's header once
    // its length is known); false on a write error.
    bool patch(uint64_t at, const std::string& bytes) {
        const uint64_t bufferStart = written - buffer.size();
        size_t n = 0;
        if (at < bufferStart) {
            n = static_cast<size_t>(std::min<uint64_t>(bytes.size(), bufferStart - at));
            if (::pwrite(fd, bytes.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) {
                failure = errno ? errno : EIO;
                error(stShort, 0);
                return false;
            }
        }
        if (n < bytes.size()) std::memcpy(buffer.data() + (at + n - bufferStart), bytes.data() + n, bytes.size() - n);
        return true;
    }
    // The archive goes on from `to` (at most written): what lies behind is
    // written over; false when the file cannot be put there.
    bool rewind(uint64_t to) {
        const uint64_t bufferStart = written - buffer.size();
        if (to >= bufferStart) {
            buffer.resize(static_cast<size_t>(to - bufferStart));
        } else {
            buffer.clear();
            if (::lseek(fd, static_cast<off_t>(to), SEEK_SET) < 0) {
                failure = errno;
                error(stShort, 0);
                return false;
            }
            if (synced > to) synced = to;  // written over from further back
        }
        written = to;
        return true;
    }
    uint64_t written = 0;
    int failure = 0;

private:
    static constexpr size_t kBuffer = 1 << 20;
    static constexpr uint64_t kWriteBehind = 1 << 20;
    int fd;
    std::vector<char> buffer;
    uint64_t synced = 0;
};

// Appends size bytes of the file to out; false when they cannot be read
// (failure: the errno, or 0 when the file is shorter now).
bool copyStored(int fd, uint32_t size, tArchiveOutput& out, int& failure) {
    kelmodat::tDescriptorInput in(fd, 0, size);
    std::vector<char> piece(kCopyPiece);
    for (uint32_t done = 0; done < size && out.status == 0;) {
        const uint32_t n = size - done < kCopyPiece ? size - done : kCopyPiece;
        in.read(piece.data(), n);
        if (in.status != 0) {
            failure = in.failure;
            return false;
        }
        out.write(piece.data(), n);
        done += n;
    }
    return true;
}

// Every file below dir, or false after a message (refused: status 2 when
// one of them is the archive being written, through a link).
bool collect(const fs::path& dir, const fs::path& output, std::vector<tFile>& files, int& refusal) {
    std::error_code ec;
    refusal = 1;
    const tools::tFileIdentity outputId = tools::identityOf(output.string());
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
        // Whether the entry is a link: the type the folder listing gave, when it gave one.
        const bool isLink = e.is_symlink(ec);
        // One stat for what the entry names, links followed: its type and
        // its identity.
        struct stat target;
        const bool reachable = ::stat(p.c_str(), &target) == 0;
        if (!isLink && reachable && S_ISDIR(target.st_mode)) continue;
        if (isLink && reachable && S_ISDIR(target.st_mode)) {
            kelmodat::error("%s: a link to a folder (not followed)", p.c_str());
            return false;
        }
        if (!reachable || !S_ISREG(target.st_mode)) {
            kelmodat::error("%s: not a regular file", p.c_str());
            return false;
        }
        // The archive being written is not one of its own members.
        if (tools::sameFile(tools::tFileIdentity{true, target.st_dev, target.st_ino}, outputId)) {
            kelmodat::error("pack: %s is %s, one of the files it packs", output.c_str(), p.c_str());
            refusal = 2;
            return false;
        }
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
    tools::cCommandLine line("kelmodat", usageText, "pack");
    const char* dirArg = nullptr;
    const char* outArg = nullptr;
    tMethodChoice choice = mcSmaller;
    bool forced = false;
    bool check = false;
    line.value("--output", "-o", "a file name", [&](const char* v) { outArg = v; });
    for (const tMethodChoice c : {mcStore, mcLzw})
        line.flag(c == mcStore ? "--store" : "--lzw", nullptr, [&, c] {
            if (forced && c != choice) line.refuse("--store and --lzw exclude each other");
            choice = c;
            forced = true;
        });
    line.flag("--check", nullptr, [&] { check = true; });
    line.operands([&](const char* a) {
        if (!dirArg)
            dirArg = a;
        else
            line.refuse(std::string("one folder only (") + a + ")");
    });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (!dirArg || !outArg) return line.usageError();
    const fs::path dir = dirArg;
    const fs::path output = outArg;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        kelmodat::error("%s: not a folder", dirArg);
        return 1;
    }

    // The archive is none of the files it is made from.
    if (tools::insideFolder(outArg, dirArg)) {
        kelmodat::error("pack: %s lies inside the folder it packs, %s", outArg, dirArg);
        return 2;
    }
    std::vector<tFile> files;
    int refused = 1;
    if (!collect(dir, output, files, refused)) return refused;

    // Written beside the archive and renamed over it at the end: the archive
    // is never half there.
    kelmodat::tOutputFile archive;
    if (!archive.open(outArg)) return 1;
    const int fd = archive.fd;
    auto abandon = [&](const char* what, const std::string& detail) {
        kelmodat::error("%s: %s", what, detail.c_str());
        archive.abandon();
        return 1;
    };
    // Each member is encoded straight into the archive, piece by piece; when
    // the stored form turns out smaller, it is written over the codes. The
    // record's length and method are put in once its data is written.
    tArchiveOutput out(fd);
    // The codec's tables are made once for all the members and freed at the end.
    struct tCodecTables {
        tCodecTables() { lzwOpenEncoder(16383, 256); }
        ~tCodecTables() { lzwClose(); }
    } tables;
    for (const auto& f : files) {
        const int in = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return abandon(f.path.c_str(), std::strerror(errno));
        auto fail = [&](const char* what, const std::string& detail) {
            ::close(in);
            return abandon(what, detail);
        };
        auto writeFailed = [&]() { return fail(outArg, std::strerror(out.failure ? out.failure : EIO)); };
        struct stat before;
        if (fstat(in, &before) != 0) return fail(f.path.c_str(), std::strerror(errno));
        if (static_cast<uint64_t>(before.st_size) > UINT32_MAX) return fail(f.path.c_str(), "larger than 4 GB");
        const uint32_t size = static_cast<uint32_t>(before.st_size);
        const uint64_t recordStart = out.written;
        std::string header = recordHeader(f.name, 0, size, amStored);
        out.write(header.data(), static_cast<uint32_t>(header.size()));
        if (out.status != 0) return writeFailed();
        const uint64_t dataStart = out.written;
        uint8_t method = amStored;
        if (choice != mcStore) {
            kelmodat::tDescriptorInput bytes(in, 0, size);
            lzwRestartEncoder(16383, 256);
            lzwEncode(&bytes, &out, size);
            lzwFlush();
            if (bytes.status != 0)
                return fail(f.path.c_str(), bytes.failure ? std::strerror(bytes.failure) : "changed while it was packed");
            if (out.status != 0) return writeFailed();
            const uint64_t codes = out.written - dataStart;
            if (choice == mcLzw || codes < size) {
                if (check) {
                    // The decoder must give the bytes back: a member that would not is not written.
                    if (!out.writeOut()) return writeFailed();
                    kelmodat::tDescriptorInput codeStream(fd, dataStart, codes);
                    tCompare compare(in);
                    lzwRestartDecoder(16383, 256);
                    lzwDecode(&codeStream, &compare, size);
                    lzwEndMember();
                    if (!compare.same || codeStream.failure)
                        return fail(f.name.c_str(), "the LZW code does not decode back");
                }
                method = amLzw;
            } else {
                if (!out.rewind(dataStart)) return fail(outArg, std::strerror(out.failure));
            }
        }
        if (method == amStored) {
            int failure = 0;
            if (!copyStored(in, size, out, failure))
                return fail(f.path.c_str(), failure ? std::strerror(failure) : "changed while it was packed");
            if (out.status != 0) return writeFailed();
        }
        // What was encoded, checked and stored is one and the same file, and
        // all of it: the member size is taken from the file's size before the
        // bytes are read, so a file that holds more than its size says (one
        // of the system's own, or one still growing) is refused.
        struct stat after;
        char beyond;
        if (fstat(in, &after) != 0 || after.st_size != before.st_size ||
            after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
            return fail(f.path.c_str(), "changed while it was packed");
        if (::pread(in, &beyond, 1, static_cast<off_t>(size)) != 0)
            return fail(f.path.c_str(), "holds more than its size says");
        ::close(in);
        const uint64_t length = out.written - recordStart - 5;
        if (length > UINT32_MAX) return abandon(f.name.c_str(), "record larger than 4 GB");
        if (out.written > UINT32_MAX) return abandon(outArg, "the archive would be larger than 4 GB");
        header = recordHeader(f.name, static_cast<uint32_t>(length), size, method);
        if (!out.patch(recordStart, header)) return abandon(outArg, std::strerror(out.failure));
    }
    if (!out.writeOut()) return abandon(outArg, std::strerror(out.failure ? out.failure : EIO));
    // A stored member written over longer codes leaves their tail behind it.
    if (::ftruncate(fd, static_cast<off_t>(out.written)) != 0) return abandon(outArg, std::strerror(errno));
    if (!archive.commit()) return 1;
    return 0;
}
