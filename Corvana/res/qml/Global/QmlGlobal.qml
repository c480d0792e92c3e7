pragma Singleton
import QtQuick 2.6
import MessageBox 1.0
import Meeting 1.0
import "Global.js" as GlobalJs

// The style of every window: colours, sizes and fonts.
QtObject {
    id: root

    property color gBkColor: "#ffffff"
    property string gFontFamily: "Ubuntu"
    property int gFontSize: 16
    property color gTextColor: "Black"
    property int gDropShadowSize: 6
    property bool gAniSwitch: false
    property int gAniDuration: 180
    property int gEasingType: Easing.OutCubic
    property color gTextHightLightColor: "#00a0e9"
    property bool gMouseMove: false
    property color iconFlashColor: "#ff9900"
    property real gHoverOpacity: 0.8
    property real gPressedOpacity: 0.6
    property real gDisableOpacity: 0.3
    property color gSeparatorColorNor: "#D2DDEC"
    property color gSeparatorColorActive: "#2F7DFE"
    property color gActiveColor: "#3d95f0"
    property color gTitleBarColor: "#32374a"
    // true: 24-hour clock
    property bool gTimeMode: true

    function qmlGlobalInit() {
        console.log("----------------qmlGlobalInit")
        MessageBoxGlobal.init()
        MeetingGlobal.init()
    }

    function checkCurFamily() {
        var candidates = Qt.platform.os === "windows" ? ["Microsoft YaHei", "微软雅黑", "Microsoft YaHei UI"]
                                                      : ["Ubuntu"]
        var families = Qt.fontFamilies()
        for (var i = 0; i < candidates.length; ++i) {
            if (families.indexOf(candidates[i]) >= 0)
                return candidates[i]
        }
        return "Ubuntu"
    }

    Component.onCompleted: {
        gTimeMode = GlobalJs.checkTimeMode()
        gFontFamily = checkCurFamily()
    }
}
