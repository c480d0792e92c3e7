import QtQuick 2.6

// A window that QML creates at run time; it destroys itself when closed.
RVWindow {
    id: root

    property bool interceptCloseEvent: false

    signal signalRealClose()
    signal signlRealShow()
    signal signalInterceptClose()

    function preClose() {
        signalRealClose()
        root.destroy()
    }
    function preShow() {
        signlRealShow()
        root.visible = true
    }

    onClosing: {
        if (interceptCloseEvent) {
            signalInterceptClose()
            close.accepted = false
            return
        }
        close.accepted = false
        preClose()
    }
}
