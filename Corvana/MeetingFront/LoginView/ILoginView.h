#pragma once
// The join window as its presenter sees it.
#include <string>

#include "wbaselib/wintypes.h"

class ILoginView {
public:
    // Implemented by the presenter; called by the view on the GUI thread.
    class Notify {
    public:
        virtual ~Notify() = default;
        virtual void OnClose() = 0;
        virtual bool OnLogin(const char* name, const char* password) = 0;
        virtual void OnCancelLogin() = 0;
        // False: the join was refused at once; the presenter has sent the
        // reason as a failure message.
        virtual bool OnStartup(VeRazizud::RV_UINT32 room, const char* password, const char* nick, bool openCamera) = 0;
        virtual void OnCancelStartup() = 0;
        virtual bool OnSetStartupServerInfo(const std::string& server, VeRazizud::RV_UINT32 port) = 0;
    };

    virtual ~ILoginView() = default;
    virtual void setViewNotify(Notify* notify) = 0;
    virtual bool initUI(HWND window) = 0;
    // Shows the join window; the same one each time, never a second one.
    virtual void showUI() = 0;
    // A message box with `text` (UTF-8) over the join window, its child.
    virtual void showNotice(const std::string& text) = 0;
};

// w of view message 0: the kind of a join failure.
enum StartupMeetingResult {
    STARTUP_CONNECT_SERVER_FAIL = 0,
    STARTUP_VERIFY_USER_FAIL = 1,
    STARTUP_VERIFY_ROOM_FAIL = 2,
    STARTUP_CONNECT_MEETING_FAIL = 3,
    STARTUP_LOGIN_ROOM_FAIL = 4,
    // Refused before anything was sent; l is a StartupRefusal.
    STARTUP_REFUSED = 5,
};

// Why a join was refused at once.
enum StartupRefusal {
    SR_INVALID_ROOM = 1,      // room number 0 or beyond 32 bits
    SR_NO_JOIN_SEQUENCE = 2,  // the meeting has no join sequence
    SR_BUSY = 3,              // a join is running
    SR_ENGINE = 4,            // the engine did not accept the parameters
};

// View messages to LoginViewProxy::onMessage.
enum LoginViewMessage {
    LVM_STARTUP_FAIL = 0,
    LVM_STARTUP_STATE = 1,
    LVM_STARTUP_COMPLETED = 2,
};
