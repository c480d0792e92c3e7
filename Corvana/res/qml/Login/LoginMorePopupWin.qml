import QtQuick 2.6
import QtQuick.Window 2.2
import Controls 1.0

RVWindowEx {
    id: root
    objectName: "loginMorePopup"

    signal signalOpenNetWorkSetting()

    width: 120
    height: 40
    enableShadow: false
    enableStretch: false
    titleBar: null
    flags: Qt.SubWindow | Qt.WindowStaysOnTopHint | Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint
    content: Component {
        RVNormalButton {
            objectName: "netWorkSettingButton"
            text: "网络设置"
            bkColor: "white"
            onClicked: {
                root.signalOpenNetWorkSetting()
                root.close()
            }
        }
    }

    onActiveChanged: if (!active && focusTimer.done) root.close()

    Timer {
        id: focusTimer
        property bool done: false
        interval: 10
        running: true
        onTriggered: {
            done = true
            root.requestActivate()
            root.contentObj.forceActiveFocus()
        }
    }
    Component.onCompleted: {}
}
