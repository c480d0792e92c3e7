#pragma once
// The outside audio device component and the names of its capture and
// playback devices. The application holds one inside AppAudioDevice (in the
// local device hub); each meeting's audio/video share component holds a copy
// that shares the component (a reference of its own) and the name lists.
// GUI thread only; no lock.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/DeviceRecords.h"

struct IComponentFactory;

namespace meetingcore {

// Every operation first tests the component; without one the queries answer
// 0 or false and the setters E_FAIL. The destructor does not release the
// component: ReleaseAudioComponent does.
class LocalAudioDevice : public LocalAudioInfo {
public:
    int GetCapDevicesCount();
    int GetPlayDevicesCount();
    // False, name unchanged, when the component has no name for index.
    bool GetCapDevicesInfo(int index, RV_STRING* name);
    bool GetPlayDevicesInfo(int index, RV_STRING* name);
    // -1 when the name is not listed.
    int IndexWithCapDevName(const RV_STRING& name);
    int IndexWithPlayDevName(const RV_STRING& name);

    // E_FAIL when audio is off in the client configuration.
    HRESULT CreateAudioComponent(IComponentFactory* factory);
    HRESULT Init(IComponentFactory* factory);
    // Stops the component (for every holder) and drops this reference.
    void ReleaseAudioComponent();

    void LoadAudioDevice();
    void LoadAudioCapDevice(RVStringVector* list);
    void LoadAudioPlayDevice(RVStringVector* list);

    HRESULT StartCapture(int index);
    HRESULT StartPaly(int index);
    HRESULT SetCapMute(bool mute);
    // True when capture is not muted.
    bool GetCapMute();
    HRESULT SetPlayMute(bool mute);
    // True when playback is not muted.
    bool GetPlayMute();
    HRESULT SetPlaySoftMute(bool mute);
    HRESULT SetCapVolume(int volume);
    HRESULT GetCapVolume(int* volume, int* max, int* min);
    HRESULT SetPlayVolume(int volume);
    HRESULT GetPlayVolume(int* volume, int* max, int* min);
    bool GetPlayEnergy(int* energy, int* max, int* min);
    bool GetCapEnergy(int* energy, int* max, int* min);
    bool GetSourceEnergy(int source, int* energy, int* max, int* min);
    // Engine, input, volumes, mute by zero volume, processing switches. An
    // encoder above 7 becomes 6 in the caller's record.
    bool SetAudioParam(AudioParam* param);

private:
    bool NameOf(bool play, int index, RV_STRING* name);
    void LoadNames(bool play, RVStringVector* list);
};

// The application's audio device, inside the local device hub.
class AppAudioDevice {
public:
    ~AppAudioDevice() { Release(); }

    // True only when the component was created (S_OK).
    bool PreInit(IComponentFactory* factory);
    bool Init(IComponentFactory* factory);
    void Release();
    // Asks the component to re-read its devices.
    void PostDeviceChangeNotify();
    // Re-reads the name lists and reports, sorted, the names that appeared and
    // disappeared; the stored mute states are set again after a change.
    void UpdateAudioDevice(RVStringVector* added_capture, RVStringVector* removed_capture, RVStringVector* added_play,
                           RVStringVector* removed_play);
    // A meeting's copy: the same component (own reference) and the name
    // lists; changed tells whether the component was new to dest.
    void CopyAudioInfo(LocalAudioDevice* dest, bool* changed);
    LocalAudioDevice* GetAudioDevice() { return &m_device; }

private:
    LocalAudioDevice m_device;
};

// The index of the stored capture (play false) or playback device: the stored
// index while its name still matches, else the stored name's position; 0 for
// a name no longer listed or an index past the end; -1 without devices.
int GetDefaultAudioDevIndex(LocalAudioDevice* device, const AudioParam& param, bool play);
// Chooses and starts both default devices, then applies param.
void InitAudioDevice(LocalAudioDevice* device, AudioParam* param);

}  // namespace meetingcore
