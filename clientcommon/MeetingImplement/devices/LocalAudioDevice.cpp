/*
 * Wraps the audio device component: creates it, keeps the names of its capture and playback
 * devices, passes on volume and mute, and picks the devices to start. Init reuses a component that
 * PreInit already made, reads its mute states and fills both name lists. UpdateAudioDevice later
 * compares fresh lists with the stored ones, and CopyAudioInfo hands the component and the lists
 * to another LocalAudioDevice. InitAudioDevice then selects, starts and configures devices from an
 * AudioParam. A position in a name list equals the component's device index, and much of the code
 * relies on that.
 */
#include "devices/LocalAudioDevice.h"

#include <algorithm>

#include "CommonUtil/StringUtil.h"
#include "IComponentFactory.h"
#include "devices/DeviceEnv.h"
#include "frameworksdk/CVCLogUtil.h"
#include "util/MeetingImplementUtil.h"

namespace meetingcore {

namespace {

constexpr RV_UINT32 kNameChars = 256;
constexpr RV_INT32 kMaxEncoder = 7;
constexpr RV_INT32 kFallbackEncoder = 6;

// A missing client configuration counts as audio switched off.
bool AudioEnabled() {
    const RoomConfig* room = DefaultRoomConfig();
    return room && room->enable_audio != 0;
}

// With duplicate names the first position wins, so two devices of the same name both resolve to
// the lower index.
int IndexIn(const RVStringVector& list, const RV_STRING& name) {
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

int LocalAudioDevice::GetCapDevicesCount() { return container.device ? container.device->GetCapDeviceCount() : 0; }

int LocalAudioDevice::GetPlayDevicesCount() { return container.device ? container.device->GetPlayDeviceCount() : 0; }

// Shared by the capture and playback queries; play picks the side. The name is written only after
// the component has answered 0, so on failure callers keep what they passed in.
bool LocalAudioDevice::NameOf(bool play, int index, RV_STRING* name) {
    if (!container.device || !name) return false;
    RV_WCHAR wide[kNameChars] = {};
    HRESULT hr = play ? container.device->GetPlayDeviceName(index, wide, kNameChars)
                      : container.device->GetCapDeviceName(index, wide, kNameChars);
    if (hr != 0) return false;
    // The component's text is trusted only within the buffer.
    wide[kNameChars - 1] = 0;
    std::string utf8;
    commonutil::Unicode2Utf8(wide, &utf8);
    // The limit counts UTF-8 bytes here, not characters: 100 characters of three bytes each give
    // 300 bytes and are cut to 255, which leaves 85 characters.
    if (utf8.size() >= kNameChars) utf8.resize(kNameChars - 1);
    *name = utf8;
    return true;
}

bool LocalAudioDevice::GetCapDevicesInfo(int index, RV_STRING* name) { return NameOf(false, index, name); }

bool LocalAudioDevice::GetPlayDevicesInfo(int index, RV_STRING* name) { return NameOf(true, index, name); }

int LocalAudioDevice::IndexWithCapDevName(const RV_STRING& name) {
    return IndexIn(container.capture_device_name_list, name);
}

int LocalAudioDevice::IndexWithPlayDevName(const RV_STRING& name) {
    return IndexIn(container.play_device_name_list, name);
}

HRESULT LocalAudioDevice::CreateAudioComponent(IComponentFactory* factory) {
    CVC_LOG_A("%s()\n", "CreateAudioComponent");
    if (!AudioEnabled()) return E_FAIL;
    // The old reference must go before CreateComponent overwrites the pointer, or it would leak.
    // With audio switched off the method has already returned, so an existing component stays in
    // place.
    if (container.device) {
        container.device->Release();
        container.device = nullptr;
    }
    if (!factory) return E_FAIL;
    return factory->CreateComponent(CLSID_AudioDevice, IID_IAudioDevice, nullptr,
                                    reinterpret_cast<void**>(&container.device));
}

HRESULT LocalAudioDevice::Init(IComponentFactory* factory) {
    CVC_LOG_A("LocalAudioDevice::Init ----------------------------------------.\n");
    // A component left by CreateAudioComponent is kept, so PreInit followed by Init creates just
    // one.
    HRESULT hr = container.device ? S_OK : CreateAudioComponent(factory);
    // A success code with a null pointer is a failure too and becomes E_FAIL; a failure code is
    // passed on unchanged. Either way the pointer ends up null, which the other methods test for.
    if (FAILED(hr) || !container.device) {
        CVC_LOG_A("Create Audio Component Failed.\n");
        if (container.device) container.device->Release();
        container.device = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    CVC_LOG_A("GetCapMute.\n");
    // Preset to 0 because the result of the call is not tested: if the component writes nothing,
    // the state counts as not muted. The same holds for playback below.
    BOOL mute = 0;
    container.device->GetCapMute(&mute);
    enable_cap_mute = mute;
    CVC_LOG_A("GetPlayMute.\n");
    mute = 0;
    container.device->GetPlayMute(&mute);
    enable_play_mute = mute;
    CVC_LOG_A("LoadAudioDevice.\n");
    LoadAudioDevice();
    CVC_LOG_A("LocalAudioDevice::Init ----------------------------------------.\n");
    return hr;
}

void LocalAudioDevice::ReleaseAudioComponent() {
    // Makes a repeated call harmless: AppAudioDevice's destructor releases again after an explicit
    // Release.
    if (!container.device) return;
    CVC_LOG_A("LocalAudioDevice::ReleaseAudioComponent.\n");
    container.device->Stop();
    CVC_LOG_A("LocalAudioDevice::ReleaseAudioComponent 2.\n");
    container.device->Release();
    container.device = nullptr;
}

void LocalAudioDevice::LoadAudioDevice() {
    // Both lists are emptied first because the loaders append.
    container.capture_device_name_list.clear();
    container.play_device_name_list.clear();
    LoadAudioCapDevice(&container.capture_device_name_list);
    LoadAudioPlayDevice(&container.play_device_name_list);
}

void LocalAudioDevice::LoadNames(bool play, RVStringVector* list) {
    if (!container.device || !list) return;
    int count = play ? GetPlayDevicesCount() : GetCapDevicesCount();
    for (int i = 0; i < count; ++i) {
        RV_STRING name;
        // The result is deliberately of no account: a device whose name can't be read still adds
        // an entry, an empty one. Skipping it would shift the later names, and IndexIn would then
        // return wrong device indexes.
        NameOf(play, i, &name);
        list->push_back(name);
    }
}

void LocalAudioDevice::LoadAudioCapDevice(RVStringVector* list) { LoadNames(false, list); }

void LocalAudioDevice::LoadAudioPlayDevice(RVStringVector* list) { LoadNames(true, list); }

HRESULT LocalAudioDevice::StartCapture(int index) {
    if (!container.device) return E_FAIL;
    // The result of the prepare call is dropped; callers see only whether the start itself worked.
    // StartPaly does the same for playback.
    container.device->PrepareCapture(index);
    return container.device->StartCapture(index);
}

HRESULT LocalAudioDevice::StartPaly(int index) {
    if (!container.device) return E_FAIL;
    container.device->PreparePlay(index);
    return container.device->StartPlay(index);
}

HRESULT LocalAudioDevice::SetCapMute(bool mute) {
    if (!container.device) return E_FAIL;
    CVC_LOG_A("LocalAudioDevice::SetCapMute:%d.\n", mute);
    // The wish is stored before the component is asked, so it is kept even if the call fails, and
    // UpdateAudioDevice can set it again when the devices change.
    enable_cap_mute = mute;
    return container.device->SetCapMute(mute);
}

bool LocalAudioDevice::GetCapMute() {
    if (!container.device) return false;
    BOOL mute = 0;
    container.device->GetCapMute(&mute);
    return mute == 0;
}

HRESULT LocalAudioDevice::SetPlayMute(bool mute) {
    if (!container.device) return E_FAIL;
    CVC_LOG_A("LocalAudioDevice::SetPlayMute:%d.\n", mute);
    enable_play_mute = mute;
    return container.device->SetPlayMute(mute);
}

bool LocalAudioDevice::GetPlayMute() {
    if (!container.device) return false;
    BOOL mute = 0;
    container.device->GetPlayMute(&mute);
    return mute == 0;
}

HRESULT LocalAudioDevice::SetPlaySoftMute(bool mute) {
    if (!container.device) return E_FAIL;
    CVC_LOG_A("LocalAudioDevice::SetPlaySoftMute:%d.\n", mute);
    // Shares its field with SetPlayMute, so the stored playback state is whichever of the two was
    // set last.
    enable_play_mute = mute;
    return container.device->SetPlaySoftMute(mute);
}

HRESULT LocalAudioDevice::SetCapVolume(int volume) {
    if (!container.device) return E_FAIL;
    CVC_LOG_A("LocalAudioDevice::SetCapVolume:%d.\n", volume);
    return container.device->SetCapVolume(volume);
}

HRESULT LocalAudioDevice::GetCapVolume(int* volume, int* max, int* min) {
    // The outputs stay untouched without a component and the answer is still 0, so callers must
    // preset them. GetPlayVolume behaves alike.
    if (container.device) container.device->GetCapVolume(volume, max, min);
    return 0;
}

HRESULT LocalAudioDevice::SetPlayVolume(int volume) {
    if (!container.device) return E_FAIL;
    CVC_LOG_A("LocalAudioDevice::SetPlayVolume:%d.\n", volume);
    return container.device->SetPlayVolume(volume);
}

HRESULT LocalAudioDevice::GetPlayVolume(int* volume, int* max, int* min) {
    if (container.device) container.device->GetPlayVolume(volume, max, min);
    return 0;
}

bool LocalAudioDevice::GetPlayEnergy(int* energy, int* max, int* min) {
    if (!container.device) return false;
    // True means only that a component was asked; its own result is not passed on. The other two
    // energy queries follow the same rule.
    container.device->GetPlayEnergy(energy, max, min);
    return true;
}

bool LocalAudioDevice::GetCapEnergy(int* energy, int* max, int* min) {
    if (!container.device) return false;
    container.device->GetCapEnergy(energy, max, min);
    return true;
}

bool LocalAudioDevice::GetSourceEnergy(int source, int* energy, int* max, int* min) {
    if (!container.device) return false;
    container.device->GetSourceEnergy(source, energy, max, min);
    return true;
}

bool LocalAudioDevice::SetAudioParam(AudioParam* param) {
    if (!container.device || !param) return false;
    // Done before the property table is built, so the component gets the corrected value: 7 stays
    // 7, while 9 is sent as 6.
    if (param->encoder_id > kMaxEncoder) param->encoder_id = kFallbackEncoder;
    IAudioDevice* d = container.device;
    d->SetAudioEngine(param->audio_engine);
    d->SetCapInput(param->cap_input);
    d->SetCapVolume(param->cap_volume);
    d->SetPlayVolume(param->play_volume);
    // Mute follows from the volume: a volume of 0 mutes, and 40 clears an earlier mute. This goes
    // straight to the component and leaves enable_cap_mute and enable_play_mute as they were.
    d->SetCapMute(param->cap_volume == 0);
    d->SetPlayMute(param->play_volume == 0);
    const std::pair<RV_UINT32, RV_INT32> properties[] = {
        {AUDIO_PROPERTY_AEC, param->aec},
        {AUDIO_PROPERTY_ANS, param->ans},
        {AUDIO_PROPERTY_VAD, param->vad},
        {AUDIO_PROPERTY_AGC, param->agc},
        {AUDIO_PROPERTY_ENCODER, param->encoder_id},
        {AUDIO_PROPERTY_CAP_VOLUME_AUTO_ADJUST, param->is_cap_volume_auto_adjust},
    };
    // Each property is passed as an address and a size, so the values must stay 32-bit integers
    // that live until the call.
    for (const auto& p : properties) d->SetProperty(p.first, &p.second, sizeof(p.second));
    return true;
}

// Creates the component without reading mute states or names; Init does that later on the same
// component.
bool AppAudioDevice::PreInit(IComponentFactory* factory) { return m_device.CreateAudioComponent(factory) == S_OK; }

bool AppAudioDevice::Init(IComponentFactory* factory) { return m_device.Init(factory) == S_OK; }

void AppAudioDevice::Release() { m_device.ReleaseAudioComponent(); }

void AppAudioDevice::PostDeviceChangeNotify() {
    if (m_device.container.device) m_device.container.device->RefreshDeviceList();
}

namespace {

// Re-reads one list into stored and reports the sorted differences.
void DiffNames(RVStringVector* stored, RVStringVector fresh, RVStringVector* added, RVStringVector* removed,
               const char* addLog, const char* removeLog) {
    // The previous list is saved before it is overwritten. Only the copies get sorted: the stored
    // list must keep the component's order, since its positions serve as device indexes. For
    // example, with Mic A and Mic B stored and Mic C and Mic B read, Mic C is added and Mic A
    // removed, while the stored order is Mic C, Mic B.
    RVStringVector old = *stored;
    *stored = fresh;
    std::sort(old.begin(), old.end());
    std::sort(fresh.begin(), fresh.end());
    MeetingImplementUtil::FindDiffFromRightInLeft(&old, &fresh, added);
    MeetingImplementUtil::FindDiffFromRightInLeft(&fresh, &old, removed);
    for (const RV_STRING& name : *added) CVC_LOG_A(addLog, name.c_str());
    for (const RV_STRING& name : *removed) CVC_LOG_A(removeLog, name.c_str());
}

}  // namespace

void AppAudioDevice::UpdateAudioDevice(RVStringVector* added_capture, RVStringVector* removed_capture,
                                       RVStringVector* added_play, RVStringVector* removed_play) {
    // All four outputs are required. They are emptied before the audio switch is tested, so with
    // audio off the caller sees no changes rather than old entries.
    RVStringVector* outputs[] = {added_capture, removed_capture, added_play, removed_play};
    for (RVStringVector* out : outputs) {
        if (!out) return;
        out->clear();
    }
    if (!AudioEnabled()) return;
    RVStringVector fresh;
    m_device.LoadAudioCapDevice(&fresh);
    DiffNames(&m_device.container.capture_device_name_list, fresh, added_capture, removed_capture,
              "Add Audio Cap Devices:%s.\n", "Remove Audio Cap Devices:%s.\n");
    // The loader appends, so without this the capture names would end up in the playback list.
    fresh.clear();
    m_device.LoadAudioPlayDevice(&fresh);
    DiffNames(&m_device.container.play_device_name_list, fresh, added_play, removed_play,
              "Add Audio Play Devices:%s.\n", "Remove Audio Play Devices:%s.\n");
    bool any = !added_capture->empty() || !removed_capture->empty() || !added_play->empty() || !removed_play->empty();
    if (any) {
        // Uses the states remembered by the setters. With no difference in either list the
        // component is left alone.
        m_device.SetPlayMute(m_device.enable_play_mute != 0);
        m_device.SetCapMute(m_device.enable_cap_mute != 0);
    }
}

void AppAudioDevice::CopyAudioInfo(LocalAudioDevice* dest, bool* changed) {
    if (!dest) return;
    if (changed) *changed = false;
    IAudioDevice* mine = m_device.container.device;
    // Comparing pointers avoids needless reference changes when dest already holds this component.
    // Otherwise dest's old reference is released first and QueryInterface supplies a new one that
    // dest must release itself. If this side has no component, dest ends up without one and
    // changed is still true.
    if (dest->container.device != mine) {
        if (dest->container.device) dest->container.device->Release();
        dest->container.device = nullptr;
        if (mine) mine->QueryInterface(IID_IAudioDevice, reinterpret_cast<void**>(&dest->container.device));
        if (changed) *changed = true;
    }
    // Copied on every call, because the names can change while the component stays the same.
    dest->container.capture_device_name_list = m_device.container.capture_device_name_list;
    dest->container.play_device_name_list = m_device.container.play_device_name_list;
}

int GetDefaultAudioDevIndex(LocalAudioDevice* device, const AudioParam& param, bool play) {
    if (!device) return -1;
    int index = play ? param.play_dev_index : param.cap_dev_index;
    const RV_STRING& stored = play ? param.play_dev_name : param.cap_dev_name;
    RV_STRING name;
    if (play) {
        device->GetPlayDevicesInfo(index, &name);
    } else {
        device->GetCapDevicesInfo(index, &name);
    }
    // The name outranks the index, since indexes move when devices come and go. If index 2 was
    // stored for USB Mic but now belongs to Line In, and USB Mic is listed at 0, the result is 0.
    // The search uses the stored lists, so these must have been loaded.
    if (name != stored) index = play ? device->IndexWithPlayDevName(stored) : device->IndexWithCapDevName(stored);
    int count = play ? device->GetPlayDevicesCount() : device->GetCapDevicesCount();
    if (count <= 0) return -1;
    // Catches the -1 of a failed name search as well as a list position beyond the component's
    // current count.
    if (index < 0 || index >= count) index = 0;
    return index;
}

void InitAudioDevice(LocalAudioDevice* device, AudioParam* param) {
    if (!device || !param) return;
    // The index must be chosen before the name is overwritten, because the choice reads the stored
    // name. Afterwards the record describes the device really selected; if its name can't be read,
    // the old one stays.
    param->cap_dev_index = GetDefaultAudioDevIndex(device, *param, false);
    device->GetCapDevicesInfo(param->cap_dev_index, &param->cap_dev_name);
    param->play_dev_index = GetDefaultAudioDevIndex(device, *param, true);
    device->GetPlayDevicesInfo(param->play_dev_index, &param->play_dev_name);
    HRESULT cap = device->StartCapture(param->cap_dev_index);
    HRESULT play = device->StartPaly(param->play_dev_index);
    // Gives up only when both starts fail. A machine with just a microphone or just a speaker
    // still gets its parameters applied.
    if (cap != 0 && play != 0) {
        CVC_LOG_A("StartAudioDevice: cap_dev_index：%d ,play_dev_index：%d failure\n", param->cap_dev_index,
                  param->play_dev_index);
        return;
    }
    device->SetAudioParam(param);
}

}  // namespace meetingcore
