import QtQuick 2.6
import QtQuick.Window 2.2
import QtTest 1.1

Item {
    id: root
    width: 100
    height: 100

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

    TestCase {
        name: "NetWorkSetting"
        when: windowShown

        function open() {
            var component = Qt.createComponent("qrc:/res/qml/Login/RVNetWorkSettingWin.qml")
            compare(component.status, Component.Ready, component.errorString())
            var win = component.createObject(null)
            win.visible = true
            compare(win.width, 400)
            compare(win.height, 240)
            compare(win.title, "网络设置")
            return win
        }

        function test_ticked_box_sends_server_and_port() {
            var win = open()
            var box = findChild(win.contentItem, "useServerCheckBox")
            var server = findChild(win.contentItem, "serverField")
            var port = findChild(win.contentItem, "portField")
            verify(!server.parent.enabled)
            box.checked = true
            verify(server.parent.enabled)
            server.text = "127.0.0.1"
            port.text = "1089"
            findChild(win.contentItem, "okButton").clicked()
            compare(O_LoginViewProxy.lastServer, "127.0.0.1")
            compare(O_LoginViewProxy.lastPort, 1089)
        }

        function test_unticked_box_restores_the_default_servers() {
            var win = open()
            findChild(win.contentItem, "serverField").text = "ignored"
            findChild(win.contentItem, "okButton").clicked()
            compare(O_LoginViewProxy.lastServer, "")
            compare(O_LoginViewProxy.lastPort, 0)
        }

        function test_cancel_sends_nothing() {
            var before = O_LoginViewProxy.calls
            var win = open()
            findChild(win.contentItem, "cancelButton").clicked()
            compare(O_LoginViewProxy.calls, before)
        }
    }
}
