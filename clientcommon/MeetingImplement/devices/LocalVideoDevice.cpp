/*
 * Keeps one container per camera in use, holding that camera's device component, its render
 * interface and its description. Init lists the cameras through a temporary component and then
 * builds a container for each one it may use. UpdateVideoDevice compares a new listing with the
 * remembered one, matching cameras by identifier, and moves containers in and out of the list.
 * CopyVideoInfo gives another LocalVideoDevice references of its own. Containers hold bare
 * interface pointers, so copying one adds no reference, and each reference must be released
 * exactly once through ReleaseContainer.
 */
#include "devices/LocalVideoDevice.h"

#include <algorithm>
#include <cwchar>

#include "CommonUtil/StringUtil.h"
#include "IComponentFactory.h"
#include "devices/DeviceEnv.h"
#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

namespace {

bool VideoEnabled() {
    const RoomConfig* room = DefaultRoomConfig();
    return room && room->enable_video != 0;
}

bool MultiVideoEnabled() {
    const RoomConfig* room = DefaultRoomConfig();
    return room && room->enable_multi_video != 0;
}

// Device IDs and names play no part in matching. The length limit keeps the comparison inside the
// arrays even without a terminator.
bool SameIdentifier(const VideoCapDeviceInfo& a, const VideoCapDeviceInfo& b) {
    return std::wcsncmp(a.wszDeviceIdentifier, b.wszDeviceIdentifier, VIDEO_DEVICE_TEXT_CAPACITY) == 0;
}

// The component's texts are trusted only within their arrays.
void Terminate(VideoCapDeviceInfo* info) {
    info->wszDeviceIdentifier[VIDEO_DEVICE_TEXT_CAPACITY - 1] = 0;
    info->wszDeviceName[VIDEO_DEVICE_TEXT_CAPACITY - 1] = 0;
    info->wszDeviceDescription[VIDEO_DEVICE_TEXT_CAPACITY - 1] = 0;
}

// Asks a camera component for up to 64 records; the count written is
// clamped to what the array holds.
unsigned ReadCameras(IVideoDevice* device, VideoCapDeviceInfo* infos) {
    int n = device->GetCapDeviceInfo(infos, MAX_VIDEO_CAP_DEVICE_INFO);
    // Negative answers are sorted out before the cast: as an unsigned number, -1 would be huge and
    // be clamped to a full array of records that were never written.
    unsigned count = n < 0 ? 0 : std::min<unsigned>(static_cast<unsigned>(n), MAX_VIDEO_CAP_DEVICE_INFO);
    for (unsigned i = 0; i < count; ++i) Terminate(&infos[i]);
    return count;
}

template <class I>
void Drop(I** p) {
    // Clearing the pointer makes a second call harmless, so error paths can drop interfaces they
    // may never have received.
    if (*p) (*p)->Release();
    *p = nullptr;
}

}  // namespace

HRESULT LocalVideoDevice::CreateVideoComponent(IComponentFactory* factory) {
    CVC_LOG_A("%s()\n", "CreateVideoComponent");
    if (!VideoEnabled() || !factory) return E_FAIL;
    IVideoDevice* device = nullptr;
    HRESULT hr =
        factory->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr, reinterpret_cast<void**>(&device));
    // The component is released at once. This only finds out whether one can be created; Init
    // makes those that are kept.
    Drop(&device);
    return hr;
}

// Appends to video_device_vector without clearing it, so the list should be empty beforehand. The
// result tells only whether the listing component could be created, not whether each camera's own
// component was.
HRESULT LocalVideoDevice::Init(IComponentFactory* factory) {
    CVC_LOG_A("LocalVideoDevice::Init ------------------------------------------------.\n");
    IVideoDevice* probe = nullptr;
    HRESULT hr = factory ? factory->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr,
                                                    reinterpret_cast<void**>(&probe))
                         : E_FAIL;
    if (FAILED(hr) || !probe) {
        CVC_LOG_A("Create Video Component Failed .\n");
        Drop(&probe);
        return FAILED(hr) ? hr : E_FAIL;
    }
    CVC_LOG_A("NotifyCapDeviceChange.\n");
    probe->NotifyCapDeviceChange();
    CVC_LOG_A("GetCapDevicesCount.\n");
    unsigned count = static_cast<unsigned>(probe->GetCapDeviceCount());
    CVC_LOG_A("GetCapDevicesCount : deviceCount:%d .\n", static_cast<int>(count));
    // The number is narrowed in steps: the camera limit, then 1 if multiple video is off, then the
    // records really read. Three cameras with multiple video off give 1; if no record comes back,
    // the last step makes it 0.
    unsigned use = std::min(count, kMaxCameras);
    if (!MultiVideoEnabled()) use = 1;
    cur_cap_device_info.fill(VideoCapDeviceInfo());
    CVC_LOG_A("GetCapDeviceInfo.\n");
    // Counts all cameras found, including those that get no container, so it can exceed the size
    // of video_device_vector.
    all_device_count = static_cast<RV_INT32>(ReadCameras(probe, cur_cap_device_info.data()));
    CVC_LOG_A("GetCapDeviceInfo all_device_count:%d .\n", all_device_count);
    Drop(&probe);
    // Only records the component actually returned make cameras.
    use = std::min(use, static_cast<unsigned>(all_device_count));
    for (unsigned i = 0; i < use; ++i) {
        LocalVideoInfo::Container container;
        CreateContainer(factory, cur_cap_device_info[i], &container);
        video_device_vector.push_back(container);
    }
    CVC_LOG_A("LocalVideoDevice::Init ------------------------------------------------.\n");
    return hr;
}

