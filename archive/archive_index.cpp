// The record index, made by the walk.
#include "archive/archive_index.h"

// Answers which record comes first under a name, walking the archive only as far as the question
// needs. find() asks the name table and, on a miss, lets walkOn() add records from where the last
// walk stopped. Names, starts and faults grow together, one entry per record, so a name's number
// indexes all of them. They describe one file, so a change of file has to empty them together.
void cArchiveIndex::clear() {
    names.clear();
    starts.clear();
    faults.clear();
    ended = false;
    resume = 0;
    resumeKept = false;
}

void cArchiveIndex::walkOn(cStream* file, const char* wanted) {
    if (ended) return;
    struct cKeeper : cArchiveVisitor {
        cArchiveIndex& index;
        const char* wanted;
        cKeeper(cArchiveIndex& i, const char* w) : index(i), wanted(w) {}
        bool visit(cStream*, const tArchiveRecord& record) override {
            // The records a member stream's walk compares by name.
            if (record.type != artMember || !record.complete || record.fault == rfEmptyName) return true;
            // A resumed walk begins by reading the record it stopped at again; adding it twice
            // would give the name a second entry.
            if (index.resumeKept && record.start == index.resume) {
                index.resumeKept = false;
                return true;
            }
            const uint32_t first = index.names.add(record.name);
            index.starts.push_back(record.start);
            index.faults.push_back(record.fault);
            // The first test holds only if the record just added is the first of its name, the
            // second if that name is the wanted one.
            if (wanted && first == index.names.size() - 1 && index.names.find(wanted) == first) {
                // The walk stops at the first record of the name, as a
                // member stream's does; the next one takes it up here.
                index.resume = record.start;
                index.resumeKept = true;
                return false;
            }
            return true;
        }
    } keeper(*this, wanted);
    // Any end but the keeper's own stop is final, a broken record included: later misses are
    // answered without reading the file.
    if (walkArchiveFrom(file, resume, keeper) != weStopped) {
        ended = true;
        names.shrink();
        starts.shrink_to_fit();
        faults.shrink_to_fit();
    }
}

cArchiveIndex::tFound cArchiveIndex::at(uint32_t number) const {
    tFound found;
    if (number == cNameTable::none) return found;
    found.known = true;
    found.start = starts[number];
    found.fault = static_cast<tRecordFault>(faults[number]);
    return found;
}

cArchiveIndex::tFound cArchiveIndex::find(cStream* file, const char* wanted) {
    const uint32_t number = names.find(wanted);
    if (number != cNameTable::none || ended) return at(number);
    walkOn(file, wanted);
    return at(names.find(wanted));
}

void cArchiveIndex::complete(cStream* file) { walkOn(file, nullptr); }
