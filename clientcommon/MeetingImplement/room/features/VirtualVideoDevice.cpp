#include "room/features/VirtualVideoDevice.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::VirtualVideoDevice::VirtualVideoDevice(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::VirtualVideoDevice::~VirtualVideoDevice() = default;

void MeetingRoom::VirtualVideoDevice::AddNotify(IVirtualVideoDeviceNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::VirtualVideoDevice::RemoveNotify(IVirtualVideoDeviceNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::VirtualVideoDevice::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

void MeetingRoom::VirtualVideoDevice::SetVirtualVideoDev(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                         RV_INT32 /*nVDevIndex*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::VirtualVideoDevice::OnSetVirtualVideoDev(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                           const SessionMsgPtr& /*payload*/) {}

}  // namespace meetingcore
