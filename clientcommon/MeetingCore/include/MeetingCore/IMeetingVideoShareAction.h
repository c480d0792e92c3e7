#pragma once
// Video views, video broadcast, remote camera settings and video polling.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/CollaborationRecords.h"
#include "MeetingCore/DeviceRecords.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/RoomRecords.h"
#include "avcore/VideoDefine.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

class IMeetingVideoShareNotify : public INotify {
public:
    virtual void OnBroadUserVideo(RV_UINT32 /*user*/, BYTE /*channel*/) {}
    virtual void OnStopBroadUserVideo(RV_UINT32 /*user*/, BYTE /*channel*/) {}
    // The client must stop receiving that channel.
    virtual void OnStopReceiveUserVideo(RV_UINT32 /*user*/, BYTE /*channel*/) {}
    virtual void OnQueryUserVideoParam(RV_UINT32 /*src_user*/) {}
    virtual void OnSendVideoParam(RV_UINT32 /*src_user*/, const RemoteVideoParam& /*param*/) {}
    virtual void OnSetVideoParam(RV_UINT32 /*src_user*/, const RemoteConfigVideoParam& /*param*/) {}
    virtual void OnSetVideoOSDParam(const VideoOSDParam& /*param*/) {}
    virtual void OnVideoPollingRights(RV_INT32 /*result*/, const OperateRightsData& /*data*/) {}
    // One part of the list; isEnd on the last.
    virtual void OnQueryVideoPollingList(VideoPollingParam::Type /*type*/, const VideoPollingParamList& /*vpList*/,
                                         bool /*isEnd*/) {}
    virtual void OnVideoPollingState(VideoPollingParam::Type /*type*/, const VideoPollingState& /*state*/) {}
    virtual void OnVideoDeviceChange(const VDContainerVector& /*add*/, const VDContainerVector& /*remove*/) {}
};

class IMeetingVideoShareAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingVideoShareNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingVideoShareNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    // Pictures go to callback with lpObj on the video component's thread.
    virtual bool OpenVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                               VideoRawDataCallBack callback) = 0;
    // Tells the renderer the view's shown size.
    virtual bool adjustVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                RV_UINT32 height) = 0;
    virtual void SetVideoNotify(VideoViewInfo* param, WBASE_NOTIFY* notify) = 0;
    // After CloseVideoView returns no more pictures arrive for the view.
    virtual void CloseVideoView(VideoViewInfo* param) = 0;
    virtual void UpdateVideoView(VideoViewInfo* param) = 0;
    virtual void ShowVideoView(VideoViewInfo* param) = 0;
    virtual void SetVideoDisplayMode(VideoViewInfo* param) = 0;
    virtual void PauseAllVideo(RV_UINT group, bool pause) = 0;
    virtual void BroadUserVideo(RV_UINT32 user, BYTE channel, bool award) = 0;
    virtual void StopBroadUserVideo(RV_UINT32 user, BYTE channel) = 0;
    virtual void QueryVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user) = 0;
    virtual void SendVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemoteVideoParam& param) = 0;
    virtual void SetVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user, const VideoParam& param, BOOL bEnableQos) = 0;
    virtual void SetVideoOSDParam(const VideoOSDParam& param) = 0;
    // Asks for (true) or frees (false) the right to run the broadcast video polling.
    virtual void QueryOperateBroadcastVideoPolling(bool query) = 0;
    virtual void QueryVideoPollingList(VideoPollingParam::Type type) = 0;
    virtual void OperateVideoPolling(VideoPollingParam::Operate op, const VideoPollingParam& param) = 0;
};

}  // namespace meetingcore
