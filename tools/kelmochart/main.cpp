// kelmochart: draws the sample issue's charts and diagrams from the build's own
// data (an archive, the fonts, the two modules) and fills page templates with
// the same figures, so that a chart and the text beside it always agree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/kelmochart/data.h"
#include "tools/kelmochart/draw.h"
#include "tools/kelmochart/pictures.h"
#include "tools/file_identity.h"
#include "tools/kelmochart/words.h"

namespace {

using namespace chart;

// Turns the files named on the command line into one set of facts, and from it makes both the
// pictures and a map of named figures that fills the page templates. main reads the archive, fonts
// and modules into tFacts, figures and wordFigures turn facts into text by name, and fillText puts
// that text into a template. Since filled pages are themselves counted for words, filling and
// counting repeat until the map stops changing. Only then are figures printed, pictures drawn and
// pages written, so all of them show the same numbers.
const char usageText[] =
    "usage: kelmochart --archive A.dat --font F.sft... --module 1.it --module 2.it\n"
    "                  --images DIR [--page TEMPLATE OUT]... [--text PAGE]...\n"
    "\n"
    "Draws the sample issue's charts and diagrams as 8-bit BMPs into DIR, from the\n"
    "members of the archive A.dat, the fonts (the first one named \"System\" 16 sets\n"
    "the text of the pictures) and the two modules. Each --page copies TEMPLATE to\n"
    "OUT with every {{name}} replaced by that figure of the same data; a name that\n"
    "is not a figure is an error. The words of the filled pages and of every --text\n"
    "page are counted for the word figures and charts. --list prints the figures\n"
    "and their values.\n"
    "\n"
    "  -h, --help    this text\n"
    "  --version     the program's version\n";

// A file that could not be opened also ends here as false, since the stream is already in its
// failed state and the write does nothing.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The separator goes before each item but the first, so one item stands alone and an empty list
// gives an empty string.
std::string join(const std::vector<std::string>& items, const std::string& between) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? between : "") + items[i];
    return out;
}

