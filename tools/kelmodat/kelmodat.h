// The shared part of kelmodat: its subcommands, messages, archives opened as
// the reader opens them, and member names that are safe as file names.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/name_table.h"

// The subcommands. argv holds the arguments after the subcommand's name;
// each prints its usage for --help and returns 0, 1 (failure) or 2 (usage).
int kelmodatPack(int argc, char** argv);
int kelmodatList(int argc, char** argv);
int kelmodatExtract(int argc, char** argv);
int kelmodatCat(int argc, char** argv);
int kelmodatDump(int argc, char** argv);
int kelmodatVerify(int argc, char** argv);
int kelmodatRender(int argc, char** argv);
int kelmodatBuild(int argc, char** argv);
int kelmodatNew(int argc, char** argv);

namespace kelmodat {

// "kelmodat: " and the message, one line on standard error.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when argv holds --help or -h (before any "--").
bool wantsHelp(int argc, char** argv);

// ASCII upper case, as the reader compares names.
std::string upper(std::string text);

// Why a member name cannot become a file below a folder (an absolute name, a
// drive letter, a ".." part...), or none when it can.
const char* unsafeName(const std::string& name);

// True, after a message, when standard output is the archive itself
// (appended to it, "kelmodat list kelmo.dat >> kelmo.dat", the listing would
// damage it). The command then ends with status 2.
bool standardOutputIsArchive(const char* command, const std::string& archive);

// A member record as the walk read it: a few bytes besides its name, which
// the archive's name table keeps.
struct tMember {
    const char* name = nullptr;  // as the reader sees it (up to a zero byte), in the name table
    uint32_t start = 0;          // where the record starts
    uint32_t memberSize = 0;
    uint32_t dataStart = 0;
    uint32_t dataLength = 0;
    uint8_t method = 0;
    bool hidden = false;  // an earlier record has the same name: the reader never finds this one
};

// An archive opened as the process-wide archiveFile, every record walked and
// checked. Any damaged record is reported with its offset and fails open().
// Names are compared through a hash table of the upper-cased names, so that
// opening is linear in the records.
class tOpenArchive {
public:
    tOpenArchive() = default;
    tOpenArchive(const tOpenArchive&) = delete;
    tOpenArchive& operator=(const tOpenArchive&) = delete;
    ~tOpenArchive();

    bool open(const std::string& path);
    // The member the reader finds under this name, or none.
    const tMember* find(const std::string& name) const;
    // The member's bytes, through cArchiveStream as the reader gets them.
    std::string read(const tMember& member) const;

    std::string path;
    std::deque<tMember> members;  // the records of type 1, in file order (never moved as it grows)

private:
    cNameTable names;  // by member number
};

// A file the tool writes, made whole or not at all, that never replaces
// anything but a regular file:
// - a name of nothing yet, or of a regular file (also through links): written
//   under a temporary name in the same folder ("kelmo.dat.XXXXXX") and renamed
//   over it by commit(); the old file's permission bits are kept;
// - a FIFO or a character device (also through links): written through, at
//   commit(), from a scratch file that has no name;
// - anything else (a folder, a socket, a block device, a link to nothing):
//   refused.
// The temporary file is removed when the output is abandoned, and on SIGTERM,
// SIGHUP and SIGINT before the signal ends the tool. One output at a time.
class tOutputFile {
public:
    tOutputFile() = default;
    tOutputFile(const tOutputFile&) = delete;
    tOutputFile& operator=(const tOutputFile&) = delete;
    ~tOutputFile() { abandon(); }

    // The file a user named; false after a message.
    bool open(const std::string& path);
    // The file leaf in the open folder dir (kept open by the caller until the
    // commit), named shown in messages. A link standing there is replaced,
    // never followed.
    bool openIn(int dir, const std::string& leaf, const std::string& shown);
    // Where the bytes go: a regular file, open for reading and writing.
    int fd = -1;
    // Puts the written file in place; false after a message, and then
    // nothing is left of it.
    bool commit();
    // Drops what was written; the file named keeps what it had.
    void abandon();

private:
    bool prepare(int dir, const std::string& leaf, bool replaceLinks);
    std::string shown;
    int folder = -1;       // the folder of the file named (ours to close when ownFolder)
    bool ownFolder = false;
    std::string leaf;      // its name there
    std::string temp;      // the temporary file's name there, while it exists
    bool replaceLinks = false;
    mode_t mode = 0;
    int through = -1;      // the FIFO or device written through
};

// Writes all of bytes to an open descriptor, going on after interruptions;
// false on a write error (errno tells which).
bool writeAll(int fd, const std::string& bytes);

// A stream over a part of a file open as a descriptor: bytes [base, base +
// length) read as positions 0..length, as a file stream reads them (a read
// that would pass the end fails with stShort). No buffer of its own: each
// read is one pread.
class tDescriptorInput : public cStream {
public:
    tDescriptorInput(int fd, uint64_t base, uint64_t length) : fd(fd), base(base), length(length) {}
    uint32_t getPos() override { return static_cast<uint32_t>(pos); }
    uint32_t getSize() override { return static_cast<uint32_t>(length); }
    void read(void* buffer, uint32_t count) override;
    void seek(uint32_t to) override { pos = to; }
    int failure = 0;  // errno of a failed read, 0 for a short one

private:
    int fd;
    uint64_t base, length, pos = 0;
};

// A stream that writes at a descriptor's own position with plain writes (so
// also to a pipe), counting the bytes; the first error sticks (stShort) and
// its errno is kept.
class tDescriptorOutput : public cStream {
public:
    explicit tDescriptorOutput(int fd) : fd(fd) {}
    void write(const void* buffer, uint32_t count) override;
    uint64_t written = 0;
    int failure = 0;

private:
    int fd;
};

}  // namespace kelmodat
