// The desktop's view of an install: the MIME type of an issue, the file
// manager's double-click (xdg-open under a private X server) opening it in
// the reader, and the AppStream metadata.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "packaging/packaging_support.h"
#include "platform/xserver.h"
#include "support/required_tool.h"

namespace {

namespace fs = std::filesystem;

// An install with no DESTDIR into a prefix of the test's own, so that the
// desktop entry's Exec names the reader where it lies, with the MIME and
// desktop databases made as the package's triggers make them.
struct tDesktopInstall {
    process::tTempDir root;
    std::string prefix;
    process::tResult result;
    tDesktopInstall() : prefix(root.file("usr")) {
        packaging::tBuildLock lock;
        process::tOptions options;
        options.timeoutSeconds = 120;
        options.unset = {"DESTDIR"};
        result = process::run({packaging::buildTool("cmake"), "--install", KELMO_BUILD_DIR, "--prefix", prefix}, options);
        if (result.status != 0) return;
        result = process::run({"update-mime-database", prefix + "/share/mime"});
        if (result.status != 0) return;
        result = process::run({"update-desktop-database", prefix + "/share/applications"});
    }
    // The environment of a desktop session that knows only this install.
    std::map<std::string, std::string> env() const {
        return {{"HOME", root.file("home")},
                {"XDG_DATA_DIRS", prefix + "/share"},
                {"XDG_DATA_HOME", root.file("home/.local/share")},
                {"XDG_CONFIG_HOME", root.file("home/.config")},
                {"XDG_CONFIG_DIRS", root.file("home/.config")},
                {"XDG_STATE_HOME", root.file("home/.local/state")}};
    }
};

const std::vector<std::string> desktopVariables = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                                   "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP",
                                                   "WAYLAND_DISPLAY", "BROWSER"};

TEST(DesktopIntegration, AnIssueHasItsTypeAndADoubleClickOpensItInTheReader) {
    for (const char* tool : {"xdg-mime", "xdg-open", "mimetype", "update-mime-database", "update-desktop-database"})
        REQUIRE_TOOL(tool);
    REQUIRE_TOOL("/usr/bin/Xvfb");
    if (!packaging::issueBuilt()) GTEST_SKIP() << "this build makes no sample issue";
    const tDesktopInstall install;
    ASSERT_EQ(install.result.status, 0) << install.result.out << install.result.err;
    // Two issues saved by a user: kelmo.dat, and another by the extension;
    // the modules are left out so that the reader names the folder it read.
    const std::string issue = install.prefix + "/share/kelmo/issue/kelmo.dat";
    process::tTempDir saved;
    fs::create_directories(saved.file("2"));
    fs::copy_file(issue, saved.file("2/kelmo.dat"));
    fs::copy_file(issue, saved.file("second.kelmo"));

    process::tOptions options;
    options.env = install.env();
    options.unset = desktopVariables;
    for (const std::string& file : {saved.file("2/kelmo.dat"), saved.file("second.kelmo")}) {
        SCOPED_TRACE(file);
        const process::tResult type = process::run({"xdg-mime", "query", "filetype", file}, options);
        EXPECT_EQ(type.out, "application/x-kelmo-issue\n") << type.err;
    }
    const process::tResult handler =
        process::run({"xdg-mime", "query", "default", "application/x-kelmo-issue"}, options);
    EXPECT_EQ(handler.out, "kelmo.desktop\n") << handler.err;

    xtest::tXvfb x;
    ASSERT_TRUE(x.ok());
    process::tTempDir scratch;
    for (const std::string& file : {saved.file("2/kelmo.dat"), saved.file("second.kelmo")}) {
        SCOPED_TRACE(file);
        const std::string shot = scratch.file("opened.png");
        scratch.write("script.txt", "wait 1500\nsnap " + shot + "\n");
        process::tOptions open = options;
        open.env["DISPLAY"] = x.display();
        // The reader started by xdg-open runs headless, so that its script
        // shows what it opened.
        open.env["KELMO_PLATFORM"] = "headless";
        open.env["KELMO_SCRIPT"] = scratch.file("script.txt");
        open.cwd = install.root.path();
        const process::tResult r = process::run({"xdg-open", file}, open);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("\nThank you for reading Kelmo...\n"), std::string::npos) << r.out << r.err;
        const std::string folder = fs::path(file).parent_path().string();
        EXPECT_NE(r.err.find("kelmo: no music: cannot open " + folder + "/kelmo#1.it"), std::string::npos)
            << "the reader read the issue beside " << folder << ": " << r.err;
        EXPECT_TRUE(fs::exists(shot));
        fs::remove(shot);
    }
}

TEST(DesktopIntegration, TheAppStreamMetadataValidates) {
    REQUIRE_TOOL("appstreamcli");
    const packaging::tInstall install("/usr");
    ASSERT_EQ(install.result.status, 0) << install.result.err;
    const std::string file = install.at("share/metainfo/org.ferravox.kelmo.metainfo.xml");
    const process::tResult r = process::run({"appstreamcli", "validate", "--no-net", "--pedantic", file});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("W:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("E:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("I:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("P:"), std::string::npos) << r.out;
    // It describes the reader of the desktop entry and the type it opens.
    const std::string text = packaging::slurp(file);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">kelmo.desktop</launchable>"), std::string::npos);
    EXPECT_NE(text.find("<mediatype>application/x-kelmo-issue</mediatype>"), std::string::npos);
    EXPECT_NE(text.find("<project_license>MIT</project_license>"), std::string::npos);
}

}  // namespace
