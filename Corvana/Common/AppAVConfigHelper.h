#pragma once
// Applies local audio and video choices to the application's device object.
// GUI thread; used only between Init and Release.
#include <functional>
#include <string>

#include "CommonUtil/ObjContainer.h"
#include "CommonUtil/SingleObject.h"

namespace meetingcore {
class IMeetingApplication;
struct RemoteConfigVideoParam;
}  // namespace meetingcore

class AppAVConfigHelper : public commonutil::SingleObject<AppAVConfigHelper>,
                          public commonutil::ObjContainer<meetingcore::IMeetingApplication> {
public:
    bool Init(meetingcore::IMeetingApplication* meeting);
    void Release();

    // Capture and play devices named "default" (else index 0), volumes 100.
    void UseSystemDefaultAudioDevice();
    void SetVideo(int w, int h, int f);
    // A remote participant configured this client's camera.
    void SetVideoParam(const meetingcore::RemoteConfigVideoParam& param);

    // Reads a device name as wide text into a buffer of `size` characters.
    typedef std::function<void(int index, wchar_t* name, unsigned size)> DeviceNameReader;
    // The last of `count` devices named exactly "default"; index 0 and an
    // empty name without one. Names that cannot be read are skipped.
    static void FindDefaultDevice(int count, const DeviceNameReader& name_of, bool log, int* index, std::string* name);
};
