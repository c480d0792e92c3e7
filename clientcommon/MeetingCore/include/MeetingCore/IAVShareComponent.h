#pragma once
// A meeting's sending and receiving of audio and video, its views and its
// media-file share, over the outside multi-stream media processor.
#include <vector>

#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/DeviceRecords.h"
#include "MeetingCore/UserRecords.h"
#include "avcore/IAudioDevice.h"
#include "avcore/IMediaGraber.h"
#include "avcore/IVideoRenderManager.h"
#include "avcore/VideoDefine.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

class IAVShareComponentNotify {
public:
    virtual ~IAVShareComponentNotify() = default;
    // The media-server login ended: 0 success, any other value failure.
    virtual void OnMultiAVMPLigined(int /*result*/) {}
    virtual void OnMultiAVMPSessionClosed() {}
};

class IAVShareComponent {
public:
    virtual ~IAVShareComponent() = default;

    // False when the login cannot start; the outcome arrives later through pNotify.
    virtual bool LoginMultiAVMP(IUnknown* media_processor, IAVShareComponentNotify* pNotify) = 0;
    virtual void LogoutMultiAVMP() = 0;
    // A call that does not change the group's state does nothing.
    virtual void SetBackground(RV_UINT group, bool background) = 0;
    // The audio device in use, without a new reference.
    virtual IAudioDevice* GetAudioDevice() = 0;
    // Starts (state 2) or stops receiving; the playback source id, 0 when nothing is received.
    virtual RV_UINT32 RecvAudio(RV_UINT32 mixUserId, const RoomUserInfo* info, BYTE state, BYTE channel) = 0;
    virtual void PauseAudio(RV_UINT32 user, BYTE audio, bool pause) = 0;
    virtual bool SetAudioDeviceParam(const AudioParam& param) = 0;
    virtual void SetEnableCapDevice(bool bEnable) = 0;
    virtual void SetCapVolume(RV_UINT32 nVolume) = 0;
    virtual void SelectCapDevice(RV_UINT32 nDevIndex) = 0;
    virtual void SetEnablePlayDevice(bool bEnable) = 0;
    virtual void SetPlayVolume(RV_UINT32 nVolume) = 0;
    virtual void SelectPlayDevice(RV_UINT32 nDevIndex) = 0;
    virtual void SetPlaySoftMute(bool bMute) = 0;
    virtual void RestartAudioDevice() = 0;
    virtual int GetAudioDeviceIndexByName(const TCHAR* name, bool is_capture) = 0;

    virtual IVideoRenderManager* GetRemoteVideoRenderManger() = 0;
    // Fills render_id and render in param; pictures go to callback with lpObj.
    virtual RV_BOOL CreateLocalVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                         VideoRawDataCallBack callback) = 0;
    virtual RV_BOOL adjustLocalVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                        RV_UINT32 height) = 0;
    virtual RV_BOOL CreateRemoteVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                          VideoRawDataCallBack callback) = 0;
    virtual RV_BOOL adjustRemoteVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                         RV_UINT32 height) = 0;
    virtual void SetRenderNotify(VideoViewInfo* param, WBASE_NOTIFY* notify) = 0;
    virtual void DestroyVideoView(VideoViewInfo* param, bool is_remote) = 0;
    virtual void SetVideoViewPos(VideoViewInfo* param, const RECT* rc) = 0;
    virtual void ShowVideoView(VideoViewInfo* param) = 0;
    virtual void SetVideoDisplayMode(VideoViewInfo* param) = 0;
    virtual void UpdateDraw(VideoViewInfo* param) = 0;
    // Starts (state 2) or stops receiving the view's channel.
    virtual void RecvVideo(VideoViewInfo* param, BYTE state) = 0;
    virtual void PauseVideo(VideoViewInfo* param, bool is_remote, bool pause) = 0;
    virtual void SetEnableVideo(bool bEnable) = 0;
    virtual bool SetDefaultVideoDevice(int nID) = 0;
    virtual bool SetVideoDeviceParam(const VideoParam& param) = 0;
    virtual bool SetVideoDeviceParam(BYTE id, const VideoParam& param) = 0;
    virtual bool GetVideoDeviceInfoByID(BYTE id, RV_INT32& index, RV_STRING& identifier, RV_STRING& name) = 0;
    // The ids of the local cameras.
    virtual void GetLocalVideoDevice(std::vector<int>& videoIDVector) = 0;

    virtual bool StartMediaShare(const TCHAR* file, WMEDIAINFO* mediaInfo) = 0;
    virtual bool MediaShareControl(WMEDIAINFO* pMediaInfo, WMEDIACONTROLTYPE ControlType) = 0;
    virtual bool StartNextMediaShare(const TCHAR* file, WMEDIAINFO* mediaInfo) = 0;
    virtual void StopMediaShare() = 0;
    virtual void ApplyMediaShareParam(MediaShareParam* param) = 0;
};

}  // namespace meetingcore
