// The pages of an issue as the reader can reach them: which members the
// archive holds, and every page reachable from the four sections.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class cHtmlDiagnostics;
class cHtmlDocument;

// The names the reader finds in kelmo.dat, upper-cased: the first record of
// each name, and only when that record is sound, with where that record
// starts. Opening a name outside the index would end the program with the
// fatal report; opening one inside it needs no walk of its own.
class tMemberIndex {
public:
    // Walks archiveFile from its first record, as a member stream does.
    void build();
    bool has(const char* name) const;
    bool empty() const { return records.empty(); }
    // Where the record a member stream opens for name starts.
    bool recordOf(const char* name, uint32_t& start) const;
    // The page parsed from the member's own record; none outside the index.
    cHtmlDocument* openPage(const char* name, cHtmlDiagnostics* diagnostics = nullptr) const;

private:
    std::unordered_map<std::string, uint32_t> records;  // upper-cased name -> record start
};

// Upper case of a-z only, as the archive compares names.
std::string upperName(const char* name);

// The link targets of pages, as the pages write them, by upper-cased page name.
using tPageLinks = std::unordered_map<std::string, std::vector<std::string>>;

// Parses every page reachable from the sections, each once, in the order of
// the sections and then of the links (breadth first), skipping links to
// members the archive lacks. Pictures are not loaded. visit gets the page's
// name, the section command it was first reached from and the document, which
// is destroyed when visit returns; visit returns false to stop the walk. With
// links, the links of every page parsed are kept there.
void walkIssuePages(const tMemberIndex& members,
                    const std::function<bool(const char* page, uint16_t section, cHtmlDocument* document)>& visit,
                    tPageLinks* links = nullptr);

// The section a page found anywhere in the issue opens in. Each section has
// its own walk: breadth first from that section's two pages (its contents
// page and its first page, sectionPages), following links to members the
// archive holds. The page's section is openSection when its own walk reaches
// the page, else the first section in the order of the main menu's buttons
// (editor, articles, iviews, chartz) whose own walk reaches it; 0 when none
// does. openSection is 0 when no section is open. Pages whose links are not
// in links yet are parsed for them, and their links kept there.
uint16_t sectionOfPage(const tMemberIndex& members, tPageLinks& links, const char* page, uint16_t openSection);
