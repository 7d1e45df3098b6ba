// Counting the words of a page: the text between the tags, as the page view lays it out.
#include "tools/kelmochart/words.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace chart {

namespace {

// Turns a page's markup into word counts. countWords cuts out the title's line, flattens the tags
// into plain text with blanks, then splits that text on two levels: runs between blanks give the
// page's total, and the words inside each run are tallied by use. The issue-wide figures are
// summed from these page results on each call. Letters are judged byte by byte without the locale:
// bytes from 0xC0 up count as letters, but lowering changes A to Z alone.
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Words that carry no subject of their own: left out of the most-used count.
const std::set<std::string>& stopWords() {
    // Entries must be in lower case, since endWord looks a word up after lowering it. The set is
    // built on the first call and kept.
    static const std::set<std::string> words = {
        "a", "about", "after", "again", "all", "also", "an", "and", "any", "are", "as", "at", "be", "because",
        "been", "before", "both", "but", "by", "can", "could", "did", "do", "does", "each", "every", "for",
        "from", "had", "has", "have", "he", "her", "here", "his", "how", "i", "if", "in", "into", "is", "it",
        "its", "just", "like", "may", "me", "more", "most", "much", "must", "my", "no", "not", "now", "of",
        "off", "on", "one", "only", "or", "other", "our", "out", "over", "same", "she", "so", "some", "such",
        "than", "that", "the", "their", "them", "then", "there", "these", "they", "this", "those", "through",
        "to", "too", "two", "up", "us", "very", "was", "we", "were", "what", "when", "where", "which",
        "while", "who", "why", "will", "with", "would", "you", "your", "s", "t", "don", "isn", "doesn",
        "three", "four", "first", "second", "many", "few", "even", "own", "way", "back", "down", "once",
        "next", "last", "till", "until", "under", "without", "whose", "yet", "get", "got", "let", "say",
        "says", "said", "see", "seen", "make", "made", "makes", "well", "still", "never", "always", "less",
        "between", "nothing", "anything", "something", "everything", "know", "what's", "am", "within"};
    return words;
}

}  // namespace

std::string memberOfPage(const std::string& fileName) {
    std::string name = fileName;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The .in ending goes first, so that "pages/article-00.htm.in" is down to "article-00.htm"
    // when the pattern below is tried, and gives "article.#00".
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0) name.resize(name.size() - 3);
    // NAME-NN.htm is the member NAME.#NN.
    if (name.size() > 7 && name.compare(name.size() - 4, 4, ".htm") == 0 && name[name.size() - 7] == '-' &&
        std::isdigit(static_cast<unsigned char>(name[name.size() - 6])) &&
        std::isdigit(static_cast<unsigned char>(name[name.size() - 5])))
        return name.substr(0, name.size() - 7) + ".#" + name.substr(name.size() - 6, 2);
    // A name without the two-digit number keeps its spelling, less any folder and .in.
    return name;
}

tPageWords countWords(const std::string& member, const std::string& html) {
    tPageWords page;
    page.member = member;
    // The title: what stands before </title> on its line, without the tag.
    std::string text = html;
    size_t end = text.find("</title>");
    if (end != std::string::npos) {
        size_t open = text.find("<title>");
        // 7 is the length of "<title>". Without an opening tag before the closing one the title
        // stays empty, though the line is still removed.
        if (open != std::string::npos && open < end) page.title = text.substr(open + 7, end - open - 7);
        size_t lineStart = text.rfind('\n', end);
        // The cut starts at the line break before the title and ends after the 8 characters of
        // "</title>", so a break that follows stays and still parts the words.
        text.erase(lineStart == std::string::npos ? 0 : lineStart, end + 8 - (lineStart == std::string::npos ? 0 : lineStart));
    }
    // The text as the page shows it: a tag that ends a line or a paragraph parts the
    // words around it, any other tag joins them; '>' is a blank.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            // A line end closes a tag too; whatever follows on the next line is then read as text.
            size_t close = text.find_first_of(">\n", i);
            if (close == std::string::npos) close = text.size();
            std::string tag;
            // The name stops at the first blank, so "<BR CLEAR=all>" compares as "br".
            for (size_t k = i + 1; k < close && text[k] != ' '; ++k) tag += lower(text[k]);
            if (tag == "p" || tag == "/p" || tag == "br" || tag == "br/" || tag == "body" || tag == "meta")
                shown += ' ';
            i = close;
            // The loop steps over the character at close, so a line break that ended the tag has
            // to leave its blank here.
            if (i < text.size() && text[i] == '\n') shown += ' ';
            continue;
        }
        shown += (c == '>' || c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
    std::string run;
    auto endRun = [&] {
        bool letter = false;
        for (char ch : run) letter |= isLetter(static_cast<unsigned char>(ch));
        // Adds 1 or 0: "1999" or "--" holds no letter and is no word.
        page.words += letter;
        // The words proper: runs of letters (and inner apostrophes) in lower case.
        std::string word;
        auto endWord = [&] {
            while (!word.empty() && word.back() == '\'') word.pop_back();
            // "Reader's" is tallied as "reader". Closing apostrophes are already gone, so a quoted
            // possessive is caught as well.
            if (word.size() > 2 && word.compare(word.size() - 2, 2, "'s") == 0) word.resize(word.size() - 2);
            if (word.size() >= 2 && !stopWords().count(word)) ++page.uses[word];
            word.clear();
        };
        for (char ch : run) {
            // An apostrophe cannot start a word. Other characters part words, so "page-view" adds
            // one to the page's total but two entries to uses.
            if (isLetter(static_cast<unsigned char>(ch)) || (ch == '\'' && !word.empty()))
                word += lower(ch);
            else
                endWord();
        }
        endWord();
        run.clear();
    };
    for (char c : shown) {
        if (c == ' ')
            endRun();
        else
            run += c;
    }
    // Text that does not end in a blank still has its last run pending.
    endRun();
    return page;
}

long tIssueWords::total() const {
    long n = 0;
    for (const auto& p : pages) n += p.words;
    return n;
}

std::vector<std::pair<std::string, long>> tIssueWords::mostUsed(size_t count) const {
    std::map<std::string, long> all;
    for (const auto& p : pages)
        for (const auto& [word, n] : p.uses) all[word] += n;
    std::vector<std::pair<std::string, long>> list(all.begin(), all.end());
    // The tie rule makes the order fully determined, so equal counts come out alike each time.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (list.size() > count) list.resize(count);
    return list;
}

}  // namespace chart
