/*
 * Serves the application's local microphones, speakers and cameras to the user interface and to
 * the running meetings. A setter typically changes the device through the audio or video hub,
 * writes the choice to the application configuration and then tells every meeting application.
 * Init must come first, since it fetches the hubs and the configuration; a hub that did not start
 * stays null, and the methods that need it then return a neutral result. Device changes are found
 * by CheckAVDeviceChange, which passes them to registered observers. A background thread posts a
 * message each second to the dispatcher, where HandleProcess receives it.
 */
#include "devices/AppAVDevice.h"

#include <algorithm>
#include <chrono>
#include <cwchar>

#include "CommonUtil/MessageDispatcher.h"
#include "CommonUtil/StringUtil.h"
#include "devices/DeviceEnv.h"
#include "devices/VideoParamUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/MeetingApplication.h"

namespace meetingcore {

namespace {

constexpr RV_UINT32 kIdentifierBytes = 256;

// Fills name with the UTF-8 text as wide characters, cut to size - 1 and
// terminated; an empty text gives size zero characters.
void CopyWide(const RV_STRING& text, RV_WCHAR* name, RV_UINT32 size) {
    // Works on the caller's buffer, with size counted in wide characters. For size 4 and the text
    // "abcde", n is 3 and the buffer holds "abc" and a zero.
    if (!name || size == 0) return;
    // Zeroing the whole buffer supplies the terminator, since the copy below never reaches the
    // last element.
    std::fill(name, name + size, 0);
    if (text.empty()) return;
    std::wstring wide;
    commonutil::Utf82Unicode(text.c_str(), &wide);
    size_t n = std::min<size_t>(wide.size(), size - 1);
    std::copy(wide.begin(), wide.begin() + n, name);
}

template <class T>
void Notify(commonutil::ExcutorContainer<T, bool>& list, const std::function<void(T*)>& call) {
    if (!list.IsEnable()) return;
    // Dropped entries are purged before the walk starts, not during it. The loop still tests
    // effective on each entry, so one that loses the flag while a callback runs is skipped.
    list.ClearNotEffective();
    for (auto& obj : list.GetContainer()) {
        if (obj.effective && obj.excutor) call(obj.excutor);
    }
}

}  // namespace

void AppAVDevice::TellMeetings(const std::function<void(MeetingApplication*)>& fn) {
    CVApplication::GetInstance()->ForEachMeetingApplication(fn);
}

// Gives a copy of the stored settings, or default values when there is no configuration or nothing
// is stored. Callers change single fields of the copy and write the whole record back, so the
// fields they leave alone survive.
AudioParam AppAVDevice::StoredAudioParam() {
    const AudioParam* stored = m_app_config ? m_app_config->ReadAudioParam() : nullptr;
    return stored ? *stored : AudioParam();
}

// Works like StoredAudioParam, for the record that remembers the chosen devices by name or
// identifier.
UserDefaultAVDevice AppAVDevice::StoredDefaultDevice() {
    const UserDefaultAVDevice* stored = m_app_config ? m_app_config->ReadUserDefaultAVDevice() : nullptr;
    return stored ? *stored : UserDefaultAVDevice();
}

bool AppAVDevice::InitDefaultData() {
    static std::atomic<bool> done{false};
    // The flag is static, so one call per process gets past this line, even after a Release and a
    // new Init. Later calls return false and leave m_default_video_id as it is.
    if (done.exchange(true)) return false;
    if (m_local_video_device) m_default_video_id = static_cast<RV_UINT32>(GetDefaultVideoID(*m_local_video_device));
    return true;
}

void AppAVDevice::AddAudioDeviceChangeNotify(IAudioDeviceChangeNotify* notify) {
    m_audio_device_change_notifys.Add(notify);
}

void AppAVDevice::RemoveAudioDeviceChangeNotify(IAudioDeviceChangeNotify* notify) {
    m_audio_device_change_notifys.Remove(notify);
}

void AppAVDevice::RemoveAllAudioDeviceChangeNotify() { m_audio_device_change_notifys.RemoveAll(); }

void AppAVDevice::AddVideoDeviceChangeNotify(IVideoDeviceChangeNotify* notify) {
    m_video_device_change_notifys.Add(notify);
}

void AppAVDevice::RemoveVideoDeviceChangeNotify(IVideoDeviceChangeNotify* notify) {
    m_video_device_change_notifys.Remove(notify);
}

void AppAVDevice::RemoveAllVideoDeviceChangeNotify() { m_video_device_change_notifys.RemoveAll(); }

// ---- audio ----

int AppAVDevice::GetCapDevicesCount() { return m_local_audio_device ? m_local_audio_device->GetCapDevicesCount() : 0; }

// Shared by the capture and play variants. A failed lookup clears the caller's buffer, but without
// an audio hub the buffer is left untouched, so callers should initialise it.
void AppAVDevice::ReadDeviceName(bool play, RV_INT32 index, RV_WCHAR* name, RV_UINT32 size) {
    if (!m_local_audio_device) return;
    RV_STRING text;
    bool ok = play ? m_local_audio_device->GetPlayDevicesInfo(index, &text)
                   : m_local_audio_device->GetCapDevicesInfo(index, &text);
    CopyWide(ok ? text : RV_STRING(), name, size);
}

void AppAVDevice::GetCapDeviceInfo(RV_INT32 nDevIndex, RV_WCHAR* szDevName, RV_UINT32 nSize) {
    CVC_LOG_A("%s()\n", "GetCapDeviceInfo");
    ReadDeviceName(false, nDevIndex, szDevName, nSize);
}

bool AppAVDevice::GetEnableCapDevice() { return m_local_audio_device && m_local_audio_device->GetCapMute(); }

void AppAVDevice::SetEnableCapDevice(bool bEnable) {
    CVC_LOG_A("%s()\n", "SetEnableCapDevice");
    if (!m_local_audio_device) return;
    // The hub stores a mute state while the interface speaks of enabling, hence the negation.
    m_local_audio_device->SetCapMute(!bEnable);
    TellMeetings([bEnable](MeetingApplication* m) { m->OnSetEnableCapDevice(bEnable); });
}

// Reads the live volume from the device and brings the stored one into line, so this getter can
// write the configuration. With 50 stored and 70 reported for the microphone, 70 is returned and
// stored, and the meetings are told 70. Each output pointer may be null. The result is false only
// without an audio hub, and then the outputs are not written.
bool AppAVDevice::ReadVolume(bool play, RV_INT32* volume, RV_INT32* max, RV_INT32* min) {
    if (!m_local_audio_device) return false;
    AudioParam param = StoredAudioParam();
    int v = 0, hi = 0, lo = 0;
    if (play) {
        m_local_audio_device->GetPlayVolume(&v, &hi, &lo);
    } else {
        m_local_audio_device->GetCapVolume(&v, &hi, &lo);
    }
    if (volume) *volume = v;
    if (max) *max = hi;
    if (min) *min = lo;
    // A reference into the local copy, so the assignment below changes param before it is written
    // back.
    RV_INT32& stored = play ? param.play_volume : param.cap_volume;
    if (stored != v) {
        stored = v;
        m_app_config->WriteAudioParam(param);
        // Only the capture side is told to the meetings.
        if (!play) {
            RV_UINT32 nv = static_cast<RV_UINT32>(v);
            TellMeetings([nv](MeetingApplication* m) { m->OnSetCapVolume(nv); });
        }
    }
    return true;
}

bool AppAVDevice::GetCapVolume(RV_INT32* pVolume, RV_INT32* pMaxVolume, RV_INT32* pMinVolume) {
    return ReadVolume(false, pVolume, pMaxVolume, pMinVolume);
}

// Stores the volume before it sets the device. ReadVolume compares the same stored field with the
// device later, so both must be updated here to keep the next read from reporting a change.
void AppAVDevice::SetVolume(bool play, RV_UINT32 volume) {
    if (!m_local_audio_device) return;
    AudioParam param = StoredAudioParam();
    (play ? param.play_volume : param.cap_volume) = static_cast<RV_INT32>(volume);
    m_app_config->WriteAudioParam(param);
    if (play) {
        m_local_audio_device->SetPlayVolume(static_cast<int>(volume));
        TellMeetings([volume](MeetingApplication* m) { m->OnSetPlayVolume(volume); });
    } else {
        m_local_audio_device->SetCapVolume(static_cast<int>(volume));
        TellMeetings([volume](MeetingApplication* m) { m->OnSetCapVolume(volume); });
    }
}

void AppAVDevice::SetCapVolume(RV_UINT32 nVolume) {
    CVC_LOG_A("%s()\n", "SetCapVolume");
    SetVolume(false, nVolume);
}

bool AppAVDevice::GetCapEnergy(RV_INT32* energy, RV_INT32* max_en, RV_INT32* min_en) {
    return m_local_audio_device && m_local_audio_device->GetCapEnergy(energy, max_en, min_en);
}

// Switches capture or playback to the device at index. The choice is stored twice: the audio
// parameters keep index and name, the default-device record keeps the name alone. The meetings are
// told last, once the device start has been requested and both records are written.
void AppAVDevice::SelectDevice(bool play, RV_UINT32 index) {
    if (!m_local_audio_device) return;
    AudioParam param = StoredAudioParam();
    RV_STRING name;
    int i = static_cast<int>(index);
    if (play) {
        param.play_dev_index = i;
        m_local_audio_device->GetPlayDevicesInfo(i, &name);
        param.play_dev_name = name;
    } else {
        param.cap_dev_index = i;
        m_local_audio_device->GetCapDevicesInfo(i, &name);
        param.cap_dev_name = name;
    }
    m_app_config->WriteAudioParam(param);
    if (play) {
        m_local_audio_device->StartPaly(i);
    } else {
        m_local_audio_device->StartCapture(i);
    }
    // Read afresh and changed in one field, so the other audio direction and the camera choice in
    // the record are kept.
    UserDefaultAVDevice device = StoredDefaultDevice();
    (play ? device.audio_play : device.audio_capture) = name;
    m_app_config->WriteUserDefaultAVDevice(device);
    if (play) {
        TellMeetings([index](MeetingApplication* m) { m->OnApplyPlayDevice(index); });
    } else {
        TellMeetings([index](MeetingApplication* m) { m->OnApplyCapDevice(index); });
    }
}

void AppAVDevice::SelectCapDevice(RV_UINT32 nDevIndex) {
    CVC_LOG_A("%s()\n", "SelectCapDevice");
    SelectDevice(false, nDevIndex);
}

RV_INT32 AppAVDevice::GetDefaultCapDevIndex() {
    return GetDefaultAudioDevIndex(m_local_audio_device, StoredAudioParam(), false);
}

int AppAVDevice::GetPlayDevicesCount() {
    return m_local_audio_device ? m_local_audio_device->GetPlayDevicesCount() : 0;
}

void AppAVDevice::GetPlayDeviceInfo(RV_INT32 nDevIndex, RV_WCHAR* szDevName, RV_UINT32 nSize) {
    CVC_LOG_A("%s()\n", "GetPlayDeviceInfo");
    ReadDeviceName(true, nDevIndex, szDevName, nSize);
}

bool AppAVDevice::GetEnablePlayDevice() { return m_local_audio_device && m_local_audio_device->GetPlayMute(); }

void AppAVDevice::SetEnablePlayDevice(bool bEnable) {
    CVC_LOG_A("%s()\n", "SetEnablePlayDevice");
    if (!m_local_audio_device) return;
    m_local_audio_device->SetPlayMute(!bEnable);
    TellMeetings([bEnable](MeetingApplication* m) { m->OnSetEnablePlayDevice(bEnable); });
}

void AppAVDevice::SetPlaySoftMute(bool bMute) {
    CVC_LOG_A("%s()\n", "SetPlaySoftMute");
    if (m_local_audio_device) m_local_audio_device->SetPlaySoftMute(bMute);
}

bool AppAVDevice::GetPlayVolume(RV_INT32* pVolume, RV_INT32* pMaxVolume, RV_INT32* pMinVolume) {
    return ReadVolume(true, pVolume, pMaxVolume, pMinVolume);
}

void AppAVDevice::SetPlayVolume(RV_UINT32 nVolume) {
    CVC_LOG_A("%s()\n", "SetPlayVolume");
    SetVolume(true, nVolume);
}

bool AppAVDevice::GetPlayEnergy(RV_INT32* pEnergy, RV_INT32* pMaxEnergy, RV_INT32* pMinEnergy) {
    return m_local_audio_device && m_local_audio_device->GetPlayEnergy(pEnergy, pMaxEnergy, pMinEnergy);
}

void AppAVDevice::SelectPlayDevice(RV_UINT32 nDevIndex) {
    CVC_LOG_A("%s()\n", "SelectPlayDevice");
    SelectDevice(true, nDevIndex);
}

RV_INT32 AppAVDevice::GetDefaultPayDevIndex() {
    return GetDefaultAudioDevIndex(m_local_audio_device, StoredAudioParam(), true);
}

bool AppAVDevice::GetSourceEnergy(RV_INT32 source, RV_INT32* energy, RV_INT32* max_en, RV_INT32* min_en) {
    return m_local_audio_device && m_local_audio_device->GetSourceEnergy(source, energy, max_en, min_en);
}

// Settles one direction of an audio request in p and starts the device if it differs from the
// current one. The caller must have checked the audio hub, which is used here without a test.
// result is written only when a start is attempted, so the value from an earlier call otherwise
// remains.
void AppAVDevice::StartChosenDevice(bool play, const AudioParam& current, AudioParam* p, HRESULT* result) {
    RV_INT32& index = play ? p->play_dev_index : p->cap_dev_index;
    RV_STRING& name = play ? p->play_dev_name : p->cap_dev_name;
    // A negative index means "keep the present device". With -1 requested and device 2 current, p
    // receives index 2 with its name and nothing is restarted.
    if (index < 0) {
        index = play ? current.play_dev_index : current.cap_dev_index;
        name = play ? current.play_dev_name : current.cap_dev_name;
        return;
    }
    RV_STRING found;
    bool ok = play ? m_local_audio_device->GetPlayDevicesInfo(index, &found)
                   : m_local_audio_device->GetCapDevicesInfo(index, &found);
    if (!ok) return;
    name = found;
    // Both name and index are compared, because the same index can mean another device once the
    // device list has changed. An unchanged device is not restarted, which avoids interrupting the
    // sound.
    bool changed = play ? (name != current.play_dev_name || index != current.play_dev_index)
                        : (name != current.cap_dev_name || index != current.cap_dev_index);
    if (!changed) return;
    *result = play ? m_local_audio_device->StartPaly(index) : m_local_audio_device->StartCapture(index);
    if (FAILED(*result)) {
        CVC_LOG_A(play ? "Start Audio Play Device %d Failed.\n" : "Start Audio Capture Device %d Failed.\n", index);
    }
}

// Applies a full set of audio settings: devices first, then the remaining parameters, then storage
// and the meetings. It works on the copy p because StartChosenDevice fills in indexes and names;
// the hub, the configuration and the meetings all receive this completed copy, not the caller's
// request.
bool AppAVDevice::ApplyAudioParam(const AudioParam& param) {
    CVC_LOG_A("%s()\n", "ApplyAudioParam");
    if (!m_local_audio_device) return false;
    AudioParam current = StoredAudioParam();
    AudioParam p = param;
    // Serves the log line only. E_FAIL is logged when neither direction needed a start, and
    // otherwise the result of the last attempted start is logged; the return value does not depend
    // on it.
    HRESULT result = E_FAIL;
    StartChosenDevice(true, current, &p, &result);
    StartChosenDevice(false, current, &p, &result);
    CVC_LOG_A("Start Audio Device :%d,Cap:%d [%s],Play:%d [%s].\n", static_cast<int>(result), p.cap_dev_index,
              p.cap_dev_name.c_str(), p.play_dev_index, p.play_dev_name.c_str());
    m_local_audio_device->SetAudioParam(&p);
    // A muted device never overwrites the stored volume.
    if (!GetEnableCapDevice()) p.cap_volume = current.cap_volume;
    if (!GetEnablePlayDevice()) p.play_volume = current.play_volume;
    m_app_config->WriteAudioParam(p);
    CVC_LOG_A(
        "ApplyRemoteAudioParam:capIndex=%d,playIndex=%d,capVolume=%d, playVolume=%d, \n \t\t    "
        "is_auto_adjust=%d,is_cap_volume_auto_adjust=%d,encoder_id=%d,\n aec=%d,ans=%d,fec=%d,agc=%d,\n \t\t    "
        ",vad=%d,audio_engine=%d \n",
        p.cap_dev_index, p.play_dev_index, p.cap_volume, p.play_volume, p.is_auto_adjust, p.is_cap_volume_auto_adjust,
        p.encoder_id, p.aec, p.ans, p.fec, p.agc, p.vad, p.audio_engine);
    TellMeetings([p](MeetingApplication* m) { m->OnApplyAudioParam(p); });
    return true;
}

IUnknown* AppAVDevice::GetAudioDevice() {
    return m_local_audio_device ? m_local_audio_device->container.device : nullptr;
}

// ---- video ----

int AppAVDevice::GetVideoInputCount(BYTE id) {
    CVC_LOG_A("%s()\n", "GetVideoInputCount");
    IVideoDevice* device = m_local_video_device ? m_local_video_device->GetVideoDeviceByID(id) : nullptr;
    return device ? device->GetVideoInputCount() : 0;
}

// Describes one input of a camera. When the camera is not found, neither the name buffer nor
// pInputType is written.
void AppAVDevice::GetVideoInputInfo(BYTE id, int nInputIndex, RV_WCHAR* szDevName, RV_UINT32 nSize,
                                    RV_INT32* pInputType) {
    CVC_LOG_A("%s()\n", "GetVideoInputInfo");
    IVideoDevice* device = m_local_video_device ? m_local_video_device->GetVideoDeviceByID(id) : nullptr;
    if (!device) return;
    LONG type = 0;
    device->GetVideoInputInfo(nInputIndex, szDevName, nSize, &type);
    // The name comes from the device, so a terminator is forced into the last element in case the
    // text filled the buffer.
    if (szDevName && nSize > 0) szDevName[nSize - 1] = 0;
    if (pInputType) *pInputType = static_cast<RV_INT32>(type);
}

int AppAVDevice::GetLocalVideoDevCount() {
    return m_local_video_device ? static_cast<int>(m_local_video_device->video_device_vector.size()) : 0;
}

void AppAVDevice::GetLocalVideoDevice(VideoCapDeviceInfo* pDevInfo, int* nDeviceCount) {
    CVC_LOG_A("%s()\n", "GetLocalVideoDevice");
    if (!m_local_video_device || !nDeviceCount) return;
    // The caller's count is the room it gave; never more is written.
    const auto& cameras = m_local_video_device->video_device_vector;
    // The count is input and output. With room for 2 and 3 cameras present, 2 are copied and 2 is
    // returned; a negative count or a null array gives 0, so this call cannot be used to ask for
    // the number of cameras. GetLocalVideoDevCount does that.
    int n = pDevInfo ? std::min<int>(std::max(*nDeviceCount, 0), static_cast<int>(cameras.size())) : 0;
    for (int i = 0; i < n; ++i) pDevInfo[i] = cameras[i].video_capture_device_info;
    *nDeviceCount = n;
}

bool AppAVDevice::IsVideoDevExist(const RV_WCHAR* wszDevIdentifier) {
    if (!m_local_video_device || !wszDevIdentifier) return false;
    for (const auto& c : m_local_video_device->video_device_vector) {
        // The comparison is bounded by the capacity of the fixed identifier array, so it stops
        // there even when no terminator is found.
        if (std::wcsncmp(c.video_capture_device_info.wszDeviceIdentifier, wszDevIdentifier,
                         VIDEO_DEVICE_TEXT_CAPACITY) == 0) {
            return true;
        }
    }
    return false;
}

bool AppAVDevice::GetEnableVideo() {
    CVC_LOG_A("%s()\n", "GetEnableVideo");
    return m_local_video_device && m_local_video_device->GetEnableVideo();
}

void AppAVDevice::SetEnableVideo(bool bEnable) {
    CVC_LOG_A("%s()\n", "SetEnableVideo");
    if (!m_local_video_device) return;
    m_local_video_device->SetEnableVideo(bEnable);
    TellMeetings([bEnable](MeetingApplication* m) { m->OnSetEnableVideo(bEnable); });
}

// Works the default out again on each call and refreshes m_default_video_id, the value that
// SetDefaultVideoDevice and CheckAVDeviceChange compare against.
RV_INT32 AppAVDevice::GetDefaultVideoDevice() {
    CVC_LOG_A("%s()\n", "GetDefaultVideoDevice");
    if (!m_local_video_device) return 0;
    m_default_video_id = static_cast<RV_UINT32>(GetDefaultVideoID(*m_local_video_device));
    return static_cast<RV_INT32>(m_default_video_id);
}

// Makes the camera nID the default. Every check that can refuse the camera comes before the first
// change, so a false result leaves the camera settings, the configuration and the cached id as
// they were.
bool AppAVDevice::SetDefaultVideoDevice(RV_INT32 nID) {
    CVC_LOG_A("%s()\n", "SetDefaultVideoDevice");
    if (!m_local_video_device) return false;
    // Choosing the present default again succeeds at once, without a write to the configuration or
    // a message to the meetings.
    if (static_cast<RV_UINT32>(nID) == m_default_video_id) return true;
    int index = -1;
    if (!m_local_video_device->GetDeviceIndexByID(nID, &index)) return false;
    LocalVideoInfo::Container* camera = m_local_video_device->GetContainer(static_cast<unsigned>(index));
    std::string identifier;
    commonutil::Unicode2Utf8(camera->video_capture_device_info.wszDeviceIdentifier, &identifier);
    // The identifier is what the configuration remembers, so a camera without one is refused. The
    // longest accepted identifier has 255 bytes of UTF-8.
    if (identifier.empty() || identifier.size() >= kIdentifierBytes) return false;
    // A camera without stored parameters starts from the defaults.
    BYTE key = static_cast<BYTE>(nID);
    const VideoParam* stored = m_app_config->ReadVideoParam(key);
    if (!stored) stored = m_app_config->ReadDefaultVideoParam(key);
    // With neither stored nor default parameters the camera keeps its present settings, and the
    // switch still goes ahead.
    if (stored) {
        Video_Param built;
        VideoParamUtil::BuildVideoCapEncParam(key, *stored, m_app_config->ReadClientConfig(), &built);
        m_local_video_device->SetVideoParamByID(nID, &built);
    }
    UserDefaultAVDevice device = StoredDefaultDevice();
    device.video_capture = identifier;
    m_app_config->WriteUserDefaultAVDevice(device);
    m_default_video_id = static_cast<RV_UINT32>(nID);
    TellMeetings([nID](MeetingApplication* m) { m->OnSetDefaultVideoDevice(nID); });
    return true;
}

int AppAVDevice::GetVideoDeviceIndexByID(BYTE id) {
    CVC_LOG_A("%s()\n", "GetVideoDeviceIndexByID");
    if (!m_local_video_device) return 0;
    // Stays -1 unless the lookup sets it. Without a video hub the method has already returned 0.
    int index = -1;
    m_local_video_device->GetDeviceIndexByID(id, &index);
    return index;
}

int AppAVDevice::GetVideoDeviceIDByIndex(int nIndex) {
    if (!m_local_video_device || nIndex < 0) return -1;
    LocalVideoInfo::Container* camera = m_local_video_device->GetContainer(static_cast<unsigned>(nIndex));
    return camera ? camera->id : -1;
}

// Opens a render of a local camera in the window given by param. On success param also receives
// the render id, the render and the device, which DestroyVideoView later needs, so the caller must
// keep the same record for both calls. The two unnamed arguments are not used.
RV_BOOL AppAVDevice::CreateLocalVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID, VideoRawDataCallBack) {
    CVC_LOG_A("%s()\n", "CreateLocalVideoView");
    if (!param || !m_local_video_device || m_local_video_device->video_device_vector.empty()) {
        CVC_LOG_A("AppAVDevice::CreateLocalVideoView Fail.\n");
        return FALSE;
    }
    LocalVideoInfo::Container* camera = m_local_video_device->FindContainer(param->channel);
    if (!camera || !camera->render) {
        CVC_LOG_A("AppAVDevice::CreateLocalVideoView Fail 2.\n");
        return FALSE;
    }
    // Cleared first, because a nonzero id after CreateRender is the only sign of success used
    // here.
    param->render_id = 0;
    camera->render->CreateRender(static_cast<HWND>(param->view), notify, &param->render_id);
    if (param->render_id != 0) {
        const RECT& area = param->area;
        // An area without width or height counts as not given, for example all zeros, and the
        // render then keeps its own position.
        if (area.left != area.right && area.top != area.bottom) camera->render->SetRenderPos(param->render_id, &area);
        camera->render->SetDisplayMode(param->render_id, param->mode);
        param->render = camera->render;
        param->device = camera->device;
        param->local = true;
    }
    CVC_LOG_A("AppAVDevice::CreateLocalVideoView [%d,%d]:%d,%d.\n", param->user, param->channel, param->render_id,
              static_cast<int>(reinterpret_cast<intptr_t>(param->view)));
    return param->render_id != 0 ? TRUE : FALSE;
}

