// An archive's member records, walked as the reader walks them.
#include "tools/common/archive_members.h"

#include <cerrno>
#include <cstring>

#include "archive/archive.h"
#include "core/stream.h"

namespace tools {

bool readArchiveMembers(const std::string& path, std::vector<tArchiveMember>& members, std::string& error) {
    errno = 0;
    cFileStream file(path.c_str(), "rb");
    if (file.status != 0) {
        error = "cannot read " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    // Every record is taken as the walk reads it; the first with a fault
    // ends the walk, but for a member whose size its data cannot give: the
    // members are described here, never decoded.
    struct cCollect : cArchiveVisitor {
        std::vector<tArchiveMember>& members;
        tArchiveRecord fault;
        bool damaged = false;
        explicit cCollect(std::vector<tArchiveMember>& m) : members(m) {}
        bool visit(cStream*, const tArchiveRecord& r) override {
            // A record cut short by the end of the file is damaged whatever
            // its size says (the walk then names the size as its fault).
            const bool cut = r.complete && r.dataPresent < r.dataLength;
            if ((r.fault != rfNone && r.fault != rfOversized) || cut) {
                fault = r;
                if (cut) fault.fault = rfPastEnd;
                damaged = true;
                return false;
            }
            if (r.type == artMember)
                members.push_back({std::string(r.name, r.nameLength), r.memberSize, r.dataLength, r.method});
            return true;
        }
    } collect(members);
    const tWalkEnd end = walkArchive(&file, collect);
    if (collect.damaged) {
        error = path + ": damaged record at offset " + std::to_string(collect.fault.start) + ": " +
                archiveFaultText(collect.fault.fault);
        return false;
    }
    if (end != weEnd) {
        error = path + ": the records cannot be read to the end of the file";
        return false;
    }
    return true;
}

}  // namespace tools
