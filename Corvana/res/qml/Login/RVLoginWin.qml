import QtQuick 2.6
import QtQuick.Window 2.2
import Controls 1.0
import Global 1.0

// The join window.
RVWindow {
    id: root
    objectName: "loginWindow"

    width: 640
    height: 370
    minimumWidth: 640
    minimumHeight: 370
    title: "Lumeo云会议"
    enableStretch: false
    enableShadow: false
    flags: Qt.Window | Qt.FramelessWindowHint
    titleBar: null
    visible: true
    content: Component {
        RVLoginContainer { loginWin: root }
    }

    Component.onCompleted: QmlGlobal.qmlGlobalInit()
}
