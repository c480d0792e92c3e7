/*
 * Decides what happens to a received command id: a reader parses it into a payload, it passes
 * without one, or it is dropped. Each table sorts its routes once at construction, and lookups by
 * id then share one binary search. Readers are put into the slots later, through SetReader, so
 * Dispatch refuses a kRead command until its reader is there. The three accessors at the end each
 * hold one table, built on first use and shared by all callers.
 */
#include "protocol/SessionReaderTable.h"

#include <algorithm>

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

namespace {
constexpr CommandHandling kRead = CommandHandling::kRead;
constexpr CommandHandling kWithout = CommandHandling::kWithoutPayload;
constexpr CommandHandling kRefused = CommandHandling::kRefused;
}  // namespace

// The server pointer is kept, not copied, so the string must outlive the table; the accessors
// below pass literals. The slots sit in an array that is never resized, because their atomics
// cannot be moved.
SessionReaderTable::SessionReaderTable(const char* server, std::initializer_list<CommandRoute> routes)
    : m_server(server ? server : ""), m_slots(new Slot[routes.size()]), m_count(routes.size()) {
    // The list itself is read-only, so a copy is sorted. Find depends on this order and on
    // distinct ids: with two routes for one id it would reach just one of them.
    std::vector<CommandRoute> sorted(routes);
    std::sort(sorted.begin(), sorted.end(), [](const CommandRoute& a, const CommandRoute& b) { return a.id < b.id; });
    for (size_t i = 0; i < m_count; ++i) m_slots[i].route = sorted[i];
}

// Binary search that gives null for an unlisted id. In the meeting table 6621 lands on 6622, the
// first id not below it, and the final comparison turns that into null.
const SessionReaderTable::Slot* SessionReaderTable::Find(RV_UINT32 id) const {
    const Slot* begin = m_slots.get();
    const Slot* end = begin + m_count;
    const Slot* found = std::lower_bound(begin, end, id, [](const Slot& s, RV_UINT32 v) { return s.route.id < v; });
    // The end test comes first because an id above the last route, such as 6746 in the meeting
    // table, leaves found one past the array.
    return (found != end && found->route.id == id) ? found : nullptr;
}

// An unlisted id gives the same answer as one listed as kRefused, so a caller cannot tell 6621
// from 6620.
CommandHandling SessionReaderTable::Handling(RV_UINT32 id) const {
    const Slot* slot = Find(id);
    return slot ? slot->route.handling : kRefused;
}

bool SessionReaderTable::LogsWhole(RV_UINT32 id) const {
    const Slot* slot = Find(id);
    return slot && slot->route.log_whole;
}

// A null reader is turned down, so an installed reader can be replaced but not removed.
bool SessionReaderTable::SetReader(RV_UINT32 id, SessionMsgReader reader) {
    Slot* slot = const_cast<Slot*>(Find(id));
    if (!slot || !reader || slot->route.handling != kRead) return false;
    // Pairs with the acquire loads in Reader and Dispatch: a thread that sees the pointer also
    // sees what was written before the install.
    slot->reader.store(reader, std::memory_order_release);
    return true;
}

SessionMsgReader SessionReaderTable::Reader(RV_UINT32 id) const {
    const Slot* slot = Find(id);
    return slot ? slot->reader.load(std::memory_order_acquire) : nullptr;
}

bool SessionReaderTable::Dispatch(RV_UINT32 id, TiXmlElement* cmd, SessionData* data) const {
    if (!cmd || !data) return false;
    // Set before any refusal, so the caller has the id even when the result is false, and a
    // payload left from earlier use is gone.
    data->command = id;
    data->msg.reset();
    const Slot* slot = Find(id);
    const CommandHandling handling = slot ? slot->route.handling : kRefused;
    // For 6617 this returns true with msg still empty, so true alone does not promise a payload.
    if (handling == kWithout) return true;
    if (handling == kRefused) {
        CVC_LOG_A("%s: command %u refused.\n", m_server, id);
        return false;
    }
    // Loaded once into a local, so the reader tested is the reader called even if SetReader swaps
    // it meanwhile.
    SessionMsgReader reader = slot->reader.load(std::memory_order_acquire);
    if (!reader) {
        CVC_LOG_A("%s: no reader for command %u.\n", m_server, id);
        return false;
    }
    data->msg = reader(cmd);
    if (!data->msg) {
        CVC_LOG_A("%s: command %u yielded no payload.\n", m_server, id);
        return false;
    }
    return true;
}

