// kelmodat build: an issue made from a folder of sources laid out like the
// archive. Pictures are converted to 8-bit BMPs, the fonts named in fonts.txt
// rendered to .sft, what the reader needs and the folder lacks taken from the
// sample issue; the tree is packed and verified in a scratch folder, and only
// an issue that passes is written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/members.h"
#include "kelmodat.h"
#include "tools/common/command_line.h"
#include "picture_convert.h"
#include "platform/terminal_text.h"
#include "tools/file_identity.h"
#include "tools/kelmosft/sftrender.h"

namespace fs = std::filesystem;

namespace {

// Makes an issue in stages that share one tBuild. The font list is read first, the folders are
// walked against it, the fonts are rendered, and the sample fills what is still absent. Mistakes
// in the sources are reported and remembered rather than ending the run at once, so several can be
// told together. The collected members are then written to a scratch tree, where the pack and
// verify commands run inside this process with their output redirected to files; verify's messages
// are translated back to source names before the results are copied to their destination. An exit
// handler covers a command that ends the process midway.
const char usageText[] =
    "usage: kelmodat build SRC -o ARCHIVE [--strict] [--sample DIR]\n"
    "Makes an issue from the folder SRC, laid out like the archive: ARTICLES/, IMAGES/,\n"
    "FONTS/ and CURSORS/. Pages, .sft fonts, cursors and 8-bit BMPs are taken as they\n"
    "are; PNG, JPEG and other BMP pictures become 8-bit BMPs (photo.png is the member\n"
    "photo.bmp); the TrueType or OpenType fonts named in SRC/fonts.txt become .sft\n"
    "fonts. Fonts, cursors, interface pictures and the two modules that SRC lacks are\n"
    "taken from the sample issue (DIR, or the one installed with kelmodat), and named.\n"
    "The result is verified as 'kelmodat verify' does, its messages given with the\n"
    "source file and line; an error, or with --strict a warning, fails the build and\n"
    "no archive is written. The modules are written beside ARCHIVE.\n"
    "See kelmodat(1), section BUILD, for every rule.\n";

// Upper case, because folder names are compared after kelmodat::upper; "images" in the source
// folder matches too.
const char* const topFolders[] = {"ARTICLES", "IMAGES", "FONTS", "CURSORS"};
const char* const moduleFiles[] = {"kelmo#1.it", "kelmo#2.it"};

// One member of the issue being made.
struct tEntry {
    // Folders are parted by backslashes, as in "IMAGES\photo.bmp".
    std::string member;  // its name in the archive
    std::string shown;   // where it comes from, for messages
    // The contents as they will be packed, after any conversion or rendering.
    std::string bytes;
};

// A line of fonts.txt.
struct tFontLine {
    std::string file;  // as written
    // The file itself: an absolute name as given, any other taken from the source folder.
    fs::path path;
    int size = 0;
    // 0 is plain and 2 is bold, the values compared with fontMembers.
    int style = 0;
    std::string face;
    std::string where;  // fonts.txt:N
};

// What the stages hand on to one another. Once failed is set nothing clears it, and kelmodatBuild
// looks at it before anything is written.
struct tBuild {
    fs::path src;
    std::string srcShown;
    // The upper-case key makes names that differ only in case collide.
    std::map<std::string, tEntry> entries;  // by upper-case member name
    // Canonical paths let a font named through a link or with "./" match the file found in the
    // folder walk.
    std::set<std::string> fontFiles;        // the fonts.txt fonts, as canonical paths
    std::vector<tFontLine> fontLines;
    bool failed = false;

    // Reports and marks the build as failed but does not stop it; the caller decides whether to
    // skip the item or return.
    void fail(const std::string& where, const std::string& text) {
        kelmodat::error("%s: %s", where.c_str(), text.c_str());
        failed = true;
    }