// The keys are the names the templates write between braces: renaming one here makes fillText
// reject a page that still uses the old name. The map's order is also the order in which --list
// prints.
std::map<std::string, std::string> figures(const tFacts& f) {
    std::map<std::string, std::string> v;
    uint64_t size = 0, stored = 0;
    std::string rows;
    const tMember* largest = nullptr;
    for (const auto& m : f.members) {
        size += m.size;
        stored += m.stored;
        // The strict comparison keeps the first of several members of equal size. The pointer
        // stays good because f is not changed here.
        if (!largest || m.size > largest->size) largest = &m;
        rows += m.name + ": " + grouped(m.size) + " bytes, packed " + grouped(m.stored) + " (" +
                percent(m.stored, m.size) + "%)<br>\n";
    }
    v["members_count"] = std::to_string(f.members.size());
    v["members_size"] = grouped(size);
    v["members_stored"] = grouped(stored);
    v["members_percent"] = percent(stored, size);
    v["member_rows"] = rows;
    // An archive without members leaves the largest_ names out of the map, so a template that asks
    // for one is refused rather than filled with nothing.
    if (largest) {
        v["largest_name"] = largest->name;
        v["largest_size"] = grouped(largest->size);
        v["largest_stored"] = grouped(largest->stored);
        v["largest_percent"] = percent(largest->stored, largest->size);
        v["largest_share"] = percent(largest->size, size);
    }
    // Folders are kept in the order of their first member, which a sorted set would lose, and
    // folder_rows lists them in that order.
    std::vector<std::string> folders;
    for (const auto& m : f.members) {
        std::string folder = folderOf(m.name);
        bool seen = false;
        for (const auto& x : folders) seen |= x == folder;
        if (!seen) folders.push_back(folder);
    }
    std::string folderRows;
    for (const auto& folder : folders) {
        uint64_t s = 0, p = 0, n = 0;
        for (const auto& m : f.members)
            if (folderOf(m.name) == folder) {
                s += m.size;
                p += m.stored;
                ++n;
            }
        folderRows += folder + ": " + std::to_string(n) + " members, " + grouped(s) + " bytes, packed " + grouped(p) +
                      " (" + percent(p, s) + "%)<br>\n";
        // The folder's name goes into the key as it is spelled in the archive, capitals included:
        // FONTS gives folder_FONTS_percent.
        v["folder_" + folder + "_percent"] = percent(p, s);
    }
    v["folder_rows"] = folderRows;

    for (int k = 0; k < 2; ++k) {
        const tModuleFacts& m = f.modules[k];
        // The same names exist for both modules, told apart by the prefix m1_ or m2_.
        std::string p = "m" + std::to_string(k + 1) + "_";
        v[p + "title"] = m.title;
        v[p + "bytes"] = grouped(m.fileSize);
        v[p + "notes"] = grouped(static_cast<uint64_t>(m.notes()));
        v[p + "channels"] = std::to_string(m.channelsUsed());
        v[p + "instruments"] = std::to_string(m.instruments.size());
        v[p + "samples"] = std::to_string(m.samples.size());
        v[p + "patterns"] = std::to_string(m.patterns);
        v[p + "orders"] = std::to_string(m.orders.size());
        v[p + "rows"] = grouped(static_cast<uint64_t>(m.rowsPlayed));
        v[p + "speed"] = std::to_string(m.speed);
        v[p + "tempo"] = std::to_string(m.tempo);
        v[p + "instrument_list"] = join(m.instruments, ", ");
        uint64_t frames = 0;
        for (const auto& s : m.samples) frames += s.length;
        v[p + "sample_frames"] = grouped(frames);
        std::vector<std::string> perChannel;
        // Channels are counted from 0 in the array and from 1 in the text; silent ones are left
        // out of the list.
        for (int ch = 0; ch < 64; ++ch)
            if (m.notesPerChannel[static_cast<size_t>(ch)])
                // "5=256": one word, so that a channel and its count never part at a row's end.
                perChannel.push_back(std::to_string(ch + 1) + "=" +
                                     grouped(static_cast<uint64_t>(m.notesPerChannel[static_cast<size_t>(ch)])));
        v[p + "channel_list"] = join(perChannel, ", ");
        std::vector<std::string> fx;
        for (const auto& [letter, count] : m.effects)
            fx.push_back(std::string(1, letter) + " " + grouped(static_cast<uint64_t>(count)));
        v[p + "effect_list"] = fx.empty() ? "none" : join(fx, ", ");
        int effectCells = 0;
        for (const auto& [letter, count] : m.effects) effectCells += count;
        v[p + "effect_cells"] = grouped(static_cast<uint64_t>(effectCells));
        v[p + "volume_cells"] = grouped(static_cast<uint64_t>(m.volumeCells));
        std::vector<std::string> byInstrument;
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            // Instruments are numbered from 1 in the notes but from 0 in the list, hence i + 1.
            // One that is never struck has no entry and is listed with 0.
            auto it = m.instrumentNotes.find(static_cast<int>(i + 1));
            byInstrument.push_back(m.instruments[i] + " " +
                                   grouped(static_cast<uint64_t>(it == m.instrumentNotes.end() ? 0 : it->second)));
        }
        v[p + "instrument_notes"] = join(byInstrument, ", ");
        v[p + "first_pattern_notes"] = std::to_string(m.firstPattern.size());
        // One pass of the order list: rows x ticks a row, 2.5 / tempo seconds a tick.
        const double seconds = m.tempo ? m.rowsPlayed * m.speed * 2.5 / m.tempo : 0;
        // For example 1,024 rows at speed 6 and tempo 125 last 122.88 seconds: 1,229 tenths,
        // printed as "122.9".
        const uint64_t tenths = static_cast<uint64_t>(std::llround(seconds * 10));
        v[p + "seconds"] = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        // Rounded from the seconds and not from the tenths, which would round twice: 59.46 is 59
        // here, but by way of 59.5 it would become 60. For 122.88 the result is 123, printed as
        // "2:03" with the padding zero.
        const uint64_t whole = static_cast<uint64_t>(std::llround(seconds));
        v[p + "length"] = std::to_string(whole / 60) + ":" + (whole % 60 < 10 ? "0" : "") + std::to_string(whole % 60);
        // Every pattern of our songs is one section of four bars.
        const uint64_t sectionTenths = m.orders.empty() ? 0 : (tenths + m.orders.size() / 2) / m.orders.size();
        // With 1,229 tenths over 16 orders the rounded division gives 77, so "7.7".
        v[p + "section_seconds"] = std::to_string(sectionTenths / 10) + "." + std::to_string(sectionTenths % 10);
        // Starting at -1 lets even a count of zero win over nothing; top stays 0, which is no
        // instrument's number, when no notes were counted.
        int top = 0, topNotes = -1;
        for (const auto& [number, count] : m.instrumentNotes)
            if (count > topNotes) top = number, topNotes = count;
        // In lower case, since it stands inside a sentence: "the closed hat plays most".
        std::string topName = top >= 1 && static_cast<size_t>(top) <= m.instruments.size()
                                  ? m.instruments[static_cast<size_t>(top - 1)]
                                  : "none";
        // Only A to Z change; other bytes, accented letters among them, stay as they are.
        for (char& ch : topName)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        v[p + "top_instrument"] = topName;
        // The -1 of a module without counted notes must become 0 before the cast to an unsigned
        // type.
        v[p + "top_instrument_notes"] = grouped(static_cast<uint64_t>(std::max(topNotes, 0)));
    }

    std::string fontRows;
    for (const auto& font : f.fonts) {
        const cSft& s = font.sft;
        // lo starts far above a real width so that the first glyph replaces it. Codes without a
        // glyph have width -1 and are passed over, or they would spoil the minimum and the total.
        int glyphs = 0, lo = 1 << 30, hi = 0;
        long total = 0;
        for (int w : s.width)
            if (w >= 0) {
                ++glyphs;
                lo = std::min(lo, w);
                hi = std::max(hi, w);
                total += w;
            }
        // The key is the file's name without folder and ending: FONTS\sys16.sft gives sys16.
        // Without a backslash find returns npos, and npos + 1 wraps to 0, so the whole name is
        // taken.
        std::string key = baseName(font.member.substr(font.member.find('\\') + 1));
        key = key.substr(0, key.find('.'));
        v["font_" + key + "_glyphs"] = std::to_string(glyphs);
        for (char letter : {'i', 'm'}) {
            // A font without this letter gives the width of its code 0 glyph, as the drawn text
            // would, and 0 when it lacks that too.
            const int g = s.glyphOf(static_cast<uint8_t>(letter));
            v["font_" + key + "_width_" + letter] = std::to_string(g < 0 ? 0 : s.width[static_cast<size_t>(g)]);
        }
        const int sentence = s.textWidth(fontSentence);
        v["font_" + key + "_sentence"] = std::to_string(sentence);
        // How many letters of that sentence's average width fill the narrowest row.
        const size_t letters = std::string(fontSentence).size();
        // Multiplied before it is divided, to keep the fraction of the average width: 49 letters
        // in 294 pixels and a row of 495 give 24,255 / 294 = 82. A sentence without width would
        // divide by zero, hence the test.
        v["font_" + key + "_row_letters"] =
            sentence > 0 ? std::to_string(narrowestRow * letters / static_cast<size_t>(sentence)) : "0";
        // percent serves here to print an average with one decimal. Dividing by a hundred times
        // the glyph count cancels its factor of 100: 750 pixels over 100 glyphs come out as "7.5".
        fontRows += font.member + ": \"" + s.face + "\" " + std::to_string(s.height) + ", " + std::to_string(glyphs) +
                    " glyphs, " + std::to_string(lo) + " to " + std::to_string(hi) + " pixels wide, " +
                    percent(static_cast<uint64_t>(total), static_cast<uint64_t>(glyphs) * 100) + " on average<br>\n";
    }
    v["font_rows"] = fontRows;
    return v;
}

