#include "room/features/MeetingRolePermission.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingRolePermission::MeetingRolePermission(MeetingDataContainer* data, MeetingRoom* room)
    : commonutil::ObjContainer<MeetingDataContainer>(data), commonutil::ObjContainer<MeetingRoom>(room) {}

MeetingRoom::MeetingRolePermission::~MeetingRolePermission() = default;

void MeetingRoom::MeetingRolePermission::AddNotify(IRolePermissionNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingRolePermission::RemoveNotify(IRolePermissionNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingRolePermission::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

bool MeetingRoom::MeetingRolePermission::CheckRolePermission(RolePermission /*permission*/, const TCHAR* /*role*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

bool MeetingRoom::MeetingRolePermission::CheckRolePermission(MultiRolePermission /*permissions*/, BYTE* /*ret*/,
                                                             const TCHAR* /*role*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const RolePermissionData& /*permission*/,
                                                              const TCHAR* /*role*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const RV_STRING& /*permission*/, bool /*enable*/,
                                                              const TCHAR* /*role*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const MultiRolePermissionData& /*permissions*/,
                                                              const RVStringVector& /*roles*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const RVStringList& /*add*/,
                                                              const RVStringList& /*remove*/,
                                                              const RVStringVector& /*roles*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::UpdateRolePermission(const MultiRolePermissionDetail& /*permissions*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::UpdateUserPermission(const RolePermissionData& /*permission*/,
                                                              RV_UINT32 /*user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::UpdateUserPermission(const RV_STRING& /*permission*/, bool /*enable*/,
                                                              RV_UINT32 /*user*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingRolePermission::OnRolePermissionData(SessionData* /*data*/) {}

void MeetingRoom::MeetingRolePermission::OnUpdateRolePermission(SessionData* /*data*/) {}

void MeetingRoom::MeetingRolePermission::OnUpdateUserPermission(SessionData* /*data*/) {}

}  // namespace meetingcore
