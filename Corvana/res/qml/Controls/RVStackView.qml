import QtQuick 2.6
import QtQuick.Controls 1.4
import Global 1.0

// A page stack that switches to a page by its key, popping back to it when it is already in the stack.
StackView {
    id: root

    property var itemList: []
    property bool cacheEnable: true
    property bool aniHorizontal: true
    // Creates the page for a key; set by the container.
    property var createPage: null
    readonly property int aniTime: QmlGlobal.gAniSwitch ? 400 : 1

    clip: true

    function findInStack(pageKey) {
        for (var i = 0; i < depth; ++i) {
            var page = get(i, false)
            if (page && page.pageKey === pageKey)
                return page
        }
        return null
    }

    function switchPage(pageKey) {
        if (currentItem && currentItem.beforSwitchExit && !currentItem.beforSwitchExit())
            return null
        var inStack = findInStack(pageKey)
        if (inStack) {
            if (inStack !== currentItem)
                pop(inStack)
            return inStack
        }
        var page = null
        if (cacheEnable) {
            for (var i = 0; i < itemList.length; ++i) {
                if (itemList[i] && itemList[i].pageKey === pageKey) {
                    page = itemList[i]
                    break
                }
            }
        }
        if (!page && createPage)
            page = createPage(pageKey, root)
        if (!page)
            return null
        itemList.push(page)
        push({ item: page, destroyOnPop: !cacheEnable })
        return page
    }

    onBusyChanged: {
        if (!busy && currentItem && currentItem.afterSwitchEnter)
            currentItem.afterSwitchEnter()
    }

    delegate: StackViewDelegate {
        function transitionFinished(properties) {
            properties.exitItem.x = 0
            properties.exitItem.y = 0
            properties.exitItem.opacity = 1
            properties.exitItem.scale = 1
        }
        pushTransition: StackViewTransition {
            PropertyAnimation { target: enterItem; property: "x"; from: target.width; to: 0; duration: root.aniTime; easing.type: Easing.OutCubic }
            PropertyAnimation { target: enterItem; property: "opacity"; from: 0; to: 1; duration: root.aniTime; easing.type: Easing.OutCubic }
            PropertyAnimation { target: exitItem; property: "opacity"; from: 1; to: 0; duration: root.aniTime; easing.type: Easing.OutCubic }
            PropertyAnimation { target: exitItem; property: "scale"; from: 1; to: 0.4; duration: root.aniTime; easing.type: Easing.OutCubic }
        }
        popTransition: StackViewTransition {
            PropertyAnimation { target: enterItem; property: "opacity"; from: 0; to: 1; duration: root.aniTime; easing.type: Easing.OutCubic }
            PropertyAnimation { target: enterItem; property: "scale"; from: 0; to: 1; duration: root.aniTime; easing.type: Easing.OutCubic }
            PropertyAnimation { target: exitItem; property: "x"; from: 0; to: target.width; duration: root.aniTime; easing.type: Easing.OutCubic }
            PropertyAnimation { target: exitItem; property: "opacity"; from: 1; to: 0.4; duration: root.aniTime; easing.type: Easing.OutCubic }
        }
    }
}