void LocalVideoDevice::ReleaseVideoComponent() {
    // Clearing the vector alone would leak, as its entries are plain pointers.
    for (LocalVideoInfo::Container& c : video_device_vector) ReleaseContainer(c);
    video_device_vector.clear();
}

bool LocalVideoDevice::CreateContainer(IComponentFactory* factory, const VideoCapDeviceInfo& info,
                                       LocalVideoInfo::Container* container) {
    if (!factory || !container) return false;
    IVideoDevice* device = nullptr;
    HRESULT hr =
        factory->CreateComponent(CLSID_VideoDevice, IID_IVideoDevice, nullptr, reinterpret_cast<void**>(&device));
    if (FAILED(hr) || !device) {
        CVC_LOG_A("VideoDeviceAdd Craete VideoComponent Failed.\n");
        Drop(&device);
        return false;
    }
    CVC_LOG_A("LocalVideoDevice::CreateContainer device :0x%p.\n", static_cast<void*>(device));
    IVideoRenderManager* render = nullptr;
    // The render manager is a second interface of the same component, with a reference of its own.
    // Both must therefore be dropped on failure and later in ReleaseContainer.
    hr = device->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&render));
    if (FAILED(hr) || !render) {
        CVC_LOG_A("VideoDeviceAdd QueryInterface VedioRenderManage Failed.\n");
        Drop(&render);
        Drop(&device);
        return false;
    }
    CVC_LOG_A("LocalVideoDevice::CreateContainer render :0x%p.\n", static_cast<void*>(render));
    // Written only once both interfaces are held, so a failed call leaves the caller's container
    // unchanged. From here on the container owns the two references.
    container->id = info.nDeviceID;
    container->device = device;
    container->render = render;
    container->video_capture_device_info = info;
    CVC_LOG_W(L"LocalVideoDevice::AddVideoDevice ID = %d,Name = %ls,Active = %d\n", container->id,
              container->video_capture_device_info.wszDeviceName, 1);
    return true;
}

void LocalVideoDevice::ReleaseContainer(LocalVideoInfo::Container& container) {
    Drop(&container.render);
    Drop(&container.device);
}

// The pointer leads into the vector and becomes invalid when a camera is added or removed, so it
// must not be kept across an update.
LocalVideoInfo::Container* LocalVideoDevice::GetContainer(unsigned index) {
    return index < video_device_vector.size() ? &video_device_vector[index] : nullptr;
}

LocalVideoInfo::Container* LocalVideoDevice::FindContainer(unsigned id) {
    for (LocalVideoInfo::Container& c : video_device_vector) {
        // Compared as unsigned values, so an ID of -1 matches 4294967295.
        if (static_cast<unsigned>(c.id) == id) return &c;
    }
    return nullptr;
}

void LocalVideoDevice::SetEnableVideo(bool enable) {
    for (LocalVideoInfo::Container& c : video_device_vector) {
        // An entry may lack a component, because Init adds one for a camera even when
        // CreateContainer failed.
        if (c.device) c.device->Enable(enable ? TRUE : FALSE);
    }
    // Remembered so that UpdateVideoDevice can switch off cameras that join later.
    all_devide_enable = enable;
}

void LocalVideoDevice::SetVideoDeviceInfo(VideoCapDeviceInfo* infos, unsigned count) {
    // Wiping the array first keeps old records from surviving behind a shorter new list. For the
    // same reason infos must not point into this array.
    cur_cap_device_info.fill(VideoCapDeviceInfo());
    count = std::min<unsigned>(count, MAX_VIDEO_CAP_DEVICE_INFO);
    all_device_count = static_cast<RV_INT32>(count);
    if (infos) std::copy(infos, infos + count, cur_cap_device_info.begin());
}

