import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Global 1.0

TextField {
    id: root

    property int textFontSize: QmlGlobal.gFontSize
    property color bkColor: "transparent"
    property int borderWidth: 1
    property real bkRadius: 3

    font.family: QmlGlobal.gFontFamily
    font.pixelSize: textFontSize
    style: TextFieldStyle {
        textColor: "#333333"
        selectionColor: QmlGlobal.gActiveColor
        selectedTextColor: "#eee"
        background: Rectangle {
            color: root.bkColor
            radius: root.bkRadius
            border.width: root.borderWidth
            border.color: !root.enabled ? "#ff9999" : root.activeFocus ? QmlGlobal.gActiveColor : "#c2c2c2"
        }
    }
}