// The figures of the pages' words. Each is one word, a number or a single word, so
// that filling them in never changes the count they come from.
void wordFigures(const tIssueWords& w, std::map<std::string, std::string>& v) {
    // Each name is set on every call, with "none" or "0" where there is nothing to tell. A first
    // call with no pages therefore makes all the names known, and later calls leave no old value
    // behind.
    const long total = w.total();
    v["words_total"] = grouped(static_cast<uint64_t>(total));
    v["words_pages"] = std::to_string(w.pages.size());
    // Reading time at 200 words a minute, to the nearest minute.
    v["reading_minutes"] = std::to_string((total + 100) / 200);
    // On equal lengths the first page wins, so the answer depends on the order of the pages; main
    // sorts them by member before it calls this.
    const tPageWords* longest = nullptr;
    for (const auto& p : w.pages)
        if (!longest || p.words > longest->words) longest = &p;
    v["longest_page"] = longest ? longest->member : "none";
    v["longest_words"] = longest ? grouped(static_cast<uint64_t>(longest->words)) : "0";
    // The same limit picks the pages of the page length chart, so the average speaks of the pages
    // shown there.
    long charted = 0, chartedWords = 0;
    for (const auto& p : w.pages)
        if (p.words >= shortestCharted) ++charted, chartedWords += p.words;
    v["words_charted_pages"] = std::to_string(charted);
    v["words_average"] = charted ? grouped(static_cast<uint64_t>((chartedWords + charted / 2) / charted)) : "0";
    // Fewer than three words may come back, so the loop below checks the size before it reads each
    // place.
    const auto top = w.mostUsed(3);
    for (size_t i = 0; i < 3; ++i) {
        v["top_word_" + std::to_string(i + 1)] = i < top.size() ? top[i].first : "none";
        v["top_word_" + std::to_string(i + 1) + "_uses"] = i < top.size() ? grouped(static_cast<uint64_t>(top[i].second)) : "0";
    }
}

