// Test support for the view framework: fonts, pictures, a scripted desktop, pixel readers.
#include "ui_support.h"

#include <cstdlib>
#include <map>

#include "graphics/display.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/event.h"

namespace uitest {

namespace {

// 5 x 7 letters, rows top to bottom.
const std::map<char, std::vector<std::string>>& letters() {
    // Built on the first call and kept for the rest of the run. Each entry must have seven rows of
    // five characters, because cell() sizes its output for that shape. Only capitals are stored;
    // glyphTable() and letterRows() map lower case onto them.
    static const std::map<char, std::vector<std::string>> table = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
        {'[', {".###.", ".#...", ".#...", ".#...", ".#...", ".#...", ".###."}},
        {']', {".###.", "...#.", "...#.", "...#.", "...#.", "...#.", ".###."}},
        {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
        {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
        {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
        {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
        {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
        {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
        {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
        {'/', {".....", "....#", "...#.", "..#..", ".#...", "#....", "....."}},
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    return table;
}

// A glyph cell: the letter scaled by `scale`, a blank column per scale step
// after it, the letter's rows starting at `top`.
std::vector<std::string> cell(const std::vector<std::string>& rows, int height, int top, int scale) {
    // Five letter columns plus one blank column, all scaled: scale 3 gives cells 18 pixels wide.
    const int width = 6 * scale;
    // Starts as an all-blank cell, so the gap column and the rows above and below the letter need
    // no separate step.
    std::vector<std::string> out(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    // Each '#' becomes a block of scale x scale pixels. Nothing here checks the bounds, so top + 7
    // * scale must not exceed height. At top 1 and scale 2 the letter takes rows 1 to 14 of a
    // 16-row cell.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#')
                for (int i = 0; i < scale; ++i)
                    for (int j = 0; j < scale; ++j)
                        out[static_cast<size_t>(top) + r * scale + i][c * scale + j] = '#';
    return out;
}

// A hollow box for every character the table lacks (code 0, the fallback).
const std::vector<std::string> boxRows = {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"};

// Both registerFonts() and archiveBytes() take their glyphs from here, so the fonts in memory and
// those in the archive have the same shapes.
std::vector<std::pair<uint8_t, std::vector<std::string>>> glyphTable(int height, int top, int scale) {
    std::vector<std::pair<uint8_t, std::vector<std::string>>> glyphs;
    glyphs.push_back({0, cell(boxRows, height, top, scale)});
    for (const auto& [c, rows] : letters()) {
        glyphs.push_back({static_cast<uint8_t>(c), cell(rows, height, top, scale)});
        // The lower-case code gets a cell of its own with the capital's rows, so 'q' and 'Q' look
        // the same on screen.
        if (c >= 'A' && c <= 'Z') glyphs.push_back({static_cast<uint8_t>(c - 'A' + 'a'), cell(rows, height, top, scale)});
    }
    return glyphs;
}

// One font: its path in the archive, then what is needed to build its glyphs. A new entry must
// keep top + 7 * scale within height.
struct tFontEntry {
    const char* member;
    const char* face;
    uint8_t style;
    int height, top, scale;
};
// The letters end inside their cells in each entry: 1 + 21 = 22 of 25 rows, 2 + 7 = 9 of 11, and 1
// + 14 = 15 of 16.
const tFontEntry fontEntries[] = {
    {"FONTS\\bgoth25b.sft", "Bank Gothic", 2, 25, 1, 3},
    {"FONTS\\sanss11.sft", "Sans Serif", 0, 11, 2, 1},
    {"FONTS\\sanssb11.sft", "Sans Serif", 2, 11, 2, 1},
    {"FONTS\\system16.sft", "System", 0, 16, 1, 2},
};

// The registry's fonts, built here so that the tests do not depend on the
// member reader: each font followed by its underlined copy, as loadFont leaves them.
void registerFonts() {
    // Every tScreen runs this function again, so the registry is emptied before the fonts are
    // added.
    freeFonts();
    for (const tFontEntry& entry : fontEntries) {
        auto* f = new cFont;
        f->name = newString(entry.face);
        f->style = entry.style;
        f->height = static_cast<int16_t>(entry.height);
        for (const auto& [code, rows] : glyphTable(entry.height, entry.top, entry.scale)) {
            auto* g = new cGlyph;
            // Row 0 can stand for all rows, because cell() returns rows of equal length.
            g->width = static_cast<int16_t>(rows[0].size());
            // One byte per pixel, row after row with no padding: the pixel at (c, r) is at r *
            // width + c. readText() and inkAt() rely on this layout.
            g->bitmap = new uint8_t[rows.size() * rows[0].size()];
            for (size_t r = 0; r < rows.size(); ++r)
                for (size_t c = 0; c < rows[r].size(); ++c) g->bitmap[r * rows[0].size() + c] = rows[r][c] == '#';
            f->glyphs[code] = g;
        }
        addFont(f);
        addFont(makeUnderlined(f));
    }
}

// One picture, used twice: archiveBytes() encodes it as a BMP member and picture() fills a cImage
// from it. The rows run top to bottom and must match width and height, and each index must be
// below the palette's five entries, since picture() looks it up unchecked.
struct tPictureEntry {
    const char* member;
    int width, height;
    std::vector<std::vector<uint8_t>> rows;  // palette indices
};
// Index 0 is black and packs to pixel value 0, which drawImage treats as transparent. The other
// indices give opaque red, green, blue and white.
const std::vector<fixture::tRgb> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const std::vector<tPictureEntry>& pictureEntries() {
    static const std::vector<tPictureEntry> entries = [] {
        // The outer vector holds the 10 rows and the inner ones the 20 columns, hence big[y][x].
        std::vector<std::vector<uint8_t>> big(10, std::vector<uint8_t>(20));
        // Diagonal stripes: pixel (3, 1) gets 1 + 4 % 3 = 2, green. A source offset wrong by one
        // column or one row changes the colour, and index 0 does not occur, so no pixel is
        // transparent.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) big[y][x] = static_cast<uint8_t>(1 + (x + y) % 3);
        return std::vector<tPictureEntry>{
            {"IMAGES\\rg.bmp", 4, 2, {{1, 1, 2, 2}, {0, 1, 2, 0}}},
            {"IMAGES\\hl.bmp", 4, 2, {{4, 4, 4, 4}, {4, 4, 4, 4}}},
            {"IMAGES\\clear.bmp", 3, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
            {"IMAGES\\big.bmp", 20, 10, big},
        };
    }();
    return entries;
}

// Packs the fonts and pictures from the same tables that registerFonts() and picture() use, so
// archive and memory cannot drift apart.
std::string archiveBytes() {
    std::vector<fixture::tMember> members;
    for (const tFontEntry& entry : fontEntries)
        members.push_back({entry.member, fixture::sft(entry.face, entry.style, static_cast<int16_t>(entry.height),
                                                     glyphTable(entry.height, entry.top, entry.scale))});
    for (const tPictureEntry& p : pictureEntries())
        members.push_back({p.member, fixture::bmp8(p.width, p.height, palette, p.rows)});
    return fixture::archive(members);
}

}  // namespace
// Returns the unscaled 5 x 7 shape, without the blank column or the offset that cell() adds. A
// character outside the table gives the hollow box, as code 0 does in the fonts.
std::vector<std::string> letterRows(char c) {
    auto it = letters().find(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return it == letters().end() ? boxRows : it->second;
}

// The order counts: the headless platform starts first, the archive is in place before the display
// opens, and the fonts are registered last, replacing whatever the registry holds by then.
tScreen::tScreen() {
    platform::headless::start();
    // These are globals that outlive a test. Scripted mouse events move mouseX and mouseY, for
    // instance, so each screen starts them from known values.
    mousePresent = false;
    lastButtons = 0;
    mouseX = mouseY = 0;
    redrawLock = 0;
    archive = std::make_unique<fixture::tArchive>(archiveBytes());
    openDisplay(vmMode800);
    registerFonts();
}

// Takes things down in the reverse order: the display closes while the archive still exists.
tScreen::~tScreen() {
    restoreTextMode();
    archive.reset();
    mousePresent = false;
}

// The caller owns the returned image; the drawing tests hold it in a unique_ptr. A name outside
// the table leaves the image as its constructor made it.
cImage* picture(const char* member) {
    auto* image = new cImage(member);
    // The pixels are set here from the same table that made the member, so
    // that the tests do not depend on the BMP reader.
    for (const tPictureEntry& p : pictureEntries()) {
        // The std::string makes this a comparison of characters; two const char pointers would
        // compare addresses.
        if (std::string(p.member) != member) continue;
        // The pixel block is released with free and replaced through malloc, so it stays the same
        // kind of allocation. Freeing a null pointer does nothing.
        std::free(image->pixels);
        image->width = p.width;
        image->height = p.height;
        image->pixels = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * p.width * p.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // Goes through the palette that the BMP member was written with, so an index means
                // the same colour in both.
                const fixture::tRgb c = palette[p.rows[y][x]];
                image->pixels[y * p.width + x] = packColour(c.r, c.g, c.b);
            }
    }
    return image;
}

// No bounds check: x and y must lie on the screen. Rows are screenWidth() pixels apart.
uint16_t bufferAt(int x, int y) { return screenBuffer[y * screenWidth() + x]; }

// Reads the headless monitor, not the screen buffer, so drawing shows here only once it has been
// presented.
uint16_t monitorAt(int x, int y) { return platform::headless::monitor()[y * screenWidth() + x]; }

void clearBuffer(uint16_t colour) {
    for (int i = 0; i < screenWidth() * screenHeight(); ++i) screenBuffer[i] = colour;
}

// Right and bottom are inclusive: cRect(110, 120, 209, 169) covers 100 x 50 pixels.
int countColour(cRect r, uint16_t colour) {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) n += bufferAt(x, y) == colour;
    return n;
}

cRect boundsNot(uint16_t colour) {
    // Starts inside out, so the first differing pixel sets all four sides. If none differs, the
    // result keeps right and bottom at -1, below left and top.
    cRect r(screenWidth(), screenHeight(), -1, -1);
    for (int y = 0; y < screenHeight(); ++y)
        for (int x = 0; x < screenWidth(); ++x)
            if (bufferAt(x, y) != colour) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

// Reads one cell after another, trying the codes upwards and taking the first match. Capitals come
// before lower case, so text in the test fonts reads back in capitals. x and y must not be
// negative, as only the right and bottom edges are checked.
std::string readText(int x, int y, const cFont* font, int count, uint16_t ink) {
    std::string out;
    if (!font) return out;
    for (int n = 0; n < count; ++n) {
        char found = '?';
        // A cell without a match moves on by the width of a space, or by 6 if the font has no
        // glyph for it.
        const cGlyph* blank = fontGlyph(font, ' ');
        int advance = blank ? blank->width : 6;
        // Code 0 is left out, so the fallback box reads as '?' and not as a character.
        for (int code = 1; code < 256 && found == '?'; ++code) {
            const cGlyph* g = font->glyphs[code];
            // Skips empty slots and cells that would run over the right or bottom edge, where
            // bufferAt() would read outside the screen.
            if (!g || g->width <= 0 || x + g->width > screenWidth() || y + font->height > screenHeight()) continue;
            bool same = true;
            // The match goes both ways: ink where the glyph has it and none elsewhere in the cell.
            // Any colour other than `ink` counts as background.
            for (int r = 0; r < font->height && same; ++r)
                for (int c = 0; c < g->width && same; ++c)
                    same = (g->bitmap[r * g->width + c] != 0) == (bufferAt(x + c, y + r) == ink);
            if (same) {
                found = static_cast<char>(code);
                advance = g->width;
            }
        }
        out += found;
        x += advance;
    }
    return out;
}

// A position outside the cell, or a code without a glyph, counts as no ink, so callers may ask
// beyond the edges.
bool inkAt(const cFont* font, uint8_t code, int column, int row) {
    const cGlyph* g = fontGlyph(font, code);
    if (!g || column < 0 || row < 0 || column >= g->width || row >= font->height) return false;
    return g->bitmap[row * g->width + column] != 0;
}

void tTestDesktop::draw() {
    ++draws;
    // The background must come before the children, or it would cover them. The next call goes to
    // cGroup::draw directly, past cDesktop.
    fillRect(0, 0, extentX, extentY, backgroundColour);
    cGroup::draw();
}

void tTestDesktop::getEvent(cEvent& event) {
    // With the script off, the queue is not consulted, even if it holds events.
    if (!scripted) {
        cDesktop::getEvent(event);
        return;
    }
    if (queue.empty()) {
        // ADD_FAILURE records the failure and carries on, so the event still needs a value and the
        // modal loop still has to be ended below.
        ADD_FAILURE() << "the event script ran out";
        event.what = evNothing;
        (stopOnEmpty ? stopOnEmpty : this)->endModal(0xEEEE);
        return;
    }
    event = queue.front();
    queue.pop_front();
    // A mouse event moves the pointer as the mouse poll would.
    if (event.what & evMouse) {
        mouseX = event.x;
        mouseY = event.y;
    }
}

// The three helpers append to the end of the queue and getEvent() takes from the front, so a
// script plays in the order it was written.
void tTestDesktop::key(uint16_t keyCode) { queue.push_back(keyEvent(keyCode)); }
void tTestDesktop::mouse(uint16_t what, int32_t x, int32_t y, uint8_t button) {
    queue.push_back(mouseEvent(what, x, y, button));
}
void tTestDesktop::command(uint16_t cmd) { queue.push_back(commandEvent(evCommand, cmd, nullptr)); }

// The log is borrowed and must outlive the probe, whose destructor still writes to it. In
// tDesktopTest it does: TearDown destroys the desktop before the fixture's members go.
tProbe::tProbe(int32_t l, int32_t t, int32_t r, int32_t b, std::string aLabel, std::vector<std::string>* aLog,
               uint16_t aColour)
    : cView(l, t, r, b), label(std::move(aLabel)), log(aLog), colour(aColour) {}

tProbe::~tProbe() {
    if (log) log->push_back("~" + label);
}

void tProbe::draw() {
    ++draws;
    if (log) log->push_back("draw " + label);
    fillRect(0, 0, extentX, extentY, colour);
}

// Does not pass the event on to cView, so a probe only counts, logs and, with `clears` set,
// consumes it.
void tProbe::handleEvent(cEvent& event) {
    ++events;
    if (log) log->push_back("event " + label);
    if (clears) clearEvent(event);
}

cEvent keyEvent(uint16_t keyCode) {
    cEvent e;
    e.what = evKeyDown;
    e.keyCode = keyCode;
    return e;
}

cEvent mouseEvent(uint16_t what, int32_t x, int32_t y, uint8_t button) {
    cEvent e;
    e.what = what;
    e.button = button;
    e.scanCode = 0;
    e.x = x;
    e.y = y;
    return e;
}

// `what` is a parameter so that a test can build other kinds of event that carry a command and
// info.
cEvent commandEvent(uint16_t what, uint16_t command, void* info) {
    cEvent e;
    e.what = what;
    e.command = command;
    e.setInfo(info);
    return e;
}

}  // namespace uitest