void AppAVDevice::DestroyVideoView(VideoViewInfo* param) {
    CVC_LOG_A("%s()\n", "DestroyVideoView");
    if (!param || param->render_id == 0 || !param->render) {
        CVC_LOG_A("AppAVDevice::DestroyVideoView Fail.\n");
        return;
    }
    // The callback is detached while the render id is still valid, before the render goes.
    // Clearing the fields afterwards makes a second call with the same record stop at the check
    // above.
    param->render->SetRawDataCallBack(param->render_id, nullptr, nullptr);
    param->render->DestroyRender(param->render_id);
    param->render_id = 0;
    param->render = nullptr;
    param->device = nullptr;
}

void AppAVDevice::ShowPropertyPage(int id, HWND paintWnd) {
    CVC_LOG_A("%s()\n", "ShowPropertyPage");
    IVideoDevice* device = m_local_video_device ? m_local_video_device->GetVideoDeviceByID(id) : nullptr;
    if (device && paintWnd) device->ShowPropertyPage(paintWnd);
}

bool AppAVDevice::ApplyVideoParam(const VideoParam& param) {
    CVC_LOG_A("%s()\n", "ApplyVideoParam");
    // Here cap_dev_index is used as the camera's id, not as a position in the camera list.
    return ApplyVideoParam(param.cap_dev_index, param);
}

