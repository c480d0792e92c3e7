import QtQuick 2.6

// One large tile above a centred row of thumbnails; tiles can be dragged.
Item {
    id: root

    property var win: null
    property var model: null
    property var moveFunc: null
    property Component tileComponent: null
    property int dragIndex: -1
    readonly property bool logDrops: true
    readonly property int aniDuration: 80
    readonly property int count: tiles.count
    readonly property int thumbW: count <= 1 ? 0 : Math.min(288, Math.floor(width / (count - 1)))
    readonly property int thumbH: count <= 1 ? 0 : Math.min(162, Math.floor(thumbW / 16) * 9)
    readonly property int dragW: thumbW
    readonly property int dragH: thumbH

    signal tileDoubleClicked(int row)

    function tileX(i) {
        if (i === 0) return 0
        return Math.floor((width - (count - 1) * thumbW) / 2) + (i - 1) * thumbW
    }
    function tileY(i) { return i === 0 ? 0 : height - thumbH }
    function tileW(i) { return i === 0 ? width : thumbW }
    function tileH(i) { return i === 0 ? height - thumbH : thumbH }

    Repeater {
        id: tiles
        model: root.model
        delegate: ComDragTile {
            container: root
            row: index
            rowData: model
        }
    }
}
