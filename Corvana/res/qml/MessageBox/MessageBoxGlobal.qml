pragma Singleton
import QtQuick 2.6

QtObject {
    function init() {
        console.log("--------MessageBoxGlobal::init")
    }

    // The shown box, or null when it cannot be made.
    function messageBox(title, message, parentWin) {
        var component = Qt.createComponent("qrc:/res/qml/MessageBox/RVMessageBoxWin.qml")
        if (component.status !== Component.Ready) {
            console.log("MessageBoxGlobal: cannot create the message box", component.errorString())
            return null
        }
        var box = component.createObject(parentWin, { msgTitle: title, message: message })
        if (!box)
            return null
        if (parentWin)
            box.transientParent = parentWin
        box.visible = true
        return box
    }
}
