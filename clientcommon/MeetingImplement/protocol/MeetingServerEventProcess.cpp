/*
 * Routes received commands by id: 6631 goes to a reader function installed from outside, the
 * others through the reader table. That function sits in one atomic shared by the whole process,
 * while the roles and permissions it yields are kept per object and also travel in the message.
 */
#include "protocol/MeetingServerEventProcess.h"

#include <atomic>

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/SessionData.h"
#include "protocol/SessionEventProcessUtil.h"
#include "protocol/SessionReaderTable.h"
#include "util/MeetingImplementUtil.h"

namespace meetingcore {

namespace {
constexpr RV_UINT32 kRolePermissionInfo = 6631;

// A local static is built on first use, so a reader can be installed even while other statics are
// still being set up.
std::atomic<RolePermissionReader>& RoleReader() {
    static std::atomic<RolePermissionReader> reader{nullptr};
    return reader;
}
}  // namespace

void MeetingServerEventProcess::SetRolePermissionReader(RolePermissionReader reader) {
    // Pairs with the acquire load, so a thread that sees the reader also sees what was written
    // before it was installed.
    RoleReader().store(reader, std::memory_order_release);
}

RolePermissionReader MeetingServerEventProcess::GetRolePermissionReader() {
    return RoleReader().load(std::memory_order_acquire);
}

bool MeetingServerEventProcess::Process(TiXmlElement* cmd, SessionData* data) {
    RV_UINT32 id = 0;
    if (!cmd || !data || !ReadCommandId(cmd, &id)) return false;
    CVC_LOG_A("MeetingServerEventProcess::Process session:[%d],cmd:[%u].\n", static_cast<int>(data->session), id);
    const SessionReaderTable& table = MeetingServerReaders();
    if (table.LogsWhole(id)) MeetingImplementUtil::PrintXml(cmd, MeetingImplementUtil::debug_flag_ == 0);
    if (id == kRolePermissionInfo) return ProcessRolePermissionInfo(cmd, data);
    return table.Dispatch(id, cmd, data);
}

bool MeetingServerEventProcess::ProcessRolePermissionInfo(TiXmlElement* cmd, SessionData* data) {
    data->command = kRolePermissionInfo;
    // Cleared first, so a refused command leaves no earlier payload behind.
    data->msg.reset();
    RolePermissionReader reader = GetRolePermissionReader();
    auto roles = std::make_shared<RoleInfoList>();
    auto permissions = std::make_shared<RolePermissionInfoMap>();
    if (!reader || !reader(cmd, roles.get(), permissions.get())) {
        CVC_LOG_A("MeetingServerEventProcess::Process role permission info refused.\n");
        m_roles.reset();
        m_permissions.reset();
        return false;
    }
    // The members and the message share the same two objects; the next 6631 replaces the pointers,
    // not the contents.
    m_roles = roles;
    m_permissions = permissions;
    data->msg = MakeSessionMsg<RoleInfoListPtr, RolePermissionInfoMapPtr>(roles, permissions);
    return true;
}

}  // namespace meetingcore
