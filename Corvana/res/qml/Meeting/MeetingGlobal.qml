pragma Singleton
import QtQuick 2.6

// Opens and closes the meeting window and its leave confirmation.
Item {
    id: root

    // Read by the tile containers: no geometry animations while true.
    property bool fullScreenSwitching: false
    property var meetingWinObj: null
    property var confirm2ExitMeetingRoomWinObj: null
    // The last message box of the meeting; it outlives the meeting window.
    property var messageBoxObj: null

    function init() {
        console.log("----------meetingGlobal::init")
    }

    function showMeetingWin(show) {
        if (!show) {
            if (meetingWinObj)
                meetingWinObj.preClose()
            return
        }
        if (meetingWinObj) {
            meetingWinObj.raise()
            meetingWinObj.requestActivate()
            return
        }
        var component = Qt.createComponent("qrc:/res/qml/Meeting/VERazizudWin.qml")
        if (component.status !== Component.Ready) {
            console.log("MeetingGlobal: cannot create the meeting window", component.errorString())
            return
        }
        var win = component.createObject(null)
        if (!win)
            return
        win.signalRealClose.connect(function() { root.meetingWinObj = null })
        meetingWinObj = win
        win.visible = true
    }

    function createConfim2ExitMeetingRoomWin() {
        if (confirm2ExitMeetingRoomWinObj || !meetingWinObj)
            return
        var component = Qt.createComponent("qrc:/res/qml/Meeting/RVConfirm2ExitMeetingRoomWin.qml")
        if (component.status !== Component.Ready) {
            console.log("MeetingGlobal: cannot create the leave confirmation", component.errorString())
            return
        }
        var dlg = component.createObject(meetingWinObj)
        if (!dlg)
            return
        dlg.x = meetingWinObj.x + (meetingWinObj.width - dlg.width) / 2
        dlg.y = meetingWinObj.y + (meetingWinObj.height - dlg.height) / 2
        dlg.signalRealClose.connect(function() { root.confirm2ExitMeetingRoomWinObj = null })
        dlg.signalConfirm.connect(function() {
            if (!root.meetingWinObj)
                return
            O_MeetingRoomViewProxy.onClose()
            root.meetingWinObj.preClose()
        })
        confirm2ExitMeetingRoomWinObj = dlg
        dlg.preShow()
    }

    // Full screen is entered and left with the window's geometry changing
    // under the tiles; animating them then only smears.
    function beginFullScreenSwitch() {
        fullScreenSwitching = true
        switchTimer.restart()
    }

    Timer {
        id: switchTimer
        interval: 500
        onTriggered: root.fullScreenSwitching = false
    }

    Connections {
        target: typeof O_MeetingRoomViewProxy !== "undefined" ? O_MeetingRoomViewProxy : null
        ignoreUnknownSignals: true
        function onSignalShowUi(show) { root.showMeetingWin(show) }
    }
}
