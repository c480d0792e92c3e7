#pragma once
// The per-user settings file "LocalData.ini": the last join and account
// entries. Passwords are kept sealed (LocalSecretBox, key "LocalData.key"
// beside the file); the file is written 0600. GUI thread.
#include <string>

#include "CommonUtil/SingleObject.h"

namespace meetingcore {
struct LoginParam;
}

class AppLocalDataHelper : public commonutil::SingleObject<AppLocalDataHelper> {
public:
    // False (file stays "LocalData.ini" in the current directory) when the
    // directory does not exist.
    bool Init(const std::string& dirPath);
    void WriteLoginParam(const meetingcore::LoginParam& param);
    void ReadLoginParam(meetingcore::LoginParam* param);

    const std::string& IniFile() const { return m_iniFile; }

private:
    std::string KeyFile() const;

    std::string m_iniFile = "LocalData.ini";
};
