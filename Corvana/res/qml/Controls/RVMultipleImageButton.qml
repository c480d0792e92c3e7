import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// One frame of a horizontal sprite of four: normal, hovered, pressed, disabled.
Button {
    id: root

    property url source
    property int oneImgWidth: 30
    readonly property int frame: !enabled ? 3 : pressed ? 2 : hovered ? 1 : 0

    width: oneImgWidth
    height: oneImgWidth
    style: ButtonStyle {
        background: Item {
            implicitWidth: root.oneImgWidth
            implicitHeight: root.oneImgWidth
            clip: true
            Image {
                x: -root.frame * root.oneImgWidth
                source: root.source
            }
        }
        label: Item {}
    }
}
