#pragma once
// Thread messages and the notify targets through which components report events.
#include "wbaselib/wintypes.h"

struct WBASE_MSG {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The one callback type of mode 5, called on the component's thread.
typedef BOOL (*WBASE_NOTIFY_CALLBACK)(UINT nMsgID, WPARAM wParam, LPARAM lParam, RV_UINT dwReserved,
                                      RV_UINT dwUserData);

constexpr RV_UINT32 WBASE_NOTIFYMODE_NONE = 0;
constexpr RV_UINT32 WBASE_NOTIFYMODE_CALLBACK = 5;
// System V message queue: a message of type nMsgID whose body is wParam and lParam as two 64-bit words.
constexpr RV_UINT32 WBASE_NOTIFYMODE_MSGQUEUE = 6;

struct WBASE_NOTIFY {
    RV_UINT32 nNotifyMode = WBASE_NOTIFYMODE_NONE;
    RV_UINT32 nMsgID = 0;
    WBASE_NOTIFY_CALLBACK pCallback = nullptr;  // mode 5
    RV_UINT dwUserData = 0;                     // mode 5
    RV_INT32 nMsgQueueID = -1;                  // mode 6
};

// Delivers (nMsgID, w, l) to a notify target; FALSE when the target has no usable mode.
BOOL WBaseNotify(const WBASE_NOTIFY& notify, WPARAM wParam, LPARAM lParam);