bool LocalVideoDevice::GetDeviceIndexByID(int id, int* index) {
    if (!index) return false;
    for (size_t i = 0; i < video_device_vector.size(); ++i) {
        if (video_device_vector[i].id == id) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    *index = -1;
    return false;
}

IVideoDevice* LocalVideoDevice::GetVideoDeviceByID(int id) {
    for (LocalVideoInfo::Container& c : video_device_vector) {
        // A borrowed pointer: no reference is added, so it is valid only while the container holds
        // the component.
        if (c.id == id) return c.device;
    }
    return nullptr;
}

bool LocalVideoDevice::SetVideoParamByID(int id, Video_Param* param) {
    bool found = false;
    for (LocalVideoInfo::Container& c : video_device_vector) {
        // The search goes on after a match, so all entries with this ID get the parameters, and
        // one success is enough for true. A matching entry without a component ends it.
        if (c.id != id) continue;
        if (!c.device) break;
        if (c.device->SetVideoParam(param) == 0) found = true;
    }
    CVC_LOG_A("VideoParam 1: %d >>>-----------------------------------------------\n", found);
    if (param) {
        CVC_LOG_A("DeviceID = %d,DevIndex = %d,InputIndex = %d.\n", id, param->CapParam.nCapDevIndex,
                  param->CapParam.nVideoInputIndex);
        CVC_LOG_A("Proflie = %d, Width = %d,Height = %d.\n", param->Proflie, param->CapParam.nWidth,
                  param->CapParam.nHeight);
        CVC_LOG_A("nEncoderMode = %d,FrameRate = %d,BitRate = %d.\n", param->EncParam.nEncoderMode,
                  param->EncParam.nFrameRate, param->EncParam.nBitRate);
    }
    CVC_LOG_A("VideoParam: -----------------------------------------------<<<\n");
    return found;
}

bool AppVideoDevice::PreInit(IComponentFactory* factory) {
    CVC_LOG_A("%s()\n", "PreInit");
    // Kept beyond this call because UpdateVideoDevice creates components for new cameras with it.
    m_factory = factory;
    return m_device.CreateVideoComponent(factory) == S_OK;
}

bool AppVideoDevice::Init(IComponentFactory* factory) {
    CVC_LOG_A("%s()\n", "Init");
    m_factory = factory;
    return m_device.Init(factory) == S_OK;
}

void AppVideoDevice::Release() { m_device.ReleaseVideoComponent(); }

void AppVideoDevice::PostDeviceChangeNotify() {
    for (LocalVideoInfo::Container& c : m_device.video_device_vector) {
        if (c.device) {
            CVC_LOG_A("NotifyCapDeviceChange.\n");
            c.device->NotifyCapDeviceChange();
            // One component is enough: the loop stops at the first entry that has one.
            return;
        }
    }
}

void AppVideoDevice::UpdateVideoDevice(LocalVideoInfo::VDContainerVector* added,
                                       LocalVideoInfo::VDContainerVector* removed) {
    if (!added || !removed) return;
    added->clear();
    removed->clear();
    if (!VideoEnabled()) return;
    LocalVideoInfo::VDContainerVector& list = m_device.video_device_vector;
    // Without cameras there is no component to ask, so the full Init runs again and whatever it
    // finds counts as added.
    if (list.empty()) {
        m_device.Init(m_factory);
        // Reported entries point at the list's components without references of their own.
        *added = list;
    } else {
        IVideoDevice* device = list.front().device;
        if (!device) return;
        std::array<VideoCapDeviceInfo, MAX_VIDEO_CAP_DEVICE_INFO> fresh{};
        unsigned freshCount = ReadCameras(device, fresh.data());
        // Points into the remembered records, so both loops must finish before SetVideoDeviceInfo
        // overwrites them below.
        VideoCapDeviceInfo* old = m_device.cur_cap_device_info.data();
        unsigned oldCount = static_cast<unsigned>(m_device.all_device_count);
        for (unsigned i = 0; i < oldCount; ++i) {
            if (IsVideoDeviceInfoExist(old[i].wszDeviceIdentifier, fresh.data(), freshCount)) continue;
            LocalVideoInfo::Container entry;
            // An ID of -1 marks a camera that had no container. If one is found, the entry is
            // replaced by it.
            entry.id = -1;
            entry.video_capture_device_info = old[i];
            auto it = std::find_if(list.begin(), list.end(), [&](const LocalVideoInfo::Container& c) {
                return SameIdentifier(c.video_capture_device_info, old[i]);
            });
            if (it != list.end()) {
                // The references move from the list to the removed entry, so the caller has to
                // release them with ReleaseContainers. Erasing now also frees a place: with a full
                // list, one camera unplugged and another plugged in, the new one still gets a
                // container.
                entry = *it;
                list.erase(it);
            }
            removed->push_back(entry);
        }
        for (unsigned i = 0; i < freshCount; ++i) {
            LocalVideoInfo::Container entry;
            entry.id = -1;
            entry.video_capture_device_info = fresh[i];
            bool listed = std::any_of(list.begin(), list.end(), [&](const LocalVideoInfo::Container& c) {
                return SameIdentifier(c.video_capture_device_info, fresh[i]);
            });
            // CreateContainer stands last so that a component is made only for an unlisted camera
            // with room left. If it fails, the entry keeps its ID of -1.
            if (!listed && list.size() <= LocalVideoDevice::kMaxCameras - 1 &&
                m_device.CreateContainer(m_factory, fresh[i], &entry)) {
                entry.add_available_dev = 1;
                list.push_back(entry);
            }
            // Judged by the remembered records, not by the list. A known camera that had no
            // container may get one now without being reported. Added entries share the list's
            // references and, unlike removed ones, must not be released.
            if (!IsVideoDeviceInfoExist(fresh[i].wszDeviceIdentifier, old, oldCount)) added->push_back(entry);
        }
        m_device.SetVideoDeviceInfo(fresh.data(), freshCount);
    }
    // Components created above have not been told that video is off, so the setting is applied to
    // the whole list again.
    if (!m_device.all_devide_enable) m_device.SetEnableVideo(false);
}

void AppVideoDevice::ReleaseContainers(LocalVideoInfo::VDContainerVector* containers) {
    if (!containers) return;
    // The entries stay in the vector with null pointers, so calling this twice does no harm. It
    // fits the removed entries of UpdateVideoDevice.
    for (LocalVideoInfo::Container& c : *containers) LocalVideoDevice::ReleaseContainer(c);
}

void AppVideoDevice::CopyVideoInfo(LocalVideoDevice* dest) {
    CVC_LOG_A("CopyVideoInfo.\n");
    if (!dest) return;
    // Drops dest's own references before new ones are stored. dest must not be this object's own
    // device, whose list would then be empty before it is copied.
    dest->ReleaseVideoComponent();
    for (const LocalVideoInfo::Container& c : m_device.video_device_vector) {
        LocalVideoInfo::Container entry;
        bool ok =
            c.device && c.render &&
            SUCCEEDED(c.device->QueryInterface(IID_IVideoDevice, reinterpret_cast<void**>(&entry.device))) &&
            entry.device &&
            SUCCEEDED(c.render->QueryInterface(IID_IVideoRenderManager, reinterpret_cast<void**>(&entry.render))) &&
            entry.render;
        if (!ok) {
            // A skipped camera keeps none of the references it got.
            LocalVideoDevice::ReleaseContainer(entry);
            continue;
        }
        entry.id = c.id;
        entry.add_available_dev = c.add_available_dev;
        entry.video_capture_device_info = c.video_capture_device_info;
        dest->video_device_vector.push_back(entry);
    }
    dest->all_device_count = m_device.all_device_count;
}

// The stored choice is an identifier in UTF-8 and is widened for the comparison. The answer is 0
// both when nothing is stored and when the camera is gone, so 0 does not prove a match.
int GetDefaultVideoID(const LocalVideoDevice& device) {
    const UserDefaultAVDevice* stored = ApplicationConfig()->ReadUserDefaultAVDevice();
    if (!stored || stored->video_capture.empty()) return 0;
    std::wstring wide;
    commonutil::Utf82Unicode(stored->video_capture.c_str(), &wide);
    for (const LocalVideoInfo::Container& c : device.video_device_vector) {
        // This comparison has no length limit and relies on the terminators that ReadCameras put
        // into the records.
        if (wide == c.video_capture_device_info.wszDeviceIdentifier) return c.id;
    }
    return 0;
}

bool IsVideoDeviceInfoExist(wchar_t* identifier, VideoCapDeviceInfo* infos, unsigned count) {
    if (!identifier || !infos) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (std::wcsncmp(infos[i].wszDeviceIdentifier, identifier, VIDEO_DEVICE_TEXT_CAPACITY) == 0) return true;
    }
    return false;
}

}  // namespace meetingcore
