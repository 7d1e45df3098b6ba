// The Debian packages that debhelper makes from a copy of the sources (as
// ./build.sh package does): their fields, dependencies and files, lintian's
// verdict, the hardening and the detached symbols, and an install, a run as
// the desktop starts the reader, and a purge in a root of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging/packaging_support.h"
#include "support/required_tool.h"

namespace {

namespace fs = std::filesystem;

// Package::SetUp gets the built packages from packaging::debianPackages() and works out the
// architecture and version that their names must carry; the tests then reach each archive through
// deb(). Fields and file lists are read straight from the archives with field() and contents(),
// while checks on bytes, times and binaries unpack them into temporary folders first. The last
// test goes further and lets dpkg install, then purge, in a private root, comparing snapshot()
// results around the reader's run. Each test unpacks or installs for itself, so none depends on
// another having run.
std::string projectVersion() {
    std::istringstream cache(packaging::slurp(fs::path(KELMO_BUILD_DIR) / "CMakeCache.txt"));
    // The rest of the line after this key is the version: "CMAKE_PROJECT_VERSION:STATIC=1.2.3"
    // gives "1.2.3".
    const std::string key = "CMAKE_PROJECT_VERSION:STATIC=";
    std::string line;
    while (std::getline(cache, line))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    // Without the entry the fixture's version becomes "-1", which matches no package name, so the
    // comparisons fail instead of passing unnoticed.
    return "";
}

// Takes off the line end that command output carries. Leading blanks and inner line breaks stay,
// which the check of the long description needs.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Asked for a single field, dpkg-deb prints the value without its name. A field that the package
// lacks comes back as an empty string.
std::string field(const std::string& deb, const std::string& name) {
    return trimmed(process::run({"dpkg-deb", "--field", deb, name}).out);
}

// The files of a package (no folders), without the leading "./".
std::set<std::string> contents(const std::string& deb) {
    const process::tResult r = process::run({"dpkg-deb", "--contents", deb});
    std::set<std::string> files;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The listing puts mode, owner, size and time before the path, so the name starts after "
        // ./". An empty line has no such mark and is passed over before back() could be called on
        // it.
        const size_t at = line.find(" ./");
        if (at == std::string::npos || line.back() == '/') continue;
        std::string name = line.substr(at + 3);
        // A symbolic link is listed as "name -> target"; only the name is kept.
        const size_t arrow = name.find(" -> ");
        if (arrow != std::string::npos) name.resize(arrow);
        files.insert(name);
    }
    return files;
}

std::string listed(const std::set<std::string>& files) {
    std::string out;
    for (const auto& f : files) out += "  " + f + "\n";
    return out;
}

// Prepares what the package tests have in common. A skip or a failed assertion in SetUp keeps the
// test body from running, so the bodies can take debs to be set and its packages to be built.
class Package : public testing::Test {
protected:
    void SetUp() override {
#ifdef KELMO_SANITIZE
        GTEST_SKIP() << "the packages are built from the sources with Debian's flags; the plain build's run tests them";
#endif
        REQUIRE_TOOL("dpkg-buildpackage");
        REQUIRE_TOOL("dh");
        debs = &packaging::debianPackages();
        ASSERT_TRUE(debs->ok) << debs->log;
        arch = trimmed(process::run({"dpkg", "--print-architecture"}).out);
        // The "-1" is the Debian revision. A changelog entry with another revision needs a change
        // here too.
        version = projectVersion() + "-1";
    }
    // at() throws for a name that was not built, which fails the test instead of handing on an
    // empty path.
    const std::string& deb(const std::string& name) const { return debs->files.at(name); }
    // Not owned: it points at the object whose reference debianPackages() returned.
    const packaging::tDebianPackages* debs = nullptr;
    std::string arch, version;
};

