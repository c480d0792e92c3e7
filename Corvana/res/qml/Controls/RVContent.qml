import QtQuick 2.6
import Global 1.0

// The content root of every window.
Rectangle {
    color: QmlGlobal.gBkColor
}
