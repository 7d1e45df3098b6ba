// Rows of the tests' tables of cases. A case struct derived from
// tNamedCase starts with the name the row is known by, `what`, and is
// printed by it in the test's name and in its failures, with no printer of
// its own:
//     struct tEditCase : testcases::tNamedCase { std::string before; ... };
//     tEditCase{"a word typed at the end", "abc", ...}
#pragma once
#include <concepts>
#include <ostream>
#include <string>

namespace testcases {

struct tNamedCase {
    std::string what;

    // Found through the case's base; GoogleTest prefers it to its own
    // printer, which it is more constrained than.
    template <class T>
        requires std::derived_from<T, tNamedCase>
    friend void PrintTo(const T& c, std::ostream* os) {
        *os << c.what;
    }
};

}  // namespace testcases
