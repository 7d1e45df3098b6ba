// Palette reduction of a canvas to the colours the reader can show, and the BMP and .cur encoders.
#include "bmpfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "tools/common/bmp_writer.h"
#include "tools/common/cursor_writer.h"

namespace art {

namespace {

// The 8-bit component in the middle of the range that truncates to `v` of `levels`
// (32 or 64), so that the palette shows what the screen will show. The ends stay
// exact black and white.
int expand(int v, int levels) {
    int top = levels - 1;
    if (v <= 0) return 0;
    if (v >= top) return 255;
    // lo and hi are the smallest and largest components that pack565 truncates to v. For v = 1 of
    // 32 levels they are 9 and 16, the middle is 12, and 12 * 31 / 255 gives 1 again.
    int lo = (v * 255 + top - 1) / top;
    int hi = ((v + 1) * 255 + top - 1) / top - 1;
    return (lo + hi) / 2;
}

const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                         {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                         {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                         {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

int level(float component, int levels, float threshold) {
    // The threshold decides how much of a fraction is needed to reach the next level. Component
    // 128 of 32 levels is 15.56: threshold 0.5 gives 16, threshold 0.1 gives 15.
    float x = std::clamp(component, 0.0f, 255.0f) * (levels - 1) / 255.0f;
    return std::clamp(static_cast<int>(std::floor(x + threshold)), 0, levels - 1);
}

// One distinct colour of the picture: its 5-6-5 value, the number of pixels that have it, and its
// components widened to 8 bits.
struct tEntry {
    uint16_t value;
    uint32_t count;
    int rgb[3];
};

// Weights of red, green and blue in colour distances: the eye sees green best.
const int weight[3] = {3, 4, 2};

int distance(const int a[3], const int b[3]) {
    int d = 0;
    // No root is taken, as only the order of distances matters. A difference of 10 costs 400 in
    // green, 300 in red and 200 in blue; the largest sum, 9 * 255 * 255, fits an int easily.
    for (int k = 0; k < 3; ++k) d += weight[k] * (a[k] - b[k]) * (a[k] - b[k]);
    return d;
}

tEntry entryOf(uint16_t v, uint32_t count) {
    tEntry e{v, count, {}};
    unpack565(v, e.rgb[0], e.rgb[1], e.rgb[2]);
    return e;
}

// Median cut: the box with the widest weighted spread is halved at its median by count,
// until there are `limit` boxes; each box gives the mean of its colours.
std::vector<uint16_t> medianCut(std::vector<tEntry> entries, size_t limit) {
    std::vector<std::vector<tEntry>> boxes{std::move(entries)};
    auto spread = [](const std::vector<tEntry>& box, int& channel) {
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (const tEntry& e : box) lo = std::min(lo, e.rgb[k]), hi = std::max(hi, e.rgb[k]);
            // distance() weights squared differences, so a plain difference takes the root of the
            // weight.
            double s = (hi - lo) * std::sqrt(static_cast<double>(weight[k]));
            if (s > best) best = s, channel = k;
        }
        return best;
    };
    while (boxes.size() < limit) {
        // An index one past the end means no box was picked. That happens when each box is down to
        // a single colour, and the loop then stops below the limit.
        size_t pick = boxes.size();
        double bestScore = 0;
        int bestChannel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2) continue;
            int channel = 0;
            double s = spread(boxes[i], channel);
            uint64_t total = 0;
            for (const tEntry& e : boxes[i]) total += e.count;
            // The pixel count enters by its root, so a box with many pixels can be split before a
            // wider one with few.
            double score = s * std::sqrt(static_cast<double>(total));
            if (score > bestScore) bestScore = score, pick = i, bestChannel = channel;
        }
        if (pick == boxes.size()) break;
        // The box is moved out first, because emplace_back below may reallocate the list while its
        // iterators are still in use.
        std::vector<tEntry> box = std::move(boxes[pick]);
        std::sort(box.begin(), box.end(), [&](const tEntry& a, const tEntry& b) {
            if (a.rgb[bestChannel] != b.rgb[bestChannel]) return a.rgb[bestChannel] < b.rgb[bestChannel];
            // Ties are settled by value, so the order, and with it the palette, is the same on
            // each run.
            return a.value < b.value;
        });
        uint64_t total = 0, run = 0;
        for (const tEntry& e : box) total += e.count;
        size_t cut = 1;
        // The loop stops before the last colour, so neither half is ever empty. Counts 10, 1, 1
        // are cut after the first; counts 1, 1, 10 after the second.
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            run += box[i].count;
            cut = i + 1;
            if (run * 2 >= total) break;
        }
        boxes[pick].assign(box.begin(), box.begin() + static_cast<ptrdiff_t>(cut));
        boxes.emplace_back(box.begin() + static_cast<ptrdiff_t>(cut), box.end());
    }
    std::vector<uint16_t> palette;
    for (const auto& box : boxes) {
        double sum[3] = {0, 0, 0}, total = 0;
        for (const tEntry& e : box) {
            for (int k = 0; k < 3; ++k) sum[k] += static_cast<double>(e.rgb[k]) * e.count;
            total += e.count;
        }
        int r = level(static_cast<float>(sum[0] / total), 32, 0.5f);
        int g = level(static_cast<float>(sum[1] / total), 64, 0.5f);
        int b = level(static_cast<float>(sum[2] / total), 32, 0.5f);
        palette.push_back(static_cast<uint16_t>(r << 11 | g << 5 | b));
    }
    std::sort(palette.begin(), palette.end());
    // Two boxes can round to the same value, so the palette may end up shorter than the limit.
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    return palette;
}

}  // namespace

