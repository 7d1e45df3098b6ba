// The test issue, the headless runs and the snapshots of app_run.h.
#include "app/app_run.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/sound_support.h"
#include "support/fixtures.h"

namespace apptest {

namespace {

// Binary mode keeps the bytes as they are, which pictures and fonts need. A file that cannot be
// opened gives an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path tree() { return std::filesystem::path(KELMO_BUILD_DIR) / "magazine" / "tree"; }

const std::string body = "<body style=\"color: rgb(236,232,212)\" link=\"#FFC800\">\n";

// A page whose first line is a link to next; lines of its own after it.
std::string page(const std::string& head, const std::string& next, const std::string& linkText, int lines,
                 const std::string& word) {
    std::string html = "<html><head>" + head + "</head>\n" + body;
    html += "<a href=\"" + next + "\">" + linkText + "</a><br>\n";
    for (int i = 1; i <= lines; ++i) html += word + " line " + std::to_string(i) + "<br>\n";
    return html + "</body></html>\n";
}

// Each pair is a link's target and its text, in the order given; tail is plain text after the last
// link.
std::string contents(const std::vector<std::pair<std::string, std::string>>& links, const std::string& tail) {
    std::string html = "<html><head><title>Contents</title></head>\n" + body;
    for (auto& [href, text] : links) html += "<a href=\"" + href + "\">" + text + "</a><br>\n";
    return html + tail + "<br>\n</body></html>\n";
}

}  // namespace

// The three articles link in a ring, so following first links from any of them comes back to it
// after three steps. Line counts differ on purpose of length: 60 or 120 for the articles, 2 for
// the other pages.
std::vector<tPage> testPages() {
    const std::string author = "<meta name=\"author\" content=\"Ann Writer\">";
    return {
        // The articles section.
        {"ARTICLES\\articles.htm",
         contents({{"article.#00", "First one"}, {"article.#01", "Second one"}, {"article.#02", "Third one"}},
                  "Articles")},
        {"ARTICLES\\article.#00", page("<title>Alpha</title>" + author, "article.#01", "Onwards to the second", 60, "Alpha")},
        {"ARTICLES\\article.#01", page("<title>Beta Beta</title>", "article.#02", "Onwards to the third", 60, "Beta")},
        {"ARTICLES\\article.#02",
         page("<title>Gamma gamma gamma</title>", "article.#00", "Back round to the first", 120, "Gamma")},
        // The editor section: a first page titled "No title", with no meta.
        {"ARTICLES\\blank2.htm", contents({{"editor.htm", "Editor"}}, "Editorial")},
        {"ARTICLES\\editor.htm", page("<title>No title</title>", "article.#00", "To the articles", 2, "Editor")},
        // The iviews section.
        {"ARTICLES\\iviews.htm", contents({{"iview.#00", "Interview"}}, "Interviews")},
        {"ARTICLES\\iview.#00", page("<title>Interviews</title>" + author, "iviews.htm", "To the list", 2, "Talk")},
        // The chartz section: no title, and a meta whose name is not "author".
        {"ARTICLES\\blank.htm", contents({{"chartz.htm", "Charts"}}, "Chartz")},
        {"ARTICLES\\chartz.htm", page("<meta name=\"Author\" content=\"Not this one\">", "chartz.htm", "Again", 2, "Chart")},
    };
}

// Every pixel is index 0, the palette's single entry. Its 20, 40, 80 must stay the same as in
// desktopColour, which snapshots are compared with.
std::string desktopPicture(int width, int height) {
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(width, 0));
    return fixture::bmp8(width, height, {{20, 40, 80}}, rows);
}

// Looks for one picture and one font only, as a sign that the tree was built; the other files are
// not checked.
bool tTestIssue::available() {
    return std::filesystem::exists(tree() / "IMAGES" / "bar.bmp") && std::filesystem::exists(tree() / "FONTS" / "system16.sft");
}

// Members are gathered in a map by name, so a later assignment replaces an earlier one: the built
// tree, then the desktop picture, the test pages, extra, and last the removals. A name in both
// extra and without is therefore left out. Names are compared with their case, so a replacement
// must spell the name exactly.
tTestIssue::tTestIssue(const tMembers& extra, const tMembers& without) {
    std::map<std::string, std::string> members;
    std::error_code ec;
    // With ec given, a missing tree yields an end iterator instead of an exception, and the loop
    // adds nothing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree(), ec)) {
        if (!entry.is_regular_file()) continue;
        std::string name = std::filesystem::relative(entry.path(), tree()).string();
        std::replace(name.begin(), name.end(), '/', '\\');
        // The sample issue's own pages stay out.
        std::string folder = name.substr(0, name.find('\\') + 1);
        // Only the copy used for the comparison is upper-cased, so the member keeps its spelling.
        // A name without a backslash gives an empty folder, since npos + 1 wraps to 0, and is
        // kept.
        std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::toupper(c); });
        if (folder == "ARTICLES\\") continue;
        members[name] = slurp(entry.path());
    }
    members["IMAGES\\desktop.bmp"] = desktopPicture(desktopW, desktopH);
    for (const tPage& p : testPages()) members[p.name] = p.html;
    for (const auto& [name, bytes] : extra) members[name] = bytes;
    // Only the keys of without count; the values are ignored.
    for (const auto& [name, unused] : without) members.erase(name);
    std::vector<fixture::tMember> list;
    for (const auto& [name, bytes] : members) list.push_back({name, bytes});
    write("kelmo.dat", fixture::archive(list));
    // An issue has its two modules beside it; small ones do here.
    write("kelmo#1.it", soundtest::beepModule({}));
    write("kelmo#2.it", soundtest::beepModule({}));
}

