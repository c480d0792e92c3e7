import QtQuick 2.6
import QtQuick.Window 2.2
import Global 1.0

// A frameless window drawn by the program: shadow, title bar, content and resize borders.
Window {
    id: root

    property Component titleBar: defaultTitleBar
    property int titleBarHeight: 40
    property color titleBarBackgroundColor: QmlGlobal.gTitleBarColor
    property Component content: null
    property alias titleBarObj: titleBarLoader.item
    property alias contentObj: contentLoader.item
    property bool enableShadow: true
    property int shadowSize: 6
    property color shadowColor: "#60000000"
    // 1 normal, 2 maximised, 3 full screen
    property int windowMode: 1
    property bool enableDrag: true
    property bool enableStretch: true
    property bool resizing: false
    property int borderSize: shadowSize
    property bool borderVisible: enableStretch
    property var targetWin: enableStretch ? root : null
    property bool topBorderVisible: true
    property bool bottomBorderVisible: true
    property int lastWindowMode: 1

    signal beforShowFullScreen()

    function dpi(v) { return v }
    function rDpi(v) { return v }

    function switchToMaxScreen() {
        showMaximized()
        windowMode = 2
    }
    function restoreFromMaxScreen() {
        windowMode = 1
        showNormal()
    }
    function switchToFullScreen() {
        lastWindowMode = windowMode
        beforShowFullScreen()
        showFullScreen()
        enableDrag = false
        windowMode = 3
        frame.forceActiveFocus()
    }
    function restoreFromFullScreen() {
        if (lastWindowMode === 1) {
            showNormal()
            enableDrag = true
            windowMode = 1
        } else if (lastWindowMode === 2) {
            switchToMaxScreen()
        }
    }

    color: enableShadow ? "transparent" : "white"

    Component {
        id: defaultTitleBar
        RVNormalTitleBar { targetWin: root }
    }

    BorderImage {
        objectName: "windowShadow"
        anchors.fill: parent
        visible: root.enableShadow
        source: "qrc:/res/qml/Image/Controls/shadow.png"
        border { left: 10; top: 10; right: 10; bottom: 10 }
    }

    FocusScope {
        id: frame
        objectName: "windowFrame"
        anchors.fill: parent
        anchors.margins: (root.enableShadow && root.windowMode === 1) ? root.shadowSize : 0
        focus: true
        Keys.onEscapePressed: if (root.windowMode === 3) root.restoreFromFullScreen()

        Column {
            anchors.fill: parent
            Rectangle {
                id: titleArea
                objectName: "titleBarArea"
                width: parent.width
                height: visible ? root.titleBarHeight : 0
                visible: root.windowMode !== 3 && root.titleBar !== null
                color: root.titleBarBackgroundColor
                Loader {
                    id: titleBarLoader
                    anchors.fill: parent
                    sourceComponent: root.titleBar
                }
            }
            Loader {
                id: contentLoader
                objectName: "contentLoader"
                width: parent.width
                height: parent.height - titleArea.height
                focus: true
                sourceComponent: root.content
            }
        }
    }

    RVResizeBorders {
        anchors.fill: parent
        window: root
    }

    Component.onCompleted: {
        x = (Screen.width - width) / 2
        y = (Screen.height - height) / 2
    }
}
