// The search: each line's words run together, folded, and looked through.
#include "app/pagesearch.h"

#include <cstring>

#include "app/pagewalk.h"
#include "core/collection.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlline.h"
#include "html/htmltext.h"

namespace {

// The folded form of each Latin-1 character, terminated.
struct tFoldTable {
    // Three bytes hold the longest fold, two letters and a terminator; the zero fill terminates
    // the one-character entries.
    char text[256][3] = {};
    tFoldTable() {
        for (int c = 0; c < 256; ++c) text[c][0] = static_cast<char>(c);
        for (int c = 'A'; c <= 'Z'; ++c) text[c][0] = static_cast<char>(c - 'A' + 'a');
        // À to ÿ, capitals and small letters alike; × and ÷ are not letters.
        const char* const upper[32] = {"a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
                                       "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "ss"};
        const char* const lower[32] = {"a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
                                       "d", "n", "o", "o", "o", "o", "o", nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};
        // i counts from 0xC0 in one table and from 0xE0 in the other, so i = 31 is ß (0xDF) in the
        // first and ÿ (0xFF) in the second. A null entry leaves the character as itself.
        for (int i = 0; i < 32; ++i) {
            if (upper[i]) std::strcpy(text[0xC0 + i], upper[i]);
            if (lower[i]) std::strcpy(text[0xE0 + i], lower[i]);
        }
    }
};

const tFoldTable foldTable;

}  // namespace

const char* foldLatin1(uint8_t c) { return foldTable.text[c]; }

// folded and origin grow together and keep the same length: "Maß" gives "mass" with origin 0, 1,
// 2, 2.
void foldText(const std::string& text, std::string& folded, std::vector<uint32_t>& origin) {
    folded.clear();
    origin.clear();
    for (size_t i = 0; i < text.size(); ++i)
        for (const char* f = foldLatin1(static_cast<uint8_t>(text[i])); *f; ++f) {
            folded += *f;
            origin.push_back(static_cast<uint32_t>(i));
        }
}

std::string normalizeQuery(const std::string& query) {
    std::string out;
    bool blank = false;
    for (unsigned char c : query) {
        if (c == ' ' || c == '\t') {
            // A blank is only noted here and written before the next character, so "  Foo \t Bar "
            // becomes "foo bar" and a trailing blank is dropped.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += foldLatin1(c);
    }
    return out;
}

namespace {

// The words and spaces of a line as one text (the line's spaces are already
// collapsed and trimmed).
void lineText(cHtmlLine* line, std::string& text) {
    text.clear();
    cCollection* elements = line->elements;
    const int32_t n = elements ? elements->count : 0;
    for (int32_t i = 0; i < n; ++i) {
        cHtmlElement* e = elements->at<cHtmlElement>(i);
        if (e->kind != hkText) continue;
        const char* word = static_cast<cHtmlText*>(e)->text;
        if (!word) continue;
        // A lone space at the start or after another blank would keep a query's single blanks from
        // matching.
        if (word[0] == ' ' && word[1] == '\0' && (text.empty() || text.back() == ' ')) continue;
        text += word;
    }
}

bool isBlank(char c) { return c == ' '; }

// About excerptLength characters of text around [at, at + length), cut at
// blanks where it can be, with "..." where text was left out.
std::string excerptOf(const std::string& text, size_t at, size_t length) {
    // room is what the match leaves for context, half of it before the match. With length 10 and
    // at 100 in a long text, room is 50, start 75 and end 135. A match longer than the limit gets
    // no context but is kept whole.
    size_t room = excerptLength > length ? excerptLength - length : 0;
    size_t start = at > room / 2 ? at - room / 2 : 0;
    size_t end = std::min(text.size(), at + length + (room - (at - start)));
    // Near the end of the text the unused room goes to the front: in the example above, a text of
    // 120 characters moves start from 75 to 60.
    if (end - start < excerptLength && start > 0) start = end > excerptLength ? end - excerptLength : 0;
    if (start > 0) {
        size_t blank = text.find(' ', start);
        if (blank != std::string::npos && blank < at) start = blank + 1;
    }
    if (end < text.size()) {
        // The search begins at end itself, so a word that stops exactly there is kept; a blank
        // inside the match is not taken as the cut.
        size_t blank = text.rfind(' ', end);
        if (blank != std::string::npos && blank >= at + length) end = blank;
    }
    std::string out;
    if (start > 0) out += "...";
    out += text.substr(start, end - start);
    while (!out.empty() && isBlank(out.back())) out.pop_back();
    if (end < text.size()) out += "...";
    return out;
}

}  // namespace

bool searchDocument(cHtmlDocument* document, const std::string& normalized, const char* page, size_t maxHits,
                    tFindResult& result) {
    // True means "go on": a page without a document or lines must not end the walk.
    if (!document || !document->lines || normalized.empty()) return true;
    std::string text, folded;
    std::vector<uint32_t> origin;
    for (int32_t i = 0; i < document->lines->count; ++i) {
        lineText(document->lines->at<cHtmlLine>(i), text);
        foldText(text, folded, origin);
        const size_t at = folded.find(normalized);
        if (at == std::string::npos) continue;
        // Tested only once a further line matches, so exactly maxHits hits leave more false.
        if (result.hits.size() >= maxHits) {
            result.more = true;
            return false;
        }
        // Back to the line as written: folding may have made it longer (ß, æ).
        const size_t start = origin[at];
        // The origin of the last folded character plus one, so a match that ends on half of a ß
        // still takes in the whole letter. For "mass" in "Maß" this gives 0 to 3.
        const size_t end = origin[at + normalized.size() - 1] + 1;
        tFindHit hit;
        // The hit holds its own strings because the walk destroys the document after the visit.
        hit.page = page;
        hit.title = document->title && document->title[0] ? document->title : "No title";
        hit.excerpt = excerptOf(text, start, end - start);
        hit.line = i;
        result.hits.push_back(std::move(hit));
    }
    return true;
}

tFindResult searchIssue(const std::string& query, size_t maxHits, const std::function<bool()>& stop) {
    tFindResult result;
    const std::string normalized = normalizeQuery(query);
    if (normalized.empty()) return result;
    // The index must be built before the walk, which queues only names found in it.
    result.members.build();
    bool first = true;
    walkIssuePages(
        result.members,
        [&](const char* page, uint16_t, cHtmlDocument* document) {
            // Between pages the reader may stop the search.
            if (!first && stop && stop()) {
                result.stopped = true;
                return false;
            }
            // stop is first asked before the second page, so the first page is searched in any
            // case.
            first = false;
            return searchDocument(document, normalized, page, maxHits, result);
        },
        &result.links);
    return result;
}