    // The first entry for a name stays and a second one fails the build. For example, photo.png
    // and photo.bmp in IMAGES both become IMAGES\photo.bmp.
    bool add(tEntry e) {
        const std::string key = kelmodat::upper(e.member);
        auto it = entries.find(key);
        if (it != entries.end()) {
            fail(e.shown, "becomes the member " + e.member + ", as " + it->second.shown + " does");
            return false;
        }
        entries.emplace(key, std::move(e));
        return true;
    }
};

// On failure the reason goes into why and bytes keeps its former contents.
bool readFile(const fs::path& path, std::string& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A stream that failed to open may leave errno at zero, so EIO stands in to give a usable
        // message.
        why = std::strerror(errno ? errno : EIO);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = "cannot be read";
        return false;
    }
    bytes = text.str();
    return true;
}

// The result keeps its dot, as in ".png", and is empty for a name without an extension. Its length
// equals the original's, which takeFile relies on when it replaces the ending.
std::string lowerExtension(const fs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

// Why a member name cannot be held by the archive (or found by the reader), or "".
std::string nameProblem(const std::string& name) {
    // Control characters are looked for first, so the later messages, which may quote the name,
    // are not built from one that holds them.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return "a control character in the name";
    if (name.size() > kArchiveNameMax)
        return "the member name " + name + " has " + std::to_string(name.size()) + " bytes, more than the archive's " +
               std::to_string(kArchiveNameMax);
    if (const char* why = kelmodat::unsafeName(name)) return why;
    return "";
}

void parseFontsTxt(tBuild& b) {
    const fs::path list = b.src / "fonts.txt";
    std::error_code ec;
    // The list is optional: without it no fonts are rendered, and a font file in the folders is
    // then an error in takeFile.
    if (!fs::exists(list, ec)) return;
    std::ifstream in(list);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = (fs::path(b.srcShown) / "fonts.txt").string() + ":" + std::to_string(number);
        // Lines with CR LF ends would otherwise carry the CR into the face name, which must match
        // exactly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        tFontLine f;
        std::string size, style;
        words >> f.file >> size >> style;
        // The face is the rest of the line because it may hold blanks: "title.ttf 25 plain Bank
        // Gothic" gives size 25 and face "Bank Gothic". The file name, read as one word, cannot
        // hold any.
        std::getline(words, f.face);
        const size_t start = f.face.find_first_not_of(" \t");
        f.face = start == std::string::npos ? "" : f.face.substr(start);
        while (!f.face.empty() && (f.face.back() == ' ' || f.face.back() == '\t')) f.face.pop_back();
        f.where = where;
        char* end = nullptr;
        const long n = std::strtol(size.c_str(), &end, 10);
        // A character left at end refuses sizes such as "25px"; a number too large for long is
        // clamped by strtol and fails the upper limit.
        if (f.face.empty() || size.empty() || *end || n < 1 || n > 255) {
            b.fail(where, "a font line is FILE SIZE STYLE FACE (SIZE 1-255 pixels, STYLE plain or bold)");
            continue;
        }
        f.size = static_cast<int>(n);
        if (style == "plain" || style == "0")
            f.style = 0;
        else if (style == "bold" || style == "2")
            f.style = 2;
        else {
            b.fail(where, "style " + style + ": plain or bold");
            continue;
        }
        f.path = fs::path(f.file).is_absolute() ? fs::path(f.file) : b.src / f.file;
        if (!fs::is_regular_file(f.path, ec)) {
            b.fail(where, f.file + ": no such font file");
            continue;
        }
        // Only lines that passed every check get here, so a font on a refused line is also
        // reported as unnamed if the folder walk meets it.
        b.fontFiles.insert(fs::weakly_canonical(f.path, ec).string());
        b.fontLines.push_back(f);
    }
}

