/*
 * Reads roles with their nested permission trees, and separate per-user permission states, from
 * XML. GetRolePermissionInfo walks the roles and hands each one's tree to the recursive
 * GetRolePermissions, which collects that role's codes and adds unseen ones to a map shared by all
 * roles, taking their numbers from the code table.
 */
#include "protocol/codec/RolePermissionCodec.h"

#include "protocol/codec/CodecFields.h"
#include "protocol/codec/RolePermissionCodeTable.h"

namespace meetingcore {

bool GetRolePermissionInfo(TiXmlElement* e, RoleInfoList* roles, RolePermissionInfoMap* permissions) {
    if (e == nullptr || roles == nullptr || permissions == nullptr) return false;
    for (TiXmlElement* child = e->FirstChildElement("Role"); child != nullptr;
         child = child->NextSiblingElement("Role")) {
        RoleInfo role;
        codec::ReadString(child, "RoleCode", &role.code);
        if (role.code.empty()) continue;
        GetRolePermissions(child->FirstChildElement("Permissions"), permissions, &role, nullptr);
        roles->push_back(std::move(role));
    }
    return e->FirstChildElement("RoleEnd") != nullptr;
}

void GetRolePermissions(TiXmlElement* e, RolePermissionInfoMap* permissions, RoleInfo* role,
                        RolePermissionInfo* parent) {
    if (e == nullptr || permissions == nullptr || role == nullptr) return;
    for (TiXmlElement* child = e->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        int granted = 0;
        // Skipping here also prunes the subtree: a granted child under an entry with val 0 is not
        // reached.
        if (!codec::ReadAttr(child, "val", &granted, 0) || granted != 1) continue;
        const std::string code = child->ValueStr();
        if (code.empty()) continue;
        auto found = permissions->find(code);
        // The first sighting fixes the entry and its parent; a later role with the same code
        // elsewhere in its tree changes neither.
        if (found == permissions->end()) {
            const RolePermission index = RolePermissionCodeTable::Lookup(code.c_str());
            found = permissions->emplace(code, RolePermissionInfo(index, code, parent ? parent->code : "")).first;
        }
        role->permissions.insert(code);
        // A std::map keeps its elements in place, so this pointer survives the insertions made by
        // the recursion.
        GetRolePermissions(child, permissions, role, &found->second);
    }
}

void GetUserPermission(TiXmlElement* e, UserPermissionList* out) {
    if (e == nullptr || out == nullptr) return;
    for (TiXmlElement* child = e->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        int state = 0;
        if (!codec::ReadAttr(child, "val", &state, 0) || state == PS_RESTORE) continue;
        if (child->ValueStr().empty()) continue;
        out->emplace_back(child->ValueStr(), static_cast<PermissionState>(state));
    }
}

}  // namespace meetingcore
