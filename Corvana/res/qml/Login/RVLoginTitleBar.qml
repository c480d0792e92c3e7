import QtQuick 2.6
import Controls 1.0

Item {
    id: root

    property var loginWin: null

    function openPopup() {
        var component = Qt.createComponent("qrc:/res/qml/Login/LoginMorePopupWin.qml")
        if (component.status !== Component.Ready) {
            console.log("RVLoginTitleBar: cannot create the menu", component.errorString())
            return
        }
        var popup = component.createObject(null)
        if (!popup)
            return
        // Placed after creation: a window centres itself when it is complete,
        // which would undo a position given to createObject.
        var pos = menuButton.mapToItem(null, 0, menuButton.height)
        popup.x = root.loginWin.x + pos.x
        popup.y = root.loginWin.y + pos.y
        popup.signalOpenNetWorkSetting.connect(openNetWorkSetting)
        popup.visible = true
    }

    function openNetWorkSetting() {
        var component = Qt.createComponent("qrc:/res/qml/Login/RVNetWorkSettingWin.qml")
        if (component.status !== Component.Ready) {
            console.log("RVLoginTitleBar: cannot create the network settings", component.errorString())
            return
        }
        var win = component.createObject(root.loginWin, { transientParent: root.loginWin })
        if (!win)
            return
        win.x = root.loginWin.x + (root.loginWin.width - win.width) / 2
        win.y = root.loginWin.y + (root.loginWin.height - win.height) / 2
        win.visible = true
    }

    RVMoveContainer {
        anchors.fill: parent
        control: root.loginWin
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        RVImageButton {
            id: menuButton
            objectName: "menuButton"
            width: 30
            height: 30
            source: pressed ? "qrc:/res/qml/Image/TitleBar/login_tit_menu_press.png"
                            : hovered ? "qrc:/res/qml/Image/TitleBar/login_tit_menu_hot.png"
                                      : "qrc:/res/qml/Image/TitleBar/login_tit_menu.png"
            onClicked: root.openPopup()
        }
        RVMultipleImageButton {
            objectName: "loginMinButton"
            source: "qrc:/res/qml/Image/TitleBar/min.png"
            onClicked: if (root.loginWin) root.loginWin.showMinimized()
        }
        RVMultipleImageButton {
            objectName: "loginCloseButton"
            source: "qrc:/res/qml/Image/TitleBar/close.png"
            onClicked: if (root.loginWin) root.loginWin.close()
        }
    }
}
