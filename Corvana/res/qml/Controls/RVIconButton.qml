import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Global 1.0

Button {
    id: root

    property url source
    property int textLeftMargin: 0
    property int textHorizontalAlignment: Text.AlignLeft
    property int fontSize: QmlGlobal.gFontSize
    property bool fontBold: false
    property color textColor: "#333333"

    opacity: pressed ? QmlGlobal.gPressedOpacity : hovered ? QmlGlobal.gHoverOpacity : 1
    style: ButtonStyle {
        background: Image { source: root.source }
        label: Item {
            Text {
                anchors.fill: parent
                anchors.leftMargin: root.textLeftMargin
                text: root.text
                horizontalAlignment: root.textHorizontalAlignment
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: root.fontSize
                font.bold: root.fontBold
                font.family: QmlGlobal.gFontFamily
                color: root.textColor
                elide: Text.ElideRight
            }
        }
    }
}