TEST_F(Package, ThreeBinaryPackagesWithTheirDependenciesAndDebugSymbols) {
    // Only kelmo-data is independent of the architecture, hence its "_all". On amd64 with version
    // 1.2.3-1 the reader's file would be kelmo_1.2.3-1_amd64.deb.
    std::map<std::string, std::string> expected = {
        {"kelmo", "kelmo_" + version + "_" + arch + ".deb"},
        {"kelmo-tools", "kelmo-tools_" + version + "_" + arch + ".deb"},
        {"kelmo-data", "kelmo-data_" + version + "_all.deb"},
        {"kelmo-dbgsym", "kelmo-dbgsym_" + version + "_" + arch + ".deb"},
        {"kelmo-tools-dbgsym", "kelmo-tools-dbgsym_" + version + "_" + arch + ".deb"}};
    std::map<std::string, std::string> found;
    for (const auto& [name, path] : debs->files) found[name] = fs::path(path).filename().string();
    // Comparing whole maps makes an additional package fail as well as a missing one.
    EXPECT_EQ(found, expected);
    for (const auto& [name, file] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(field(deb(name), "Package"), name);
        EXPECT_EQ(field(deb(name), "Version"), version);
        EXPECT_FALSE(field(deb(name), "Maintainer").empty());
    }
    EXPECT_EQ(field(deb("kelmo-data"), "Architecture"), "all");
    // Found by dpkg-shlibdeps in the binaries, with versions; only the tools need FreeType.
    const std::string reader = field(deb("kelmo"), "Depends");
    // Each entry ends inside the parenthesis, so a dependency without a version does not satisfy
    // it.
    for (const char* d : {"kelmo-data (= ", "libc6 (>= ", "libsdl2-2.0-0 (>= ", "libopenmpt0 (>= ", "libpng16-16 (>= ",
                          "libstdc++6 (>= "})
        EXPECT_NE(reader.find(d), std::string::npos) << d << " in " << reader;
    // The data package is pinned to the very same version, so the reader and its issue are
    // upgraded together.
    EXPECT_NE(reader.find("kelmo-data (= " + version + ")"), std::string::npos) << reader;
    EXPECT_EQ(reader.find("libfreetype"), std::string::npos) << reader;
    const std::string tools = field(deb("kelmo-tools"), "Depends");
    EXPECT_NE(tools.find("libfreetype6 (>= "), std::string::npos) << tools;
    EXPECT_EQ(tools.find("libsdl2"), std::string::npos) << tools;
    EXPECT_EQ(field(deb("kelmo-data"), "Depends").find("lib"), std::string::npos);
    // A one-line summary, then a long description of more than one paragraph.
    const std::string description = field(deb("kelmo"), "Description");
    const size_t firstBreak = description.find('\n');
    ASSERT_NE(firstBreak, std::string::npos) << description;
    // The first line is the summary that package lists show, so it is kept below 80 characters.
    EXPECT_LT(firstBreak, 80u);
    // In a control field a line with a single dot stands for an empty line, that is, a break
    // between paragraphs.
    EXPECT_NE(description.find("\n .\n"), std::string::npos) << description;
    // The symbols are in the dbgsym packages, under the binaries' build ids.
    for (const auto& [package, binary] : {std::pair<std::string, std::string>{"kelmo", "usr/bin/kelmo"},
                                          {"kelmo-tools", "usr/bin/kelmodat"}}) {
        process::tTempDir x;
        ASSERT_EQ(process::run({"dpkg-deb", "-x", deb(package), x.path()}).status, 0);
        const process::tResult notes = process::run({"readelf", "-n", x.file(binary)});
        const size_t at = notes.out.find("Build ID: ");
        ASSERT_NE(at, std::string::npos) << notes.out;
        // "Build ID: " is ten characters long; the id runs from there to the end of the line.
        const std::string id = notes.out.substr(at + 10, notes.out.find('\n', at) - at - 10);
        const std::set<std::string> symbols = contents(deb(package + "-dbgsym"));
        // Debuggers look for detached symbols by build id, with its first two digits as a folder:
        // an id of abcdef lies at ab/cdef.debug.
        EXPECT_TRUE(symbols.count("usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug"))
            << binary << " " << id << "\n" << listed(symbols);
        EXPECT_EQ(process::run({"readelf", "-S", x.file(binary)}).out.find(".debug_info"), std::string::npos)
            << binary << " is stripped";
    }
}

