/*
 * Declares the feature that asks another user to switch video device and receives such requests.
 * The action method sends and the On... handler delivers to the observers after a permission
 * check.
 */
#pragma once
// The room's VirtualVideoDevice feature; lives on the meeting thread like its room.
#include "MeetingCore/IVirtualVideoDeviceAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

// Needs the data container for three things: the server connection, the local user's id and the
// role permission engine.
class MeetingRoom::VirtualVideoDevice : public IVirtualVideoDeviceAction,
                                        public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit VirtualVideoDevice(MeetingDataContainer* data);
    ~VirtualVideoDevice() override;
    VirtualVideoDevice(const VirtualVideoDevice&) = delete;
    VirtualVideoDevice& operator=(const VirtualVideoDevice&) = delete;

    void AddNotify(IVirtualVideoDeviceNotify* it) override;
    void RemoveNotify(IVirtualVideoDeviceNotify* it) override;
    void RemoveAllNotify() override;
    void SetVirtualVideoDev(RV_UINT32 src_user, RV_UINT32 dst_user, RV_INT32 nVDevIndex) override;

    // Entry points of the room's dispatch.
    void OnSetVirtualVideoDev(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6707

private:
    // May be null, and both the sender and the handler test it before use.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    // Observers see a request only after its sender has passed the permission check.
    commonutil::ExcutorContainer<IVirtualVideoDeviceNotify, bool> m_notifys;
};

}  // namespace meetingcore