// The fonts of fonts.txt, each rendered to the member the reader loads for its face, size and style.
void renderFonts(tBuild& b) {
    for (const auto& f : b.fontLines) {
        const tFontMember* target = nullptr;
        // Face, size and style must all match exactly; the size is never rounded to a near one.
        for (const auto& m : fontMembers)
            if (f.face == m.face && f.size == m.height && f.style == m.style) target = &m;
        if (!target) {
            // The message lists each font that would be accepted, so that the line can be
            // corrected from it.
            std::string known;
            for (const auto& m : fontMembers)
                known += std::string(known.empty() ? "" : ", ") + "\"" + m.face + "\" " + std::to_string(m.height) +
                         (m.style == 2 ? " bold" : " plain");
            b.fail(f.where, "the reader loads no font \"" + f.face + "\" " + std::to_string(f.size) +
                                (f.style == 2 ? " bold" : " plain") + " (it loads " + known + ")");
            continue;
        }
        tSftOptions o;
        o.fontPath = f.path.string();
        o.face = f.face;
        o.height = f.size;
        o.style = f.style;
        tSftReport report;
        std::string sft, why;
        // The result goes through add like any file. As the folders are collected earlier, a
        // ready-made .sft of the same name is already there and the clash is reported.
        if (renderSft(o, sft, report, why))
            b.add({target->member, (fs::path(b.srcShown) / f.file).string(), std::move(sft)});
        else
            b.fail((fs::path(b.srcShown) / f.file).string(), "not a font FreeType reads (" + why + ")");
    }
}

// One file of the four folders, converted where it must be.
void takeFile(tBuild& b, const fs::path& path, const std::string& member) {
    std::error_code ec;
    const std::string shown = (fs::path(b.srcShown) / path.lexically_relative(b.src)).string();
    const std::string ext = lowerExtension(path);
    if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") {
        // Font sources are not packed themselves: those listed are left to renderFonts, and any
        // other is an error. Either way the file is finished here.
        if (!b.fontFiles.count(fs::weakly_canonical(path, ec).string()))
            b.fail(shown, "a font file that fonts.txt does not name (it would be packed as it is)");
        return;
    }
    std::string bytes, why;
    if (!readFile(path, bytes, why)) {
        b.fail(shown, why);
        return;
    }
    const bool pictureName = ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
    const kelmodat::tPictureKind kind = kelmodat::pictureKind(bytes);
    // Files without a picture extension are packed byte for byte, as are pictures that
    // readerShowsAsIs accepts.
    if (!pictureName || kelmodat::readerShowsAsIs(bytes)) {
        // Bytes that need no conversion would be packed under their own name, so a .png ending on
        // them is refused rather than carried into the archive.
        if (pictureName && ext != ".bmp") {
            b.fail(shown, "an 8-bit BMP under the name of another kind of picture");
            return;
        }
        b.add({member, shown, std::move(bytes)});
        return;
    }
    kelmodat::tRgbPicture picture;
    std::string bmp;
    // Decoding comes before the check of the extension, so a damaged picture is reported with the
    // decoder's reason and not as a wrong name.
    if (!kelmodat::decodePicture(bytes, picture, why) || !kelmodat::encodeBmp8(picture, bmp, why)) {
        b.fail(shown, why);
        return;
    }
    // An 8-bit BMP is allowed here too: one that readerShowsAsIs turned down is converted like
    // other BMPs.
    const bool matches = (ext == ".png" && kind == kelmodat::pkPng) ||
                         ((ext == ".jpg" || ext == ".jpeg") && kind == kelmodat::pkJpeg) ||
                         (ext == ".bmp" && (kind == kelmodat::pkBmpOther || kind == kelmodat::pkBmp8));
    if (!matches) {
        b.fail(shown, "a picture of another kind than its name says");
        return;
    }
    // The old ending is cut by its length: "IMAGES\photo.jpeg" loses 5 characters and becomes
    // "IMAGES\photo.bmp".
    b.add({member.substr(0, member.size() - ext.size()) + ".bmp", shown, std::move(bmp)});
}