// Reproducible: no file in a package is newer than the changelog's entry,
// to which debhelper clamps the times.
TEST_F(Package, FileTimesAreClampedToTheChangelogsDate) {
    const process::tResult stamp =
        process::run({"dpkg-parsechangelog", "-l", std::string(KELMO_SOURCE_DIR) + "/debian/changelog", "-S", "Timestamp"});
    ASSERT_EQ(stamp.status, 0) << stamp.err;
    // The timestamp is in seconds since the epoch, the unit of st_mtime; stoll stops at the line
    // break.
    const long long epoch = std::stoll(stamp.out);
    for (const char* name : {"kelmo", "kelmo-tools", "kelmo-data"}) {
        SCOPED_TRACE(name);
        process::tTempDir x;
        ASSERT_EQ(process::run({"dpkg-deb", "-x", deb(name), x.path()}).status, 0);
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(x.path())) {
            struct stat st;
            // lstat reads the time of a link itself. Its target may be absent from the unpacked
            // tree, where stat would fail.
            ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
            // Not equality: clamping only lowers times, so an older file keeps its own.
            EXPECT_LE(static_cast<long long>(st.st_mtime), epoch) << entry.path();
            ++files;
        }
        // Guards against a nearly empty tree, for which the loop would prove nothing. Folders
        // count too.
        EXPECT_GT(files, 3);
    }
}

// The packages hold between them what cmake --install puts under /usr, each
// its part; the licence texts are in every package's copyright file instead.
TEST_F(Package, SplitTheInstallAndCarryTheCopyright) {
    const packaging::tInstall install("/usr");
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    std::set<std::string> installed;
    // The install's documentation is left out because the packages carry their own, each in a
    // folder of its name. The "usr/" in front gives the names the form that contents() returns.
    for (const std::string& f : install.files())
        if (f.rfind("share/doc/", 0) != 0) installed.insert("usr/" + f);
    std::set<std::string> packaged;
    const std::string copyright = packaging::slurp(fs::path(KELMO_SOURCE_DIR) / "debian" / "copyright");
    for (const char* name : {"kelmo", "kelmo-tools", "kelmo-data"}) {
        SCOPED_TRACE(name);
        process::tTempDir x;
        ASSERT_EQ(process::run({"dpkg-deb", "-x", deb(name), x.path()}).status, 0);
        const std::string doc = std::string("usr/share/doc/") + name + "/";
        EXPECT_EQ(packaging::slurp(x.file(doc + "copyright")), copyright);
        EXPECT_TRUE(fs::exists(x.file(doc + "changelog.Debian.gz")));
        for (const std::string& f : contents(deb(name))) {
            if (f.rfind("usr/share/doc/", 0) == 0 || f.rfind("usr/share/lintian/", 0) == 0) continue;
            // insert() reports false for a name that an earlier package already brought; dpkg
            // would refuse to let two packages own one file.
            EXPECT_TRUE(packaged.insert(f).second) << f << " is in two packages";
            // The prefix alone also fits the reader, so its exact name is excluded:
            // usr/bin/kelmodat must be in kelmo-tools, usr/bin/kelmo in kelmo.
            if (f.rfind("usr/bin/kelmo", 0) == 0 && f != "usr/bin/kelmo") EXPECT_EQ(std::string(name), "kelmo-tools") << f;
            if (f == "usr/bin/kelmo" || f.rfind("usr/share/applications/", 0) == 0) EXPECT_EQ(std::string(name), "kelmo") << f;
            if (f.rfind("usr/share/kelmo/", 0) == 0 || f.rfind("usr/share/icons/", 0) == 0)
                EXPECT_EQ(std::string(name), "kelmo-data") << f;
        }
    }
    // Equality works both ways: an installed file that no package took fails, and so does a
    // packaged file that the install does not make.
    EXPECT_EQ(packaged, installed) << "packaged:\n" << listed(packaged) << "installed:\n" << listed(installed);
    // Both licences, in full.
    EXPECT_NE(copyright.find("License: Expat\n Permission is hereby granted"), std::string::npos);
    EXPECT_NE(copyright.find("License: bitstream-vera\n Permission is hereby granted"), std::string::npos);
    EXPECT_NE(copyright.find(" Inc., respectively. For further information, contact: fonts at gnome dot\n org.\n"),
              std::string::npos);
}

