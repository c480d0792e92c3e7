#pragma once
// Received commands of the meeting server (routes in MeetingServerReaders()).
// 6631 is read here into a fresh role list and permission map per command,
// so a pair handed out earlier is never changed afterwards.
//
// Process runs on the owning link's work thread only; the members need no lock.
#include "protocol/ISessionEventProcess.h"
#include "protocol/codec/RolePermissionCodec.h"

namespace meetingcore {

// Fills the role list and permission map of one 6631; false when the command
// lacks its end marker.
typedef bool (*RolePermissionReader)(TiXmlElement* cmd, RoleInfoList* roles, RolePermissionInfoMap* permissions);

class MeetingServerEventProcess : public ISessionEventProcess {
public:
    bool Process(TiXmlElement* cmd, SessionData* data) override;

    // The reader of 6631, installed once at start-up; null uninstalls.
    static void SetRolePermissionReader(RolePermissionReader reader);
    static RolePermissionReader GetRolePermissionReader();

    // The pair of the last 6631 read; both empty at first and after a 6631 that failed.
    const RoleInfoListPtr& Roles() const { return m_roles; }
    const RolePermissionInfoMapPtr& Permissions() const { return m_permissions; }

private:
    bool ProcessRolePermissionInfo(TiXmlElement* cmd, SessionData* data);

    RoleInfoListPtr m_roles;
    RolePermissionInfoMapPtr m_permissions;
};

}  // namespace meetingcore
