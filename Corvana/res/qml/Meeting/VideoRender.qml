import QtQuick 2.6
import QtQuick.Controls 1.4
import Controls 1.0
import Global 1.0

// One video tile on screen: the picture, a name badge, a busy indicator
// while frames are missing, and the shown size reported once it settles.
Rectangle {
    id: root

    // A tile, or a list delegate's model data with the same role names.
    property var videoInfo: null
    // true: fill the rectangle and crop; false: show the whole picture.
    property bool showTile: true
    property bool pause: false
    property bool needAdjustVideoRes: false

    readonly property var provider: videoInfo && videoInfo.videoFrameProvider ? videoInfo.videoFrameProvider : null
    readonly property bool hasPicture: provider !== null && provider.resWidth > 0 && provider.resHeight > 0
    readonly property var fit: provider ? GlobalJs.caleImageFitRect(width, height, provider.resWidth, provider.resHeight, showTile)
                                        : [width, height]

    color: "black"
    clip: true

    VideoRenderItem {
        id: picture
        objectName: "videoRenderItem"
        anchors.centerIn: parent
        width: root.fit[0]
        height: root.fit[1]
        frameProvider: root.provider
        pause: root.pause
        visible: root.hasPicture

        VideoRenderInfo {
            visible: !root.showTile
            x: 10
            y: 10
            videoInfo: root.videoInfo
            provider: root.provider
            maxTextWidth: picture.width - 20
        }
    }

    VideoRenderInfo {
        objectName: "videoRenderInfo"
        visible: root.showTile
        x: 10
        y: 10
        videoInfo: root.videoInfo
        provider: root.provider
        maxTextWidth: root.width - 20
    }

    RVBusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: !root.provider || root.provider.loading
        visible: running
    }

    Timer {
        id: adjustTimer
        objectName: "adjustTimer"
        interval: 1000
        repeat: false
        onTriggered: {
            if (!root.needAdjustVideoRes || !root.videoInfo || !root.provider)
                return
            O_MeetingRoomViewProxy.adjustVideoRes({
                "userId": root.videoInfo.userId,
                "mediaId": root.videoInfo.mediaId,
                "renderId": root.videoInfo.renderId,
                "width": root.width,
                "height": root.height
            })
        }
    }

    onWidthChanged: adjustTimer.restart()
    onHeightChanged: adjustTimer.restart()
}
