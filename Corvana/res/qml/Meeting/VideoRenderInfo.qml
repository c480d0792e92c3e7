import QtQuick 2.6
import QtQuick.Controls 1.4
import Global 1.0

// The name and resolution badge of a tile.
Rectangle {
    id: root

    property var videoInfo: null
    property var provider: null
    property bool showResolution: true
    // The widest a label may be: the rectangle it lies on minus the margins.
    property real maxTextWidth: 200

    color: "#80999999"
    clip: true
    radius: 3
    width: labels.width + 6
    height: labels.height + 6

    Column {
        id: labels
        anchors.centerIn: parent
        Label {
            objectName: "userNameLabel"
            width: Math.max(0, Math.min(implicitWidth, root.maxTextWidth))
            text: root.videoInfo && root.videoInfo.userName !== undefined ? root.videoInfo.userName : ""
            color: "white"
            font.family: QmlGlobal.gFontFamily
            font.pixelSize: QmlGlobal.gFontSize
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            objectName: "resolutionLabel"
            visible: root.showResolution
            width: Math.max(0, Math.min(implicitWidth, root.maxTextWidth))
            text: root.provider ? root.provider.resWidth + " * " + root.provider.resHeight : ""
            color: "white"
            font.family: QmlGlobal.gFontFamily
            font.pixelSize: QmlGlobal.gFontSize
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
