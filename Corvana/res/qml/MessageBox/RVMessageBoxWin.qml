import QtQuick 2.6
import QtQuick.Window 2.2
import Controls 1.0
import Global 1.0

RVWindowEx {
    id: root
    objectName: "messageBox"

    property string msgTitle: "Lumeo云会议"
    property string message: ""

    signal messageBoxClose()

    function rvMessageBoxClose() {
        messageBoxClose()
        preClose()
    }

    width: 400
    height: 220
    minimumWidth: 400
    minimumHeight: 220
    title: msgTitle
    flags: Qt.SubWindow | Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint | Qt.WindowMinimizeButtonHint
    modality: Qt.WindowModal
    enableStretch: false
    titleBar: Component {
        RVNormalTitleBar {
            targetWin: root
            minVisible: false
            maxVisible: false
        }
    }
    content: Component {
        RVContent {
            id: box
            focus: true
            Keys.onReturnPressed: root.rvMessageBoxClose()
            Keys.onEnterPressed: root.rvMessageBoxClose()
            Text {
                objectName: "messageText"
                anchors.fill: parent
                anchors.margins: 20
                anchors.bottomMargin: 60
                text: root.message
                font.pixelSize: 20
                font.family: QmlGlobal.gFontFamily
                color: "#333333"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            RVNormalButton {
                objectName: "messageBoxCloseButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: 120
                height: 30
                text: "关闭"
                bkColor: "transparent"
                bkBorderWidth: 1
                onClicked: root.rvMessageBoxClose()
            }
            Component.onCompleted: box.forceActiveFocus()
        }
    }
}