// Writes script.txt into the issue's folder and runs the reader there, so a second run on the same
// folder replaces the script, and files left by the first run are still present.
process::tResult runReader(const tTestIssue& dir, const std::vector<std::string>& args, const std::string& script,
                           std::map<std::string, std::string> env, int timeoutSeconds) {
    dir.write("script.txt", script);
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("script.txt")}, {"KELMO_TIME", "10:20:30"}};
    // The caller's values go in after the defaults and win over them, for instance another
    // KELMO_TIME.
    for (auto& [k, v] : env) options.env[k] = v;
    options.unset = {"IMSSETUP"};
    // Put on the unset list only when the caller did not ask for it, so a value from the tester's
    // own environment is not used by chance.
    if (!options.env.count("KELMO_AUDIO_OUT")) options.unset.push_back("KELMO_AUDIO_OUT");
    options.timeoutSeconds = timeoutSeconds;
    std::vector<std::string> argv = {KELMO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    process::tResult r = process::run(argv, options);
    if (const char* keep = std::getenv("KELMO_TEST_SHOTS")) {
        // The count lasts for the test process, so snapshots of the same name from several runs
        // stay apart: run1-a.png, run2-a.png. A new process starts again at 1 and overwrites them.
        static int runs = 0;
        const std::string prefix = "run" + std::to_string(++runs) + "-";
        std::error_code ec;
        // Errors in making the folder or copying a file land in ec and are not looked at, so they
        // leave the run's result as it is.
        std::filesystem::create_directories(keep, ec);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path(), ec))
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / (prefix + entry.path().filename().string()),
                                           std::filesystem::copy_options::overwrite_existing, ec);
    }
    return r;
}

// The rectangle is cut to the snapshot first, so the result can hold fewer pixels than r, and none
// when r lies outside or the snapshot is empty.
std::vector<uint16_t> tShot::region(cRect r) const {
    std::vector<uint16_t> out;
    for (int y = std::max(0, r.top); y <= std::min(h - 1, r.bottom); ++y)
        for (int x = std::max(0, r.left); x <= std::min(w - 1, r.right); ++x) out.push_back(at(x, y));
    return out;
}

int tShot::count(cRect r, uint16_t colour) const {
    const std::vector<uint16_t> v = region(r);
    return static_cast<int>(std::count(v.begin(), v.end(), colour));
}

// Goes from the right edge leftwards, so the first column with a hit is the answer. The column is
// counted from the snapshot's left edge, not from r's.
int tShot::lastColumn(cRect r, uint16_t colour) const {
    for (int x = std::min(w - 1, r.right); x >= std::max(0, r.left); --x)
        for (int y = std::max(0, r.top); y <= std::min(h - 1, r.bottom); ++y)
            if (at(x, y) == colour) return x;
    return -1;
}

int tShot::firstColumn(cRect r, uint16_t colour) const {
    for (int x = std::max(0, r.left); x <= std::min(w - 1, r.right); ++x)
        for (int y = std::max(0, r.top); y <= std::min(h - 1, r.bottom); ++y)
            if (at(x, y) == colour) return x;
    return -1;
}

// When the PNG cannot be read the shot keeps width 0 and ok() is false; at() must not be called on
// it.
tShot readShot(const std::string& path) {
    tShot s;
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!platform::headless::readPng(path, w, h, rgb)) return s;
    s.w = w;
    s.h = h;
    s.px.resize(static_cast<size_t>(w) * h);
    // Drops the low bits of each channel: 20, 40, 80 becomes 2, 10, 10 and packs to 0x114A.
    for (size_t i = 0; i < s.px.size(); ++i)
        s.px[i] = static_cast<uint16_t>(((rgb[3 * i] >> 3) << 11) | ((rgb[3 * i + 1] >> 2) << 5) | (rgb[3 * i + 2] >> 3));
    return s;
}

// All steps go into one script, so each starts from the state the one before it left.
std::string stepScript(const std::vector<tStep>& steps, int parkX, int parkY) {
    std::string script;
    for (const tStep& s : steps) {
        // The input must end with a newline, or the move that follows would join its last line.
        script += "# " + s.name + "\n" + s.input;
        // The pointer ends at the same place before each snapshot, wherever the step's input left
        // it.
        script += "move " + std::to_string(parkX) + " " + std::to_string(parkY) + "\nwait 20\n";
        script += "snap " + s.name + ".png\n";
    }
    return script;
}

}  // namespace apptest
