#pragma once
// Applies local audio and video choices to the application's device object.
// GUI thread; used only between Init and Release.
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
};
