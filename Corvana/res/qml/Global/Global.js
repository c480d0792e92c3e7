.pragma library

// True for a 24-hour clock: the locale's time text holds neither its AM nor its PM text.
function checkTimeMode() {
    var locale = Qt.locale()
    var text = new Date().toLocaleTimeString(locale)
    var is24 = !((locale.amText.length > 0 && text.indexOf(locale.amText) >= 0) ||
                 (locale.pmText.length > 0 && text.indexOf(locale.pmText) >= 0))
    console.log(is24 ? "24-hour system" : "12-hour system")
    return is24
}

// The screen position of the point pos of item src in window win.
function mapToGlobal(src, win, pos) {
    var p = src.mapToItem(win.contentItem, pos.x, pos.y)
    return Qt.point(p.x + win.x, p.y + win.y)
}

// [width, height] at which an image of imgWidth x imgHeight is shown in an area.
function caleImageFitRect(recWidth, recHeight, imgWidth, imgHeight, showTile) {
    if (imgWidth === 0 || imgHeight === 0)
        return [0, 0]
    var r = imgWidth / imgHeight
    var a = recWidth / recHeight
    var d = Math.abs(a - r) / r
    if (d < 0.1)
        return [recWidth, recHeight]
    if (a < r) {
        var h = Math.ceil(recWidth * imgHeight / imgWidth)
        return showTile ? [recWidth / (h / recHeight), recHeight] : [recWidth, h]
    }
    var w = Math.ceil(r * recHeight)
    return showTile ? [recWidth, recHeight / (w / recWidth)] : [w, recHeight]
}

// Edges included.
function containsPos(rect, pos) {
    return pos.x >= rect.x && pos.x <= rect.x + rect.width && pos.y >= rect.y && pos.y <= rect.y + rect.height
}
