// The loading message in its 80-character buffer: names that fit are kept
// whole, longer ones are cut so that the message still closes and ends.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "app/statusline.h"
#include "support/cases.h"

namespace {

struct tCase : testcases::tNamedCase {
    std::string name;
    std::string message;
};

const std::string head = "Loading page `";

class LoadingMessage : public testing::TestWithParam<tCase> {};

TEST_P(LoadingMessage, FitsTheBuffer) {
    const tCase& c = GetParam();
    // Guard bytes around the buffer show any write past its end.
    struct {
        char before[8];
        char message[statusMessageSize];
        char after[8];
    } b;
    std::memset(&b, 0x5A, sizeof b);
    loadingMessage(c.name.c_str(), b.message);
    EXPECT_EQ(std::string(b.message), c.message);
    EXPECT_LT(std::strlen(b.message), static_cast<size_t>(statusMessageSize));
    for (char g : b.before) EXPECT_EQ(g, 0x5A);
    for (char g : b.after) EXPECT_EQ(g, 0x5A);
}

const std::string n64 = "ARTICLES\\" + std::string(51, 'a') + ".htm";  // 64 characters

INSTANTIATE_TEST_SUITE_P(
    Table, LoadingMessage,
    testing::Values(tCase{"a short name", "ARTICLES\\article.#01", head + "ARTICLES\\article.#01'"},
                    tCase{"no name", "", head + "'"},
                    tCase{"64 characters fit whole", n64, head + n64 + "'"},
                    tCase{"65 characters lose the last", n64 + "x", head + n64 + "'"},
                    tCase{"a very long name is cut to 64", std::string(500, 'q'), head + std::string(64, 'q') + "'"}));

TEST(LoadingMessageSize, SixtyFourCharactersFillTheBufferExactly) {
    ASSERT_EQ(n64.size(), 64u);
    char message[statusMessageSize];
    loadingMessage(n64.c_str(), message);
    EXPECT_EQ(std::strlen(message), static_cast<size_t>(statusMessageSize - 1));
}

}  // namespace
