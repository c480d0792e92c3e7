import QtQuick 2.6
import Global 1.0

// Tiles in an equal grid; a tile dragged onto another moves there.
Item {
    id: root

    property var win: null
    property var model: null
    property var moveFunc: null
    property Component tileComponent: null
    property int dragIndex: -1
    readonly property bool logDrops: false
    readonly property int aniDuration: QmlGlobal.gAniDuration
    readonly property int count: tiles.count
    readonly property var grid: gridOf(count)
    readonly property int cellW: Math.floor(width / grid[0])
    readonly property int cellH: Math.floor(height / grid[1])
    readonly property int dragW: cellW
    readonly property int dragH: cellH

    signal tileDoubleClicked(int row)

    // [columns, rows] for n tiles.
    function gridOf(n) {
        if (n <= 1) return [1, 1]
        if (n === 2) return [2, 1]
        if (n <= 4) return [2, 2]
        if (n <= 6) return [3, 2]
        if (n <= 9) return [3, 3]
        if (n <= 12) return [4, 3]
        if (n <= 16) return [4, 4]
        if (n <= 20) return [5, 4]
        if (n <= 25) return [5, 5]
        if (n <= 30) return [6, 5]
        return [6, 6]
    }
    function tileX(i) {
        var cols = grid[0]
        var column = i % cols
        var rest = count % cols
        var lastRow = Math.floor((count - 1) / cols)
        if (rest !== 0 && Math.floor(i / cols) === lastRow)
            return Math.floor((width - rest * cellW) / 2) + column * cellW
        return column * cellW
    }
    function tileY(i) { return Math.floor(i / grid[0]) * cellH }
    function tileW(i) { return cellW }
    function tileH(i) { return cellH }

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
