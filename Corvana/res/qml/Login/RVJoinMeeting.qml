import QtQuick 2.6
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Controls 1.0
import Global 1.0

// The join page: room number, password, nickname and the join button.
RVPage {
    id: root
    objectName: "joinMeetingPage"

    readonly property bool canJoin: roomField.text.length > 0 && nickField.text.length > 0

    function join() {
        if (!canJoin)
            return
        O_LoginViewProxy.onLogin({ "roomId": roomField.text, "roomPwd": pwdField.text,
                                   "nickName": nickField.text, "openCamera": cameraBox.checked })
        joinButton.forceActiveFocus()
    }

    function afterSwitchEnter() {
        roomField.forceActiveFocus()
    }

    focus: true
    Keys.onReturnPressed: join()
    Keys.onEnterPressed: join()

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "加入会议"
            font.pixelSize: 22
            font.family: QmlGlobal.gFontFamily
            color: "#333333"
        }

        Image {
            width: 240
            height: 44
            source: roomField.activeFocus ? "qrc:/res/qml/Image/Login/login_input_code_focus.png"
                                          : "qrc:/res/qml/Image/Login/login_input_code.png"
            RVNormalTextField {
                id: roomField
                objectName: "roomField"
                anchors.fill: parent
                anchors { leftMargin: 40; topMargin: 2; rightMargin: 2; bottomMargin: 2 }
                borderWidth: 0
                textFontSize: 18
                validator: RegExpValidator { regExp: /\d{0,12}\b/ }
                text: O_LoginViewProxy.roomId
                Keys.onReturnPressed: root.join()
                Keys.onEnterPressed: root.join()
            }
        }

        Image {
            width: 240
            height: 44
            source: pwdField.activeFocus ? "qrc:/res/qml/Image/Login/login_input_psw_focus.png"
                                         : "qrc:/res/qml/Image/Login/login_input_psw.png"
            RVNormalTextField {
                id: pwdField
                objectName: "pwdField"
                anchors.fill: parent
                anchors { leftMargin: 40; topMargin: 2; rightMargin: 2; bottomMargin: 2 }
                borderWidth: 0
                textFontSize: 18
                echoMode: TextInput.Password
                text: O_LoginViewProxy.roomPwd
                Keys.onReturnPressed: root.join()
                Keys.onEnterPressed: root.join()
            }
        }

        Image {
            width: 240
            height: 44
            source: nickField.activeFocus ? "qrc:/res/qml/Image/Login/login_input_nickname_focus.png"
                                          : "qrc:/res/qml/Image/Login/login_input_nickname.png"
            RVNormalTextField {
                id: nickField
                objectName: "nickField"
                anchors.fill: parent
                anchors { leftMargin: 40; topMargin: 2; rightMargin: 2; bottomMargin: 2 }
                borderWidth: 0
                textFontSize: 18
                text: O_LoginViewProxy.nickName
                Keys.onReturnPressed: root.join()
                Keys.onEnterPressed: root.join()
            }
        }

        Button {
            id: joinButton
            objectName: "joinButton"
            width: 240
            height: 44
            enabled: !O_LoginViewProxy.logining && root.canJoin
            opacity: enabled ? 1 : QmlGlobal.gDisableOpacity
            Keys.onReturnPressed: root.join()
            Keys.onEnterPressed: root.join()
            onClicked: root.join()
            style: ButtonStyle {
                background: Rectangle {
                    color: QmlGlobal.gActiveColor
                    radius: 6
                }
                label: Text {
                    text: "加入会议"
                    font.pixelSize: 20
                    font.family: QmlGlobal.gFontFamily
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            RVBusyIndicator {
                objectName: "joinBusy"
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                running: O_LoginViewProxy.logining
                visible: running
            }
        }

        RVNormalCheckBox {
            id: cameraBox
            objectName: "openCameraBox"
            text: "入会打开我的摄像头"
            visible: false
        }
    }
}
