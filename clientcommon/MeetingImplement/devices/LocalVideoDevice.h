#pragma once
// The local cameras: per camera one instance of the outside video device
// component and its render manager, held in a LocalVideoInfo::Container. At
// most six cameras, only one unless the client configuration allows several.
// The application's list lives in AppVideoDevice (in the local device hub);
// each meeting's audio/video share component holds a copy with references
// of its own. GUI thread only; no lock.
#include "MeetingCore/DeviceRecords.h"

struct IComponentFactory;

namespace meetingcore {

// The destructor does not release the components: ReleaseVideoComponent does.
class LocalVideoDevice : public LocalVideoInfo {
public:
    static constexpr unsigned kMaxCameras = 6;

    // Only checks that a camera component can be made; E_FAIL when video is
    // off in the client configuration.
    HRESULT CreateVideoComponent(IComponentFactory* factory);
    // Builds the list from the cameras the component reports.
    HRESULT Init(IComponentFactory* factory);
    void ReleaseVideoComponent();
    // False, container untouched, when the camera or its render manager cannot be had.
    bool CreateContainer(IComponentFactory* factory, const VideoCapDeviceInfo& info,
                         LocalVideoInfo::Container* container);
    static void ReleaseContainer(LocalVideoInfo::Container& container);
    LocalVideoInfo::Container* GetContainer(unsigned index);
    LocalVideoInfo::Container* FindContainer(unsigned id);
    void SetEnableVideo(bool enable);
    bool GetEnableVideo() { return all_devide_enable; }
    // Keeps at most 64 records.
    void SetVideoDeviceInfo(VideoCapDeviceInfo* infos, unsigned count);
    // False and *index -1 when no camera has the id.
    bool GetDeviceIndexByID(int id, int* index);
    IVideoDevice* GetVideoDeviceByID(int id);
    // True when a camera with the id accepted the parameters.
    bool SetVideoParamByID(int id, Video_Param* param);
};

// The application's cameras, inside the local device hub.
class AppVideoDevice {
public:
    virtual ~AppVideoDevice() { Release(); }

    bool PreInit(IComponentFactory* factory);
    bool Init(IComponentFactory* factory);
    void Release();
    // Tells the first camera that has a component to re-read its cameras.
    void PostDeviceChangeNotify();
    // Re-reads the cameras. Removed cameras leave the list and go to removed
    // with their references (the caller releases them with ReleaseContainers
    // once it has told its observers); added entries point at the list's
    // components without references of their own, and those beyond the sixth,
    // or whose component cannot be made, come with id -1 and no component.
    void UpdateVideoDevice(LocalVideoInfo::VDContainerVector* added, LocalVideoInfo::VDContainerVector* removed);
    // A meeting's copy with references of its own; the copy's old references
    // are dropped first. A camera whose two references cannot both be had is
    // left out of the copy.
    void CopyVideoInfo(LocalVideoDevice* dest);
    LocalVideoDevice* GetVideoDevice() { return &m_device; }

    // Drops every reference the containers hold.
    static void ReleaseContainers(LocalVideoInfo::VDContainerVector* containers);

private:
    IComponentFactory* m_factory = nullptr;  // not owned; the application keeps it
    LocalVideoDevice m_device;
};

// The id of the camera named by the stored default (UserDefaultAVDevice's
// video_capture); 0 when none matches.
int GetDefaultVideoID(const LocalVideoDevice& device);
bool IsVideoDeviceInfoExist(wchar_t* identifier, VideoCapDeviceInfo* infos, unsigned count);

}  // namespace meetingcore
