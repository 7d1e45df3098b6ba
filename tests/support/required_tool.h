// Programs from outside the project that some tests run (Xvfb, valgrind,
// groff...). A test that needs one which is missing is skipped on a
// developer's machine, and fails under CI (CI=true), where ./build.sh has
// installed every one; either way it says which Debian package brings it.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testtool {

struct tTool {
    const char* program;  // as found in PATH
    const char* package;  // the Debian package that brings it, in build.sh's lists
};
// Every program the tests need, with its package.
const std::vector<tTool>& known();

// The program's path: the given one when it has a slash and names a program
// that can be run, else the first one in PATH; "" when there is none.
std::string find(const std::string& program);

// "" when the program is there; otherwise what is missing and what brings
// it: "missing groff: install the Debian package groff-base". A program
// missing from known() is reported as such, so that its package is named.
std::string missing(const std::string& program);

// The tests run under CI (CI=true): nothing may be skipped for want of a tool.
bool underCi();

}  // namespace testtool

// In a test's body or its SetUp: the test goes on only with the program
// there (a name or a path, as for testtool::find).
#define REQUIRE_TOOL(program)                                                   \
    do {                                                                        \
        const std::string kelmoMissingTool = testtool::missing(program);        \
        if (!kelmoMissingTool.empty()) {                                        \
            if (testtool::underCi()) GTEST_FAIL() << kelmoMissingTool << " (CI=true)"; \
            GTEST_SKIP() << kelmoMissingTool;                                   \
        }                                                                       \
    } while (0)
