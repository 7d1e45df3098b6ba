// The search: each line's words run together, folded, and looked through.
#include "app/pagesearch.h"

#include "app/pagewalk.h"
#include "core/collection.h"
#include "html/htmldocument.h"
#include "html/htmlelement.h"
#include "html/htmlline.h"
#include "html/htmltext.h"

// Finds a query in the pages of the issue by folding both sides to Latin-1 lower case and
// comparing them line by line. The query is normalized once; each page the walk delivers then has
// its lines joined into plain text, folded and searched, and a match is stored with an excerpt in
// the original spelling. Folding swaps one byte for one byte (0xC9 becomes 0xE9, while 0xD7
// stays), so a position in the folded text is also valid in the unfolded one. The limit on hits
// ends the walk by way of the visitor's return value.
uint8_t foldLatin1(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<uint8_t>(c + 0x20);
    return c;
}

std::string normalizeQuery(const std::string& query) {
    std::string out;
    bool blank = false;
    for (unsigned char c : query) {
        if (c == ' ' || c == '\t') {
            // A blank is only remembered here and written before the next character, so leading
            // and trailing ones vanish: "  Foo \t Bar " becomes "foo bar".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(foldLatin1(c));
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
        // A lone space is dropped at the start or after another blank, because the normalized
        // query holds single blanks and would miss a doubled one.
        if (word[0] == ' ' && word[1] == '\0' && (text.empty() || text.back() == ' ')) continue;
        text += word;
    }
}

bool isBlank(char c) { return c == ' '; }

// About excerptLength characters of text around [at, at + length), cut at
// blanks where it can be, with "..." where text was left out.
std::string excerptOf(const std::string& text, size_t at, size_t length) {
    // Half the spare room goes before the match. For a 5-character match at 100, room is 55, start
    // 73 and end 133, which is 60 characters in all.
    size_t room = excerptLength > length ? excerptLength - length : 0;
    size_t start = at > room / 2 ? at - room / 2 : 0;
    size_t end = std::min(text.size(), at + length + (room - (at - start)));
    // Near the end of the text the unused room moves to the front: with 110 characters and the
    // same match, start goes from 73 back to 50.
    if (end - start < excerptLength && start > 0) start = end > excerptLength ? end - excerptLength : 0;
    if (start > 0) {
        size_t blank = text.find(' ', start);
        if (blank != std::string::npos && blank < at) start = blank + 1;
    }
    if (end < text.size()) {
        size_t blank = text.rfind(' ', end);
        // The cut must stay behind the match, so a blank inside a phrase is not taken.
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

bool searchDocument(cHtmlDocument* document, const std::string& normalized, const char* page, uint16_t section,
                    size_t maxHits, tFindResult& result) {
    if (!document || !document->lines || normalized.empty()) return true;
    std::string text, folded;
    for (int32_t i = 0; i < document->lines->count; ++i) {
        lineText(document->lines->at<cHtmlLine>(i), text);
        if (text.size() < normalized.size()) continue;
        folded.resize(text.size());
        for (size_t k = 0; k < text.size(); ++k)
            folded[k] = static_cast<char>(foldLatin1(static_cast<uint8_t>(text[k])));
        const size_t at = folded.find(normalized);
        if (at == std::string::npos) continue;
        // Tested only when a further match turns up, so exactly maxHits matches leave more false.
        if (result.hits.size() >= maxHits) {
            result.more = true;
            return false;
        }
        tFindHit hit;
        hit.page = page;
        hit.section = section;
        hit.title = document->title && document->title[0] ? document->title : "No title";
        hit.excerpt = excerptOf(text, at, normalized.size());
        hit.line = i;
        result.hits.push_back(std::move(hit));
    }
    return true;
}

tFindResult searchIssue(const std::string& query, size_t maxHits) {
    tFindResult result;
    const std::string normalized = normalizeQuery(query);
    if (normalized.empty()) return result;
    tMemberIndex members;
    members.build();
    walkIssuePages(members, [&](const char* page, uint16_t section, cHtmlDocument* document) {
        return searchDocument(document, normalized, page, section, maxHits, result);
    });
    return result;
}
