import QtQuick 2.6
import QtQuick.Window 2.2
import QtTest 1.1
import Global 1.0
import Meeting 1.0

Item {
    id: root
    // A bound for the waits that only a hang reaches, not a speed goal.
    readonly property int hang: 60000
    width: 100
    height: 100

    TestCase {
        id: tc
        name: "MeetingWindow"
        when: windowShown

        readonly property var proxy: O_MeetingRoomViewProxy
        readonly property var tiles: O_VideoListModel

        function openWindow() {
            proxy.showUi(true)
            tryVerify(function() { return MeetingGlobal.meetingWinObj !== null }, hang)
            var win = MeetingGlobal.meetingWinObj
            tryCompare(win, "visible", true, hang)
            tryCompare(win.contentItem, "width", 1280, hang)
            wait(50)
            return win
        }
        function content(win) { return findChild(win.contentItem, "meetingContent") }
        function currentPage(win) { return findChild(win.contentItem, "layoutPages").currentItem }
        function switchLayout(win, key) {
            proxy.roomLayout = key
            tryVerify(function() { var p = currentPage(win); return p !== null && p.key === key }, hang, key)
            // The new page slides in: clicks meant for it wait until it is in place.
            tryCompare(findChild(findChild(win.contentItem, "layoutPages"), "stackView"), "busy", false, hang)
            return currentPage(win)
        }
        function tileAt(page, i) { return findChild(page, "tile" + i) }

        // As the global style initialisation does at start-up: the singleton
        // exists before the proxy asks for the window.
        function initTestCase() { MeetingGlobal.init() }

        function init() {
            proxy.resetCalls()
            proxy.roomLayout = "comLayoutWelcome"
            proxy.audioState = 0
            proxy.videoState = 0
        }
        function cleanup() {
            if (MeetingGlobal.confirm2ExitMeetingRoomWinObj)
                MeetingGlobal.confirm2ExitMeetingRoomWinObj.preClose()
            proxy.showUi(false)
            tryVerify(function() { return MeetingGlobal.meetingWinObj === null }, hang)
            tiles.setTileCount(0)
        }

        function test_window_opens_once_at_1280x720_with_title_and_welcome() {
            var win = openWindow()
            compare(win.width, 1280)
            compare(win.height, 720)
            compare(win.minimumWidth, 1280)
            compare(win.title, proxy.roomTitle)
            compare(findChild(win.contentItem, "roomTitleText").text, proxy.roomTitle)
            compare(currentPage(win).key, "comLayoutWelcome")
            compare(findChild(currentPage(win), "welcomeTitle").text, "欢迎使用Lumeo")
            verify(!findChild(win.contentItem, "layoutBar").visible)
            // A second show only raises the same window.
            proxy.showUi(true)
            compare(MeetingGlobal.meetingWinObj, win)
            compare(findChild(win.contentItem, "meetingToolBar").height, 60)
        }

        function test_grid_geometry_for_1_to_9_tiles() {
            var grids = [[1, 1], [2, 1], [2, 2], [2, 2], [3, 2], [3, 2], [3, 3], [3, 3], [3, 3]]
            var win = openWindow()
            tiles.setTileCount(1)
            var page = switchLayout(win, "comLayoutAuto")
            verify(findChild(win.contentItem, "layoutBar").visible)
            var box = findChild(page, "tileContainer")
            tryCompare(box, "width", 1280, hang)
            tryCompare(box, "height", 720 - 40 - 60, hang)
            for (var n = 1; n <= 9; ++n) {
                tiles.setTileCount(n)
                var cols = grids[n - 1][0], rows = grids[n - 1][1]
                var cw = Math.floor(box.width / cols), ch = Math.floor(box.height / rows)
                var rest = n % cols
                for (var i = 0; i < n; ++i) {
                    var t = tileAt(page, i)
                    verify(t !== null, "tile " + i + " of " + n)
                    var row = Math.floor(i / cols), col = i % cols
                    var x = col * cw
                    if (rest !== 0 && row === Math.floor((n - 1) / cols))
                        x = Math.floor((box.width - rest * cw) / 2) + col * cw
                    tryCompare(t, "x", x, hang, "x of tile " + i + " of " + n)
                    tryCompare(t, "y", row * ch, hang, "y of tile " + i + " of " + n)
                    tryCompare(t, "width", cw, hang)
                    tryCompare(t, "height", ch, hang)
                }
            }
            // Three tiles: the third sits centred in the second row.
            tiles.setTileCount(3)
            tryCompare(tileAt(page, 2), "x", (1280 - 640) / 2, hang)
        }

        function test_focus_geometry_for_1_to_9_tiles() {
            var win = openWindow()
            tiles.setTileCount(1)
            var page = switchLayout(win, "comLayoutFocus1")
            var box = findChild(page, "tileContainer")
            for (var n = 1; n <= 9; ++n) {
                tiles.setTileCount(n)
                var tw = n === 1 ? 0 : Math.min(288, Math.floor(box.width / (n - 1)))
                var th = n === 1 ? 0 : Math.min(162, Math.floor(tw / 16) * 9)
                var big = tileAt(page, 0)
                tryCompare(big, "x", 0, hang)
                tryCompare(big, "y", 0, hang)
                tryCompare(big, "width", box.width, hang)
                tryCompare(big, "height", box.height - th, hang, "large tile of " + n)
                for (var i = 1; i < n; ++i) {
                    var t = tileAt(page, i)
                    tryCompare(t, "x", Math.floor((box.width - (n - 1) * tw) / 2) + (i - 1) * tw, hang, "x " + i + "/" + n)
                    tryCompare(t, "y", box.height - th, hang)
                    tryCompare(t, "width", tw, hang)
                    tryCompare(t, "height", th, hang)
                }
            }
            // Five tiles in 1280 pixels: thumbnails capped at 288 x 162.
            tiles.setTileCount(5)
            tryCompare(tileAt(page, 1), "width", 288, hang)
            tryCompare(tileAt(page, 1), "height", 162, hang)
        }

        function test_layout_bar_switches_without_writing_roomLayout() {
            var win = openWindow()
            tiles.setTileCount(2)
            switchLayout(win, "comLayoutFocus1")
            var bar = findChild(win.contentItem, "layoutBar")
            compare(bar.selection, 1)
            mouseClick(findChild(bar, "gridLayoutButton"))
            tryVerify(function() { return currentPage(win).key === "comLayoutAuto" }, hang)
            compare(bar.selection, 0)
            compare(proxy.roomLayout, "comLayoutFocus1")
        }

        function test_double_click_goes_full_screen_and_escape_returns() {
            var win = openWindow()
            tiles.setTileCount(2)
            var page = switchLayout(win, "comLayoutAuto")
            var tile = tileAt(page, 1)
            tryCompare(tile, "width", 640, hang)
            mouseDoubleClickSequence(tile)
            tryCompare(proxy, "roomLayout", "comLayoutVideoFullScreen", hang)
            compare(proxy.roomLayoutBeforFullScreen, "comLayoutAuto")
            compare(proxy.fullScreenVideoInfo, tiles.getModelInfo(1))
            tryVerify(function() { return currentPage(win).key === "comLayoutVideoFullScreen" }, hang)
            tryCompare(win, "windowMode", 3, hang)
            var full = currentPage(win)
            verify(!findChild(win.contentItem, "meetingToolBar").visible)
            var render = findChild(full, "fullScreenRender")
            tryCompare(render, "width", win.width, hang)
            tryCompare(render, "height", win.height, hang)
            tryVerify(function() { return full.activeFocus }, hang)
            keyClick(Qt.Key_Escape)
            tryCompare(proxy, "roomLayout", "comLayoutAuto", hang)
            compare(proxy.roomLayoutBeforFullScreen, "")
            tryVerify(function() { return currentPage(win).key === "comLayoutAuto" }, hang)
            tryCompare(win, "windowMode", 1, hang)
            compare(proxy.fullScreenVideoInfo, null)
            verify(findChild(win.contentItem, "meetingToolBar").visible)
        }

        function test_double_click_on_a_gone_row_changes_nothing() {
            var win = openWindow()
            tiles.setTileCount(1)
            var page = switchLayout(win, "comLayoutAuto")
            page.showFullScreen(5)
            compare(proxy.roomLayout, "comLayoutAuto")
            compare(proxy.fullScreenVideoInfo, null)
        }

        function test_shared_screen_double_click_goes_full_screen() {
            var win = openWindow()
            var page = switchLayout(win, "comLayoutVnc")
            var render = findChild(page, "vncRender")
            tryCompare(render, "width", 1280, hang)
            wait(50)
            compare(render.showTile, false)
            mouseDoubleClickSequence(render)
            tryCompare(proxy, "roomLayout", "comLayoutVideoFullScreen", hang)
            compare(proxy.roomLayoutBeforFullScreen, "comLayoutVnc")
            compare(proxy.fullScreenVideoInfo, O_VncData.vncVideoInfo)
            tryVerify(function() { return currentPage(win).key === "comLayoutVideoFullScreen" }, hang)
            tryCompare(win, "windowMode", 3, hang)
            var full = currentPage(win)
            tryCompare(full, "width", win.width, hang)
            tryCompare(findChild(full, "fullScreenRender"), "showTile", true, hang)
            tryCompare(findChild(findChild(win.contentItem, "layoutPages"), "stackView"), "busy", false, hang)
            wait(50)
            mouseDoubleClickSequence(full)
            tryCompare(proxy, "roomLayout", "comLayoutVnc", hang)
            tryCompare(win, "windowMode", 1, hang)
        }

        function test_microphone_and_camera_states_0_1_2() {
            var win = openWindow()
            var mic = findChild(win.contentItem, "micButton")
            var cam = findChild(win.contentItem, "cameraButton")
            var dir = "qrc:/res/qml/Image/MeetingRoom/"
            compare(String(mic.source), dir + "tb_mic.png")
            compare(String(cam.source), dir + "tb_video.png")
            mouseClick(mic)
            compare(proxy.micCalls, 1)
            compare(String(mic.source), dir + "tb_micApplying.png")
            proxy.audioState = 2
            compare(String(mic.source), dir + "tb_speaking9.png")
            mouseClick(cam)
            compare(proxy.cameraCalls, 1)
            compare(String(cam.source), dir + "tb_videoApplying.png")
            proxy.videoState = 2
            compare(String(cam.source), dir + "tb_videoOpen.png")
            proxy.videoState = 7
            compare(String(cam.source), dir + "tb_video.png")
            cam.enabled = false
            proxy.videoState = 2
            compare(String(cam.source), dir + "tb_video.png")
        }

        function test_leave_confirmation_cancel_then_confirm() {
            var win = openWindow()
            mouseClick(findChild(win.contentItem, "endMeetingButton"))
            var dlg = MeetingGlobal.confirm2ExitMeetingRoomWinObj
            verify(dlg !== null)
            tryCompare(dlg, "visible", true, hang)
            compare(dlg.width, 460)
            compare(dlg.height, 220)
            compare(dlg.x, win.x + (win.width - dlg.width) / 2)
            // At most one.
            MeetingGlobal.createConfim2ExitMeetingRoomWin()
            compare(MeetingGlobal.confirm2ExitMeetingRoomWinObj, dlg)
            mouseClick(findChild(dlg.contentItem, "cancelButton"))
            tryVerify(function() { return MeetingGlobal.confirm2ExitMeetingRoomWinObj === null }, hang)
            compare(proxy.closeCalls, 0)
            verify(MeetingGlobal.meetingWinObj !== null)

            mouseClick(findChild(win.contentItem, "endMeetingButton"))
            dlg = MeetingGlobal.confirm2ExitMeetingRoomWinObj
            tryCompare(dlg, "visible", true, hang)
            mouseClick(findChild(dlg.contentItem, "confirmButton"))
            compare(proxy.closeCalls, 1)
            tryVerify(function() { return MeetingGlobal.meetingWinObj === null }, hang)
        }

        function test_window_system_close_asks_first() {
            var win = openWindow()
            win.close()
            tryVerify(function() { return MeetingGlobal.confirm2ExitMeetingRoomWinObj !== null }, hang)
            verify(win.visible)
            compare(proxy.closeCalls, 0)
            var dlg = MeetingGlobal.confirm2ExitMeetingRoomWinObj
            mouseClick(findChild(win.contentItem, "closeButton"))
            compare(MeetingGlobal.confirm2ExitMeetingRoomWinObj, dlg)
        }

        function test_tile_reports_its_settled_size_only_on_the_current_page() {
            var win = openWindow()
            tiles.setTileCount(1)
            var page = switchLayout(win, "comLayoutAuto")
            tryVerify(function() { return proxy.adjustCalls >= 1 }, hang)
            var last = proxy.lastAdjust
            compare(last.userId, 100)
            compare(last.renderId, 1000)
            compare(last.width, 1278)
            compare(last.height, 618)
            // The shared screen never asks.
            proxy.resetCalls()
            switchLayout(win, "comLayoutVnc")
            wait(1500)
            compare(proxy.adjustCalls, 0)
        }

        function test_message_box_outlives_the_meeting_window() {
            // Fault: the kick's message box was a child of the meeting window,
            // which closes right after it, so the box vanished at once.
            openWindow()
            proxy.messageBox("Lumeo云会议", "您已经被踢出会议室！")
            proxy.showUi(false)
            tryVerify(function() { return MeetingGlobal.meetingWinObj === null }, hang)
            wait(100)
            verify(MeetingGlobal.messageBoxObj !== null)
            verify(MeetingGlobal.messageBoxObj.visible)
            MeetingGlobal.messageBoxObj.close()
        }
    }
}