// lintian --pedantic with its notes: nothing that is not overridden, and
// every override says why.
TEST_F(Package, LintianPedanticHasNothingToSay) {
    REQUIRE_TOOL("lintian");
    const std::string lintian = packaging::onPath("lintian");
    process::tOptions options;
    options.timeoutSeconds = 900;  // only a hang: lintian is slow on a busy machine
    // A display limit of 0 lifts lintian's cap on repeated tags, so a failure shows every
    // occurrence.
    const process::tResult r =
        process::run({lintian, "--pedantic", "--display-info", "--tag-display-limit", "0", debs->changes}, options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& entry : fs::directory_iterator(fs::path(KELMO_SOURCE_DIR) / "debian")) {
        if (entry.path().extension() != ".lintian-overrides") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::istringstream lines(packaging::slurp(entry.path()));
        std::string line;
        // Tells whether the last line that was not blank was a comment. An override resets it, so
        // two overrides in a row need a comment each; blank lines between a comment and its
        // override do no harm.
        bool comment = false;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            if (line[0] != '#') EXPECT_TRUE(comment) << "no comment above: " << line;
            comment = line[0] == '#';
        }
    }
}

// The reader with Debian's hardening flags: PIE, full RELRO with BIND_NOW,
// the stack protector and the fortified functions.
TEST_F(Package, TheReaderIsHardened) {
    process::tTempDir x;
    ASSERT_EQ(process::run({"dpkg-deb", "-x", deb("kelmo"), x.path()}).status, 0);
    const std::string binary = x.file("usr/bin/kelmo");
    const std::string dynamic = process::run({"readelf", "-dW", binary}).out;
    // With immediate binding the loader resolves the symbols at start and can then make the whole
    // relocated area read-only; lazy binding would leave part of it writable. Together with
    // GNU_RELRO below this makes full RELRO.
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("PIE"), std::string::npos) << dynamic;
    EXPECT_NE(process::run({"readelf", "-lW", binary}).out.find("GNU_RELRO"), std::string::npos);
    // The dynamic symbols survive stripping. These two are imported only when the code was
    // compiled with the protector and with fortified calls.
    const std::string symbols = process::run({"nm", "-D", binary}).out;
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
    EXPECT_NE(symbols.find("__printf_chk"), std::string::npos);
}

// Every file of a folder with its bytes (links by their target).
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty map instead of an exception, and an
    // error on the way ends the walk.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = fs::relative(it->path(), root).string();
        // Links are tested first because is_regular_file() follows them, and an absolute target
        // would lead out of the test's root.
        if (it->is_symlink()) files[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) files[name] = packaging::slurp(it->path());
        else files[name] = "(folder)";
    }
    return files;
}

