import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Global 1.0

CheckBox {
    id: root

    property int textFontSize: QmlGlobal.gFontSize
    property color textColor: "#333333"

    opacity: pressed ? QmlGlobal.gPressedOpacity : hovered ? QmlGlobal.gHoverOpacity : 1
    style: CheckBoxStyle {
        indicator: Rectangle {
            implicitWidth: 24
            implicitHeight: 24
            radius: 3
            border.width: 1
            border.color: control.hovered ? "#3d95f0" : "gray"
            Image {
                anchors.fill: parent
                anchors.margins: 4
                visible: control.checked
                source: "qrc:/res/qml/Image/Controls/checked.png"
            }
        }
        label: Text {
            text: control.text
            font.pixelSize: root.textFontSize
            font.family: QmlGlobal.gFontFamily
            color: root.textColor
        }
    }
}
