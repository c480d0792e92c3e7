import QtQuick 2.6
import Controls 1.0
import Meeting 1.0

// Microphone, camera and end meeting.
Rectangle {
    id: root

    readonly property int audioState: O_MeetingRoomViewProxy ? O_MeetingRoomViewProxy.audioState : 0
    readonly property int videoState: O_MeetingRoomViewProxy ? O_MeetingRoomViewProxy.videoState : 0
    readonly property string imgDir: "qrc:/res/qml/Image/MeetingRoom/"

    // The icon of a state; a disabled button shows the first one.
    function stateIcon(icons, state, enabled) {
        if (!enabled || state < 0 || state >= icons.length)
            return imgDir + icons[0]
        return imgDir + icons[state]
    }

    color: "#32374a"

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 0
        clip: true

        RVIconButtonBackground {
            id: mic
            objectName: "micButton"
            width: 60
            height: parent.height
            source: root.stateIcon(["tb_mic.png", "tb_micApplying.png", "tb_speaking9.png"], root.audioState, enabled)
            text: "麦克风"
            textTopMargin: 32
            textColor: "#c7d4e8"
            onClicked: O_MeetingRoomViewProxy.onMic()
        }
        RVIconButtonBackground {
            id: camera
            objectName: "cameraButton"
            width: 60
            height: parent.height
            source: root.stateIcon(["tb_video.png", "tb_videoApplying.png", "tb_videoOpen.png"], root.videoState, enabled)
            text: "摄像头"
            textTopMargin: 32
            textColor: "#c7d4e8"
            onClicked: O_MeetingRoomViewProxy.onCamera()
        }
        Item {
            width: parent.width - mic.width - camera.width - endMeeting.width
            height: parent.height
        }
        RVIconButtonBackground {
            id: endMeeting
            objectName: "endMeetingButton"
            width: 60
            height: parent.height
            source: root.imgDir + "tb_endMeeting.png"
            text: "结束会议"
            textTopMargin: 32
            textColor: "#c7d4e8"
            onClicked: MeetingGlobal.createConfim2ExitMeetingRoomWin()
        }
    }
}
