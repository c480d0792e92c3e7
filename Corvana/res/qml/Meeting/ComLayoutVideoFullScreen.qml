import QtQuick 2.6
import Controls 1.0
import Meeting 1.0

// Key "comLayoutVideoFullScreen": one tile over the whole screen.
RVPage {
    id: root

    property var roomContent: null
    readonly property var meetingWin: roomContent ? roomContent.meetingWin : null
    readonly property bool isCurrent: roomContent !== null && roomContent.curKey === key

    // Back to the page before full screen.
    function back() {
        O_MeetingRoomViewProxy.roomLayout = O_MeetingRoomViewProxy.roomLayoutBeforFullScreen
        O_MeetingRoomViewProxy.roomLayoutBeforFullScreen = ""
    }

    function afterSwitchEnter() {
        MeetingGlobal.beginFullScreenSwitch()
        if (meetingWin)
            meetingWin.switchToFullScreen()
        root.forceActiveFocus()
    }
    function beforSwitchExit() {
        MeetingGlobal.beginFullScreenSwitch()
        if (meetingWin && meetingWin.windowMode === 3)
            meetingWin.restoreFromFullScreen()
        O_MeetingRoomViewProxy.fullScreenVideoInfo = null
        return true
    }

    key: "comLayoutVideoFullScreen"
    pageKey: "qrc:/res/qml/Meeting/ComLayoutVideoFullScreen.qml"
    focus: true
    Keys.onEscapePressed: {
        event.accepted = true
        root.back()
    }

    VideoRender {
        objectName: "fullScreenRender"
        anchors.fill: parent
        videoInfo: O_MeetingRoomViewProxy.fullScreenVideoInfo
        pause: root.meetingWin ? root.meetingWin.resizing : false
        needAdjustVideoRes: root.isCurrent
    }
    MouseArea {
        anchors.fill: parent
        onDoubleClicked: root.back()
    }

    Component.onDestruction: console.log(" ~~~~~~~~~~~~~~~comLayoutVideoFullScreen::onDestruction")
}
