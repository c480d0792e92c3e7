import QtQuick 2.6

// Holds a page stack whose first page is made from initPageKey.
Item {
    id: root

    property string initPageKey: ""
    property alias currentItem: stack.currentItem
    property alias stackView: stack

    function switchPage(pageKey) { return stack.switchPage(pageKey) }
    function compareItemObject(item, pageKey) { return item !== null && item !== undefined && item.pageKey === pageKey }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey)
        if (component.status !== Component.Ready) {
            console.log("RVStackViewContainer: cannot create", pageKey, component.errorString())
            return null
        }
        var page = component.createObject(parentItem, { pageKey: pageKey })
        return page
    }

    RVStackView {
        id: stack
        objectName: "stackView"
        anchors.fill: parent
        cacheEnable: false
        createPage: root.createItemObject
    }

    Component.onCompleted: {
        if (initPageKey.length === 0)
            return
        var page = createItemObject(initPageKey, stack)
        if (!page)
            return
        stack.itemList.push(page)
        stack.push({ item: page, immediate: true, destroyOnPop: true })
        page.afterSwitchEnter()
    }
}
