import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Global 1.0

Button {
    id: root

    property url source

    opacity: pressed ? QmlGlobal.gPressedOpacity : hovered ? QmlGlobal.gHoverOpacity : 1
    style: ButtonStyle {
        background: Image { source: root.source }
        label: Item {}
    }
}
