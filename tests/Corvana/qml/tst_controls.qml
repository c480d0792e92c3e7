import QtQuick 2.6
import QtQuick.Window 2.2
import QtTest 1.1
import Controls 1.0
import Global 1.0
import MessageBox 1.0

Item {
    id: root
    // A bound for the waits that only a hang reaches, not a speed goal.
    readonly property int hang: 60000
    width: 400
    height: 300

    Component {
        id: windowComponent
        RVWindow {
            width: 500
            height: 400
            minimumWidth: 300
            minimumHeight: 200
            content: Component { RVContent {} }
        }
    }

    Component {
        id: pageComponent
        RVPage {
            property bool allowExit: true
            function beforSwitchExit() { return allowExit }
        }
    }

    RVStackView {
        id: stack
        width: 200
        height: 200
        cacheEnable: false
        createPage: function (key, parentItem) { return pageComponent.createObject(parentItem, { pageKey: key }) }
    }

    Row {
        RVMultipleImageButton { id: sprite; source: "qrc:/res/qml/Image/TitleBar/min.png" }
        RVMultipleImageButton { id: disabledSprite; enabled: false; source: "qrc:/res/qml/Image/TitleBar/min.png" }
        RVNormalButton { id: disabledButton; enabled: false; text: "x" }
        RVNormalButton { id: normalButton; text: "y" }
    }

    TestCase {
        name: "Style"
        function test_values() {
            compare(QmlGlobal.gActiveColor, "#3d95f0")
            compare(QmlGlobal.gTitleBarColor, "#32374a")
            compare(QmlGlobal.gFontSize, 16)
            compare(QmlGlobal.gDisableOpacity, 0.3)
            compare(QmlGlobal.gFontFamily, "Ubuntu")
            verify(O_QmlGlobal.timeFormat())
            verify(!O_QmlGlobal.addExtendFrame(null))
            var r = O_QmlGlobal.curScreenAvailableArea("no such screen")
            compare(r.width, 0)
            compare(r.height, 0)
        }
    }

    TestCase {
        name: "GlobalJs"
        function test_fit_data() {
            return [
                { tag: "narrow", args: [100, 100, 200, 100, false], want: [100, 50] },
                { tag: "narrow tile", args: [100, 100, 200, 100, true], want: [200, 100] },
                { tag: "close ratio", args: [100, 100, 105, 100, false], want: [100, 100] },
                { tag: "no image", args: [100, 100, 0, 100, false], want: [0, 0] },
                { tag: "wide", args: [200, 100, 100, 100, false], want: [100, 100] },
                { tag: "wide tile", args: [200, 100, 100, 100, true], want: [200, 200] },
            ]
        }
        function test_fit(data) {
            var a = data.args
            compare(GlobalJs.caleImageFitRect(a[0], a[1], a[2], a[3], a[4]), data.want)
        }
        function test_contains() {
            var r = Qt.rect(0, 0, 10, 10)
            verify(GlobalJs.containsPos(r, Qt.point(10, 10)))
            verify(GlobalJs.containsPos(r, Qt.point(0, 0)))
            verify(!GlobalJs.containsPos(r, Qt.point(11, 5)))
        }
    }

    TestCase {
        name: "Buttons"
        when: windowShown
        function test_opacity_and_sprite() {
            compare(sprite.frame, 0)
            compare(disabledSprite.frame, 3)
            compare(sprite.width, 30)
            compare(disabledButton.opacity, 0.3)
            compare(normalButton.opacity, 1)
        }
    }

    TestCase {
        name: "StackView"
        when: windowShown
        function init() {
            stack.clear()
            tryCompare(stack, "depth", 0, hang)
        }
        function test_switch_back_pops_instead_of_copying() {
            var a = stack.switchPage("a")
            verify(a !== null)
            tryCompare(stack, "busy", false, hang)
            var b = stack.switchPage("b")
            tryCompare(stack, "busy", false, hang)
            stack.switchPage("c")
            tryCompare(stack, "busy", false, hang)
            compare(stack.depth, 3)
            var again = stack.switchPage("a")
            tryCompare(stack, "busy", false, hang)
            compare(again, a)
            compare(stack.depth, 1)
            compare(stack.currentItem, a)
            verify(b !== a)
        }
        function test_page_that_refuses_exit_stays() {
            var p = stack.switchPage("stay")
            tryCompare(stack, "busy", false, hang)
            p.allowExit = false
            compare(stack.switchPage("other"), null)
            compare(stack.currentItem, p)
        }
    }

    TestCase {
        name: "WindowFrame"
        when: windowShown

        function findChild(item, name) {
            if (!item) return null
            if (item.objectName === name) return item
            var kids = item.children
            for (var i = 0; i < kids.length; ++i) {
                var f = findChild(kids[i], name)
                if (f) return f
            }
            return null
        }
        function borders(win) {
            for (var i = 0; i < win.contentItem.children.length; ++i) {
                var c = win.contentItem.children[i]
                if (c.resizeBy !== undefined) return c
            }
            return null
        }

        function test_left_border_stops_at_minimum_without_moving() {
            var win = windowComponent.createObject(null)
            win.visible = true
            win.x = 100
            win.width = 500
            var b = borders(win)
            verify(b !== null)
            b.resizeBy({ left: true }, 100, 0)
            compare(win.width, 400)
            compare(win.x, 200)
            b.resizeBy({ left: true }, 300, 0)
            compare(win.width, 300)
            compare(win.x, 200)
            b.resizeBy({ right: true }, -500, 0)
            compare(win.width, 300)
            win.destroy()
        }
        function test_no_resize_when_maximised_or_not_stretchable() {
            var win = windowComponent.createObject(null)
            win.visible = true
            var b = borders(win)
            win.windowMode = 2
            var w = win.width
            b.resizeBy({ right: true }, 50, 0)
            compare(win.width, w)
            win.windowMode = 1
            win.enableStretch = false
            verify(findChild(win.contentItem, "resizeTop").active)
            verify(findChild(win.contentItem, "resizeBottom").active)
            verify(!findChild(win.contentItem, "resizeLeft").active)
            b.resizeBy({ top: true }, 0, -40)
            compare(win.width, w)
            win.destroy()
        }
        function test_full_screen_round_trip() {
            var win = windowComponent.createObject(null)
            win.visible = true
            win.switchToFullScreen()
            compare(win.windowMode, 3)
            verify(!win.enableDrag)
            win.restoreFromFullScreen()
            compare(win.windowMode, 1)
            verify(win.enableDrag)
            win.destroy()
        }
    }

    TestCase {
        name: "MessageBox"
        when: windowShown
        function test_box_shows_message_and_closes() {
            var box = MessageBoxGlobal.messageBox("标题", "入会失败：连接服务失败！", null)
            verify(box !== null)
            compare(box.title, "标题")
            compare(box.width, 400)
            compare(box.height, 220)
            var closed = false
            box.messageBoxClose.connect(function () { closed = true })
            box.rvMessageBoxClose()
            verify(closed)
        }
    }
}
