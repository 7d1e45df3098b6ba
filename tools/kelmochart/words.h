// The words of the issue's pages, counted as the reader shows them: markup left
// out, the title (shown in the title bar, not on the page) too.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace chart {

struct tPageWords {
    std::string member;  // "article.#00", as the archive names it below ARTICLES
    std::string title;
    long words = 0;      // runs between blanks that hold a letter
    std::map<std::string, long> uses;  // each word in lower case -> how often, stop words left out
};

// The page's member name from its file: "article-00.htm" -> "article.#00".
std::string memberOfPage(const std::string& fileName);
// Counts one page of Latin-1 HTML.
tPageWords countWords(const std::string& member, const std::string& html);

// All pages together.
struct tIssueWords {
    std::vector<tPageWords> pages;  // in member order
    long total() const;
    // The words used most, most used first (ties by the word), at most `count`.
    std::vector<std::pair<std::string, long>> mostUsed(size_t count) const;
};

}  // namespace chart
