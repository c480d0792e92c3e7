#pragma once
// XML codec of the role and permission tree (6631) and of user permission
// awards. A permission entry is an element named after its code whose own
// attribute "val" holds the value; the sub-elements of a granted permission
// are its sub-permissions.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "MeetingCore/RoleRecords.h"

class TiXmlElement;

namespace meetingcore {

typedef std::list<RoleInfo> RoleInfoList;
// Code text -> its entry of the permission tree.
typedef std::map<RV_STRING, RolePermissionInfo> RolePermissionInfoMap;
// The role table of one 6631 as the link hands it over; the engine adopts the
// pointers and is then the only one to change them.
typedef std::shared_ptr<RoleInfoList> RoleInfoListPtr;
typedef std::shared_ptr<RolePermissionInfoMap> RolePermissionInfoMapPtr;
// (code text, state) in document order.
typedef std::list<std::pair<RV_STRING, PermissionState>> UserPermissionList;

// Every child "Role" with a non-empty "RoleCode" is appended to roles, its
// granted permissions read from its child "Permissions". False when an
// argument is null or e has no child "RoleEnd" (the roles are read either way).
bool GetRolePermissionInfo(TiXmlElement* e, RoleInfoList* roles, RolePermissionInfoMap* permissions);

// The granted permissions below e (val 1) into role->permissions and, when
// first seen, into permissions with parent's code as parent (null: top level).
// A denied entry is skipped with all its sub-permissions. Nothing when e,
// permissions or role is null. Appends new codes to the code table.
void GetRolePermissions(TiXmlElement* e, RolePermissionInfoMap* permissions, RoleInfo* role,
                        RolePermissionInfo* parent);

// Each child with its own attribute "val" other than 2 (PS_RESTORE) and a
// non-empty name is appended as (name, val). Nothing when e or out is null.
void GetUserPermission(TiXmlElement* e, UserPermissionList* out);

}  // namespace meetingcore
