#pragma once
// The process-wide table of permission text codes. A RolePermission is the
// index of its text here: 0-83 are the fixed codes, codes the server sends
// beyond them are appended in order of first sight.
//
// Threads: the role codec appends from a link's work thread while the meeting
// thread reads, so every access takes the table's own lock; nothing is called
// out while it is held. Entries never move, so a returned text stays valid for
// the life of the process.
#include <cstddef>

#include "MeetingCore/RoleRecords.h"

namespace meetingcore {

class RolePermissionCodeTable {
public:
    // Fills the 84 fixed codes when the table is empty. A filled table is
    // left as it is, so an engine initialised during a meeting never moves the
    // index of a code already handed out.
    static void InitIfEmpty();
    // Index of the first entry equal to text (exact comparison); a new text is
    // appended and gets the old size. Fills the fixed codes first if needed.
    static RolePermission Lookup(const char* text);
    // The entry's text; null when code is outside the table.
    static const char* GetString(RolePermission code);
    static std::size_t Size();
};

}  // namespace meetingcore
