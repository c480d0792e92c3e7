import QtQuick 2.6
import Controls 1.0

// Key "comLayoutFocus1": the tiles of O_VideoListModel in the focus layout.
RVPage {
    id: root

    property var roomContent: null
    readonly property var meetingWin: roomContent ? roomContent.meetingWin : null
    readonly property bool isCurrent: roomContent !== null && roomContent.curKey === key

    // Full screen for the tile of a row that still exists.
    function showFullScreen(row) {
        var info = O_VideoListModel.getModelInfo(row)
        if (!info)
            return
        O_MeetingRoomViewProxy.fullScreenVideoInfo = info
        O_MeetingRoomViewProxy.roomLayoutBeforFullScreen = key
        O_MeetingRoomViewProxy.roomLayout = "comLayoutVideoFullScreen"
    }

    key: "comLayoutFocus1"
    pageKey: "qrc:/res/qml/Meeting/ComLayoutFocus1.qml"

    ComVideoFocus1Container {
        id: container
        objectName: "tileContainer"
        anchors.fill: parent
        win: root.meetingWin
        model: O_VideoListModel
        moveFunc: function(src, des) { O_VideoListModel.moveDirect(src, des) }
        tileComponent: Component {
            VideoTile {
                pause: root.meetingWin ? root.meetingWin.resizing : false
                needAdjustVideoRes: root.isCurrent
            }
        }
        onTileDoubleClicked: root.showFullScreen(row)
    }

}
