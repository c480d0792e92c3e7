#pragma once
// The meeting screen's presenter: owns the model and the view proxy, turns
// the model's callbacks into view messages and carries the view's leave,
// microphone and camera actions to the model. GUI thread.
//
// The view is made once per run; each new model (one per joined meeting) is
// wired to it again, so a later join opens the meeting window again.
//
// The meeting side knows nothing of the join screen: whoever opens a meeting
// hands in how the join window comes back when it ends (SetShowJoinWindow).
#include <QString>
#include <functional>

#include "Common/BasePresenter.h"
#include "CommonUtil/SingleObject.h"
#include "MeetingInside/MeetingRoom/IMeetingRoomView.h"
#include "MeetingInside/MeetingRoom/MeetingRoomModel.h"

class IMeetingRoomPresenter : public BasePresenter<MeetingRoomModel, IMeetingRoomView> {
public:
    virtual bool DoMeeting() = 0;
};

class MeetingRoomPresenter : public IMeetingRoomPresenter, public commonutil::SingleObject<MeetingRoomPresenter> {
public:
    class ViewNotify : public IMeetingRoomView::Notify {
    public:
        explicit ViewNotify(MeetingRoomPresenter* p) : presenter(p) {}
        void OnUIComplete(bool allCompleted) override;
        void OnFullScreen(bool) override {}
        void OnMinimize() override {}
        void OnRestore() override {}
        void OnExit(bool closeMeeting) override;
        void OnBroadcastAudio(bool on) override;
        void OnBroadcastVideo(bool on) override;

        MeetingRoomPresenter* presenter;
    };

    // Brings the join window back once a meeting has ended; `reason` is shown
    // over it (kick, room close), empty after a leave of the user's own.
    using ShowJoinWindow = std::function<void(const QString& reason)>;

    MeetingRoomPresenter() : m_viewNotify(this) {}
    // Deletes the view and the model.
    ~MeetingRoomPresenter() override;

    // A new model for the meeting; an earlier model is released and deleted.
    bool InitModel(meetingcore::IMeetingApplication* meeting) override;
    // Makes the view on the first call; wires the current model to it once.
    // None when there is no model or it is wired already.
    IMeetingRoomView* InitView(HWND window) override;
    bool DoMeeting() override;
    void StartCompleted();
    // Leaves the meeting, closing it for everybody first when asked.
    void Exit(bool closeMeeting);
    void Destroy() override;
    // Replaces the way back to the join window, which the view takes when a
    // meeting ends (leave, kick, room close); none: nothing is shown.
    void SetShowJoinWindow(ShowJoinWindow show) { m_showJoinWindow = std::move(show); }

    MeetingRoomModel* Model() const { return m_model; }
    IMeetingRoomView* View() const { return m_view; }

private:
    void SetModelCallbacks();

    ViewNotify m_viewNotify;
    ShowJoinWindow m_showJoinWindow;
    MeetingRoomModel* m_wiredModel = nullptr;  // the model the view serves
};
