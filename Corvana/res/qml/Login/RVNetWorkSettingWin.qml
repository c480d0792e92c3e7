import QtQuick 2.6
import QtQuick.Window 2.2
import QtQuick.Layouts 1.1
import Controls 1.0

RVWindowEx {
    id: root
    objectName: "netWorkSettingWin"

    width: 400
    height: 240
    minimumWidth: 400
    minimumHeight: 240
    title: "网络设置"
    modality: Qt.WindowModal
    enableStretch: false
    flags: Qt.Window | Qt.FramelessWindowHint
    titleBar: Component {
        RVNormalTitleBar {
            targetWin: root
            minVisible: false
            maxVisible: false
        }
    }
    content: Component {
        RVContent {
            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 16
                RVNormalCheckBox {
                    id: useServer
                    objectName: "useServerCheckBox"
                    text: "设置网络登录服务器地址"
                }
                Row {
                    spacing: 8
                    enabled: useServer.checked
                    RVNormalLabel { text: "服务器地址:"; anchors.verticalCenter: parent.verticalCenter }
                    RVNormalTextField { id: serverField; objectName: "serverField"; width: 120 }
                    RVNormalLabel { text: "端口:"; anchors.verticalCenter: parent.verticalCenter }
                    RVNormalTextField {
                        id: portField
                        objectName: "portField"
                        width: 80
                        validator: RegExpValidator { regExp: /\d+\b/ }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                spacing: 10
                RVNormalButton {
                    objectName: "okButton"
                    width: 100
                    height: 30
                    text: "确定"
                    bkColor: "#ec6c6c"
                    textColor: "white"
                    onClicked: {
                        if (useServer.checked)
                            O_LoginViewProxy.setStartServerInfo(serverField.text, parseInt(portField.text) || 0)
                        else
                            O_LoginViewProxy.setStartServerInfo("", 0)
                        root.close()
                    }
                }
                RVNormalButton {
                    objectName: "cancelButton"
                    width: 100
                    height: 30
                    text: "取消"
                    onClicked: root.close()
                }
            }
        }
    }
}
