#pragma once
// Meeting server: the role and permission table (6631), role and user
// permission changes (6532/6632, 6535/6635), exclusive rights (6530/6630) and
// chair rights (6511/6611). A permission change is one element per code,
// named by the code, "val" 1 granted or 0 revoked.
#include "MeetingCore/RoleRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "protocol/SessionData.h"
#include "protocol/codec/RolePermissionCodec.h"

class TiXmlElement;

namespace meetingcore {

// 6631: the role list and the permission map the event process provides.
typedef SessionMsgMultiData<RoleInfoListPtr, RolePermissionInfoMapPtr> RolePermissionInfoNotice;
// 6632: role code, permission code (empty when none), value.
typedef SessionMsgMultiData<RV_STRING, RV_STRING, RV_INT32> RolePermissionChangedNotice;
// 6635: user id, permission code, state.
typedef SessionMsgMultiData<RV_UINT32, RV_STRING, PermissionState> UserPermissionChangedNotice;
// 6630: result, the right (user = the holder named in "OccupiedUserID").
typedef SessionMsgMultiData<RV_INT32, OperateRightsData> OperateRightsReply;
// 6611: result, granted right (2 when the server says CHAIR, else 0).
typedef SessionMsgMultiData<RV_INT32, RV_BYTE> ChairRightsReply;

class MeetingRightsProtocol {
public:
    // 6631: fills roles and permissions; true only when "RoleEnd" is present.
    static bool OnRolePermissionInfo(TiXmlElement* cmd, RoleInfoList* roles, RolePermissionInfoMap* permissions);
    // 6532: false without roles or without any code.
    static bool SetRolePermission(TiXmlElement* cmd, const RVStringVector& roles, const RVStringHashSet& grant,
                                  const RVStringHashSet& revoke);
    static SessionMsgPtr OnSetRolePermission(TiXmlElement* cmd);
    // 6535: false for user 0 or without any code.
    static bool SetUserPermission(TiXmlElement* cmd, RV_UINT32 user, const RVStringHashSet& grant,
                                  const RVStringHashSet& revoke);
    static SessionMsgPtr OnSetUserPermission(TiXmlElement* cmd);
    // 6530
    static bool OperateRights(TiXmlElement* cmd, const OperateRightsData& data);
    static SessionMsgPtr OnOperateRights(TiXmlElement* cmd);
    // 6511: the chair password travels as a field value (the protocol's plain form).
    static bool RequestChairRights(TiXmlElement* cmd, RV_BYTE right, const RV_STRING& password);
    static SessionMsgPtr OnRequestChairRights(TiXmlElement* cmd);
};

}  // namespace meetingcore
