#pragma once
// A meeting's screen-share component: watches another participant's shared
// screen through the outside VNC view component (VNCViewUtil). Sharing this
// client's own screen is not available; the host operations only log.
//
// Meeting thread only. The view component reports events on its own thread
// through a notify target that the dispatcher turns into message 1011 for
// this handler; frames go from the component's thread straight to the data
// sink given to StartVncView.
#include <memory>

#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/IAppShareComponent.h"

struct IComponentFactory;
struct IConfigCenter;
struct ITamblin2;

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class MeetingDataContainer;
class VNCViewUtil;

class AppShareComponent : public IAppShareComponent, public commonutil::IMsgHandler {
public:
    static constexpr RV_UINT32 kHostMessage = 1010;
    static constexpr RV_UINT32 kViewMessage = 1011;
    // The reserved word of a view event that asks for the view to start again.
    static constexpr RV_UINT kRestartEvent = 6;

    AppShareComponent() = default;
    AppShareComponent(const AppShareComponent&) = delete;
    AppShareComponent& operator=(const AppShareComponent&) = delete;
    ~AppShareComponent() override;

    IUnknown* GetVncHost() override;
    IUnknown* StartVncHost(const VNCHostConfig& config, WBASE_NOTIFY* notify) override;
    void SetVncHost(const VNCHostConfig& config) override;
    void StopVncHost() override;
    IUnknown* GetVncView() override;
    // Null before Init, when the view component could not be made or
    // initialised, and while the room's screen share runs over the media
    // session (IsSupportRvp).
    IUnknown* StartVncView(RV_UINT32 user, const VNCViewConfig& config, WBASE_NOTIFY* notify,
                           IVNCDataSink* pDataSink) override;
    void SetVncView(const VNCViewConfig& config) override;
    void StopVncView() override;

    // The transport argument is not used. S_OK.
    HRESULT Init(IComponentFactory* factory, ITamblin2* tamblin, MeetingDataContainer* container,
                 commonutil::MessageDispatcher* dispatcher);
    bool IsSupportRvp();
    bool HandleProcess(commonutil::Message* msg) override;

private:
    IComponentFactory* m_factory = nullptr;
    MeetingDataContainer* m_meeting_data = nullptr;
    commonutil::MessageDispatcher* m_msg_dispatcher = nullptr;
    IConfigCenter* m_config_center = nullptr;  // one reference while not null
    std::shared_ptr<VNCViewUtil> m_vnc_view;
    RV_UINT32 m_current_view_user = 0;
    RV_UINT32 m_current_view_render = 0;
    RV_UINT32 m_last_vnc_remote_user = 0;
    VNCViewConfig m_last_vnc_view_config;
    // The restarted view keeps feeding the sink of the last StartVncView.
    IVNCDataSink* m_last_vnc_data_sink = nullptr;
};

}  // namespace meetingcore
