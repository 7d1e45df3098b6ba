// Finding words in every page of the issue: the query's words, in order and
// as a phrase, within one line of a page, compared without letter case
// (Latin-1 letters included: é matches É).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cHtmlDocument;

struct tFindHit {
    std::string page;     // the member name
    uint16_t section = 0; // the section command the page is reached from
    std::string title;    // the page's title, or "No title"
    std::string excerpt;  // a short piece of the line around the match
    int32_t line = 0;     // the index of the line in the page's document
};

struct tFindResult {
    std::vector<tFindHit> hits;
    bool more = false;  // the search stopped with more hits than were kept
};

// The most hits a search keeps.
constexpr size_t maxFindHits = 50;
// The longest excerpt, in characters, not counting the "..." around it.
constexpr size_t excerptLength = 60;

// Latin-1 lower case: A-Z and À-Þ (but ×) become a-z and à-þ.
uint8_t foldLatin1(uint8_t c);
// The query as it is matched: folded, blanks run together, none at either end.
std::string normalizeQuery(const std::string& query);

// The hits of one document (a line gives one hit at most), appended to
// result until it holds maxHits; returns false once more were found.
bool searchDocument(cHtmlDocument* document, const std::string& normalized, const char* page, uint16_t section,
                    size_t maxHits, tFindResult& result);
// Walks every page reachable from the sections (the archive must be open).
// An empty query finds nothing.
tFindResult searchIssue(const std::string& query, size_t maxHits = maxFindHits);
