import QtQuick 2.6
import Meeting 1.0

// One tile of the grid or focus page: the picture of its row.
Rectangle {
    id: root

    property var modelData: null
    property int row: -1
    property var delegateObj: null
    property bool pause: false
    property bool needAdjustVideoRes: false

    color: "transparent"
    clip: true

    VideoRender {
        anchors.fill: parent
        videoInfo: root.modelData
        pause: root.pause
        needAdjustVideoRes: root.needAdjustVideoRes
    }
}
