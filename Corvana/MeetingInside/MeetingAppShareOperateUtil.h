#pragma once
// The meeting window's wrapper of the room's app-share feature: opens and
// closes the shared-screen viewer of one user and switches that user's
// shared-screen sound. Bound between Init and Release. GUI thread only.
#include <QWindow>

#include "CommonUtil/ObjContainer.h"
#include "CommonUtil/SingleObject.h"
#include "avcore/IVncViewMP.h"

namespace meetingcore {
class IMeetingApplication;
class IMeetingAppShareAction;
}  // namespace meetingcore

class MeetingAppShareOperateUtil : public commonutil::SingleObject<MeetingAppShareOperateUtil>,
                                   public commonutil::ObjContainer<meetingcore::IMeetingApplication> {
public:
    // False for a null meeting or one without app-share action.
    bool Init(meetingcore::IMeetingApplication* meeting);
    void Release();

    // Open: false when the viewer could not be opened. Close: true.
    bool OperateAppShare(WId widget, VeRazizud::RV_UINT32 user, bool open, IVNCDataSink* sink);
    void OperateAppShareAudio(VeRazizud::RV_UINT32 user, bool on);
    VeRazizud::RV_UINT32 vncViewUser() const { return m_vncViewUser; }

private:
    meetingcore::IMeetingAppShareAction* m_app_share = nullptr;
    VeRazizud::RV_UINT32 m_local_user = 0;
    VeRazizud::RV_UINT32 m_vncViewUser = 0;
    VNCViewConfig m_vncViewConfig;
};
