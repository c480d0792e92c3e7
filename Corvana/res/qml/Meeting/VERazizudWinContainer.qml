import QtQuick 2.6
import Controls 1.0
import MessageBox 1.0
import Meeting 1.0

// The meeting window's content: the layout area above the tool bar.
RVContent {
    id: root

    property var meetingWin: null

    color: "#3f434d"

    Column {
        anchors.fill: parent
        spacing: 0

        ComMeetingRoomContent {
            id: content
            objectName: "meetingContent"
            width: parent.width
            height: parent.height - toolBar.height
            meetingWin: root.meetingWin
        }
        ComMeetingRoomToolBar {
            id: toolBar
            objectName: "meetingToolBar"
            width: parent.width
            height: visible ? 60 : 0
            visible: !root.meetingWin || root.meetingWin.windowMode !== 3
        }
    }

    Connections {
        target: O_MeetingRoomViewProxy
        ignoreUnknownSignals: true
        // The box has no parent window: a kick or a room close shuts the
        // meeting window right after it, and the box must stay.
        function onSignalMessageBoxInformation(title, message) {
            MeetingGlobal.messageBoxObj = MessageBoxGlobal.messageBox(title, message, null)
        }
    }
}
