#pragma once
// The join screen's presenter: owns the model and the view proxy. GUI thread.
#include <string>

#include "Common/BasePresenter.h"
#include "CommonUtil/SingleObject.h"
#include "MeetingFront/LoginView/ILoginView.h"
#include "MeetingFront/LoginView/StartupMeetingModel.h"

class StartupMeetingPresenter : public BasePresenter<StartupMeetingModel, ILoginView>,
                                public commonutil::SingleObject<StartupMeetingPresenter> {
public:
    class LoginViewNotify : public ILoginView::Notify {
    public:
        void OnClose() override;
        bool OnLogin(const char* name, const char* password) override;
        void OnCancelLogin() override {}
        bool OnStartup(VeRazizud::RV_UINT32 room, const char* password, const char* nick, bool openCamera) override;
        void OnCancelStartup() override;
        bool OnSetStartupServerInfo(const std::string& server, VeRazizud::RV_UINT32 port) override;

        StartupMeetingPresenter* presenter = nullptr;
    };

    ~StartupMeetingPresenter() override;

    bool InitModel(meetingcore::IMeetingApplication* meeting) override;
    ILoginView* InitView(HWND window) override;
    bool DoShow();
    void Destroy() override;
    // After a join completed without failed steps.
    void EnterMeetingRoom();
    // After a meeting ended: the join window again and, when given, the
    // reason (UTF-8) in a message box over it.
    void ReturnFromMeeting(const std::string& reason);

    StartupMeetingModel* Model() const { return m_model; }

private:
    LoginViewNotify m_viewNotify;
};
