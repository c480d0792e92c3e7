import QtQuick 2.6
import Meeting 1.0

// One draggable tile of a tile container; the container places it.
// Needs from the container: tileX/tileY/tileW/tileH(i), dragW/dragH, dragIndex,
// aniDuration, win, moveFunc, tileComponent, logDrops, tileDoubleClicked(i).
MouseArea {
    id: root

    property var container: null
    property int row: -1
    property var rowData: null

    readonly property bool animate: !(container.win && container.win.resizing) && !MeetingGlobal.fullScreenSwitching

    objectName: "tile" + row
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    x: container.tileX(row)
    y: container.tileY(row)
    width: container.tileW(row)
    height: container.tileH(row)
    drag.target: content
    drag.threshold: 8

    Behavior on x { enabled: root.animate; NumberAnimation { duration: root.container.aniDuration } }
    Behavior on y { enabled: root.animate; NumberAnimation { duration: root.container.aniDuration } }
    Behavior on width { enabled: root.animate; NumberAnimation { duration: root.container.aniDuration } }
    Behavior on height { enabled: root.animate; NumberAnimation { duration: root.container.aniDuration } }

    onDoubleClicked: root.container.tileDoubleClicked(root.row)
    drag.onActiveChanged: root.container.dragIndex = drag.active ? root.row : -1

    Item {
        id: content
        objectName: "tileContent"

        property int dragRow: root.row

        width: root.width - 2
        height: root.height - 2
        anchors.horizontalCenter: root.horizontalCenter
        anchors.verticalCenter: root.verticalCenter
        opacity: root.container.dragIndex < 0 || root.container.dragIndex === root.row ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Drag.active: root.drag.active
        Drag.source: content
        Drag.hotSpot.x: 36
        Drag.hotSpot.y: 36

        Loader {
            id: loader
            anchors.fill: parent
            sourceComponent: root.container.tileComponent
        }
        Binding { target: loader.item; property: "modelData"; value: root.rowData; when: loader.item !== null }
        Binding { target: loader.item; property: "row"; value: root.row; when: loader.item !== null }
        Binding { target: loader.item; property: "delegateObj"; value: root; when: loader.item !== null }

        states: State {
            when: root.drag.active
            ParentChange { target: content; parent: root.container }
            AnchorChanges {
                target: content
                anchors.horizontalCenter: undefined
                anchors.verticalCenter: undefined
            }
            PropertyChanges { target: content; width: root.container.dragW; height: root.container.dragH }
        }
    }

    DropArea {
        anchors.fill: parent
        anchors.margins: 15
        onEntered: {
            if (root.container.logDrops) console.log("------------onEntered::index=" + root.row)
            if (drag.source && drag.source.dragRow !== undefined && root.container.moveFunc)
                root.container.moveFunc(drag.source.dragRow, root.row)
        }
        onDropped: if (root.container.logDrops) console.log("------------onDropped")
        onExited: if (root.container.logDrops) console.log("------------onExited")
    }
}
