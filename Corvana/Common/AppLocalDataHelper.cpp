/*
 * Saves the last login to an ini file and reads it back, with passwords passing through
 * LocalSecretBox on the way in and out. Room entries and account entries have separate groups, so
 * writing one kind leaves the other in place, and "LastLogin/type" tells the reader which to use.
 * Init should come first, since both the ini path and the key path derive from the directory it
 * sets.
 */
#include "Common/AppLocalDataHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "Common/LocalSecretBox.h"
#include "MeetingCore/LoginRecords.h"

namespace {

QString ToQ(const std::string& s) { return QString::fromUtf8(s.c_str(), int(s.size())); }
std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }

// Creates the file 0600 before QSettings writes it, so it never exists with
// wider rights; QSettings keeps the rights of the file it replaces.
void PrepareFile(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    // The mode given to open counts only for a new file; this narrows one that already existed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

bool AppLocalDataHelper::Init(const std::string& dirPath) {
    // Failing here leaves the earlier path in force.
    if (!QDir(ToQ(dirPath)).exists()) return false;
    m_iniFile = dirPath + "/" + "LocalData.ini";
    return true;
}

// Going through the absolute directory places the key beside the ini file even when that path is
// relative.
std::string AppLocalDataHelper::KeyFile() const {
    const QFileInfo ini(ToQ(m_iniFile));
    return FromQ(ini.absoluteDir().filePath("LocalData.key"));
}

void AppLocalDataHelper::WriteLoginParam(const meetingcore::LoginParam& param) {
    const QString path = ToQ(m_iniFile);
    PrepareFile(path);
    LocalSecretBox box(ToQ(KeyFile()));
    const bool room = param.account_type == meetingcore::LAT_NONE;
    QString sealed;
    if (!box.Seal(ToQ(room ? param.room_password : param.account_password), &sealed)) {
        // Never store a password in clear: without a key it is left out.
        qDebug() << "AppLocalDataHelper: the password cannot be protected and is not stored";
        // The empty value is still written below, so it replaces a password stored earlier.
        sealed.clear();
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("LastLogin/type", int(param.account_type));
        if (room) {
            settings.setValue("LastRoom/r", uint(param.room_info));
            settings.setValue("LastRoom/rp", sealed);
            settings.setValue("LastRoom/user", ToQ(param.account_name));
        } else {
            settings.setValue("LastUser/user", ToQ(param.account_name));
            settings.setValue("LastUser/up", sealed);
        }
        // Writes now, so that the status tested next covers this save.
        settings.sync();
        if (settings.status() != QSettings::NoError) qDebug() << "AppLocalDataHelper: writing" << path << "failed";
    }
    // Set again after the settings object is gone, in case its write replaced the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void AppLocalDataHelper::ReadLoginParam(meetingcore::LoginParam* param) {
    if (!param) return;
    QSettings settings(ToQ(m_iniFile), QSettings::IniFormat);
    LocalSecretBox box(ToQ(KeyFile()));
    // A missing entry reads as 0 and takes the room branch.
    const int type = settings.value("LastLogin/type", 0).toInt();
    const QString key = type != 0 ? "LastUser/up" : "LastRoom/rp";
    const QString stored = settings.value(key).toString();
    QString password;
    // A password that does not open comes back empty, while the name and room fields are still
    // filled in.
    if (!box.Open(stored, &password)) password.clear();
    if (!stored.isEmpty() && !LocalSecretBox::IsSealed(stored)) {
        // An older file held the password in clear: store it protected now.
        QString sealed;
        if (box.Seal(stored, &sealed)) {
            PrepareFile(ToQ(m_iniFile));
            settings.setValue(key, sealed);
            settings.sync();
        } else {
            // Without a key the clear value is dropped from the file; this call still returns it,
            // as Open has already copied it.
            settings.remove(key);
        }
    }
    if (type != 0) {
        // Whatever non-zero type was stored, the caller gets LAT_USERNAME.
        param->account_type = meetingcore::LAT_USERNAME;
        param->account_name = FromQ(settings.value("LastUser/user").toString());
        param->account_password = FromQ(password);
    } else {
        param->account_type = meetingcore::LAT_NONE;
        param->room_info = settings.value("LastRoom/r", 0).toUInt();
        param->room_password = FromQ(password);
        param->account_name = FromQ(settings.value("LastRoom/user").toString());
    }
}
