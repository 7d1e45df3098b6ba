// kelmodat's shared part: messages, checked archives, safe member names.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "archive/lzw.h"
#include "core/log.h"
#include "kelmodat.h"
#include "platform/terminal_text.h"
#include "tools/file_identity.h"

namespace kelmodat {

namespace {

// The message is made whole first, so that the names in it (from archives,
// from the command line) reach the terminal with their controls escaped.
void say(const char* prefix, const char* format, va_list args) {
    // Measuring the message uses up an argument list, so the first pass runs on a copy and args
    // stays fresh for the second. A negative length, vsnprintf's sign of failure, leaves the text
    // empty.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    // Output already buffered goes out first, so that a message lands after it when both streams
    // share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "kelmodat: %s%s\n", prefix, platform::terminalText(text).c_str());
}

}  // namespace

void error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say("", format, args);
    va_end(args);
}

void warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say("warning: ", format, args);
    va_end(args);
}

// The search stops at "--", so in "-- --help" the second word is an operand, not a request for
// help.
bool wantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

// Only the ASCII letters a to z change, whatever the locale; other bytes stay as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Returns the reason for refusal, or nullptr when the name may be used.
const char* unsafeName(const std::string& name) {
    if (name.empty()) return "the name is empty";
    if (name[0] == '\\') return "the name is absolute";
    if (name.find(':') != std::string::npos) return "the name has a drive letter or a colon";
    if (name.find('/') != std::string::npos) return "the name has a forward slash";
    // Read as unsigned, since bytes from 0x80 up could otherwise be negative and count as
    // controls.
    for (unsigned char c : name)
        if (c < 0x20) return "the name has a control character";
    size_t from = 0;
    for (;;) {
        // For "A\B\" the parts are "A", "B" and then "", so a trailing backslash is refused like a
        // doubled one.
        size_t to = name.find('\\', from);
        std::string part = name.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (part.empty()) return "the name has an empty part";
        if (part == "." || part == "..") return "the name has a \".\" or \"..\" part";
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return nullptr;
}

// Device and inode are compared, not paths, so another path to the same file matches too. On true
// the error is already printed, and the caller only has to return.
bool standardOutputIsArchive(const char* command, const std::string& archive) {
    struct stat out;
    if (::fstat(STDOUT_FILENO, &out) != 0) return false;
    if (!tools::sameFile(tools::tFileIdentity{true, out.st_dev, out.st_ino}, tools::identityOf(archive))) return false;
    error("%s: standard output is %s, the archive it reads", command, archive.c_str());
    return true;
}

// archiveFile is shared by the whole program, so only one tOpenArchive should be open at a time.
tOpenArchive::~tOpenArchive() {
    if (archiveFile) {
        destroy(archiveFile);
        archiveFile = nullptr;
        lzwClose();
    }
}

bool tOpenArchive::open(const std::string& filePath) {
    path = filePath;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error("%s: %s", path.c_str(), std::strerror(EISDIR));
        return false;
    }
    // Cleared so that an older error is not reported; if it is still 0 after the failure, the
    // plain text is used.
    errno = 0;
    auto* file = new cFileStream(path.c_str(), "rb");
    if (file->status != 0) {
        error("%s: %s", path.c_str(), errno ? std::strerror(errno) : "cannot open");
        destroy(file);
        return false;
    }
    destroy(archiveFile);
    archiveFile = file;
    // Paired with lzwClose in the destructor, which runs it even after a damaged record, because
    // archiveFile is already set.
    lzwOpen(16383, 256);
    // Every record is checked: the first damaged one fails the open.
    struct cIndex : cSoundArchiveVisitor {
        tOpenArchive& archive;
        explicit cIndex(tOpenArchive& a) : archive(a) {}
        void damaged(const tArchiveRecord& record) override {
            error("%s: damaged record at offset %u: %s", archive.path.c_str(), record.start,
                  archiveFaultText(record.fault));
        }
        void member(const tArchiveRecord& record) override {
            tMember m;
            m.start = record.start;
            m.memberSize = record.memberSize;
            m.dataStart = record.dataStart;
            m.dataLength = record.dataLength;
            m.method = record.method;
            // If the third record repeats the first one's name, add gives 0 while the newest
            // number is 2, so it is hidden.
            m.hidden = archive.names.add(record.name) != archive.names.size() - 1;
            m.name = archive.names.name(archive.names.size() - 1);
            // Names and members grow together, because find uses a name's number as the index
            // here.
            archive.members.push_back(m);
        }
    } index(*this);
    walkArchive(file, index);
    file->reset();
    names.shrink();
    return !index.damagedSeen;
}

const tMember* tOpenArchive::find(const std::string& name) const {
    // The reader's lookup: the name cut to its buffer, upper-cased, the first record wins.
    const std::string wanted = name.substr(0, kArchiveNameMax);
    const uint32_t number = names.find(wanted.c_str());
    return number == cNameTable::none ? nullptr : &members[number];
}

// The stream is opened by name, not by the record's offset, so pass a member that is not hidden.
std::string tOpenArchive::read(const tMember& member) const {
    auto* stream = new cArchiveStream(member.name);
    std::string bytes(stream->getSize(), '\0');
    // Skipped for an empty member, because a read of nothing fails.
    if (!bytes.empty()) stream->read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    destroy(stream);
    return bytes;
}

// A write may take only part: if 4 of 10 bytes go out, the next starts at 4 with 6 left. On false,
// errno still holds the cause for the caller's message.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace kelmodat
