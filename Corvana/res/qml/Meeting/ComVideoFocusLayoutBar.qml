import QtQuick 2.6
import Controls 1.0

// Grid or focus layout; switches the page without writing roomLayout.
Rectangle {
    id: root

    // 0 grid, 1 focus
    property int selection: 1
    readonly property string imgDir: "qrc:/res/qml/Image/MeetingRoom/"

    signal signalSelect(string key)

    color: "#60000000"
    radius: 6
    height: 34
    width: row.width

    Row {
        id: row
        height: parent.height
        RVImageButton {
            objectName: "gridLayoutButton"
            width: 34
            height: 34
            source: root.imgDir + (root.selection === 0 ? "videoLayout_average_sel.png" : "videoLayout_average.png")
            onClicked: {
                root.selection = 0
                root.signalSelect("comLayoutAuto")
            }
        }
        RVImageButton {
            objectName: "focusLayoutButton"
            width: 34
            height: 34
            source: root.imgDir + (root.selection === 1 ? "videoLayout_focus1_sel.png" : "videoLayout_focus1.png")
            onClicked: {
                root.selection = 1
                root.signalSelect("comLayoutFocus1")
            }
        }
    }
}
