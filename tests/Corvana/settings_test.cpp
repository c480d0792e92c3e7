// The per-user settings file: round trip, protected passwords, file rights.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "Common/AppLocalDataHelper.h"
#include "Common/LocalSecretBox.h"
#include "MeetingCore/LoginRecords.h"

namespace {

// Each test gets its own temporary directory with the helper bound to it, so neither the settings
// file nor the key exists when a test begins.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A failed assertion in SetUp keeps the test body from running, so no test works on a
        // helper that was not initialised.
        ASSERT_TRUE(helper.Init(dir.path().toStdString()));
    }
    QString Ini() const { return dir.filePath("LocalData.ini"); }
    // Reads the file past QSettings, so that a test can search the stored bytes for clear text.
    QByteArray FileBytes() const {
        QFile f(Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Gives 0 when the file cannot be examined, so a missing file fails a comparison with 0600
    // instead of passing unnoticed.
    static mode_t Mode(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
        // Drops the file type bits: a regular file's 0100600 becomes 0600.
        return st.st_mode & 0777;
    }
    // A join without an account: LAT_NONE goes with the room number and room password, and the
    // nickname travels in account_name.
    static meetingcore::LoginParam RoomJoin(unsigned room, const std::string& pwd, const std::string& nick) {
        meetingcore::LoginParam p;
        p.account_type = meetingcore::LAT_NONE;
        p.room_info = room;
        p.room_password = pwd;
        p.account_name = nick;
        return p;
    }

    QTemporaryDir dir;
    AppLocalDataHelper helper;
};

TEST_F(SettingsTest, RoomJoinRoundTripsWithoutClearPassword) {
    const std::string password = "s3cr3t-Пароль-密码";
    // 4294967295 is the largest 32-bit unsigned value, so a detour through a signed int on the way
    // to the file and back would show.
    helper.WriteLoginParam(RoomJoin(4294967295u, password, "小明"));

    const QByteArray bytes = FileBytes();
    // Without this check the searches below would pass on an unreadable file, because indexOf
    // gives -1 for empty bytes.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.indexOf(QByteArray::fromStdString(password)), -1);
    // The ASCII start is searched on its own because QSettings may escape the other letters in an
    // INI file, and then the whole password would not match even if it were stored in clear.
    EXPECT_EQ(bytes.indexOf("s3cr3t"), -1);

    meetingcore::LoginParam read;
    // A value other than the expected one proves that the read overwrites the field.
    read.room_info = 7;
    helper.ReadLoginParam(&read);
    EXPECT_EQ(read.account_type, meetingcore::LAT_NONE);
    EXPECT_EQ(read.room_info, 4294967295u);
    EXPECT_EQ(read.room_password, password);
    EXPECT_EQ(read.account_name, "小明");
}

TEST_F(SettingsTest, FileAndKeyAreOwnerOnly) {
    helper.WriteLoginParam(RoomJoin(12, "pw", "nick"));
    EXPECT_EQ(Mode(Ini()), 0600u);
    EXPECT_EQ(Mode(dir.filePath("LocalData.key")), 0600u);
    // The second write goes to a file that already exists; a save that replaces the file could
    // otherwise bring back wider default rights.
    helper.WriteLoginParam(RoomJoin(13, "pw2", "nick"));
    EXPECT_EQ(Mode(Ini()), 0600u);
}

// Writes a room join and then an account login to the same file: the second must become the last
// login without wiping the keys of the first.
TEST_F(SettingsTest, AccountLoginKeepsRoomKeys) {
    helper.WriteLoginParam(RoomJoin(55, "roompw", "guest"));
    meetingcore::LoginParam account;
    account.account_type = meetingcore::LAT_USERNAME;
    account.account_name = "alice";
    account.account_password = "accountpw";
    helper.WriteLoginParam(account);
    EXPECT_EQ(FileBytes().indexOf("accountpw"), -1);

    meetingcore::LoginParam read;
    helper.ReadLoginParam(&read);
    EXPECT_EQ(read.account_type, meetingcore::LAT_USERNAME);
    EXPECT_EQ(read.account_name, "alice");
    EXPECT_EQ(read.account_password, "accountpw");
    // Read with a separate QSettings object, because the helper now returns the account login and
    // no longer shows the room number.
    QSettings raw(Ini(), QSettings::IniFormat);
    EXPECT_EQ(raw.value("LastRoom/r").toUInt(), 55u);
}

TEST_F(SettingsTest, OnlyTypeOneGivesEmptyAccount) {
    {
        // The inner block matters: the QSettings destructor writes the value to disk before the
        // helper reads the file.
        QSettings raw(Ini(), QSettings::IniFormat);
        raw.setValue("LastLogin/type", 1);
    }
    meetingcore::LoginParam read;
    read.account_name = "x";
    helper.ReadLoginParam(&read);
    EXPECT_EQ(read.account_type, meetingcore::LAT_USERNAME);
    EXPECT_EQ(read.account_name, "");
    EXPECT_EQ(read.account_password, "");
}

// With no file, the read must still reset every field, so the 9 and the "x" set beforehand may not
// survive.
TEST_F(SettingsTest, MissingFileGivesRoomZeroAndEmptyTexts) {
    meetingcore::LoginParam read;
    read.room_info = 9;
    read.room_password = "x";
    helper.ReadLoginParam(&read);
    EXPECT_EQ(read.account_type, meetingcore::LAT_NONE);
    EXPECT_EQ(read.room_info, 0u);
    EXPECT_EQ(read.room_password, "");
    EXPECT_EQ(read.account_name, "");
    // A null target must be tolerated; returning from the call is the whole check.
    helper.ReadLoginParam(nullptr);
}

// The read itself converts the file: after one ReadLoginParam the clear text is gone and the
// rights are 0600, and the second read has to open the protected form.
TEST_F(SettingsTest, OlderPlainPasswordIsReadAndStoredProtected) {
    {
        QSettings raw(Ini(), QSettings::IniFormat);
        raw.setValue("LastLogin/type", 0);
        raw.setValue("LastRoom/r", 321u);
        raw.setValue("LastRoom/rp", "plainOldPassword");
        raw.setValue("LastRoom/user", "bob");
    }
    meetingcore::LoginParam read;
    helper.ReadLoginParam(&read);
    EXPECT_EQ(read.room_password, "plainOldPassword");
    EXPECT_EQ(FileBytes().indexOf("plainOldPassword"), -1);
    EXPECT_EQ(Mode(Ini()), 0600u);

    meetingcore::LoginParam again;
    helper.ReadLoginParam(&again);
    EXPECT_EQ(again.room_password, "plainOldPassword");
}

TEST_F(SettingsTest, TamperedOrForeignKeyValueReadsEmpty) {
    helper.WriteLoginParam(RoomJoin(1, "pw", "n"));
    QString stored;
    {
        QSettings raw(Ini(), QSettings::IniFormat);
        stored = raw.value("LastRoom/rp").toString();
    }
    // The steps below rely on the sealed form: five characters of prefix, "gcm1:", followed by
    // base64.
    ASSERT_TRUE(LocalSecretBox::IsSealed(stored));
    // Flip one byte of the cipher text.
    QByteArray raw_bytes = QByteArray::fromBase64(stored.mid(5).toLatin1());
    // Only the lowest bit changes, so length, prefix and base64 all stay well formed and the
    // refusal has to come from the check of the content.
    raw_bytes[13] = char(raw_bytes[13] ^ 0x01);
    {
        QSettings raw(Ini(), QSettings::IniFormat);
        raw.setValue("LastRoom/rp", "gcm1:" + QString::fromLatin1(raw_bytes.toBase64()));
    }
    meetingcore::LoginParam read;
    helper.ReadLoginParam(&read);
    EXPECT_EQ(read.room_password, "");

    // Another user's key does not open this user's value.
    QTemporaryDir other;
    // The other directory holds no key file, so this box has to work with a key of its own.
    LocalSecretBox foreign(other.filePath("LocalData.key"));
    QString sealed, opened;
    ASSERT_TRUE(foreign.Seal("pw", &sealed));
    // Uses the key file that the helper's write left in this test's directory.
    LocalSecretBox mine(dir.filePath("LocalData.key"));
    EXPECT_FALSE(mine.Open(sealed, &opened));
}

TEST_F(SettingsTest, EachSealUsesAFreshNonce) {
    LocalSecretBox box(dir.filePath("LocalData.key"));
    QString a, b, back;
    ASSERT_TRUE(box.Seal("same", &a));
    ASSERT_TRUE(box.Seal("same", &b));
    // One key and one text give two different sealed values, so equal passwords cannot be
    // recognised by comparing the stored values.
    EXPECT_NE(a, b);
    ASSERT_TRUE(box.Open(a, &back));
    EXPECT_EQ(back, "same");
}

TEST(SettingsInitTest, MissingDirectoryKeepsRelativeName) {
    AppLocalDataHelper helper;
    // After a failed Init the file name has no directory part, so it is resolved against the
    // current working directory.
    EXPECT_FALSE(helper.Init("/nonexistent/corvana/dir"));
    EXPECT_EQ(helper.IniFile(), "LocalData.ini");
}

}  // namespace
