import QtQuick 2.6
import Controls 1.0
import MessageBox 1.0

Item {
    id: root

    property var loginWin: null

    Connections {
        target: O_LoginViewProxy
        onSignalMessageBoxInformation: MessageBoxGlobal.messageBox(title, message, root.loginWin)
        onSignalStartupSucc: if (root.loginWin) root.loginWin.close()
    }

    Image {
        anchors.fill: parent
        source: "qrc:/res/qml/Image/Login/login_bg.png"
    }
    Item {
        id: leftColumn
        width: 260
        height: parent.height
    }
    Item {
        anchors.left: leftColumn.right
        anchors.right: parent.right
        height: parent.height
        RVLoginTitleBar {
            id: titleBar
            width: parent.width
            height: 40
            loginWin: root.loginWin
        }
        RVStackViewContainer {
            objectName: "loginPages"
            anchors.top: titleBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            initPageKey: "qrc:/res/qml/Login/RVJoinMeeting.qml"
        }
    }
}
