import QtQuick 2.6
import QtQuick.Window 2.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A busy indicator that animates only while it is shown. The stock style fades
// out through an animator, and an animator started as its window hides never
// ends: it kept the program's animation timer ticking for as long as that
// window stayed hidden (the join window, for the whole meeting).
BusyIndicator {
    id: control

    readonly property bool spinning: running && visible && Window.visibility !== Window.Hidden

    style: BusyIndicatorStyle {
        indicator: Item {
            id: wheel
            implicitWidth: 48
            implicitHeight: 48
            readonly property real radius: Math.min(width, height) / 2
            readonly property real dot: Math.max(2, radius / 3.5)

            Repeater {
                model: 12
                Rectangle {
                    readonly property real angle: index * Math.PI / 6
                    width: wheel.dot
                    height: wheel.dot
                    radius: wheel.dot / 2
                    color: "#505050"
                    opacity: 0.15 + 0.85 * index / 11
                    x: wheel.width / 2 + (wheel.radius - wheel.dot / 2) * Math.cos(angle) - wheel.dot / 2
                    y: wheel.height / 2 + (wheel.radius - wheel.dot / 2) * Math.sin(angle) - wheel.dot / 2
                }
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 800
                loops: Animation.Infinite
                running: control.spinning
            }
        }
    }
}