// Applies capture and encoding settings to the camera deviceID. The camera is addressed by
// deviceID, while the parameters are built and stored under param.cap_dev_index, so callers should
// pass matching values. The settings are stored and announced only if the camera accepted them.
bool AppAVDevice::ApplyVideoParam(int deviceID, const VideoParam& param) {
    CVC_LOG_A("%s()\n", "ApplyVideoParam");
    int index = -1;
    if (!m_local_video_device || !m_local_video_device->GetDeviceIndexByID(deviceID, &index) || index < 0) {
        CVC_LOG_A("ApplyVideoParam ID = %d Failed.\n", deviceID);
        return false;
    }
    Video_Param built;
    VideoParamUtil::BuildVideoCapEncParam(static_cast<BYTE>(param.cap_dev_index), param,
                                          m_app_config->ReadClientConfig(), &built);
    VideoParam p = param;
    bool ok = m_local_video_device->SetVideoParamByID(deviceID, &built);
    // Set on the copy, so the stored record and the meetings see a started capture while the
    // caller's record stays unchanged.
    p.started_capture = ok;
    if (ok) {
        m_app_config->WriteVideoParam(static_cast<BYTE>(p.cap_dev_index), p);
        TellMeetings([deviceID, p](MeetingApplication* m) { m->OnApplyVideoParam(deviceID, p); });
    }
    // Starts the ticker thread on the first call that finds its camera, whether or not the
    // settings were accepted.
    ShowVideoSystemTime();
    return ok;
}

