#pragma once
// The application's local audio and video devices.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/DeviceRecords.h"
#include "avcore/VideoDefine.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

namespace meetingcore {

// Runs on the GUI thread. Observers are not owned.
class ILocalAVDevice {
public:
    virtual bool InitDefaultData() = 0;
    virtual void AddAudioDeviceChangeNotify(IAudioDeviceChangeNotify* notify) = 0;
    virtual void RemoveAudioDeviceChangeNotify(IAudioDeviceChangeNotify* notify) = 0;
    virtual void RemoveAllAudioDeviceChangeNotify() = 0;
    virtual void AddVideoDeviceChangeNotify(IVideoDeviceChangeNotify* notify) = 0;
    virtual void RemoveVideoDeviceChangeNotify(IVideoDeviceChangeNotify* notify) = 0;
    virtual void RemoveAllVideoDeviceChangeNotify() = 0;

    virtual int GetCapDevicesCount() = 0;
    // Writes at most nSize wide characters into szDevName.
    virtual void GetCapDeviceInfo(RV_INT32 nDevIndex, RV_WCHAR* szDevName, RV_UINT32 nSize) = 0;
    virtual bool GetEnableCapDevice() = 0;
    virtual void SetEnableCapDevice(bool bEnable) = 0;
    virtual bool GetCapVolume(RV_INT32* pVolume, RV_INT32* pMaxVolume, RV_INT32* pMinVolume) = 0;
    virtual void SetCapVolume(RV_UINT32 nVolume) = 0;
    virtual bool GetCapEnergy(RV_INT32* energy, RV_INT32* max_en, RV_INT32* min_en) = 0;
    virtual void SelectCapDevice(RV_UINT32 nDevIndex) = 0;
    virtual RV_INT32 GetDefaultCapDevIndex() = 0;

    virtual int GetPlayDevicesCount() = 0;
    virtual void GetPlayDeviceInfo(RV_INT32 nDevIndex, RV_WCHAR* szDevName, RV_UINT32 nSize) = 0;
    virtual bool GetEnablePlayDevice() = 0;
    virtual void SetEnablePlayDevice(bool bEnable) = 0;
    virtual void SetPlaySoftMute(bool bMute) = 0;
    virtual bool GetPlayVolume(RV_INT32* pVolume, RV_INT32* pMaxVolume, RV_INT32* pMinVolume) = 0;
    virtual void SetPlayVolume(RV_UINT32 nVolume) = 0;
    virtual bool GetPlayEnergy(RV_INT32* pEnergy, RV_INT32* pMaxEnergy, RV_INT32* pMinEnergy) = 0;
    virtual void SelectPlayDevice(RV_UINT32 nDevIndex) = 0;
    virtual RV_INT32 GetDefaultPayDevIndex() = 0;

    // Cameras are addressed by id.
    virtual int GetVideoInputCount(BYTE id) = 0;
    virtual void GetVideoInputInfo(BYTE id, int nInputIndex, RV_WCHAR* szDevName, RV_UINT32 nSize,
                                   RV_INT32* pInputType) = 0;
    virtual int GetLocalVideoDevCount() = 0;
    // *nDeviceCount gives the capacity of pDevInfo in records and receives
    // the number of records written, at most that capacity. A null count
    // copies nothing.
    virtual void GetLocalVideoDevice(VideoCapDeviceInfo* pDevInfo, int* nDeviceCount) = 0;
    virtual bool IsVideoDevExist(const RV_WCHAR* wszDevIdentifier) = 0;
    virtual bool GetEnableVideo() = 0;
    virtual void SetEnableVideo(bool bEnable) = 0;
    virtual RV_INT32 GetDefaultVideoDevice() = 0;
    virtual bool SetDefaultVideoDevice(RV_INT32 nID) = 0;
    // -1 when not found.
    virtual int GetVideoDeviceIndexByID(BYTE id) = 0;
    virtual int GetVideoDeviceIDByIndex(int nIndex) = 0;
    // Pictures go to callback with lpObj on the video component's thread.
    virtual RV_BOOL CreateLocalVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                                         VideoRawDataCallBack callback) = 0;
    virtual void DestroyVideoView(VideoViewInfo* param) = 0;
    virtual void ShowPropertyPage(int id, HWND paintWnd) = 0;
    virtual bool GetSourceEnergy(RV_INT32 source, RV_INT32* energy, RV_INT32* max_en, RV_INT32* min_en) = 0;
    virtual bool ApplyAudioParam(const AudioParam& param) = 0;
    // The record's cap_dev_index serves as the camera id.
    virtual bool ApplyVideoParam(const VideoParam& param) = 0;
    // True when the camera took the parameters.
    virtual bool ApplyVideoParam(int deviceID, const VideoParam& param) = 0;
    // The outside audio device component, without a new reference.
    virtual IUnknown* GetAudioDevice() = 0;

protected:
    ~ILocalAVDevice() = default;
};

}  // namespace meetingcore