void collectFolders(tBuild& b) {
    std::error_code ec;
    for (const auto& top : fs::directory_iterator(b.src, ec)) {
        if (!top.is_directory(ec)) continue;
        const std::string name = top.path().filename().string();
        bool packed = false;
        for (const char* t : topFolders) packed = packed || kelmodat::upper(name) == t;
        // Other folders in the source are passed over without a message, and so are loose files
        // beside them.
        if (!packed) continue;
        fs::recursive_directory_iterator it(top.path(), ec), end;
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            const fs::path& p = it->path();
            const std::string shown = (fs::path(b.srcShown) / p.lexically_relative(b.src)).string();
            // The folder test below follows links and would skip a linked folder silently, leaving
            // its files out unnoticed. It is reported here instead.
            if (it->is_symlink(ec) && it->is_directory(ec)) {
                b.fail(shown, "a link to a folder (not followed)");
                it.disable_recursion_pending();
                continue;
            }
            // A folder is no member itself; the files in it turn up as later entries of the walk.
            if (it->is_directory(ec)) continue;
            if (!it->is_regular_file(ec)) {
                b.fail(shown, "not a regular file");
                continue;
            }
            std::string member, problem;
            // Joins the path's parts with backslashes, so IMAGES/sub/a.bmp becomes
            // "IMAGES\sub\a.bmp". A backslash inside a part would read as one more folder, hence
            // the check.
            for (const auto& part : p.lexically_relative(b.src)) {
                const std::string s = part.string();
                if (s.find('\\') != std::string::npos) problem = "a backslash in a name cannot be told from a folder";
                member += (member.empty() ? "" : "\\") + s;
            }
            if (problem.empty()) problem = nameProblem(member);
            if (!problem.empty()) {
                b.fail(shown, problem + ": the archive cannot hold this name");
                continue;
            }
            takeFile(b, p, member);
        }
        // Set when the folder could not be opened or the walk could not go on. Reporting it keeps
        // a partly read folder from passing as complete.
        if (ec) b.fail((fs::path(b.srcShown) / name).string(), ec.message());
    }
}

// The folder of the sample issue: the one given, else the installed one
// beside this program (../share/kelmo/issue), else the build tree's.
fs::path sampleFolder(const char* given) {
    // A folder given by the user is returned unchecked; if it lacks what is needed, takeFromSample
    // reports that.
    if (given) return given;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // Both are relative to the program's own folder: for /usr/bin/kelmodat the first becomes
    // /usr/share/kelmo/issue. A candidate counts only if it holds kelmo.dat.
    for (const char* up : {"../share/kelmo/issue", "../../magazine/issue"}) {
        const fs::path p = self.parent_path() / up;
        if (fs::is_regular_file(p / "kelmo.dat", ec)) return p.lexically_normal();
    }
    // An empty path means that no sample was found, which is an error only if something has to
    // come from it.
    return {};
}

// What the reader needs and SRC lacks, from the sample issue.
void takeFromSample(tBuild& b, const fs::path& sample, std::map<std::string, fs::path>& modules) {
    std::vector<std::string> needed;
    for (const auto& f : fontMembers) needed.push_back(f.member);
    for (const auto& c : cursorMembers) needed.push_back(c.member);
    for (const auto& p : pictureMembers) needed.push_back(p.member);
    std::vector<std::string> missing;
    // Looked up by the same upper-case key that add uses, so a source file in another case counts
    // as present.
    for (const auto& n : needed)
        if (!b.entries.count(kelmodat::upper(n))) missing.push_back(n);
    std::error_code ec;
    for (const char* m : moduleFiles) {
        // The source folder's own module wins over the sample's. The modules are settled before
        // the early return below, because they are needed even when no member is missing.
        if (fs::is_regular_file(b.src / m, ec))
            modules[m] = b.src / m;
        else if (!sample.empty() && fs::is_regular_file(sample / m, ec)) {
            modules[m] = sample / m;
            std::fprintf(stderr, "kelmodat: build: %s taken from the sample issue\n", m);
        } else
            b.fail((fs::path(b.srcShown) / m).string(), "missing, and no sample issue to take it from");
    }
    if (missing.empty()) return;
    if (sample.empty()) {
        // The first missing name is spelled out and the rest counted: with 4 missing, the message
        // says "and 3 more".
        b.fail(b.srcShown, "lacks " + missing.front() + " (and " + std::to_string(missing.size() - 1) +
                               " more), and no sample issue was found to take them from (--sample DIR)");
        return;
    }
    kelmodat::tOpenArchive archive;
    if (!archive.open((sample / "kelmo.dat").string())) {
        // Set directly, as no call to fail marks the build on this path.
        b.failed = true;
        return;
    }
    std::string taken;
    for (const auto& n : missing) {
        const kelmodat::tMember* m = archive.find(n);
        if (!m) {
            b.fail(n, "missing from SRC and from the sample issue");
            // Goes on after a member the sample lacks too, so that each such name is reported in
            // one run.
            continue;
        }
        b.add({n, "the sample issue's " + n, archive.read(*m)});
        taken += " " + n;
    }
    std::fprintf(stderr, "kelmodat: build: taken from the sample issue (%s):%s\n",
                 platform::terminalText(sample.string()).c_str(), platform::terminalText(taken).c_str());
}

