import QtQuick 2.6
import Global 1.0

Image {
    id: root

    property string text: ""
    property int textTopMargin: 0
    property color textColor: "#333333"

    signal clicked()

    opacity: !enabled ? QmlGlobal.gDisableOpacity : mouse.pressed ? QmlGlobal.gPressedOpacity
                                                  : mouse.containsMouse ? QmlGlobal.gHoverOpacity : 1
    Text {
        anchors.fill: parent
        anchors.topMargin: root.textTopMargin
        text: root.text
        font.pixelSize: 14
        font.family: QmlGlobal.gFontFamily
        color: root.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
