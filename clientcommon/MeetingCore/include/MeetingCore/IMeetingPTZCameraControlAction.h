#pragma once
// Control of other users' pan-tilt-zoom cameras, carried as peer messages.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"

namespace meetingcore {

class IMeetingPTZCameraControlNotify : public INotify {
public:
    virtual void OnControlCamera(RV_UINT32 /*src_user*/, BYTE /*command*/, BYTE /*media_id*/) {}
    virtual void OnQueryCameraParam(RV_UINT32 /*src_user*/) {}
    virtual void OnSendCameraParam(RV_UINT32 /*src_user*/, const RemotePTZCameraParamList& /*list*/) {}
    virtual void OnSetCameraParam(RV_UINT32 /*src_user*/, const RemotePTZCameraParam& /*param*/) {}
};

class IMeetingPTZCameraControlAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingPTZCameraControlNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingPTZCameraControlNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // One movement command for a user's camera.
    virtual void ControlCamera(RV_UINT32 src_user, RV_UINT32 dst_user, BYTE bCtrol, BYTE bMediaID) = 0;
    virtual void QueryCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user) = 0;
    virtual void SendCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemotePTZCameraParamList& lsParam) = 0;
    virtual void SetCameraParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemotePTZCameraParam& param) = 0;
};

}  // namespace meetingcore