std::vector<CommandRoute> SessionReaderTable::Routes() const {
    std::vector<CommandRoute> out;
    out.reserve(m_count);
    for (size_t i = 0; i < m_count; ++i) out.push_back(m_slots[i].route);
    return out;
}

// The function-local static is built on the first call, and C++ runs that construction once even
// when several threads arrive together.
SessionReaderTable& EntranceServerReaders() {
    static SessionReaderTable table("EntranceServerEventProcess", {
                                                                      {1100, kRead, false},  // OnQueryConfigServer
                                                                  });
    return table;
}

SessionReaderTable& FrontServerReaders() {
    static SessionReaderTable table("FrontServerEventProcess", {
                                                                   {30001, kRead, false},  // OnUserLogin
                                                                   {30003, kRead, false},  // OnQueryRoomList
                                                                   {30005, kRead, false},  // OnLoginRoom
                                                               });
    return table;
}

// A new command needs a kRead row here before SetReader accepts its reader. Rows may stand in any
// order, as the constructor sorts them.
SessionReaderTable& MeetingServerReaders() {
    static SessionReaderTable table("MeetingServerEventProcess",
                                    {
                                        {6601, kRead, false},     // OnLogin
                                        {6602, kRead, true},      // OnUserEnter
                                        {6603, kRead, false},     // OnOutLineUser
                                        {6604, kRead, false},     // OnKnockUser
                                        {6605, kRead, false},     // OnUserLeave
                                        {6606, kRead, false},     // OnKickUser
                                        {6607, kRead, false},     // OnCloseRoom
                                        {6608, kRead, true},      // OnUpdateUserAVInfo
                                        {6609, kRead, true},      // OnSetUserState
                                        {6610, kRead, false},     // OnSetMeetingState
                                        {6611, kRead, false},     // OnRequestChairRights
                                        {6612, kRead, false},     // OnSendChatMsg
                                        {6613, kRead, true},      // OnSendRoomWndState
                                        {6614, kWithout, false},  //
                                        {6615, kRead, false},     // OnSetMeetingChar
                                        {6616, kRead, false},     // OnSendFile
                                        {6617, kWithout, false},  // waiting for admission
                                        {6618, kRefused, false},  //
                                        {6619, kRead, false},     // OnUpdateRoomData
                                        {6620, kRefused, false},  //
                                        {6622, kRead, false},     // OnSetVideoOSDParam
                                        {6623, kRead, false},     // OnCreateGroupRoom
                                        {6624, kRead, false},     // OnEnterGroupRoom
                                        {6625, kRead, false},     // OnCloseGroupRoom
                                        {6626, kRead, false},     // OnEnterMainRoom
                                        {6628, kRead, false},     // OnQueryDeptInfo
                                        {6629, kRead, false},     // OnCheckChatMsg
                                        {6630, kRead, false},     // OnOperateRights
                                        {6631, kRead, false},  // OnRolePermissionInfo, read by the event process itself
                                        {6632, kRead, true},   // OnSetRolePermission
                                        {6633, kRead, false},  // OnVideoPollingState
                                        {6634, kRead, false},  // OnQueryRoomConfig
                                        {6635, kRead, true},   // OnSetUserPermission
                                        {6650, kWithout, false},  //
                                        {6700, kRead, false},     // OnTransDataMsg
                                        {6742, kRead, false},     // OnCallInvitation
                                        {6744, kRead, false},     // OnHangup
                                        {6745, kRead, false},     // OnCallInvitationState
                                    });
    return table;
}

}  // namespace meetingcore
