import QtQuick 2.6
import Controls 1.0
import Meeting 1.0

// Key "comLayoutVnc": the screen another participant shares.
RVPage {
    id: root

    property var roomContent: null

    key: "comLayoutVnc"
    pageKey: "qrc:/res/qml/Meeting/ComLayoutVnc.qml"

    VideoRender {
        objectName: "vncRender"
        anchors.fill: parent
        showTile: false
        videoInfo: O_VncData ? O_VncData.vncVideoInfo : null
        needAdjustVideoRes: false
    }
    MouseArea {
        anchors.fill: parent
        onDoubleClicked: {
            O_MeetingRoomViewProxy.roomLayoutBeforFullScreen = "comLayoutVnc"
            O_MeetingRoomViewProxy.fullScreenVideoInfo = O_VncData.vncVideoInfo
            O_MeetingRoomViewProxy.roomLayout = "comLayoutVideoFullScreen"
        }
    }

    Component.onDestruction: console.log(" ~~~~~~~~~~~~~~~comLayoutVnc::onDestruction")
}
