// Death-test helper for the fatal report: reports go to the standard output,
// which the child sends to its standard error so that the test can read it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#define EXPECT_FATAL(statement, text)                                              \
    EXPECT_EXIT(                                                                   \
        {                                                                          \
            std::fflush(stdout);                                                   \
            ::dup2(2, 1);                                                          \
            statement;                                                             \
        },                                                                         \
        ::testing::ExitedWithCode(255), text)
