#pragma once
// The meeting window's gate to the room's video-share feature: opens and
// closes the view of one (user, channel), keeps the record of every view it
// opened, and forwards a view's on-screen size. Bound to the meeting between
// Init (meeting start) and Release (exit). GUI thread only.
#include <QWindow>
#include <list>
#include <map>

#include "CommonUtil/ObjContainer.h"
#include "CommonUtil/SingleObject.h"
#include "MeetingCore/DeviceRecords.h"
#include "avcore/VideoDefine.h"

namespace meetingcore {
class IMeetingApplication;
class IMeetingVideoShareAction;
class IAVShareComponent;
}  // namespace meetingcore

class MeetingAVOperateUtil : public commonutil::SingleObject<MeetingAVOperateUtil>,
                             public commonutil::ObjContainer<meetingcore::IMeetingApplication> {
public:
    struct VideoKey {
        BYTE channel = 0;
        VeRazizud::RV_UINT32 user = 0;
        bool operator<(const VideoKey& o) const { return user != o.user ? user < o.user : channel < o.channel; }
    };
    // One opener of a pair: the record it opened the room's view with (the
    // room tells its openers apart by it) and the object it gave.
    struct VideoHolder {
        meetingcore::VideoViewInfo info;
        void* object = nullptr;
    };
    // The openers of a pair in open order; a list, so records never move.
    typedef std::map<VideoKey, std::list<VideoHolder>> VideoLoadInfoMap;

    // False for a null meeting or one without video-share action.
    bool Init(meetingcore::IMeetingApplication* meeting);
    // Keeps the AV component pointer and the view records.
    void Release();

    // Open: the render id, 0 on failure. Close: 0.
    VeRazizud::RV_UINT32 OperateVideo(WId widget, VeRazizud::RV_UINT32 user, BYTE channel, bool open, void* object,
                                      VideoRawDataCallBack callback);
    // A pair already open is opened again in the room, which shares its one
    // view among its openers until the last of them closes it.
    VeRazizud::RV_UINT32 OpenVideo(WId widget, VeRazizud::RV_UINT32 user, BYTE channel, void* object,
                                   VideoRawDataCallBack callback);
    // Closes one opener of the pair: the one that gave `object`, else the
    // only or latest one when all gave the same object; nothing for a pair
    // not opened here, or when the opener cannot be told (it would leave
    // pictures going to an object that may be gone).
    void CloseVideo(VeRazizud::RV_UINT32 user, BYTE channel, void* object = nullptr);
    void UpdateVideo(VeRazizud::RV_UINT32 user, BYTE channel);
    bool adjustVideoResalution(VeRazizud::RV_UINT32 user, BYTE channel, VeRazizud::RV_UINT32 renderId,
                               VeRazizud::RV_UINT32 width, VeRazizud::RV_UINT32 height);
    // Views opened here and not yet closed.
    int getVideoCount() const { return static_cast<int>(m_all_video.size()); }

private:
    meetingcore::IMeetingVideoShareAction* m_video_share = nullptr;
    meetingcore::IAVShareComponent* m_av_component = nullptr;
    VeRazizud::RV_UINT32 m_local_user = 0;
    VideoLoadInfoMap m_all_video;
};
