// The QML utility object: properties and the local log file writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Common/QmlGlobal.h"

namespace {

// A missing file and an empty one both give empty bytes, so a test for absence has to use
// QFile::exists instead.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QmlGlobalTest, PropertiesNotifyOnlyOnChange) {
    QmlGlobal global;
    EXPECT_FALSE(global.productVersion().isEmpty());
    EXPECT_FALSE(global.extendFrameEnable());
    // The spy counts from here on: setting false repeats the start value, the first true is a
    // change, the second true repeats it, which makes one signal.
    QSignalSpy spy(&global, &QmlGlobal::extendFrameEnableChanged);
    global.setExtendFrameEnable(false);
    global.setExtendFrameEnable(true);
    global.setExtendFrameEnable(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(global.timeFormat());
    EXPECT_FALSE(global.addExtendFrame(nullptr));
}

TEST(QmlGlobalTest, LogLineAppendsUtf8AndCrLf) {
    QTemporaryDir dir;
    QmlGlobal global;
    global.setLogDirectory(dir.path());
    const QString file = dir.filePath("ui.log");
    ASSERT_TRUE(global.writeLog2LocalFile(file, QString::fromUtf8("第一行 ü")));
    ASSERT_TRUE(global.writeLog2LocalFile(file, "second"));
    // Comparing raw bytes shows the UTF-8 encoding, the CR LF after each call, and that the second
    // call appended instead of starting the file again.
    EXPECT_EQ(Read(file), QByteArray("第一行 ü\r\nsecond\r\n"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // The limit is the whole tree under the log directory, not just its top level.
    EXPECT_TRUE(global.writeLog2LocalFile(dir.filePath("sub/x.log"), "y"));
}

TEST(QmlGlobalTest, LogLineOutsideTheDataDirectoryIsRefused) {
    // Fault: QML could append to any file the user may write.
    QTemporaryDir data, other;
    QmlGlobal global;
    const QString outside = other.filePath("victim.txt");
    // With no log directory set, every path is refused.
    EXPECT_FALSE(global.writeLog2LocalFile(data.filePath("a.log"), "no directory set"));
    global.setLogDirectory(data.path());
    // An absolute path elsewhere, a climb out through "..", a sibling directory that shares the
    // name as a plain text prefix, and the directory itself.
    const QString cases[] = {
        outside,
        data.filePath("../" + QDir(other.path()).dirName() + "/victim.txt"),
        data.path() + "-sibling/x.log",
        data.path(),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(global.writeLog2LocalFile(path, "x"));
    }
    EXPECT_FALSE(QFile::exists(outside));
    // The link's name lies inside the log directory but its target does not exist yet, so
    // following the link would create the outside file.
    ASSERT_TRUE(QFile::link(outside, data.filePath("link.log")));
    EXPECT_FALSE(global.writeLog2LocalFile(data.filePath("link.log"), "x"));
    EXPECT_FALSE(QFile::exists(outside));
}

}  // namespace
