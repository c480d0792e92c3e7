import QtQuick 2.6
import QtQuick.Window 2.2
import QtQuick.Layouts 1.1
import Controls 1.0
import Global 1.0

// Asks before leaving the meeting.
RVWindowEx {
    id: root
    objectName: "confirm2ExitWindow"

    signal signalConfirm()
    signal signalCancel()

    width: 460
    height: 220
    minimumWidth: 460
    minimumHeight: 220
    visible: false
    title: "Lumeo云会议"
    flags: Qt.SubWindow | Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint | Qt.WindowMinimizeButtonHint
    modality: Qt.WindowModal
    enableStretch: false
    enableShadow: false
    titleBar: Component {
        RVNormalTitleBar {
            targetWin: root
            minVisible: false
            maxVisible: false
        }
    }
    content: Component {
        RVContent {
            Item {
                anchors.fill: parent
                anchors.margins: 20

                Row {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -20
                    spacing: 10
                    Image {
                        width: 30
                        height: 30
                        source: "qrc:/res/qml/Image/Public/tips_icon_warning.png"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "退出会议室后其他人会继续会议，确认退出?"
                        font.pixelSize: 18
                        font.family: QmlGlobal.gFontFamily
                        color: QmlGlobal.gTextColor
                    }
                }
                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 30
                    spacing: 10
                    Item { Layout.fillWidth: true }
                    RVNormalButton {
                        objectName: "confirmButton"
                        Layout.preferredWidth: 100
                        Layout.preferredHeight: 30
                        text: "确定"
                        bkColor: "#ec6c6c"
                        bkBorderWidth: 1
                        bkRadius: 4
                        textColor: "white"
                        onClicked: {
                            root.signalConfirm()
                            root.preClose()
                        }
                    }
                    RVNormalButton {
                        objectName: "cancelButton"
                        Layout.preferredWidth: 100
                        Layout.preferredHeight: 30
                        text: "取消"
                        bkColor: "transparent"
                        bkBorderWidth: 1
                        bkRadius: 4
                        onClicked: {
                            root.signalCancel()
                            root.preClose()
                        }
                    }
                }
            }
        }
    }
}
