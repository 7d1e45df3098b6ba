// The charts and diagrams. Every figure comes from the facts passed in;
// nothing here is a number typed in by hand except layout.
#include "tools/kelmochart/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace chart {

namespace {

// Light on dark, like the pages around them.
constexpr tRgb panel = rgb(24, 30, 24);
// The colours of one picture share the 256 entries of its BMP. Gold and sky also carry meaning:
// they mark the two sides of a comparison, such as packed and read size or first and second
// module.
constexpr tRgb rule = rgb(62, 74, 56);
constexpr tRgb ink = rgb(236, 232, 212);
constexpr tRgb dim = rgb(168, 176, 150);
constexpr tRgb gold = rgb(255, 200, 0);
constexpr tRgb sky = rgb(120, 184, 224);
constexpr tRgb leaf = rgb(150, 206, 112);
constexpr tRgb rose = rgb(232, 120, 96);
constexpr tRgb violet = rgb(184, 150, 224);

// Twelve entries, matching the % 12 in roll; a change in their number must be made there too.
const tRgb channelColours[] = {gold, sky, leaf, rose, violet, rgb(240, 160, 60), rgb(110, 210, 190), rgb(220, 220, 120),
                               rgb(200, 130, 180), rgb(150, 160, 240), rgb(240, 200, 170), rgb(130, 190, 130)};

// Drops the folder up to the first backslash, since the chart has little room for names; a name
// without one is kept whole.
std::string shortName(const std::string& member) {
    size_t slash = member.find('\\');
    return slash == std::string::npos ? member : member.substr(slash + 1);
}

// The position of the highest set bit, counted from 1: 255 gives 8, 256 gives 9, and 0 gives 0.
int bitLength(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// The title and its rule take the rows down to 20, so what a chart draws itself begins below that.
// The rule keeps 8 pixels free on both sides.
void heading(cCanvas& c, const tFacts& f, const std::string& s) {
    c.text(*f.bold, 8, 5, s, gold);
    c.fill(8, 20, c.width - 9, 20, rule);
}

// Members by size: both bars on a scale of powers of ten, since one picture
// outweighs all the rest together.
cCanvas sizes(const tFacts& f) {
    const int rowH = 13, top = 40, left = 118, right = 470;
    const int n = static_cast<int>(f.members.size());
    // The picture grows with the number of members; the 26 rows at the foot hold the labels of the
    // scale.
    cCanvas c(480, top + n * rowH + 26, panel);
    heading(c, f, "Members by size: as packed (gold) and as read (blue), bytes");
    const double lo = 1.0, hi = 1e6;
    auto xOf = [&](double v) {
        // Logarithms make each power of ten equally wide. 1,000 lies halfway, t = 0.5, and lands
        // at 118 + 176 = 294. A size of 0 has no logarithm, so it is raised to 1 and sits at the
        // left edge.
        double t = (std::log10(std::max(v, lo)) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
        return left + static_cast<int>(t * (right - left));
    };
    // The lines are drawn before the bars, which then cover them.
    for (int p = 0; p <= 6; ++p) {
        int x = xOf(std::pow(10.0, p));
        c.fill(x, top - 4, x, top + n * rowH, rule);
        const char* labels[] = {"1", "10", "100", "1k", "10k", "100k", "1M"};
        c.textCentre(*f.small, x, top + n * rowH + 4, labels[p], dim);
    }
    c.text(*f.small, 8, 24, "member", dim);
    for (int i = 0; i < n; ++i) {
        const tMember& m = f.members[static_cast<size_t>(i)];
        int y = top + i * rowH;
        c.text(*f.small, 8, y, shortName(m.name), ink);
        // The two bars of a member touch, rows 1 to 5 and 6 to 10 of its 13. Both ends are
        // inclusive, so even a size of 0 shows one column.
        c.fill(left, y + 1, xOf(m.size), y + 5, sky);
        c.fill(left, y + 6, xOf(m.stored), y + 10, gold);
    }
    return c;
}

// Stored size as a share of the read size, folder by folder and in all.
cCanvas ratios(const tFacts& f) {
    std::vector<std::string> folders;
    for (const auto& m : f.members)
        if (std::find(folders.begin(), folders.end(), folderOf(m.name)) == folders.end())
            folders.push_back(folderOf(m.name));
    // The empty name stands for the total of all members: the loops below test for it to sum
    // everything, to paint the bar gold and to write "all".
    folders.push_back("");
    cCanvas c(480, 210, panel);
    heading(c, f, "Packed size as a share of the original, by folder");
    const int base = 170, topY = 40, barW = 60;
    // Nothing packs to more than half its size here; the scale ends at 50% so the bars are tall.
    int top = 50;
    // The scale grows in steps of 25 to at most 100: a member packed from 1,000 bytes to 600 lifts
    // it from 50 to 75. Testing members is enough, because the share of a folder with sizes above
    // zero lies between those of its members. Members of size 0 are skipped, having no share.
    for (const auto& m : f.members)
        while (m.size && top < 100 && static_cast<uint64_t>(m.stored) * 100 > m.size * static_cast<uint64_t>(top)) top += 25;
    for (int p = 0; p <= top; p += 25) {
        // Multiplied before it is divided: with a top of 50, the line for 25% stands at 170 -
        // 3,250 / 50 = 105.
        int y = base - (base - topY) * p / top;
        c.fill(50, y, 470, y, rule);
        c.textRight(*f.small, 44, y - 6, std::to_string(p) + "%", dim);
    }
    int x = 70;
    for (const std::string& folder : folders) {
        uint64_t size = 0, stored = 0;
        for (const auto& m : f.members)
            if (folder.empty() || folderOf(m.name) == folder) {
                size += m.size;
                stored += m.stored;
            }
        // Uses the same scale as the lines, so a share of 25% under a top of 50 is 65 pixels high
        // and ends at 105. The limit keeps a total that packs to more than its size inside the
        // chart.
        int h = size ? static_cast<int>(std::min<uint64_t>((base - topY) * stored * 100 / size / top, base - topY)) : 0;
        c.fill(x, base - h, x + barW, base, folder.empty() ? gold : sky);
        c.textCentre(*f.small, x + barW / 2, base - h - 14, percent(stored, size) + "%", ink);
        c.textCentre(*f.bold, x + barW / 2, base + 6, folder.empty() ? "all" : folder, ink);
        // Bars begin at 70, 170, 270 and 370, so the width of 480 has room for four, the total
        // among them.
        x += barW + 40;
    }
    return c;
}

// Notes struck on each channel, both modules.
cCanvas notes(const tFacts& f) {
    cCanvas c(480, 250, panel);
    heading(c, f, "Notes struck per channel, as the order list plays");
    // One maximum for both modules makes their bars comparable, and starting at 1 keeps the
    // division below from dividing by zero.
    int maxNotes = 1;
    for (const auto& m : f.modules)
        for (int v : m.notesPerChannel) maxNotes = std::max(maxNotes, v);
    const int base = 200, topY = 44;
    for (int k = 0; k < 2; ++k) {
        const auto& m = f.modules[k];
        int x0 = 20 + k * 235;
        c.text(*f.bold, x0, 26, m.title, k ? sky : gold);
        int channels = 0;
        // Finds the highest channel in use, so a silent channel between others keeps its place and
        // its number under the axis.
        for (int ch = 0; ch < 64; ++ch)
            if (m.notesPerChannel[static_cast<size_t>(ch)]) channels = ch + 1;
        // Up to 13 channels get 16 pixels each; 20 channels get 210 / 20 = 10. The limit of 210
        // keeps the first module out of the second's half, which starts 235 pixels further right.
        int w = channels ? std::min(16, 210 / channels) : 16;
        for (int ch = 0; ch < channels; ++ch) {
            int v = m.notesPerChannel[static_cast<size_t>(ch)];
            int h = (base - topY) * v / maxNotes;
            c.fill(x0 + ch * w, base - h, x0 + ch * w + w - 4, base, k ? sky : gold);
            c.textCentre(*f.small, x0 + ch * w + (w - 4) / 2, base + 4, std::to_string(ch + 1), dim);
        }
        c.text(*f.small, x0, base + 20, grouped(static_cast<uint64_t>(m.notes())) + " notes on " +
                                           std::to_string(m.channelsUsed()) + " channels", ink);
    }
    // Drawn last, so that the axis lies over the feet of the bars.
    c.fill(8, base, 471, base, rule);
    return c;
}

// Notes struck with each instrument, both modules.
cCanvas instruments(const tFacts& f) {
    const int rowH = 14, top = 30;
    size_t rows = f.modules[0].instruments.size() + f.modules[1].instruments.size();
    // The 16 rows added at the foot include the gap of 8 between the two modules.
    cCanvas c(480, top + static_cast<int>(rows) * rowH + 16, panel);
    heading(c, f, "Notes struck with each instrument");
    // Shared by both modules, so that equal bars mean equal counts; it starts at 1 because it is a
    // divisor.
    int maxCount = 1;
    for (const auto& m : f.modules)
        for (const auto& [number, count] : m.instrumentNotes) maxCount = std::max(maxCount, count);
    int y = top;
    for (int k = 0; k < 2; ++k) {
        const auto& m = f.modules[k];
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            // The numbers in the notes start at 1, the list at 0. An instrument without notes
            // keeps its row, with a bar one pixel wide and the figure 0.
            auto it = m.instrumentNotes.find(static_cast<int>(i + 1));
            int v = it == m.instrumentNotes.end() ? 0 : it->second;
            int w = 250 * v / maxCount;
            c.text(*f.small, 8, y, m.instruments[i], ink);
            c.fill(120, y + 2, 120 + w, y + 10, k ? sky : gold);
            c.text(*f.small, 126 + w, y, grouped(static_cast<uint64_t>(v)), dim);
            y += rowH;
        }
        // The second module's title below is placed with the same 8 pixels; the two must change
        // together.
        if (k == 0) y += 8;
    }
    c.textRight(*f.small, 470, top, f.modules[0].title, gold);
    c.textRight(*f.small, 470, top + static_cast<int>(f.modules[0].instruments.size()) * rowH + 8, f.modules[1].title, sky);
    return c;
}

// How much room one sentence takes in each font, against the narrowest row of a page.
cCanvas fontRows(const tFacts& f) {
    const int rowH = 62, top = 30, left = 8, scaleEnd = 470;
    cCanvas c(480, top + static_cast<int>(f.fonts.size()) * rowH + 18, panel);
    heading(c, f, "One sentence in each font; the bars against a row at 640 x 480");
    // The scale holds the widest sentence and the narrowest row of a page (495 pixels).
    int widest = narrowestRow;
    // Without this a sentence wider than the row would run past the end of the scale.
    for (const auto& font : f.fonts) widest = std::max(widest, font.sft.textWidth(fontSentence));
    // Used for the bars and for the mark of the row's end, so that both lie on one scale; the
    // widest of them ends at 470.
    auto xOf = [&](int pixels) { return left + pixels * (scaleEnd - left) / widest; };
    const int rowEnd = xOf(narrowestRow);
    int y = top;
    for (const auto& font : f.fonts) {
        const cSft& s = font.sft;
        const int width = s.textWidth(fontSentence);
        std::string label = s.face + " " + std::to_string(s.height) + (s.style & 2 ? " bold" : "");
        c.text(*f.small, left, y, label, dim);
        // Rounded to the nearest percent by adding half a row first: 297 pixels against 495 give
        // (29,700 + 247) / 495 = 60.
        c.textRight(*f.small, scaleEnd, y,
                    std::to_string(width) + " pixels, " + std::to_string((width * 100 + narrowestRow / 2) / narrowestRow) +
                        "% of a row",
                    ink);
        // The sentence itself, at its real size, cut where the picture ends.
        cCanvas line(std::max(width, 1), s.height, panel);
        // Painted on a canvas of its own, as wide as the sentence, because text has no right limit
        // but the canvas; the copy below can then stop 8 pixels short of the picture's edge.
        line.text(s, 0, 0, fontSentence, ink);
        for (int yy = 0; yy < s.height; ++yy)
            for (int xx = 0; xx < width && left + xx < c.width - 8; ++xx)
                if (!(line.get(xx, yy) == panel)) c.set(left + xx, y + 14 + yy, line.get(xx, yy));
        // The bar hangs below the letters whatever the font's height. A row of 62 holds fonts up
        // to 36 high, as the mark reaches 9 pixels below barY.
        const int barY = y + 16 + s.height;
        c.fill(left, barY, xOf(width), barY + 5, gold);
        // Where a row of the narrowest page ends.
        c.fill(rowEnd, barY - 4, rowEnd + 1, barY + 9, rose);
        y += rowH;
    }
    // After the loop y is just below the last font, where the 18 extra rows of the canvas leave
    // room for this line.
    c.textCentre(*f.small, rowEnd, y, std::to_string(narrowestRow) + " pixels: a row at 640 x 480", rose);
    return c;
}

// The words this issue uses most, stop words aside.
cCanvas wordsUsed(const tFacts& f) {
    const auto top = f.words.mostUsed(15);
    const int rowH = 14, rows = static_cast<int>(top.size()), top0 = 30, left = 96;
    cCanvas c(480, top0 + rows * rowH + 12, panel);
    heading(c, f, "The words this issue uses most (stop words aside)");
    // Relies on mostUsed giving the highest count first: a larger one further down would make a
    // bar longer than 320 pixels. The 1 avoids dividing by zero.
    long most = top.empty() ? 1 : std::max(top.front().second, 1L);
    for (int i = 0; i < rows; ++i) {
        int y = top0 + i * rowH;
        c.textRight(*f.small, left - 8, y, top[static_cast<size_t>(i)].first, ink);
        int w = static_cast<int>(320 * top[static_cast<size_t>(i)].second / most);
        // The first three are gold, the same three that main offers to the pages as top_word_1 to
        // top_word_3.
        c.fill(left, y + 2, left + w, y + 10, i < 3 ? gold : sky);
        c.text(*f.small, left + w + 6, y, grouped(static_cast<uint64_t>(top[static_cast<size_t>(i)].second)), dim);
    }
    return c;
}

// The length of every page in words, the sections' lists left out.
cCanvas pageLengths(const tFacts& f) {
    // Pointers into the facts, so the pages can be put in another order without copying them or
    // touching the caller's order. They hold as long as f is unchanged.
    std::vector<const tPageWords*> pages;
    for (const auto& p : f.words.pages)
        if (p.words >= shortestCharted) pages.push_back(&p);
    // Longest first, which the scale below depends on. Equal lengths go by member name, so the
    // chart comes out the same on each run.
    std::sort(pages.begin(), pages.end(), [](const tPageWords* a, const tPageWords* b) {
        return a->words != b->words ? a->words > b->words : a->member < b->member;
    });
    const int rowH = 14, top0 = 30, left = 176;
    cCanvas c(480, top0 + static_cast<int>(pages.size()) * rowH + 12, panel);
    heading(c, f, "The pages by length, in words");
    long most = pages.empty() ? 1 : std::max(pages.front()->words, 1L);
    int y = top0;
    for (const tPageWords* p : pages) {
        // A page without a title is shown by its member name. The loop below cuts four characters
        // and adds three dots, so each pass is one shorter, until the name fits 162 pixels; drawn
        // to end at 168, it keeps 6 from the edge.
        std::string title = p->title.empty() ? p->member : p->title;
        while (title.size() > 3 && f.small->textWidth(title) > left - 14) title = title.substr(0, title.size() - 4) + "...";
        c.textRight(*f.small, left - 8, y, title, ink);
        int w = static_cast<int>(240 * p->words / most);
        c.fill(left, y + 2, left + w, y + 10, sky);
        c.text(*f.small, left + w + 6, y, grouped(static_cast<uint64_t>(p->words)), dim);
        y += rowH;
    }
    return c;
}

// The record of one member, field by field, with the first member's figures.
cCanvas record(const tFacts& f) {
    cCanvas c(480, 150, panel);
    heading(c, f, "One member's record in kelmo.dat");
    struct tField {
        const char* name;
        const char* bytes;
        int width;
        tRgb colour;
    };
    // The byte counts must fit the sum at the foot of the picture. After the length come 4 for N,
    // N for the name, 4 + 1, 4, 4 and 1: that is 18 + N, and the data takes the rest of L. The
    // widths are only for the eye.
    const tField fields[] = {{"type", "1", 34, gold},     {"length L", "4", 58, gold}, {"N", "4", 26, sky},
                             {"name", "N", 70, sky},      {"res.", "4+1", 38, rule},   {"size", "4", 40, leaf},
                             {"res.", "4", 34, rule},     {"meth.", "1", 40, leaf},    {"data", "L-18-N", 110, rose}};
    int x = 8;
    for (const auto& fl : fields) {
        // The frame stops one pixel short of the next field, which leaves a gap between them.
        c.fill(x, 32, x + fl.width - 2, 62, fl.colour);
        c.textCentre(*f.small, x + fl.width / 2, 40, fl.name, panel);
        c.textCentre(*f.small, x + fl.width / 2, 66, fl.bytes, dim);
        x += fl.width;
    }
    // Without members the picture shows the fields alone.
    if (!f.members.empty()) {
        const tMember& m = f.members.front();
        c.text(*f.small, 8, 90, "The first record of this build holds " + m.name + ":", ink);
        c.text(*f.small, 8, 106, "N = " + std::to_string(m.name.size()) + ", size = " + grouped(m.size) +
                                    ", method = " + std::to_string(m.method) + ", data = " + grouped(m.stored) +
                                    " bytes,", ink);
        c.text(*f.small, 8, 122, "so L = 18 + N + data = " + grouped(18 + m.name.size() + m.stored) + ".", ink);
    }
    return c;
}

// The code width of the k-th code of an epoch: bitlength(255 + k).
cCanvas widths(const tFacts& f) {
    cCanvas c(480, 190, panel);
    heading(c, f, "LZW code width (bits) against the code's number in its epoch");
    const int left = 40, right = 470, base = 160, top = 34;
    // The last code of 14 bits: 255 + 16,128 = 16,383, one below 2 to the 14th.
    const int last = 16128;
    for (int w = 9; w <= 14; ++w) {
        // Each bit is 126 / 6 = 21 pixels high: 9 bits lie at 139 and 14 bits at 34.
        int y = base - (w - 8) * (base - top) / 6;
        c.fill(left, y, right, y, rule);
        c.textRight(*f.small, left - 6, y - 6, std::to_string(w), dim);
    }
    int prevY = -1;
    for (int x = left; x <= right; ++x) {
        // Spreads the codes over the 430 steps of the axis: the left edge is code 1, the right
        // edge exactly 16,128. The width grows where 255 + k reaches a power of two, first at k =
        // 257, since 512 takes 10 bits.
        int k = 1 + (x - left) * (last - 1) / (right - left);
        int w = bitLength(static_cast<uint32_t>(255 + k));
        int y = base - (w - 8) * (base - top) / 6;
        // Joins two levels with an upright, so the curve reads as stairs and not as loose pieces;
        // prevY is -1 for the first column, which has nothing to join.
        if (prevY >= 0 && prevY != y) c.fill(x, std::min(y, prevY), x, std::max(y, prevY), gold);
        c.fill(x, y - 1, x, y, gold);
        prevY = y;
    }
    c.text(*f.small, left, base + 8, "1", dim);
    c.textRight(*f.small, right, base + 8, grouped(last), dim);
    c.textCentre(*f.small, (left + right) / 2, base + 8, "codes 257, 769, 1793, 3841, 7937 each add a bit", dim);
    return c;
}

// Scales each part down and cuts the fraction, then places red in bits 11 to 15, green in 5 to 10
// and blue in 0 to 4. (255, 200, 0) becomes 31, 49 and 0, packed 0xFE20. The parts must lie in 0
// to 255: a larger one would spill into its neighbour's bits.
uint16_t pack565(int r, int g, int b) {
    return static_cast<uint16_t>((r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255));
}

// The sixteen bits of the accent colour (255, 200, 0).
cCanvas pixel(const tFacts& f) {
    cCanvas c(480, 120, panel);
    heading(c, f, "The pixel of (255, 200, 0): red 5 bits, green 6, blue 5");
    uint16_t v = pack565(255, 200, 0);
    for (int bit = 15; bit >= 0; --bit) {
        // The highest bit stands at the left, as the number is written: bit 15 at x 16, bit 0 at
        // 436.
        int x = 16 + (15 - bit) * 28;
        // The limits follow the layout of pack565: 15 to 11 red, 10 to 5 green, the rest blue.
        tRgb colour = bit >= 11 ? rose : bit >= 5 ? leaf : sky;
        bool one = (v >> bit) & 1;
        c.fill(x, 34, x + 25, 62, one ? colour : rule);
        c.textCentre(*f.text, x + 13, 40, one ? "1" : "0", one ? panel : dim);
        c.textCentre(*f.small, x + 13, 66, std::to_string(bit), dim);
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", v);
    // Repeats the arithmetic of pack565 to show it, so a change of rounding there must be made
    // here too.
    c.text(*f.small, 16, 86, "red 255 x 31 / 255 = " + std::to_string(255 * 31 / 255) + ", green 200 x 63 / 255 = " +
                                 std::to_string(200 * 63 / 255) + ", blue 0", ink);
    c.text(*f.small, 16, 100, std::string("packed: 0x") + hex, gold);
    return c;
}

// Grey ramps through the 5-6-5 packing: green has twice the steps.
cCanvas swatches(const tFacts& f) {
    cCanvas c(480, 176, panel);
    heading(c, f, "64 steps of grey, red, green and blue after packing");
    const char* names[] = {"grey", "red", "green", "blue"};
    for (int row = 0; row < 4; ++row) {
        int y = 30 + row * 30;
        c.text(*f.small, 8, y + 6, names[row], ink);
        int distinct = 0;
        // No ramp begins with this value, as each starts at black, which packs to 0; the first
        // step is therefore counted as a new pixel.
        uint16_t last = 0xFFFF;
        for (int i = 0; i < 64; ++i) {
            // Reaches both ends: step 0 is 0 and step 63 is 255.
            int level = i * 255 / 63;
            int r = row == 0 || row == 1 ? level : 0;
            int g = row == 0 || row == 2 ? level : 0;
            int b = row == 0 || row == 3 ? level : 0;
            uint16_t p = pack565(r, g, b);
            // Comparing with the step before is enough because the levels only rise, so a value
            // once left does not return. In the red ramp levels 0, 4 and 8 all pack to 0 and count
            // once; level 12 gives 1 and counts again.
            if (p != last) ++distinct;
            last = p;
            // Shown as the screen shows it: the packed value spread back to 8 bits.
            int rr = (p >> 11) * 255 / 31, gg = ((p >> 5) & 63) * 255 / 63, bb = (p & 31) * 255 / 31;
            c.fill(48 + i * 6, y, 48 + i * 6 + 5, y + 20, rgb(rr, gg, bb));
        }
        c.text(*f.small, 438, y + 6, std::to_string(distinct), gold);
    }
    c.text(*f.small, 8, 152, "The figure at the right counts the different pixels in each ramp.", dim);
    return c;
}

// Four accented letters of the text font, each pixel a square.
cCanvas glyphs(const tFacts& f) {
    const unsigned char letters[] = {0xE9, 0xFC, 0xDF, 0xE7, 'K', 'g'};
    const int scale = 6;
    cCanvas c(480, 140, panel);
    heading(c, f, "Six glyphs of \"System\" 16, one square a pixel");
    int x = 12;
    for (unsigned char ch : letters) {
        int g = f.text->glyphOf(ch);
        // A missing glyph is -1, which must not be used as an index; the letter is left out and
        // takes no room.
        if (g < 0) continue;
        int w = f.text->width[static_cast<size_t>(g)];
        // The frame runs one pixel outside the cell on each side, so it never covers a pixel of
        // the glyph.
        c.frame(x - 1, 27, x + w * scale, 28 + f.text->height * scale, rule);
        for (int row = 0; row < f.text->height; ++row)
            for (int col = 0; col < w; ++col)
                if (f.text->bits[static_cast<size_t>(g)][static_cast<size_t>(row) * w + col])
                    c.fill(x + col * scale, 28 + row * scale, x + col * scale + scale - 2, 28 + row * scale + scale - 2,
                           ink);
        x += w * scale + 14;
    }
    return c;
}

// A line of each font.
cCanvas specimen(const tFacts& f) {
    cCanvas c(480, 150, panel);
    heading(c, f, "The issue's four fonts");
    int y = 28;
    for (const auto& font : f.fonts) {
        const cSft& s = font.sft;
        std::string label = s.face + " " + std::to_string(s.height) + (s.style & 2 ? " bold" : "");
        // Set against the foot of the sample, since the fonts differ in height.
        c.text(*f.small, 8, y + s.height - 12, label, dim);
        // The bytes are font codes, one a letter, so the accents are written as escapes and not as
        // UTF-8. The literals are split because an escape takes in all hex digits that follow:
        // without the break the e after DF would become part of it.
        c.text(s, 150, y, "Gr\xF6\xDF" "e, Fa\xE7" "ade, M\xFC" "ller", ink);
        y += s.height + 8;
    }
    return c;
}

// The first frames of a few samples of both modules.
cCanvas waves(const tFacts& f) {
    struct tPick {
        int module;
        size_t sample;
    };
    // Takes every second sample, up to four from the first module; the second may then fill the
    // list up to eight, more than four if the first gave fewer. Samples without data are passed
    // over without using up a place.
    std::vector<tPick> picks;
    for (int k = 0; k < 2; ++k)
        for (size_t i = 0; i < f.modules[k].samples.size() && picks.size() < 4u + 4u * k; i += 2)
            if (!f.modules[k].samples[i].pcm.empty()) picks.push_back({k, i});
    const int rowH = 54;
    // Two waves stand side by side and an odd one still gets a row: 7 picks give (7 + 1) / 2 = 4
    // rows.
    cCanvas c(480, 30 + static_cast<int>(picks.size() + 1) / 2 * rowH, panel);
    heading(c, f, "The first 4,096 frames of eight samples");
    for (size_t i = 0; i < picks.size(); ++i) {
        const tItSample& s = f.modules[picks[i].module].samples[picks[i].sample];
        int x0 = 8 + static_cast<int>(i % 2) * 236, y0 = 28 + static_cast<int>(i / 2) * rowH;
        int mid = y0 + 28;
        c.fill(x0, mid, x0 + 227, mid, rule);
        for (int col = 0; col < 228; ++col) {
            // Each column covers about 18 frames. Computing both ends from the column number
            // leaves no gap or overlap: column 0 takes frames 0 to 16 and column 227 ends with
            // 4,095.
            size_t from = static_cast<size_t>(col) * 4096 / 228, to = static_cast<size_t>(col + 1) * 4096 / 228;
            // Starting at 0 makes each column touch the middle line, and a sample shorter than
            // 4,096 frames goes on as a flat line.
            int lo = 0, hi = 0;
            for (size_t k = from; k < to && k < s.pcm.size(); ++k) {
                lo = std::min<int>(lo, s.pcm[k]);
                hi = std::max<int>(hi, s.pcm[k]);
            }
            // Full scale is 18 pixels each way, so the wave stays within 11 to 46 rows below y0:
            // under the name and above the next row at 54.
            c.fill(x0 + col, mid - hi * 18 / 32768, x0 + col, mid - lo * 18 / 32768, picks[i].module ? sky : gold);
        }
        c.text(*f.small, x0, y0, s.name, ink);
    }
    return c;
}

// The first pattern of the first module: one dot a note, a row of dots a channel.
cCanvas roll(const tFacts& f) {
    const auto& m = f.modules[0];
    // Started the wrong way round, so the first note sets both; if highest is still below lowest
    // afterwards, there were no notes and both become 60.
    int lowest = 127, highest = 0;
    for (const auto& n : m.firstPattern) {
        lowest = std::min(lowest, n.note);
        highest = std::max(highest, n.note);
    }
    if (highest < lowest) lowest = highest = 60;
    const int top = 30, height = 200, left = 30;
    cCanvas c(480, top + height + 30, panel);
    heading(c, f, "The first pattern of \"" + m.title + "\": time across, pitch up");
    int rows = std::max(m.firstPatternRows, 1);
    // Whole pixels a row: 64 rows get 440 / 64 = 6. The lines and the notes use the same step and
    // so stay aligned.
    int step = (480 - left - 10) / rows;
    for (int r = 0; r <= rows; r += 16) c.fill(left + r * step, top, left + r * step, top + height, rule);
    for (const auto& n : m.firstPattern) {
        int x = left + n.row * step;
        // The lowest note is centred at 226 and the highest at 34, inside the frame of lines. A
        // pattern with a single pitch would divide by zero without the 1.
        int y = top + height - 4 - (n.note - lowest) * (height - 8) / std::max(highest - lowest, 1);
        // One pixel is left free at the right, so that notes in consecutive rows can be told
        // apart.
        c.fill(x, y - 1, x + step - 2, y + 1, channelColours[n.channel % 12]);
    }
    c.text(*f.small, left, top + height + 6, std::to_string(m.firstPattern.size()) + " notes in " +
                                                   std::to_string(rows) + " rows, colour by channel", dim);
    return c;
}

// An evening sky in sixteen colours, three ways: the nearest colour, an ordered
// (Bayer) dither and Floyd-Steinberg error diffusion.
cCanvas dither(const tFacts& f) {
    // The sixteen colours of the PC's text modes: eight dim, eight bright, brown for dark yellow.
    const tRgb sixteen[16] = {rgb(0, 0, 0),      rgb(0, 0, 170),    rgb(0, 170, 0),    rgb(0, 170, 170),
                              rgb(170, 0, 0),    rgb(170, 0, 170),  rgb(170, 85, 0),   rgb(170, 170, 170),
                              rgb(85, 85, 85),   rgb(85, 85, 255),  rgb(85, 255, 85),  rgb(85, 255, 255),
                              rgb(255, 85, 85),  rgb(255, 85, 255), rgb(255, 255, 85), rgb(255, 255, 255)};
    const int w = 148, h = 110, top = 64, gap = 8, left = 8;
    cCanvas c(480, top + h + 24, panel);
    heading(c, f, "One sky, sixteen colours: nearest, ordered, diffused");
    for (int i = 0; i < 16; ++i) c.fill(left + i * 29, 28, left + i * 29 + 25, 44, sixteen[i]);
    // The sky: deep blue above, orange at the horizon, a pale sun.
    auto sky = [&](int x, int y, double out[3]) {
        // t runs from 0 in the top row to 1 in the last, so the colour goes from (30, 40, 140) to
        // (245, 150, 50). Red grows with the square of t, which keeps the glow low in the sky.
        double t = static_cast<double>(y) / (h - 1);
        out[0] = 30 + 215 * t * t;
        out[1] = 40 + 110 * t;
        out[2] = 140 - 90 * t;
        double dx = x - w * 0.62, dy = y - h * 0.7, d = std::sqrt(dx * dx + dy * dy);
        if (d < 18) out[0] = 255, out[1] = 240, out[2] = 170;
    };
    // Smallest squared distance in red, green and blue; on a tie the earlier colour stays. The
    // parts may lie outside 0 to 255, as they do once a dither has been added.
    auto nearest = [&](const double v[3]) {
        int best = 0;
        double bestD = 1e18;
        for (int i = 0; i < 16; ++i) {
            double dr = v[0] - sixteen[i].r, dg = v[1] - sixteen[i].g, db = v[2] - sixteen[i].b;
            double d = dr * dr + dg * dg + db * db;
            if (d < bestD) bestD = d, best = i;
        }
        return best;
    };
    // Each number from 0 to 15 occurs once, so a 4 x 4 tile of even colour tries sixteen evenly
    // spaced shifts.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const char* labels[] = {"nearest colour", "ordered 4 x 4", "error diffusion"};
    for (int way = 0; way < 3; ++way) {
        const int x0 = left + way * (w + gap);
        // The error still to pay, one row ahead (Floyd-Steinberg).
        std::vector<double> error(static_cast<size_t>(w + 2) * (h + 1) * 3, 0.0);
        // Column x is stored at x + 1 and there is one row more than the picture has. The pixels
        // at the edges can thus pass their error to x = -1, x = w and y = h without a test; what
        // lands there is never read.
        auto err = [&](int x, int y, int k) -> double& {
            return error[(static_cast<size_t>(y) * (w + 2) + static_cast<size_t>(x + 1)) * 3 + static_cast<size_t>(k)];
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double v[3];
                sky(x, y, v);
                // The shift is the same for the three parts and centred on zero: 0 in the table
                // gives -39.8 and 15 gives +39.8. Its span of 85 is the spacing of the levels 0,
                // 85, 170 and 255 in the palette.
                if (way == 1)
                    for (double& k : v) k += (bayer[y % 4][x % 4] + 0.5) / 16.0 * 85.0 - 42.5;
                if (way == 2)
                    for (int k = 0; k < 3; ++k) v[k] += err(x, y, k);
                const int i = nearest(v);
                c.set(x0 + x, top + y, sixteen[i]);
                // The error is taken from v, with what earlier pixels passed on already in it, so
                // nothing is lost on the way. It goes only to pixels still to come in this order
                // of loops, and the shares 7, 3, 5 and 1 add up to 16.
                if (way == 2) {
                    const double got[3] = {static_cast<double>(sixteen[i].r), static_cast<double>(sixteen[i].g),
                                           static_cast<double>(sixteen[i].b)};
                    for (int k = 0; k < 3; ++k) {
                        double e = v[k] - got[k];
                        err(x + 1, y, k) += e * 7 / 16;
                        err(x - 1, y + 1, k) += e * 3 / 16;
                        err(x, y + 1, k) += e * 5 / 16;
                        err(x + 1, y + 1, k) += e * 1 / 16;
                    }
                }
            }
        c.textCentre(*f.small, x0 + w / 2, top + h + 6, labels[way], ink);
    }
    return c;
}

// The three makers, each as a sign of the trade.
cCanvas emblem(const tFacts& f, int which) {
    cCanvas c(96, 72, panel);
    c.frame(0, 0, 95, 71, rule);
    const char* labels[] = {"the coder", "the musician", "the artist"};
    if (which == 0) {
        c.text(*f.title, 48 - f.title->textWidth("{ }") / 2, 8, "{ }", gold);
        c.fill(28, 40, 68, 41, sky);
    } else if (which == 1) {
        c.disc(36, 38, 7, gold);
        c.disc(62, 32, 7, gold);
        c.fill(42, 12, 43, 38, gold);
        c.fill(68, 6, 69, 32, gold);
        c.fill(42, 6, 69, 11, gold);
    } else {
        c.ring(48, 28, 20, 3, ink);
        c.disc(38, 20, 4, rose);
        c.disc(52, 16, 4, gold);
        c.disc(60, 28, 4, sky);
        c.disc(40, 34, 4, leaf);
    }
    c.textCentre(*f.bold, 48, 54, labels[which], ink);
    return c;
}
// The table of pictures holds functions that take only the facts, so each emblem needs one of its
// own to fix the number.
cCanvas coder(const tFacts& f) { return emblem(f, 0); }
cCanvas musician(const tFacts& f) { return emblem(f, 1); }
cCanvas artist(const tFacts& f) { return emblem(f, 2); }

// The column that heads the contents of the Editorial and the Chartz, over their links.
cCanvas column(const tFacts& f) {
    cCanvas c(108, 200, panel);
    // Twelve stripes of 4 pixels with gaps of 3, every third one darker. They are drawn first, as
    // the background of the letters.
    for (int i = 0; i < 12; ++i) c.fill(10 + i * 7, 12, 13 + i * 7, 188, i % 3 ? rule : rgb(48, 60, 42));
    c.fill(0, 0, 107, 0, gold);
    c.fill(0, 199, 107, 199, gold);
    const char* word = "KELMO";
    // Five letters 29 pixels apart, from 10 to 126, which leaves the rows from 160 on to the two
    // captions.
    for (int i = 0; i < 5; ++i) c.textCentre(*f.title, 54, 10 + i * 29, std::string(1, word[i]), gold);
    c.textCentre(*f.small, 54, 160, "issue 1", ink);
    c.textCentre(*f.small, 54, 176, "2000", ink);
    return c;
}

}  // namespace

// Measured both for the font chart and for the sentence figures in main, so the picture and the
// pages speak of the same text. It is plain ASCII: its size in bytes is its number of letters,
// which main's row figure needs.
const char* const fontSentence = "Six jolly boxers quickly fought with a mad zebra.";

// A comma goes in wherever a multiple of three digits is still to come, but never before the
// first: 1234567 becomes 1,234,567 and 123456 becomes 123,456.
std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Worked in whole tenths and rounded to the nearest: 2 of 3 is (2,000 + 1) / 3 = 667, so "66.7". A
// whole of 0 gives "0.0" instead of a division by zero. The percent sign is left to the caller.
std::string percent(uint64_t part, uint64_t whole) {
    if (whole == 0) return "0.0";
    uint64_t tenths = (part * 1000 + whole / 2) / whole;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The part before the first backslash, or nothing for a name without one.
std::string folderOf(const std::string& name) {
    size_t slash = name.find('\\');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

// main takes both the file names and the drawing functions from here, so a new picture needs only
// its function and an entry. The names must differ, since all the files go into one folder and a
// later one would replace an earlier.
const std::vector<tPicture> pictures = {
    {"chsizes.bmp", sizes},   {"chratio.bmp", ratios},   {"chnotes.bmp", notes},     {"chinst.bmp", instruments},
    {"chglyphs.bmp", fontRows}, {"chwords.bmp", wordsUsed}, {"chpages.bmp", pageLengths}, {"record.bmp", record},  {"lzwwidth.bmp", widths},   {"pixel565.bmp", pixel},
    {"swatches.bmp", swatches}, {"glyphs.bmp", glyphs},  {"specimen.bmp", specimen}, {"waves.bmp", waves},
    {"roll.bmp", roll},       {"dither.bmp", dither},       {"coder.bmp", coder},     {"musician.bmp", musician}, {"artist.bmp", artist},
    {"column.bmp", column},
};

}  // namespace chart
