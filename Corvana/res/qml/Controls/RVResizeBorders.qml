import QtQuick 2.6

// The eight resize areas over a window's edge: corners and sides only when
// the window may be stretched, top and bottom also when asked for.
Item {
    id: root

    property var window: null
    property int size: window ? window.borderSize : 6

    // edge: which of left, top, right, bottom the area moves.
    function resizeBy(edges, dx, dy) {
        var win = window.targetWin
        if (!win || !window.enableStretch || window.windowMode !== 1)
            return
        if (edges.left) {
            var w = win.width - dx
            if (w < win.minimumWidth) { win.width = win.minimumWidth } else { win.width = w; win.x += dx }
        }
        if (edges.right)
            win.width = Math.max(win.minimumWidth, win.width + dx)
        if (edges.top) {
            var h = win.height - dy
            if (h < win.minimumHeight) { win.height = win.minimumHeight } else { win.height = h; win.y += dy }
        }
        if (edges.bottom)
            win.height = Math.max(win.minimumHeight, win.height + dy)
    }

    Component {
        id: area
        MouseArea {
            property var edges: ({})
            property point last
            hoverEnabled: true
            onPressed: {
                var p = O_QmlGlobal.curCursorPos()
                last = Qt.point(p.x, p.y)
                root.window.resizing = true
            }
            onReleased: root.window.resizing = false
            onPositionChanged: {
                if (!pressed)
                    return
                var p = O_QmlGlobal.curCursorPos()
                root.resizeBy(edges, p.x - last.x, p.y - last.y)
                last = Qt.point(p.x, p.y)
            }
        }
    }

    Loader { objectName: "resizeTopLeft"; active: root.window.borderVisible; sourceComponent: area; x: 0; y: 0; width: root.size; height: root.size
        onLoaded: { item.edges = { left: true, top: true }; item.cursorShape = Qt.SizeFDiagCursor } }
    Loader { objectName: "resizeTopRight"; active: root.window.borderVisible; sourceComponent: area; x: root.width - root.size; y: 0; width: root.size; height: root.size
        onLoaded: { item.edges = { right: true, top: true }; item.cursorShape = Qt.SizeBDiagCursor } }
    Loader { objectName: "resizeBottomLeft"; active: root.window.borderVisible; sourceComponent: area; x: 0; y: root.height - root.size; width: root.size; height: root.size
        onLoaded: { item.edges = { left: true, bottom: true }; item.cursorShape = Qt.SizeBDiagCursor } }
    Loader { objectName: "resizeBottomRight"; active: root.window.borderVisible; sourceComponent: area; x: root.width - root.size; y: root.height - root.size; width: root.size; height: root.size
        onLoaded: { item.edges = { right: true, bottom: true }; item.cursorShape = Qt.SizeFDiagCursor } }
    Loader { objectName: "resizeLeft"; active: root.window.borderVisible; sourceComponent: area; x: 0; y: root.size; width: root.size; height: root.height - 2 * root.size
        onLoaded: { item.edges = { left: true }; item.cursorShape = Qt.SizeHorCursor } }
    Loader { objectName: "resizeRight"; active: root.window.borderVisible; sourceComponent: area; x: root.width - root.size; y: root.size; width: root.size; height: root.height - 2 * root.size
        onLoaded: { item.edges = { right: true }; item.cursorShape = Qt.SizeHorCursor } }
    Loader { objectName: "resizeTop"; active: root.window.topBorderVisible || root.window.borderVisible; sourceComponent: area; x: root.size; y: 0; width: root.width - 2 * root.size; height: root.size
        onLoaded: { item.edges = { top: true }; item.cursorShape = Qt.SizeVerCursor } }
    Loader { objectName: "resizeBottom"; active: root.window.bottomBorderVisible || root.window.borderVisible; sourceComponent: area; x: root.size; y: root.height - root.size; width: root.width - 2 * root.size; height: root.size
        onLoaded: { item.edges = { bottom: true }; item.cursorShape = Qt.SizeVerCursor } }
}
