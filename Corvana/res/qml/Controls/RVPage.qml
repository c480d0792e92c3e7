import QtQuick 2.6

// One page of a page stack.
Rectangle {
    id: root

    property string key: ""
    property string pageKey: ""
    property var param: null

    function afterSwitchEnter() {}
    function beforSwitchExit() { return true }

    color: "transparent"
}