bool readText(const std::string& path, std::string& text, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    text.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return true;
}

// Appends to result, which must come in empty; after a failure it may hold the text up to the bad
// name. In "a {{x}} b" with x = 5, open is 2 and close is 5, the name is the one character at 4,
// and the search goes on at 7, giving "a 5 b". Values put in are not searched for braces
// themselves. The name must match exactly, spaces included; in serves only the error messages.
bool fillText(const std::string& in, const std::string& t, std::string& result,
              const std::map<std::string, std::string>& values, std::string& error) {
    size_t at = 0;
    for (;;) {
        size_t open = t.find("{{", at);
        if (open == std::string::npos) break;
        size_t close = t.find("}}", open);
        if (close == std::string::npos) {
            error = in + ": {{ without }}";
            return false;
        }
        std::string name = t.substr(open + 2, close - open - 2);
        auto found = values.find(name);
        if (found == values.end()) {
            error = in + ": no figure named " + name;
            return false;
        }
        result += t.substr(at, open - at) + found->second;
        at = close + 2;
    }
    result += t.substr(at);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string archive, images;
    std::vector<std::string> fontPaths, modulePaths;
    std::vector<std::pair<std::string, std::string>> pages;
    std::vector<std::string> texts;
    bool list = false;
    tools::cCommandLine line("kelmochart", usageText);
    line.value("--archive", nullptr, "a file", [&](const char* v) { archive = v; });
    line.value("--images", nullptr, "a folder", [&](const char* v) { images = v; });
    line.value("--font", nullptr, "a file", [&](const char* v) { fontPaths.emplace_back(v); });
    line.value("--module", nullptr, "a file", [&](const char* v) { modulePaths.emplace_back(v); });
    line.values("--page", 2, "a template and an output", [&](char** v) { pages.emplace_back(v[0], v[1]); });
    line.value("--text", nullptr, "a page", [&](const char* v) { texts.emplace_back(v); });
    line.flag("--list", nullptr, [&] { list = true; });
    // False covers more than mistakes, so the exit code is taken from the parser.
    if (!line.parse(argc, argv)) return line.status();
    // One of --images, --page or --list must be given, or the run would have nothing to produce;
    // --text alone only adds words to the count.
    if (archive.empty() || fontPaths.empty() || modulePaths.size() != 2 || (images.empty() && !list && pages.empty()))
        return line.usageError();

    // No output is one of the files read: each would be gone before it was read.
    {
        std::vector<std::string> inputs = fontPaths;
        inputs.push_back(archive);
        inputs.insert(inputs.end(), modulePaths.begin(), modulePaths.end());
        std::vector<std::string> outputs;
        for (const auto& [in, out] : pages) {
            inputs.push_back(in);
            outputs.push_back(out);
        }
        // The names come from the same table that later draws the pictures, so a picture added
        // there joins this check by itself.
        if (!images.empty())
            for (const auto& picture : pictures) outputs.push_back(images + "/" + picture.file);
        for (const auto& out : outputs)
            for (const auto& in : inputs)
                if (tools::sameFile(out, in)) return line.refuse(out + " is " + in + ", one of the files it reads");
    }

    tFacts f;
    std::string error;
    if (!readArchive(archive, f.members, error)) return line.fail(error);
    for (const auto& path : fontPaths) {
        tFont font;
        // The member name is built from the file's name, so that the font figures and rows call it
        // by a folder and a name as the archive's members are called.
        font.member = "FONTS\\" + baseName(path);
        if (!font.sft.load(path, error)) return line.fail(error);
        f.fonts.push_back(font);
    }
    // These pointers lead into f.fonts, so they are set only after the last push_back: a growing
    // vector moves its elements and would leave them dangling. The first font that fits each role
    // is kept, and bit 2 of style tells bold from plain.
    for (const auto& font : f.fonts) {
        const cSft& s = font.sft;
        if (s.face == "System" && s.height == 16 && !f.text) f.text = &s;
        if (s.face == "Sans Serif" && s.height == 11 && (s.style & 2) == 0 && !f.small) f.small = &s;
        if (s.face == "Sans Serif" && s.height == 11 && (s.style & 2) && !f.bold) f.bold = &s;
        if (s.face == "Bank Gothic" && !f.title) f.title = &s;
    }
    // The drawing functions use these four pointers without a test, so the run must end here if
    // one is missing.
    if (!f.text || !f.small || !f.bold || !f.title)
        return line.fail("the pictures need the fonts \"System\" 16, \"Sans Serif\" 11 plain and bold, and \"Bank Gothic\"");
    for (int k = 0; k < 2; ++k)
        if (!readModule(modulePaths[static_cast<size_t>(k)], f.modules[k], error)) return line.fail(error);

    auto values = figures(f);
    // The pages' words: the templates are filled once with stand-ins for the word
    // figures (one word each, as the real ones), counted with the other pages, and
    // then filled for good.
    tIssueWords standIn;
    // Without this call the first filling would stop at a word figure as an unknown name.
    wordFigures(standIn, values);
    // Kept in step with pages: templates[i] is the text of pages[i]. Each template is read once
    // and filled several times.
    std::vector<std::string> templates;
    for (const auto& [in, out] : pages) {
        std::string t;
        if (!readText(in, t, error)) return line.fail(error);
        templates.push_back(t);
    }
    // These pages are not filled, so their words are counted once and reused in each round.
    std::vector<tPageWords> handWritten;
    for (const auto& path : texts) {
        std::string t;
        if (!readText(path, t, error)) return line.fail(error);
        handWritten.push_back(countWords(memberOfPage(path), t));
    }
    // A page that names the most used words uses them once more itself, so the count
    // is made again with the figures it gave until they no longer change.
    for (int round = 0; round < 8; ++round) {
        // Starts again from the unchanging pages; otherwise the counts of the last round would be
        // added to.
        f.words.pages = handWritten;
        for (size_t i = 0; i < pages.size(); ++i) {
            std::string filled;
            if (!fillText(pages[i].first, templates[i], filled, values, error)) return line.fail(error);
            f.words.pages.push_back(countWords(memberOfPage(pages[i].second), filled));
        }
        // Sorting by member makes the outcome independent of the order of the options, also where
        // two pages are equally long.
        std::sort(f.words.pages.begin(), f.words.pages.end(),
                  [](const tPageWords& a, const tPageWords& b) { return a.member < b.member; });
        const auto before = values;
        wordFigures(f.words, values);
        // At this point the pages were filled with the very values their count gives back, so
        // f.words and values agree. The loop can end only here or in the error below, on the
        // eighth round.
        if (values == before) break;
        if (round == 7) return line.fail("the word figures do not settle");
    }

    if (list)
        for (const auto& [name, value] : values) std::printf("%s = %s\n", name.c_str(), value.c_str());
    if (!images.empty())
        for (const auto& picture : pictures) {
            // Drawn after the rounds, because the word charts read f.words. An empty result is how
            // bmp reports too many colours.
            std::string bytes = picture.draw(f).bmp();
            if (bytes.empty()) return line.fail(std::string(picture.file) + " needs more than 256 colours");
            if (!writeFile(images + "/" + picture.file, bytes)) return line.fail("cannot write " + images + "/" + picture.file);
        }
    // Filled once more with the settled values, which gives the same text that was counted last.
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string filled;
        if (!fillText(pages[i].first, templates[i], filled, values, error)) return line.fail(error);
        if (!writeFile(pages[i].second, filled)) return line.fail("cannot write " + pages[i].second);
    }
    return tools::exitDone;
}
