#pragma once
// The meeting window as its presenter sees it.
#include "wbaselib/wintypes.h"

class IMeetingRoomView {
public:
    // Implemented by the presenter; called by the view on the GUI thread.
    class Notify {
    public:
        virtual ~Notify() = default;
        virtual void OnUIComplete(bool allCompleted) = 0;
        virtual void OnFullScreen(bool full) = 0;
        virtual void OnMinimize() = 0;
        virtual void OnRestore() = 0;
        // closeMeeting: close the room for everybody before leaving.
        virtual void OnExit(bool closeMeeting) = 0;
        virtual void OnBroadcastAudio(bool on) = 0;
        virtual void OnBroadcastVideo(bool on) = 0;
    };

    virtual ~IMeetingRoomView() = default;
    virtual bool initUI(HWND window) = 0;
    // Null detaches the presenter.
    virtual void setViewNotify(Notify* notify) = 0;
    virtual bool showUI(bool show) = 0;
    virtual bool loadFinished(bool finished) = 0;
};

// View messages (msg, w, l) to MeetingRoomViewProxy::onMessage.
enum MeetingRoomViewMessage {
    MRVM_UPDATE_ROOMINFO = 0,  // w 0, l 0
    MRVM_UPDATE_LAYOUT = 1,    // w 1: split layout of screen 0
    MRVM_START_APPSHARE = 2,   // w user
    MRVM_STOP_APPSHARE = 3,    // w user
    MRVM_OPEN_VIDEO = 4,       // w user, l channel
    MRVM_CLOSE_VIDEO = 5,      // w user, l channel
    MRVM_LOCAL_AUDIO = 6,      // w 1 on, 0 off
    MRVM_LOCAL_VIDEO = 7,      // w 1 on, 0 off; l channel
    MRVM_KICKED = 8,           // w the user who kicked
    MRVM_MEETING_CLOSED = 9,   // w 1 closed by the server, 0 session lost
};
