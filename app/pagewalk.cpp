// The member index over the archive's records, and the walk of the pages.
#include "app/pagewalk.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/commands.h"
#include "app/sections.h"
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

namespace {

// The first record of each name, where it starts, and whether it is sound.
class cIndexVisitor : public cArchiveVisitor {
public:
    explicit cIndexVisitor(std::unordered_map<std::string, uint32_t>& into) : records(into) {}

    bool visit(cStream*, const tArchiveRecord& record) override {
        // What a member stream passes by, the index passes by too.
        if (record.type != artMember || !record.complete || record.fault == rfEmptyName) return true;
        std::string key = upperName(record.name);
        // The first record of a name wins: a damaged one hides the rest, and
        // so does one larger than the reader decodes, which no page can be.
        if (seen.insert(key).second && record.fault != rfShort && record.fault != rfOversized &&
            record.memberSize <= memberSizeLimit)
            records.emplace(std::move(key), record.start);
        return true;
    }

private:
    std::unordered_map<std::string, uint32_t>& records;
    std::unordered_set<std::string> seen;
};

}  // namespace

void tMemberIndex::build() {
    records.clear();
    if (!archiveFile) return;
    cIndexVisitor visitor(records);
    walkArchive(archiveFile, visitor);
    // Member streams start from a clean file.
    archiveFile->reset();
}

bool tMemberIndex::has(const char* name) const { return name && records.count(upperName(name)) != 0; }

bool tMemberIndex::recordOf(const char* name, uint32_t& start) const {
    if (!name) return false;
    const auto found = records.find(upperName(name));
    if (found == records.end()) return false;
    start = found->second;
    return true;
}

cHtmlDocument* tMemberIndex::openPage(const char* name, cHtmlDiagnostics* diagnostics) const {
    uint32_t start = 0;
    if (!recordOf(name, start)) return nullptr;
    return new cHtmlDocument(name, new cArchiveStream(name, cArchiveStream::tAtRecord{start}, memberSizeLimit), diagnostics);
}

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
                    const std::function<bool(const char* page, uint16_t section, cHtmlDocument* document)>& visit,
                    tPageLinks* links) {
    struct tPending {
        std::string name;
        uint16_t section;
    };
    std::deque<tPending> pending;
    std::unordered_set<std::string> queued;
    auto queue = [&](const std::string& name, uint16_t section) {
        if (!members.has(name.c_str())) return;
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
        tPending page = pending.front();
        pending.pop_front();
        tLinkSink sink;
        cHtmlDocument* document = members.openPage(page.name.c_str(), &sink);
        const bool goOn = visit(page.name.c_str(), page.section, document);
        destroy(document);
        if (links) (*links)[upperName(page.name.c_str())] = sink.links;
        if (!goOn) return;
        for (const std::string& link : sink.links) queue(link, page.section);
    }
}

uint16_t sectionOfPage(const tMemberIndex& members, tPageLinks& links, const char* page, uint16_t openSection) {
    const std::string wanted = upperName(page);
    if (!members.has(page)) return 0;
    std::vector<uint16_t> order;
    if (findSection(openSection)) order.push_back(openSection);
    for (uint16_t command : sectionCommands)
        if (command != openSection) order.push_back(command);
    findHtmlFont();
    for (uint16_t command : order) {
        // The section's own walk: breadth first from its two pages, as the
        // search walks them, through members the archive holds.
        std::deque<std::string> pending;
        std::unordered_set<std::string> queued;
        bool reached = false;
        auto queue = [&](const std::string& name) {
            if (!members.has(name.c_str())) return;
            std::string key = upperName(name.c_str());
            if (key == wanted) reached = true;
            if (queued.insert(key).second) pending.push_back(name);
        };
        const tSection* s = findSection(command);
        queue(s->firstPage);
        queue(s->contentsPage);
        while (!reached && !pending.empty()) {
            const std::string name = pending.front();
            pending.pop_front();
            const std::string key = upperName(name.c_str());
            auto known = links.find(key);
            if (known == links.end()) {
                // A page the search did not read: its links are read now, once.
                tLinkSink sink;
                destroy(members.openPage(name.c_str(), &sink));
                known = links.emplace(key, std::move(sink.links)).first;
            }
            for (const std::string& link : known->second) queue(link);
        }
        if (reached) return command;
    }
    return 0;
}