// ---- lifecycle ----

HRESULT AppAVDevice::PreInit() {
    CVC_LOG_A("%s()\n", "PreInit");
    if (m_is_preinited) return S_OK;
    // Set before the work, so a failed attempt is not repeated until Release clears the flag.
    m_is_preinited = true;
    IComponentFactory* factory = CVApplication::GetInstance()->GetAppComponent()->GetComponentFactory();
    // Both results are taken before they are combined, so the video side is prepared even when the
    // audio side fails.
    bool audio = m_app_audio_device.PreInit(factory);
    bool video = m_app_video_device.PreInit(factory);
    return audio && video ? S_OK : E_FAIL;
}

// Registers with the dispatcher, then starts the audio and video sides. A side that fails leaves
// its hub pointer null and does not fail Init, so a machine without a working camera can still use
// sound. Only a null dispatcher or a refused registration returns E_FAIL.
HRESULT AppAVDevice::Init(commonutil::MessageDispatcher* dispatcher) {
    CVC_LOG_A("%s()\n", "Init");
    if (!dispatcher) return E_FAIL;
    if (m_is_inited) return S_OK;
    if (!dispatcher->RegistMsgHandler(this)) return E_FAIL;
    m_dispatcher = dispatcher;
    m_dispatcher->AddMsgHandler(kTickerMessage, this);
    m_app_config = CVApplication::GetInstance()->GetAppConfig();
    IComponentFactory* factory = CVApplication::GetInstance()->GetAppComponent()->GetComponentFactory();
    if (m_app_audio_device.Init(factory)) m_local_audio_device = m_app_audio_device.GetAudioDevice();
    if (m_app_video_device.Init(factory)) m_local_video_device = m_app_video_device.GetVideoDevice();
    CVC_LOG_A("AppAVDevice::Init: AV Init Completed.\n");
    // Must follow the fetch of the video hub, since the default camera is looked up in it.
    InitDefaultData();
    CVC_LOG_A("AppAVDevice::Init: InitDefaultData.\n");
    m_is_inited = true;
    return S_OK;
}

