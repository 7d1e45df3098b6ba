// The member index over the archive's records, and the walk of the pages.
#include "app/pagewalk.h"

#include <deque>
#include <vector>

#include "app/application.h"
#include "app/commands.h"
#include "archive/archive.h"
#include "html/htmldiagnostics.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"

// Indexes the archive's sound members by upper-cased name, then parses pages breadth first from
// the sections. The index must be built before the walk, which asks it about a name before queuing
// it, so a link to an absent member is never opened. Each parsed page reports its links to a sink,
// and these join the queue after the visitor has seen the document. Both steps use upper-cased
// names as keys, so spellings that differ only in a-z case count as one page.
std::string upperName(const char* name) {
    std::string text = name ? name : "";
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void tMemberIndex::build() {
    names.clear();
    // Without an archive the index stays empty, and a walk over it visits nothing.
    if (!archiveFile) return;
    std::unordered_set<std::string> seen;
    archiveFile->reset();
    archiveFile->seek(0);
    const uint32_t fileSize = archiveFile->getSize();
    uint32_t start = 0;
    tArchiveRecord record;
    while (archiveFile->status == 0) {
        if (!readArchiveRecord(archiveFile, start, fileSize, record)) break;
        if (record.fault == rfEmptyName) break;
        if (record.type == artMember && record.complete) {
            // The name is marked as seen before the faults are checked, so a sound record after a
            // damaged namesake is not indexed.
            std::string key = upperName(record.name);
            // The first record of a name wins: a damaged one hides the rest.
            if (seen.insert(key).second && record.fault != rfShort && record.fault != rfOversized)
                names.insert(key);
        }
        if (archiveFile->status != 0) break;
        uint32_t next;
        if (!nextArchiveRecord(record, next)) break;
        archiveFile->seek(next);
        start = next;
    }
    // Member streams start from a clean file.
    archiveFile->reset();
}

bool tMemberIndex::has(const char* name) const { return name && names.count(upperName(name)) != 0; }

namespace {

// Collects the link targets of a page; pictures are left out unread.
class tLinkSink : public cHtmlDiagnostics {
public:
    std::vector<std::string> links;
    void warning(int32_t, const char*, const char*) override {}
    bool picture(int32_t, const char*) override { return false; }
    void link(int32_t, const char* href) override { links.emplace_back(href); }
};

const uint16_t sectionCommands[] = {cmEditor, cmArticles, cmIviews, cmChartz};

}  // namespace

void walkIssuePages(const tMemberIndex& members,
                    const std::function<bool(const char* page, uint16_t section, cHtmlDocument* document)>& visit) {
    struct tPending {
        std::string name;
        uint16_t section;
    };
    std::deque<tPending> pending;
    std::unordered_set<std::string> queued;
    auto queue = [&](const std::string& name, uint16_t section) {
        if (!members.has(name.c_str())) return;
        // The first arrival fixes the section: a page linked from two sections is reported under
        // the one whose link was queued first. This check also ends loops of pages that link to
        // each other.
        if (!queued.insert(upperName(name.c_str())).second) return;
        pending.push_back({name, section});
    };
    // The contents pages lead to the articles; the first pages are read first.
    for (uint16_t command : sectionCommands) {
        const tSection* s = findSection(command);
        queue(s->firstPage, command);
        queue(s->contentsPage, command);
    }
    findHtmlFont();
    while (!pending.empty()) {
        // A copy, because pop_front destroys the queued entry while its name and section are still
        // needed.
        tPending page = pending.front();
        pending.pop_front();
        tLinkSink sink;
        cHtmlDocument* document = new cHtmlDocument(page.name.c_str(), &sink);
        const bool goOn = visit(page.name.c_str(), page.section, document);
        destroy(document);
        if (!goOn) return;
        // The sink holds its own copies of the links, so they outlive the document. Linked pages
        // inherit this page's section.
        for (const std::string& link : sink.links) queue(link, page.section);
    }
}
