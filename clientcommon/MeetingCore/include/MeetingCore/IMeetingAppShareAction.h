#pragma once
// Screen sharing: viewing a shared screen and its remote control.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/UserRecords.h"
#include "avcore/IVncViewMP.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

class IMeetingAppShareNotify : public INotify {
public:
    virtual void OnStartVnc(RV_UINT32 /*user*/, const RoomUserInfo::AppShare& /*state*/) {}
    virtual void OnStopVnc(RV_UINT32 /*user*/) {}
    // A remote-control request or answer.
    virtual void OnQueryVncControl(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/, BYTE /*bState*/) {}
};

class IMeetingAppShareAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingAppShareNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingAppShareNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual void QueryVncControl(RV_UINT32 src_user, RV_UINT32 dst_user, BYTE bState) = 0;
    virtual void AllowVncControl(RV_UINT32 dst_user, BYTE bState) = 0;
    virtual bool OpenVncHost(const VNCHostConfig& config, WBASE_NOTIFY* notify) = 0;
    virtual void SetVncHost(const VNCHostConfig& config, bool updateSound) = 0;
    virtual void CloseVncHost() = 0;
    // Frames of the shared screen go to pDataSink on the viewer's thread; sound is the share's audio channel.
    virtual bool OpenVncView(RV_UINT32 user, BYTE sound, const VNCViewConfig& config, WBASE_NOTIFY* notify,
                             IVNCDataSink* pDataSink) = 0;
    virtual void SetVncView(const VNCViewConfig& config) = 0;
    virtual void CloseVncView(RV_UINT32 user) = 0;
    virtual void RecvAppShareAudio(RV_UINT32 src_user, BYTE audio, bool recv) = 0;
};

}  // namespace meetingcore
