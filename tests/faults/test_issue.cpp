// The small issue of the whole-run tests, and the tour through its screens.
#include "faults/test_issue.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixtures.h"

namespace faults {

// Builds a complete issue in memory, writes it to a folder for the reader, and scripts the input
// that walks through it. standard() fills the member map and both module strings through slurp();
// writeTo() has archive() pack the map and puts the modules beside it. slurp() gives an empty
// string for a file it cannot read, and writeTo() takes an empty module as one to leave out.
// tourScript() clicks fixed screen places, so it depends on page() opening each page with its
// link.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

namespace fs = std::filesystem;

// A page: its title, a link on the first row, some text and a picture.
std::string page(const std::string& title, const std::string& link, const std::string& body) {
    return "<title>" + title + "</title><a href=\"" + link + "\">" + title + " onwards</a><br>" + body +
           "<p>Some words of the page, enough to fill a row or two of it and wrap at the edge of the "
           "view.</p><img src=\"../images/but1p.bmp\"><br>The end.";
}

}  // namespace

// Buttons stand 30 pixels apart: n = 1 gives y 240 and n = 5 gives y 360. The range of n is not
// checked.
tPoint menuButton(int n) { return {729, 240 + 30 * (n - 1)}; }

tIssue tIssue::standard() {
    tIssue issue;
    const fs::path tree = fs::path(KELMO_BUILD_DIR) / "magazine" / "tree";
    std::error_code ec;
    for (const char* folder : {"FONTS", "IMAGES", "CURSORS"}) {
        // With ec, a folder that cannot be opened gives an empty loop instead of an exception, so
        // its members are just absent from the issue.
        for (const auto& entry : fs::directory_iterator(tree / folder, ec)) {
            if (!entry.is_regular_file()) continue;
            issue.members[std::string(folder) + "\\" + entry.path().filename().string()] = slurp(entry.path());
        }
    }
    // Each link names another page of this list or, for chartz.htm, the page itself, so following
    // one never leaves the issue.
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"blank2.htm", page("Editor contents", "editor.htm", "")},
        {"editor.htm", page("Editor", "article.#01", "The editor writes.")},
        {"articles.htm", page("Articles contents", "article.#01", "<a href=\"article.#00\">First</a>")},
        {"article.#00", page("Article zero", "article.#01", "")},
        {"article.#01", page("Article one", "article.#00", "<font color=\"#FF0000\">red</font>")},
        {"iviews.htm", page("Iviews contents", "iview.#01", "")},
        {"iview.#00", page("Iview zero", "iview.#01", "")},
        {"iview.#01", page("Iview one", "iview.#00", "")},
        {"blank.htm", page("Chartz contents", "chartz.htm", "")},
        {"chartz.htm", page("Chartz", "chartz.htm", "")},
    };
    for (const auto& [name, text] : pages) issue.members["ARTICLES\\" + name] = text;
    const fs::path music = fs::path(KELMO_BUILD_DIR) / "magazine" / "music";
    issue.module1 = slurp(music / "kelmo-1.it");
    issue.module2 = slurp(music / "kelmo-2.it");
    return issue;
}

std::vector<std::string> tIssue::requiredMembers() {
    std::vector<std::string> names = {
        "FONTS\\bgoth25b.sft",    "FONTS\\sanss11.sft",     "FONTS\\sanssb11.sft",  "FONTS\\system16.sft",
        "IMAGES\\logo.bmp",       "IMAGES\\desktop.bmp",    "IMAGES\\bar.bmp",      "CURSORS\\defhand.cur",
        "CURSORS\\defnorm.cur",   "IMAGES\\tomain.bmp",     "IMAGES\\tomaina.bmp",  "IMAGES\\back.bmp",
        "IMAGES\\backa.bmp",      "IMAGES\\forward.bmp",    "IMAGES\\forwarda.bmp", "ARTICLES\\blank2.htm",
        "ARTICLES\\editor.htm",   "ARTICLES\\articles.htm", "ARTICLES\\article.#00", "ARTICLES\\iviews.htm",
        "ARTICLES\\iview.#00",    "ARTICLES\\blank.htm",    "ARTICLES\\chartz.htm",
    };
    for (int i = 1; i <= 5; ++i)
        for (const char* state : {"p", "a"}) names.push_back("IMAGES\\but" + std::to_string(i) + state + ".bmp");
    return names;
}

std::string tIssue::archive() const {
    std::vector<fixture::tMember> list;
    for (const auto& [name, bytes] : members) list.push_back({name, bytes});
    return fixture::archive(list);
}

void tIssue::writeTo(const process::tTempDir& dir) const {
    dir.write("kelmo.dat", archive());
    if (!module1.empty()) dir.write("kelmo#1.it", module1);
    if (!module2.empty()) dir.write("kelmo#2.it", module2);
}

std::string tourScript() {
    std::ostringstream s;
    auto click = [&](tPoint p, const char* button = "left") {
        s << "move " << p.x << ' ' << p.y << "\nclick " << button << "\nwait 50\n";
    };
    s << "wait 200\n";
    // Stops at 4 because the fifth button quits the reader, which would cut the tour short.
    for (int section = 1; section <= 4; ++section) {
        click(menuButton(section));
        click(pageLink);
        // Back needs the page that pageLink has just left, and forward has somewhere to go only
        // after back.
        click(backButton);
        click(forwardButton);
        click(contentsLink);
        s << "key down\nkey pgdn\nkey up\nwait 50\n";
        if (section == 2) s << "key n\nwait 100\nkey k\nwait 50\n";
        // Odd sections leave by the button, even ones by a right click, so both ways are used. The
        // next menuButton() click counts on being at the menu again.
        if (section % 2) click(toMainButton);
        else click({300, 300}, "right");
    }
    s << "key 2\nwait 200\nkey 1\nwait 200\nkey n\nwait 100\nkey k\nwait 50\n";
    return s.str();
}

std::string readerPath() { return KELMO_BINARY; }

std::vector<int16_t> wavSamples(const std::string& path) {
    const std::string bytes = slurp(path);
    std::vector<int16_t> samples;
    // Only the length and the first four bytes are checked; the rest of the header is taken on
    // trust.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return samples;
    // Low byte first: 0x34 0x12 gives 0x1234. The uint8_t casts keep a byte such as 0xFF from
    // sign-extending over the high byte, and an odd last byte is dropped.
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

}  // namespace faults
