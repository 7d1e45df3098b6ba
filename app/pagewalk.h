// The pages of an issue as the reader can reach them: which members the
// archive holds, and every page reachable from the four sections.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

class cHtmlDocument;

// The names the reader finds in kelmo.dat, upper-cased: the first record of
// each name, and only when that record is sound. Opening a name outside the
// index would end the program with the fatal report.
class tMemberIndex {
public:
    // Walks archiveFile from its first record, as a member stream does.
    void build();
    bool has(const char* name) const;
    bool empty() const { return names.empty(); }

private:
    std::unordered_set<std::string> names;
};

// Upper case of a-z only, as the archive compares names.
std::string upperName(const char* name);

// Parses every page reachable from the sections, each once, in the order of
// the sections and then of the links (breadth first), skipping links to
// members the archive lacks. Pictures are not loaded. visit gets the page's
// name, the section command it was first reached from and the document, which
// is destroyed when visit returns; visit returns false to stop the walk.
void walkIssuePages(const tMemberIndex& members,
                    const std::function<bool(const char* page, uint16_t section, cHtmlDocument* document)>& visit);
