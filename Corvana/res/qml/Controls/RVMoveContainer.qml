import QtQuick 2.6

// Drags its target by the global cursor movement.
MouseArea {
    id: root

    property var control: parent
    property bool mask: false
    property string moveType: "xy"
    property var limiteRect: null
    property bool signalMode: false
    property point lastPos

    signal movePosition(real x, real y)

    onPressed: {
        var p = O_QmlGlobal.curCursorPos()
        lastPos = Qt.point(p.x, p.y)
    }
    onPositionChanged: {
        if (!pressed || mask || !control)
            return
        var p = O_QmlGlobal.curCursorPos()
        var nx = control.x + (moveType === "y" ? 0 : p.x - lastPos.x)
        var ny = control.y + (moveType === "x" ? 0 : p.y - lastPos.y)
        if (limiteRect) {
            nx = Math.max(limiteRect.x, Math.min(nx, limiteRect.x + limiteRect.width - control.width))
            ny = Math.max(limiteRect.y, Math.min(ny, limiteRect.y + limiteRect.height - control.height))
        }
        if (signalMode) {
            movePosition(nx, ny)
        } else {
            control.x = nx
            control.y = ny
        }
        lastPos = Qt.point(p.x, p.y)
    }
}