uint16_t pack565(int r, int g, int b) {
    // Components must be 0 to 255; a larger one would spill into the neighbouring field. The
    // division truncates, and expand() is built to match, so unpacking a value and packing it
    // again returns it.
    return static_cast<uint16_t>((r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255));
}

void unpack565(uint16_t v, int& r, int& g, int& b) {
    r = expand(v >> 11, 32);
    g = expand((v >> 5) & 63, 64);
    b = expand(v & 31, 32);
}

std::string encodeBmp(const cCanvas& canvas, const tBmpOptions& options) {
    const int w = canvas.width(), h = canvas.height();
    // Every pixel as a 5-6-5 value; -1 marks a see-through pixel.
    std::vector<int32_t> values(static_cast<size_t>(w) * h);
    std::vector<uint32_t> histogram(65536, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float a = canvas.opacity(x, y);
            int32_t& v = values[static_cast<size_t>(y) * w + x];
            if (options.transparent && a < 0.5f) {
                v = -1;
                continue;
            }
            tColour c = mix(options.matte, canvas.colour(x, y), std::clamp(a, 0.0f, 1.0f));
            float t = options.dither ? (bayer[y & 7][x & 7] + 0.5f) / 64.0f : 0.5f;
            int r = level(c.r, 32, t), g = level(c.g, 64, t), b = level(c.b, 32, t);
            // 0 would be see-through where the picture is drawn with transparency: the
            // darkest colour shown there is the first green step instead.
            if (options.transparent && r == 0 && g == 0 && b == 0) g = 1;
            v = r << 11 | g << 5 | b;
            ++histogram[static_cast<size_t>(v)];
        }
    }

    std::vector<tEntry> entries;
    for (uint32_t v = 0; v < 65536; ++v)
        if (histogram[v]) entries.push_back(entryOf(static_cast<uint16_t>(v), histogram[v]));
    const size_t room = options.transparent ? 255 : 256;
    std::vector<uint16_t> colours;
    if (entries.size() <= room) {
        for (const tEntry& e : entries) colours.push_back(e.value);
    } else {
        colours = medianCut(entries, room);
        // A mean of dark colours may land on 0, which must stay the see-through value.
        if (options.transparent)
            for (uint16_t& v : colours)
                if (v == 0) v = 1 << 5;
    }

    // The palette: index 0 is the see-through black of transparent pictures.
    std::vector<std::array<int, 3>> palette;
    if (options.transparent) palette.push_back({0, 0, 0});
    for (uint16_t v : colours) {
        int r, g, b;
        unpack565(v, r, g, b);
        palette.push_back({r, g, b});
    }
    const size_t first = options.transparent ? 1 : 0;
    std::vector<int> indexOf(65536, -1);
    for (const tEntry& e : entries) {
        int best = 0, bestDistance = 1 << 30;
        for (size_t i = first; i < palette.size(); ++i) {
            int d = distance(e.rgb, palette[i].data());
            if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
        }
        indexOf[e.value] = best;
    }

    std::vector<tools::tBmpColour> colourTable;
    for (const auto& c : palette)
        colourTable.push_back({static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])});
    std::vector<uint8_t> indices(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        indices[i] = values[i] < 0 ? 0 : static_cast<uint8_t>(indexOf[static_cast<size_t>(values[i])]);
    return tools::bmp8(static_cast<uint32_t>(w), static_cast<uint32_t>(h), colourTable, indices);
}

std::string encodeCursor(const std::string& setName, const std::string& cursorName, int offsetX, int offsetY, int width,
                         int height, const std::vector<uint16_t>& pixels) {
    return tools::cursorFile(setName, cursorName, static_cast<int16_t>(offsetX), static_cast<int16_t>(offsetY),
                             static_cast<int16_t>(width), static_cast<int16_t>(height), pixels);
}

}  // namespace art
