import QtQuick 2.6
import Controls 1.0

// Key "comLayoutVideo4": a test page of four placeholder tiles.
RVPage {
    id: root

    property var roomContent: null
    readonly property var meetingWin: roomContent ? roomContent.meetingWin : null
    readonly property bool isCurrent: roomContent !== null && roomContent.curKey === key

    function showFullScreen(row) {
        var info = O_VideoListModel.getModelInfo(row)
        if (!info)
            return
        O_MeetingRoomViewProxy.fullScreenVideoInfo = info
        O_MeetingRoomViewProxy.roomLayoutBeforFullScreen = key
        O_MeetingRoomViewProxy.roomLayout = "comLayoutVideoFullScreen"
    }

    key: "comLayoutVideo4"
    pageKey: "qrc:/res/qml/Meeting/ComLayoutVideo4.qml"

    ListModel {
        id: placeholders
        ListElement { name: "1" }
        ListElement { name: "2" }
        ListElement { name: "3" }
        ListElement { name: "4" }
    }

    ComDragContainer {
        anchors.fill: parent
        win: root.meetingWin
        model: placeholders
        moveFunc: function(src, des) { placeholders.move(src, des, 1) }
        tileComponent: Component {
            VideoTile {
                id: tile
                pause: root.meetingWin ? root.meetingWin.resizing : false
                needAdjustVideoRes: root.isCurrent
                // The placeholder row shows the tile list's row of the same number.
                onRowChanged: tile.modelData = O_VideoListModel.getModelInfo(row)
            }
        }
        onTileDoubleClicked: root.showFullScreen(row)
    }
}
