import QtQuick 2.6
import Global 1.0

// Logo, title and the minimise, maximise and close buttons; drags the window.
Item {
    id: root

    property bool minVisible: true
    property bool maxVisible: true
    property bool closeVisible: true
    property bool enableDoubleClicd: false
    property var targetWin: null
    // 0: close closes the window; 1: it only emits signalClose
    property int closeOpaType: 0

    signal signalClose()

    RVMoveContainer {
        anchors.fill: parent
        control: root.targetWin
        mask: !root.targetWin || root.targetWin.windowMode !== 1 || !root.targetWin.enableDrag
        onDoubleClicked: {
            if (!root.enableDoubleClicd || !root.targetWin)
                return
            if (root.targetWin.windowMode === 2) root.targetWin.restoreFromMaxScreen()
            else root.targetWin.switchToMaxScreen()
        }
    }

    Image {
        id: logo
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/res/qml/Image/TitleBar/titlebar_logo.png"
    }
    Text {
        objectName: "titleText"
        anchors.left: logo.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.targetWin ? root.targetWin.title : ""
        color: "white"
        font.family: QmlGlobal.gFontFamily
        font.pixelSize: 14
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        RVMultipleImageButton {
            objectName: "minButton"
            visible: root.minVisible
            source: "qrc:/res/qml/Image/TitleBar/min.png"
            onClicked: if (root.targetWin) root.targetWin.showMinimized()
        }
        RVMultipleImageButton {
            objectName: "maxButton"
            visible: root.maxVisible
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
            visible: root.closeVisible
            source: "qrc:/res/qml/Image/TitleBar/close.png"
            onClicked: {
                if (root.closeOpaType === 1) root.signalClose()
                else if (root.targetWin) root.targetWin.close()
            }
        }
    }
}
