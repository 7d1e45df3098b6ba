// The least a window of the reader's kind can cost: the floor that
// bench/reader_idle.sh sets the reader against. A window of the mode's size
// (800 x 600, resizable), drawn as the reader draws, on the window's surface
// with only the changed rectangles handed on: a pointer box where the mouse
// is, and a small box that changes once a second, at the wall clock's
// second; nothing else wakes it.
// With a module named, it also plays that module through SDL's audio device
// with the reader's default mixer settings (44100 Hz, 16-bit stereo, 8192
// frames a buffer, full stereo separation, volume ramping, the cubic
// interpolation, no gain, no dither).
//
//   idle_floor [MODULE]
//
// A program of the bench, not of the reader: it lives below platform/
// because only that folder includes SDL and libopenmpt, in a folder of its
// own so that the platform library's sources leave it out.
#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;  // the mode's size

openmpt_module* music = nullptr;

void mix(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t frames = static_cast<size_t>(bytes) / 4;
    size_t done = 0;
    while (music && done < frames) {
        const size_t got = openmpt_module_read_interleaved_stereo(music, 44100, frames - done, out + 2 * done);
        if (got == 0) break;
        done += got;
    }
    std::fill(out + 2 * done, out + 2 * frames, int16_t{0});
}

bool startMusic(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    music = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr);
    if (!music) return false;
    openmpt_module_set_repeat_count(music, -1);
    openmpt_module_set_render_param(music, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
    openmpt_module_set_render_param(music, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
    openmpt_module_set_render_param(music, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 4);
    openmpt_module_set_render_param(music, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, 0);
    openmpt_module_ctl_set_integer(music, "dither", 0);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 8192;
    want.callback = mix;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

int msToNextSecond() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return static_cast<int>(1000 - ms % 1000 + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The window system's own framebuffer, as the reader has it: no OpenGL
    // renderer (a software one, under Xvfb) behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | (argc > 1 ? SDL_INIT_AUDIO : 0)) != 0) {
        std::fprintf(stderr, "idle_floor: %s\n", SDL_GetError());
        return 1;
    }
    if (argc > 1 && !startMusic(argv[1])) {
        std::fprintf(stderr, "idle_floor: cannot play %s\n", argv[1]);
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Kelmo floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "idle_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_ShowCursor(SDL_DISABLE);
    // The window's surface, as the reader draws: only what changed is
    // filled and handed to the window system.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const int pointerW = 12, pointerH = 18;
    int px = 0, py = 0, tick = 0;
    auto colour = [&](uint8_t r, uint8_t g, uint8_t b) { return SDL_MapRGB(surface->format, r, g, b); };
    auto whole = [&]() {
        surface = SDL_GetWindowSurface(window);
        SDL_FillRect(surface, nullptr, colour(48, 48, 48));
        SDL_UpdateWindowSurface(window);
    };
    whole();
    for (;;) {
        SDL_Event e;
        const bool got = SDL_WaitEventTimeout(&e, msToNextSecond()) != 0;
        std::vector<SDL_Rect> rects;
        if (got) {
            do {
                if (e.type == SDL_QUIT) return 0;
                if (e.type == SDL_MOUSEMOTION) {
                    SDL_Rect old{px, py, pointerW, pointerH};
                    SDL_FillRect(surface, &old, colour(48, 48, 48));
                    px = e.motion.x;
                    py = e.motion.y;
                    SDL_Rect now{px, py, pointerW, pointerH};
                    SDL_FillRect(surface, &now, colour(255, 255, 255));
                    rects.push_back(old);
                    rects.push_back(now);
                } else if (e.type == SDL_WINDOWEVENT) {
                    whole();
                }
            } while (SDL_PollEvent(&e));
        } else {
            // The second changed: the box, as the reader's clock.
            ++tick;
            SDL_Rect box{surface->w - 90, 4, 80, 16};
            SDL_FillRect(surface, &box, tick % 2 ? colour(255, 0, 0) : colour(0, 255, 0));
            rects.push_back(box);
        }
        const SDL_Rect all{0, 0, surface->w, surface->h};
        for (SDL_Rect& r : rects) SDL_IntersectRect(&r, &all, &r);
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    }
}
