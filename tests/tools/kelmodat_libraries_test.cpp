// kelmodat starts as a small program: it links the platform's image files
// but neither the window nor the sound kit, whose libraries would cost each
// run their loading time (against ncompress that is most of a small cat).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/process.h"
#include "support/required_tool.h"

#ifdef KELMODAT_BINARY

namespace {

TEST(KelmodatLibraries, LoadsNeitherSdlNorTheModuleLibrary) {
#ifdef KELMO_SANITIZE
    // The sanitizers' link keeps every library it is given (--no-as-needed).
    GTEST_SKIP() << "sanitizer build";
#endif
    REQUIRE_TOOL("/usr/bin/ldd");
    const process::tResult r = process::run({"/usr/bin/ldd", KELMODAT_BINARY}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("libpng"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libSDL2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libopenmpt"), std::string::npos) << r.out;
}

}  // namespace

#endif