// Undoes Init in an order that matters: the ticker thread ends first because it posts through
// m_dispatcher, then the message handlers are removed, and the devices go last.
bool AppAVDevice::Release() {
    CVC_LOG_A("%s()\n", "Release");
    m_is_preinited = false;
    m_is_inited = false;
    if (m_is_create_timer_thread) {
        {
            // The flag is set under the ticker's lock. Otherwise the wake-up could fall between
            // the ticker's test of the flag and its sleep, and the join would wait out the rest of
            // the second.
            std::lock_guard<std::mutex> guard(m_ticker_lock);
            m_exit_flag = true;
        }
        m_ticker_wake.notify_all();
        if (m_video_system_time_thread.joinable()) m_video_system_time_thread.join();
    }
    if (m_dispatcher) {
        m_dispatcher->RemoveMsgHandler(kTickerMessage);
        m_dispatcher->RemoveMsgHandler(this);
        m_dispatcher = nullptr;
    }
    // The borrowed hub pointers are cleared before their owners release what they point to.
    m_local_audio_device = nullptr;
    m_app_audio_device.Release();
    m_local_video_device = nullptr;
    m_app_video_device.Release();
    return true;
}

bool AppAVDevice::HandleProcess(commonutil::Message* msg) {
    if (!msg) return false;
    if (msg->message == kTickerMessage && m_app_config && m_local_video_device) {
        // The overlay setting is read for the ticker; nothing is drawn here.
        m_app_config->ReadVideoOSDParam();
    }
    // Each message is handed back to the dispatcher, whatever its kind, so nothing may use msg
    // after this line.
    if (m_dispatcher) m_dispatcher->FreeMsg(msg);
    return true;
}

