// Writes a soak's random script (bench/soak_events.h) to standard output:
//
//   soak_script SEED EVENTS VIRTUAL_MS [--noted FIRST_MS FILE]
//
// With --noted, the reader's memory is appended to FILE once FIRST_MS of
// virtual time have passed and again at the end, each time on the main menu.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "soak_events.h"

int main(int argc, char** argv) {
    const bool noted = argc == 7 && std::strcmp(argv[4], "--noted") == 0;
    if (argc != 4 && !noted) {
        std::fprintf(stderr, "usage: soak_script SEED EVENTS VIRTUAL_MS [--noted FIRST_MS FILE]\n");
        return 2;
    }
    soak::tOptions o;
    o.seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    o.events = std::strtoull(argv[2], nullptr, 10);
    o.virtualMs = std::strtoull(argv[3], nullptr, 10);
    std::string s = soak::script(o);
    if (noted) s = soak::noted(s, std::strtoull(argv[5], nullptr, 10), argv[6]);
    std::fwrite(s.data(), 1, s.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