bool writeBytes(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the stream is tested only afterwards; a full
    // disk may show up just then.
    out.close();
    return static_cast<bool>(out);
}

// What a build has open while a subcommand runs captured, for an exit in the
// middle of it (the reader's fatal report ends the tool): the messages are
// passed on and the scratch folder removed even then.
struct tRunning {
    // -1 means that no capture is under way, which is how endedInside knows whether there is
    // anything to restore.
    int savedOut = -1, savedErr = -1;
    fs::path out, err, scratch;
};
// A global, because a function registered with atexit takes no arguments.
tRunning running;

bool readFile(const fs::path& path, std::string& bytes, std::string& why);

// Also runs at an ordinary exit, where runCaptured and tScratch have reset these fields and
// nothing is left to do.
void endedInside() {
    if (running.savedOut >= 0) {
        // Flushed while the descriptors still point at the capture files, so that the buffered
        // text is included when those files are read back below.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(running.savedOut, 1);
        ::dup2(running.savedErr, 2);
        std::string text, why;
        if (readFile(running.out, text, why)) std::fputs(text.c_str(), stderr);
        if (readFile(running.err, text, why)) std::fputs(text.c_str(), stderr);
        running.savedOut = -1;
    }
    std::error_code ec;
    // Comes last because the captured messages lie inside the scratch folder.
    if (!running.scratch.empty()) fs::remove_all(running.scratch, ec);
}

// Runs a subcommand with the arguments given, its standard output and error into two files.
int runCaptured(int (*command)(int, char**), std::vector<std::string> args, const fs::path& out, const fs::path& err) {
    // The pointers refer to this call's own copies of the strings, which live until the command
    // returns. The first element is already an argument, not a program name.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Text buffered before the switch would otherwise be written into the capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // All four descriptors are needed. If one is lacking the command still runs, with its output
    // going where it normally does.
    const bool captured = savedOut >= 0 && savedErr >= 0 && outFd >= 0 && errFd >= 0;
    if (captured) {
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // Recorded before the command starts, since it may exit the process and leave the rest to
        // endedInside.
        running.savedOut = savedOut;
        running.savedErr = savedErr;
        running.out = out;
        running.err = err;
    }
    // After dup2 descriptors 1 and 2 keep the files open by themselves.
    if (outFd >= 0) ::close(outFd);
    if (errFd >= 0) ::close(errFd);
    const int status = command(static_cast<int>(args.size()), argv.data());
    // Must come before the descriptors are put back, or the command's last lines would miss the
    // files.
    std::fflush(stdout);
    std::fflush(stderr);
    if (captured) {
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        // Cleared before the saved descriptors are closed, so the exit handler does not restore
        // from closed ones.
        running.savedOut = running.savedErr = -1;
    }
    if (savedOut >= 0) ::close(savedOut);
    if (savedErr >= 0) ::close(savedErr);
    return status;
}

// What a captured run wrote to its standard error, passed on.
void passOn(const fs::path& err) {
    std::string text, why;
    // A log that cannot be read is skipped; the caller still gives its own message.
    if (readFile(err, text, why)) std::fputs(text.c_str(), stderr);
}