// Installed with dpkg into a root of the test's own (the libraries are the
// machine's, hence --force-depends), run as the desktop entry starts it by
// a normal user, and purged: the run writes nothing, the purge leaves only
// dpkg's own records.
TEST_F(Package, InstallRunFromTheDesktopEntryAndPurgeLeaveNothingBehind) {
    // Root needs setpriv to start the reader as another user; anyone else runs it directly.
    const bool root = geteuid() == 0;
    if (root) REQUIRE_TOOL("/usr/bin/setpriv");
    process::tTempDir target, home, scratch;
    // The unprivileged user must be able to pass through these folders to reach the installed
    // program and its own home; scratch is opened for writing too, since the picture is saved
    // there.
    for (const std::string& d : {target.path(), home.path()}) fs::permissions(d, fs::perms(0755));
    fs::permissions(scratch.path(), fs::perms(0777));
    const std::string dpkgRoot = target.file("root");
    // The least that dpkg takes for a database: its folders and an empty status file, meaning that
    // nothing is installed yet.
    fs::create_directories(dpkgRoot + "/var/lib/dpkg/info");
    fs::create_directories(dpkgRoot + "/var/lib/dpkg/updates");
    target.write("root/var/lib/dpkg/status", "");
    // Maintainer scripts run without a chroot, which an ordinary user may not enter and which
    // would find no shell in this bare root. Triggers are left out as they would need programs
    // from outside it.
    const std::vector<std::string> dpkg = {"dpkg", "--root=" + dpkgRoot, "--force-script-chrootless", "--force-not-root",
                                           "--force-depends", "--no-triggers"};
    std::vector<std::string> installing = dpkg;
    installing.push_back("-i");
    // All three go into one command, so that dpkg can settle their dependencies on each other
    // whatever the order.
    for (const char* name : {"kelmo", "kelmo-tools", "kelmo-data"}) installing.push_back(deb(name));
    const process::tResult installed = process::run(installing);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    ASSERT_TRUE(fs::exists(dpkgRoot + "/usr/share/kelmo/issue/kelmo.dat"));

    // As the desktop does it: the entry's Exec, without a file for %f, in the home folder.
    auto keys = packaging::desktopKeys(packaging::slurp(dpkgRoot + "/usr/share/applications/kelmo.desktop"));
    // The entry names the path on a real system; the run below puts dpkgRoot in front of it.
    ASSERT_EQ(keys["Exec"], "/usr/bin/kelmo %f");
    // Taken after the install and before the run, so a difference later can only come from the
    // run.
    const auto before = snapshot(dpkgRoot);
    scratch.write("script.txt", "wait 1500\nsnap " + scratch.file("menu.png") + "\n");
    fs::permissions(scratch.file("script.txt"), fs::perms(0644));
    std::vector<std::string> run = {dpkgRoot + "/usr/bin/kelmo"};
    // The user is changed in front of the command, with supplementary groups dropped so that no
    // group right of root remains. The "--" ends setpriv's own options.
    if (root) run.insert(run.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    process::tOptions options;
    options.cwd = home.path();
    options.env = {{"HOME", home.path()}, {"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", scratch.file("script.txt")}};
    // With no XDG_STATE_HOME the customary place for state lies below HOME, so a file left there
    // would show in the snapshot of home.
    options.unset = {"XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP", "KELMO_AUDIO_OUT"};
    // Opened fully so that a stray write by the other user would succeed and be seen, instead of
    // being refused and hidden.
    if (root) fs::permissions(home.path(), fs::perms(0777));
    const process::tResult r = process::run(run, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(scratch.file("menu.png"))) << "the installed issue was shown";
    EXPECT_EQ(snapshot(home.path()), (std::map<std::string, std::string>{})) << "the run wrote into the home folder";
    EXPECT_EQ(snapshot(dpkgRoot) == before, true) << "the run wrote below the installed files";

    std::vector<std::string> purging = dpkg;
    purging.insert(purging.end(), {"--purge", "kelmo", "kelmo-tools", "kelmo-data"});
    const process::tResult purged = process::run(purging);
    ASSERT_EQ(purged.status, 0) << purged.out << purged.err;
    std::set<std::string> left;
    // The database and the two folders above it were made by this test and are expected to stay.
    // Anything else counts, even an empty usr folder.
    for (const auto& [name, bytes] : snapshot(dpkgRoot))
        if (name.rfind("var/lib/dpkg", 0) != 0 && name != "var" && name != "var/lib") left.insert(name);
    EXPECT_TRUE(left.empty()) << "left after the purge:\n" << listed(left);
}

}  // namespace
