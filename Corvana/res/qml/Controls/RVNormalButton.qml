import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Global 1.0

Button {
    id: root

    property color bkColor: "DarkGray"
    property real bkRadius: 3
    property int bkBorderWidth: 0
    property color bkBorderColor: "lightGray"
    property int textFontSize: QmlGlobal.gFontSize
    property color textColor: "#333333"

    opacity: !enabled ? QmlGlobal.gDisableOpacity : pressed ? QmlGlobal.gPressedOpacity
                                                  : hovered ? QmlGlobal.gHoverOpacity : 1
    style: ButtonStyle {
        background: Rectangle {
            color: root.bkColor
            radius: root.bkRadius
            border.width: root.bkBorderWidth
            border.color: root.bkBorderColor
        }
        label: Text {
            text: root.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: root.textFontSize
            font.family: QmlGlobal.gFontFamily
            color: root.textColor
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
        }
    }
}
