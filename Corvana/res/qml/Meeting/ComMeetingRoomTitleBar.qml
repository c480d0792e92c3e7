import QtQuick 2.6
import QtQuick.Layouts 1.1
import Controls 1.0
import Global 1.0

// Logo, room title, minimise, maximise/restore and close.
Rectangle {
    id: root

    property var targetWin: null
    // 0: close closes the window; 1: it only emits signalClose
    property int closeOpaType: 0

    signal signalClose()

    color: "transparent"

    RVMoveContainer {
        anchors.fill: parent
        control: root.targetWin
        mask: !root.targetWin || root.targetWin.windowMode !== 1
        onDoubleClicked: {
            if (!root.targetWin)
                return
            if (root.targetWin.windowMode === 1) root.targetWin.switchToMaxScreen()
            else if (root.targetWin.windowMode === 2) root.targetWin.restoreFromMaxScreen()
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 0

        Image {
            Layout.alignment: Qt.AlignVCenter
            source: "qrc:/res/qml/Image/TitleBar/titlebar_logo.png"
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "roomTitleText"
            Layout.alignment: Qt.AlignVCenter
            text: root.targetWin ? root.targetWin.title : ""
            color: "white"
            font.family: QmlGlobal.gFontFamily
            font.pixelSize: QmlGlobal.gFontSize
        }
        Item { Layout.fillWidth: true }
        RVMultipleImageButton {
            objectName: "minButton"
            Layout.alignment: Qt.AlignVCenter
            source: "qrc:/res/qml/Image/TitleBar/min.png"
            onClicked: if (root.targetWin) root.targetWin.showMinimized()
        }
        RVMultipleImageButton {
            objectName: "maxButton"
            Layout.alignment: Qt.AlignVCenter
            source: root.targetWin && root.targetWin.windowMode === 2 ? "qrc:/res/qml/Image/TitleBar/restore.png"
                                                                      : "qrc:/res/qml/Image/TitleBar/max.png"
            onClicked: {
                if (!root.targetWin) return
                if (root.targetWin.windowMode === 1) root.targetWin.switchToMaxScreen()
                else if (root.targetWin.windowMode === 2) root.targetWin.restoreFromMaxScreen()
            }
        }
        RVMultipleImageButton {
            objectName: "closeButton"
            Layout.alignment: Qt.AlignVCenter
            source: "qrc:/res/qml/Image/TitleBar/close.png"
            onClicked: {
                if (root.closeOpaType === 1) root.signalClose()
                else if (root.targetWin) root.targetWin.close()
            }
        }
    }
}