// Compares the present devices with the known ones for the kinds asked for and tells the observers
// what was added and removed. Returns true if either kind changed. The audio and video checks are
// independent, so one call can notify both groups of observers.
bool AppAVDevice::CheckAVDeviceChange(bool check_audio, bool check_video) {
    bool changed = false;
    if (check_audio) {
        RVStringVector addCap, removeCap, addPlay, removePlay;
        m_app_audio_device.PostDeviceChangeNotify();
        m_app_audio_device.UpdateAudioDevice(&addCap, &removeCap, &addPlay, &removePlay);
        bool capture = !addCap.empty() || !removeCap.empty();
        bool play = !addPlay.empty() || !removePlay.empty();
        if (capture || play) {
            Notify<IAudioDeviceChangeNotify>(m_audio_device_change_notifys, [&](IAudioDeviceChangeNotify* n) {
                n->OnAudioDeviceChange(addCap, removeCap, addPlay, removePlay);
            });
        }
        changed = capture || play;
    }
    if (check_video) {
        LocalVideoInfo::VDContainerVector added, removed;
        m_app_video_device.PostDeviceChangeNotify();
        m_app_video_device.UpdateVideoDevice(&added, &removed);
        if (!added.empty() || !removed.empty()) {
            for (const LocalVideoInfo::Container& c : removed) {
                // When the default camera is gone, the first one in the list takes over. This
                // happens before the observers are called, so they can already ask for the new
                // default.
                if (static_cast<RV_UINT32>(c.id) == m_default_video_id) SetDefaultVideoDevice(GetFirstVideoDeviceID());
            }
            Notify<IVideoDeviceChangeNotify>(m_video_device_change_notifys, [&](IVideoDeviceChangeNotify* n) {
                n->OnVideoDeviceChange(added, removed);
            });
            changed = true;
        }
        // The observers took what they keep; the removed cameras' references go now.
        AppVideoDevice::ReleaseContainers(&removed);
    }
    return changed;
}

