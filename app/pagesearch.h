// Finding words in every page of the issue: the query's words, in order and
// as a phrase, within one line of a page, compared without letter case and
// without accents (Latin-1 letters fold to their base letters: é, É and e
// match, ß matches ss).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/pagewalk.h"

class cHtmlDocument;

struct tFindHit {
    std::string page;     // the member name
    std::string title;    // the page's title, or "No title"
    std::string excerpt;  // a short piece of the line around the match
    int32_t line = 0;     // the index of the line in the page's document
};

struct tFindResult {
    std::vector<tFindHit> hits;
    bool more = false;     // the search stopped with more hits than were kept
    bool stopped = false;  // the reader stopped the search before every page was read
    tMemberIndex members;  // the archive's members as the search read them
    tPageLinks links;      // the links of the pages the search read
};

// The most hits a search keeps.
constexpr size_t maxFindHits = 50;
// The longest excerpt, in characters, not counting the "..." around it.
constexpr size_t excerptLength = 60;

// What a Latin-1 character is compared as: one or two characters, letters in
// lower case without their accents (é and É as e, ß as ss, Æ as ae, Þ as th);
// anything else as itself.
const char* foldLatin1(uint8_t c);
// text folded character by character; origin[k] is the index in text of the
// character that folded[k] comes from.
void foldText(const std::string& text, std::string& folded, std::vector<uint32_t>& origin);
// The query as it is matched: folded, blanks run together, none at either end.
std::string normalizeQuery(const std::string& query);

// The hits of one document (a line gives one hit at most), appended to
// result until it holds maxHits; returns false once more were found.
bool searchDocument(cHtmlDocument* document, const std::string& normalized, const char* page, size_t maxHits,
                    tFindResult& result);
// Walks every page reachable from the sections (the archive must be open).
// An empty query finds nothing. stop, when given, is asked between pages;
// true ends the search with the hits so far (result.stopped).
tFindResult searchIssue(const std::string& query, size_t maxHits = maxFindHits,
                        const std::function<bool()>& stop = {});