// Puts a file the build made in place through the tool's safe output.
bool publish(const fs::path& from, const std::string& to) {
    std::string bytes, why;
    if (!readFile(from, bytes, why)) {
        kelmodat::error("%s: %s", from.c_str(), why.c_str());
        return false;
    }
    kelmodat::tOutputFile out;
    if (!out.open(to)) return false;
    if (!kelmodat::writeAll(out.fd, bytes)) {
        kelmodat::error("%s: %s", to.c_str(), std::strerror(errno));
        // A failed write abandons the output; success is reported only through commit.
        out.abandon();
        return false;
    }
    return out.commit();
}

// Removes the scratch folder however the build ends.
struct tScratch {
    // Stays empty until mkdtemp has succeeded, so an early return removes nothing.
    fs::path path;
    ~tScratch() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
        // Tells endedInside that the folder is dealt with. That handler is needed besides this
        // destructor because exit does not destroy the local objects of running functions.
        running.scratch.clear();
    }
};

}  // namespace

// Returns 0 once the archive and modules are in place, 1 when the build fails, and 2 for an output
// inside a packed folder; command line errors take their status from commandLine.
int kelmodatBuild(int argc, char** argv) {
    tools::cCommandLine commandLine("kelmodat", usageText, "build");
    const char* srcArg = nullptr;
    const char* outArg = nullptr;
    const char* sampleArg = nullptr;
    bool strict = false;
    commandLine.value("--output", "-o", "a value", [&](const char* v) { outArg = v; });
    commandLine.value("--sample", nullptr, "a value", [&](const char* v) { sampleArg = v; });
    commandLine.flag("--strict", nullptr, [&] { strict = true; });
    commandLine.operands([&](const char* a) {
        if (!srcArg)
            srcArg = a;
        else
            commandLine.refuse(std::string("one folder only (") + a + ")");
    });
    if (!commandLine.parse(argc, argv, 0)) return commandLine.status();
    if (!srcArg || !outArg) return commandLine.usageError();
    std::error_code ec;
    tBuild b;
    b.src = srcArg;
    b.srcShown = srcArg;
    if (!fs::is_directory(b.src, ec)) {
        kelmodat::error("%s: not a folder", srcArg);
        return 1;
    }
    // Everything in these folders is taken as source, so an archive written there would be
    // collected as a member by the next build.
    for (const char* t : topFolders)
        for (const auto& top : fs::directory_iterator(b.src, ec))
            if (top.is_directory(ec) && kelmodat::upper(top.path().filename().string()) == t &&
                tools::insideFolder(outArg, top.path().string())) {
                kelmodat::error("build: %s lies inside %s, whose files it packs", outArg, top.path().c_str());
                return 2;
            }

    // This order matters: takeFile checks fonts against the list read here, and takeFromSample
    // must see the rendered fonts to know what is missing.
    parseFontsTxt(b);
    collectFolders(b);
    renderFonts(b);
    std::map<std::string, fs::path> modules;
    // Skipped after a failure, since a member whose source was refused would look missing and be
    // replaced by the sample's.
    if (!b.failed) takeFromSample(b, sampleFolder(sampleArg), modules);
    if (b.failed) {
        kelmodat::error("build: %s: no archive written", srcArg);
        return 1;
    }

    // The tree, the archive and the modules in a scratch folder, verified there.
    std::string scratchName = (fs::temp_directory_path(ec) / "kelmodat-build.XXXXXX").string();
    tScratch scratch;
    if (!::mkdtemp(scratchName.data())) {
        kelmodat::error("build: a scratch folder: %s", std::strerror(errno));
        return 1;
    }
    scratch.path = scratchName;
    running.scratch = scratch.path;
    // A static, so the handler is registered once even if this function is called again in the
    // same process.
    static const bool registered = std::atexit(endedInside) == 0;
    (void)registered;
    const fs::path tree = scratch.path / "tree", issue = scratch.path / "issue";
    // Members are keyed by archive name and modules by scratch path, the two forms looked up when
    // verify's lines are translated.
    std::map<std::string, std::string> shownOf;  // member or scratch path -> source
    for (const auto& [key, e] : b.entries) {
        fs::path p = tree;
        std::string part;
        // The added backslash ends the last part like the others: "IMAGES\photo.bmp\" yields
        // tree/IMAGES/photo.bmp with nothing left over.
        for (char c : e.member + "\\") {
            if (c != '\\') {
                part += c;
                continue;
            }
            p /= part;
            part.clear();
        }
        if (!writeBytes(p, e.bytes)) {
            kelmodat::error("build: %s: %s", p.c_str(), std::strerror(errno));
            return 1;
        }
        shownOf[e.member] = e.shown;
    }
    fs::create_directories(issue, ec);
    // The modules are placed beside the staged archive before verification, under their fixed
    // names whichever folder they came from.
    for (const auto& [name, from] : modules) {
        fs::copy_file(from, issue / name, ec);
        if (ec) {
            kelmodat::error("build: %s: %s", from.c_str(), ec.message().c_str());
            return 1;
        }
        shownOf[(issue / name).string()] = from.string();
    }
    const fs::path staged = issue / "kelmo.dat";
    const fs::path packLog = scratch.path / "pack.txt", verifyLog = scratch.path / "verify.txt",
                   errLog = scratch.path / "stderr.txt";
    if (runCaptured(kelmodatPack, {tree.string(), "-o", staged.string()}, packLog, errLog) != 0) {
        passOn(errLog);
        kelmodat::error("build: %s: no archive written", srcArg);
        return 1;
    }
    std::vector<std::string> verifyArgs = {staged.string()};
    if (strict) verifyArgs.insert(verifyArgs.begin(), "--strict");
    // Reuses errLog, which runCaptured truncates on opening; what pack wrote there on success is
    // not shown.
    const int verified = runCaptured(kelmodatVerify, verifyArgs, verifyLog, errLog);
    // Each line "error: WHERE: TEXT" names a member (and line): it is told as the source file.
    std::ifstream log(verifyLog);
    std::string line;
    while (std::getline(log, line)) {
        // For "error: ARTICLES\a.htm:12: bad tag", kind is 5, the place is "ARTICLES\a.htm:12" and
        // the text "bad tag". With the source folder src it is printed as "src/ARTICLES/a.htm:12:
        // error: bad tag".
        const size_t kind = line.find(": ");
        const size_t whereEnd = kind == std::string::npos ? kind : line.find(": ", kind + 2);
        // Lines without two such separators name no place and are passed on as they are.
        if (whereEnd == std::string::npos) {
            std::fprintf(stderr, "%s\n", line.c_str());
            continue;
        }
        std::string where = line.substr(kind + 2, whereEnd - kind - 2), lineNumber;
        const size_t colon = where.rfind(':');
        // Only a colon followed by nothing but digits is split off as a line number; the lookup
        // needs the bare name.
        if (colon != std::string::npos && colon + 1 < where.size() &&
            where.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
            lineNumber = where.substr(colon);
            where.resize(colon);
        }
        auto it = shownOf.find(where);
        // A place that is not in the map keeps the name verify gave it.
        if (it != shownOf.end()) where = it->second;
        std::fprintf(stderr, "%s%s: %s: %s\n", where.c_str(), lineNumber.c_str(), line.substr(0, kind).c_str(),
                     line.substr(whereEnd + 2).c_str());
    }
    passOn(errLog);
    if (verified != 0) {
        kelmodat::error("build: %s: the issue does not verify%s: no archive written", srcArg,
                        strict ? " (--strict)" : "");
        return 1;
    }
    if (!publish(staged, outArg)) return 1;
    fs::path beside = fs::path(outArg).parent_path();
    // A bare file name such as "kelmo.dat" has an empty parent path; the modules then go to the
    // current folder.
    if (beside.empty()) beside = ".";
    for (const auto& [name, from] : modules) {
        // With the output placed in the source folder, a module may already be the very file to be
        // written, and is left alone.
        if (tools::sameFile(from.string(), (beside / name).string())) continue;
        if (!publish(issue / name, (beside / name).string())) return 1;
    }
    return 0;
}
