// Renders the first seconds of a module with libopenmpt as the sound kit
// sets it up, as 16-bit stereo frames at 44100 Hz into a raw file. Built for
// the machine and for the browser (run under node), so that the test can
// compare what the two builds of the library make of the same module.
//   web_module_render MODULE OUT SECONDS
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_module_render MODULE OUT SECONDS\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "web_module_render: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<char> bytes;
    char chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(in);
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                             nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                             nullptr, nullptr);
    if (!mod) {
        std::fprintf(stderr, "web_module_render: libopenmpt refused %s\n", argv[1]);
        return 1;
    }
    // The kit's settings for its default record.
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 4);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, 0);
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    openmpt_module_set_repeat_count(mod, -1);
    const size_t frames = 44100 * static_cast<size_t>(std::atoi(argv[3]));
    std::vector<int16_t> out(2 * frames);
    size_t done = 0;
    while (done < frames) {
        const size_t got = openmpt_module_read_interleaved_stereo(mod, 44100, frames - done, out.data() + 2 * done);
        if (got == 0) break;
        done += got;
    }
    openmpt_module_destroy(mod);
    std::FILE* f = std::fopen(argv[2], "wb");
    const bool written = f && std::fwrite(out.data(), 4, done, f) == done;
    if (!f || std::fclose(f) != 0 || !written || done != frames) {
        std::fprintf(stderr, "web_module_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
