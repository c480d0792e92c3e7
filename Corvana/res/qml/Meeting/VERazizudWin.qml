import QtQuick 2.6
import QtQuick.Window 2.2
import Controls 1.0
import Meeting 1.0

// The meeting window: a close request raises the leave confirmation.
RVWindowEx {
    id: root
    objectName: "meetingWindow"

    width: 1280
    height: 720
    minimumWidth: 1280
    minimumHeight: 720
    title: O_MeetingRoomViewProxy ? O_MeetingRoomViewProxy.roomTitle : ""
    flags: Qt.Window | Qt.FramelessWindowHint
    enableShadow: false
    visible: true
    interceptCloseEvent: true
    titleBar: Component {
        ComMeetingRoomTitleBar {
            targetWin: root
            closeOpaType: 1
            onSignalClose: MeetingGlobal.createConfim2ExitMeetingRoomWin()
        }
    }
    content: Component {
        VERazizudWinContainer { meetingWin: root }
    }

    onSignalInterceptClose: MeetingGlobal.createConfim2ExitMeetingRoomWin()
}
