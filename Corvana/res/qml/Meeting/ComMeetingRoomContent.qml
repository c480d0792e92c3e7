import QtQuick 2.6
import Controls 1.0

// The page stack that follows the proxy's roomLayout, and the layout bar.
Item {
    id: root

    property var meetingWin: null
    // The key of the page shown.
    readonly property string curKey: pages.currentItem && pages.currentItem.key !== undefined ? pages.currentItem.key : ""
    readonly property string layoutKey: O_MeetingRoomViewProxy ? O_MeetingRoomViewProxy.roomLayout : "comLayoutWelcome"
    readonly property var pageFiles: ({
        "comLayoutWelcome": "ComLayoutWelcome.qml",
        "comLayoutFocus1": "ComLayoutFocus1.qml",
        "comLayoutAuto": "ComLayoutAuto.qml",
        "comLayoutVideoFullScreen": "ComLayoutVideoFullScreen.qml",
        "comLayoutVnc": "ComLayoutVnc.qml",
        "comLayoutVideo4": "ComLayoutVideo4.qml"
    })

    // The page URL of a layout key; empty for an unknown key.
    function keyToUrl(key) {
        var file = pageFiles[key]
        if (file === undefined)
            return ""
        if (key === "comLayoutAuto") layoutBar.selection = 0
        else if (key === "comLayoutFocus1") layoutBar.selection = 1
        return "qrc:/res/qml/Meeting/" + file
    }

    function switchTo(key) {
        var url = keyToUrl(key)
        if (url.length === 0)
            return
        var page = pages.switchPage(url)
        if (page)
            page.roomContent = root
    }

    onLayoutKeyChanged: {
        console.log("----------------curLayoutKey=" + layoutKey)
        switchTo(layoutKey)
    }

    Rectangle {
        anchors.fill: parent
        color: "#3f434d"
    }

    RVStackViewContainer {
        id: pages
        objectName: "layoutPages"
        anchors.fill: parent
    }

    ComVideoFocusLayoutBar {
        id: layoutBar
        objectName: "layoutBar"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 20
        visible: root.curKey === "comLayoutAuto" || root.curKey === "comLayoutFocus1"
        onSignalSelect: root.switchTo(key)
    }

    Component.onCompleted: {
        switchTo("comLayoutWelcome")
        if (layoutKey !== "comLayoutWelcome")
            switchTo(layoutKey)
    }
}