// Returns -1 when there is no video hub or no camera.
int AppAVDevice::GetFirstVideoDeviceID() {
    if (!m_local_video_device || m_local_video_device->video_device_vector.empty()) return -1;
    return m_local_video_device->video_device_vector.front().id;
}

void AppAVDevice::ShowVideoSystemTime() {
    CVC_LOG_A("%s()\n", "ShowVideoSystemTime");
    // At most one ticker thread is started; later calls return here.
    if (m_is_create_timer_thread) return;
    m_is_create_timer_thread = true;
    m_video_system_time_thread = std::thread(&AppAVDevice::Ticker, this);
}

void AppAVDevice::Ticker() {
    std::unique_lock<std::mutex> lock(m_ticker_lock);
    for (;;) {
        // Waits up to one second and returns early only when Release sets the exit flag, so the
        // thread ends without finishing its second.
        if (m_ticker_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_exit_flag.load(); })) return;
        commonutil::MessageDispatcher* dispatcher = m_dispatcher;
        if (!dispatcher) return;
        // The lock is released while posting, so Release can set the exit flag without waiting for
        // the dispatcher. It is taken again because wait_for needs it held.
        lock.unlock();
        dispatcher->PostToDispatcher(GetHandlerIdentifier(), kTickerMessage, 0, 0, 0);
        lock.lock();
    }
}

}  // namespace meetingcore
