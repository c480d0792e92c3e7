import QtQuick 2.6
import QtQuick.Controls 1.4
import Global 1.0

Label {
    font.family: QmlGlobal.gFontFamily
    font.pixelSize: QmlGlobal.gFontSize
    color: enabled ? "#333333" : "#999999"
}
