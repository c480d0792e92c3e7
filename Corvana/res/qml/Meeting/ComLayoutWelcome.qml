import QtQuick 2.6
import Controls 1.0
import Global 1.0

// Nobody shares anything yet.
RVPage {
    id: root

    property var roomContent: null

    key: "comLayoutWelcome"
    pageKey: "qrc:/res/qml/Meeting/ComLayoutWelcome.qml"

    Column {
        anchors.centerIn: parent
        spacing: 22
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/res/qml/Image/MeetingRoom/video_noVideo.png"
        }
        Text {
            objectName: "welcomeTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "欢迎使用Lumeo"
            font.pixelSize: 26
            font.family: QmlGlobal.gFontFamily
            color: "#bdc7da"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "会议暂时无人进行共享，请耐心等候。"
            font.pixelSize: 18
            font.family: QmlGlobal.gFontFamily
            color: "#767a82"
        }
    }

    Component.onDestruction: console.log(" ~~~~~~~~~~~~~~~comLayoutWelcome::onDestruction")
}
