/*
 * Builds permission and rights commands on a TinyXML element and turns the server's answers into
 * typed payloads. Writers stamp the command id and append fields, returning false when they
 * refuse; the readers that return a payload give null when a required field is missing, so callers
 * must test it. The two permission notices share a layout: an identifying field beside an element
 * whose own name is the permission code, found by skipping that field. No state is kept between
 * calls.
 */
#include "protocol/commands/MeetingRightsProtocol.h"

#include <tinyxml.h>

#include <cstring>

#include "MeetingCore/UserRecords.h"
#include "protocol/commands/CommandFields.h"
#include "protocol/commands/CommandIds.h"

namespace meetingcore {

using namespace cmdfield;

namespace {

// One element per code, named by the code, "val" = value, in ascending order.
void AddCodes(TiXmlElement* cmd, const RVStringHashSet& codes, RV_INT32 value) {
    // An empty string cannot be an XML element name, so it is passed over while the other codes
    // are still written.
    for (const RV_STRING& code : codes) {
        if (!code.empty()) AddInt(cmd, code.c_str(), value);
    }
}

// The first child element not named skip, or null.
TiXmlElement* FirstOtherChild(TiXmlElement* cmd, const char* skip) {
    // Skipping by name rather than by position finds the permission element whether it stands
    // before or after the identifying field. cmd is dereferenced at once, so callers must have
    // ruled out null.
    for (TiXmlElement* e = cmd->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), skip) != 0) return e;
    }
    return nullptr;
}

}  // namespace

bool MeetingRightsProtocol::OnRolePermissionInfo(TiXmlElement* cmd, RoleInfoList* roles,
                                                 RolePermissionInfoMap* permissions) {
    return GetRolePermissionInfo(cmd, roles, permissions);
}

bool MeetingRightsProtocol::SetRolePermission(TiXmlElement* cmd, const RVStringVector& roles,
                                              const RVStringHashSet& grant, const RVStringHashSet& revoke) {
    // Tested before SetCommand, so a refused call leaves cmd untouched.
    if (!cmd || roles.empty() || (grant.empty() && revoke.empty())) return false;
    SetCommand(cmd, cmdid::MS_SET_ROLE_PERMISSION);
    // The codes are written once for the whole role list: two roles with three codes give two
    // RoleCode fields and three code elements.
    for (const RV_STRING& role : roles) AddText(cmd, "RoleCode", role);
    AddCodes(cmd, grant, 1);
    // The sets are not compared with each other, so a code in both is written with 1 and then with
    // 0.
    AddCodes(cmd, revoke, 0);
    return true;
}

SessionMsgPtr MeetingRightsProtocol::OnSetRolePermission(TiXmlElement* cmd) {
    std::string role;
    if (!ReadNonEmpty(cmd, "RoleCode", &role)) return SessionMsgPtr();
    std::string code;
    RV_INT32 value = 0;
    // Only the first child that is not RoleCode is taken, so a notice yields at most one change.
    // Without such a child it is still delivered, with an empty code and value 0.
    TiXmlElement* permission = FirstOtherChild(cmd, "RoleCode");
    if (permission) {
        code = permission->Value();
        ReadAttrInt(permission, "val", &value, 0);
    }
    return MakeSessionMsg<RV_STRING, RV_STRING, RV_INT32>(std::move(role), std::move(code), value);
}

bool MeetingRightsProtocol::SetUserPermission(TiXmlElement* cmd, RV_UINT32 user, const RVStringHashSet& grant,
                                              const RVStringHashSet& revoke) {
    if (!cmd || user == 0 || (grant.empty() && revoke.empty())) return false;
    SetCommand(cmd, cmdid::MS_SET_USER_PERMISSION);
    AddInt(cmd, "UserID", user);
    AddCodes(cmd, grant, 1);
    AddCodes(cmd, revoke, 0);
    return true;
}

SessionMsgPtr MeetingRightsProtocol::OnSetUserPermission(TiXmlElement* cmd) {
    RV_UINT32 user = 0;
    ReadInt(cmd, "UserID", &user, 0);
    // A missing UserID and an explicit 0 end alike, because 0 is both the fallback and the refused
    // value.
    if (user == 0) return SessionMsgPtr();
    std::string code;
    // Stands when there is no permission element or its "val" is absent, so an incomplete notice
    // reads as disabled.
    RV_INT32 value = PS_DISABLE;
    TiXmlElement* permission = FirstOtherChild(cmd, "UserID");
    if (permission) {
        code = permission->Value();
        ReadAttrInt(permission, "val", &value, PS_DISABLE);
    }
    return MakeSessionMsg<RV_UINT32, RV_STRING, PermissionState>(user, std::move(code),
                                                                 static_cast<PermissionState>(value));
}

bool MeetingRightsProtocol::OperateRights(TiXmlElement* cmd, const OperateRightsData& data) {
    if (!SetCommand(cmd, cmdid::MS_OPERATE_RIGHTS)) return false;
    AddInt(cmd, "Operation", data.operate);
    AddInt(cmd, "RightType", data.rights);
    AddInt(cmd, "UserID", data.user);
    AddInt(cmd, "RightIndex", data.rights_index);
    return true;
}

SessionMsgPtr MeetingRightsProtocol::OnOperateRights(TiXmlElement* cmd) {
    RV_INT32 result = 0;
    OperateRightsData data;
    if (!ReadInt(cmd, "Result", &result, 0)) return SessionMsgPtr();
    // Result and Operation must both be present. The three fields after them are optional and fall
    // back to 0.
    if (!ReadInt(cmd, "Operation", &data.operate, OperateRightsData::QUERY_RIGHTS)) return SessionMsgPtr();
    ReadInt(cmd, "RightType", &data.rights, 0);
    // The request sends its user as UserID, but the reply names the holder under another field;
    // the same struct member carries both.
    ReadInt(cmd, "OccupiedUserID", &data.user, 0);
    ReadInt(cmd, "RightIndex", &data.rights_index, 0);
    return MakeSessionMsg<RV_INT32, OperateRightsData>(result, data);
}

bool MeetingRightsProtocol::RequestChairRights(TiXmlElement* cmd, RV_BYTE right, const RV_STRING& password) {
    if (!SetCommand(cmd, cmdid::MS_REQUEST_CHAIR_RIGHTS)) return false;
    AddInt(cmd, "ChairRight", right);
    AddText(cmd, "ChairPwd", password);
    return true;
}

SessionMsgPtr MeetingRightsProtocol::OnRequestChairRights(TiXmlElement* cmd) {
    RV_UINT32 chair_right = 0;
    RV_INT32 result = 0;
    if (!ReadInt(cmd, "ChairRight", &chair_right, 0) || !ReadInt(cmd, "Result", &result, 0)) return SessionMsgPtr();
    // The mapping ignores the result, so callers need to look at both values of the payload.
    const RV_BYTE right = chair_right == CHAIR ? 2 : 0;
    return MakeSessionMsg<RV_INT32, RV_BYTE>(result, right);
}

}  // namespace meetingcore
