/*
 * Values are put straight into the public map `values`, and code under test reads them back
 * through the overload of ReadCustomValueFromDB that takes the length by pointer. That lookup
 * notes the caller's capacity in `offered` before it decides anything, so a refused read can be
 * inspected as well as a successful one. The other overrides satisfy the interface by returning
 * false or doing nothing, and they touch neither map. Nothing here locks, so sharing one object
 * between threads needs outside synchronisation.
 */
#pragma once
// A local database that holds only custom text values; every other record is
// absent. It records the buffer sizes that readers offered.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "MeetingCore/ILocalDBInterface.h"

namespace meetingcore {
namespace testdb {

// Keys and values pass between TCHAR pointers and std::string, so this compiles only where TCHAR
// is char. A key must not be null, because a std::string is built from it.
class CustomValueDB : public ILocalDBInterface {
public:
    // The value fits only with its terminator; a read that offers less fails
    // and reports nothing, as a size-checked reader would.
    bool ReadCustomValueFromDB(const TCHAR* key, TCHAR* value, RV_UINT32* len) override {
        // Must come before the lookup, and before *len is overwritten on success. Reads of "K"
        // offering 4 and then 16 leave {4, 16} here, whether or not "K" exists.
        offered[key].push_back(*len);
        auto it = values.find(key);
        // For "abc" the size is 3, so 4 is the smallest capacity accepted. Offering 3 returns
        // false with the buffer and *len untouched, exactly as for an absent key, so the caller
        // cannot tell the two apart.
        if (it == values.end() || *len < it->second.size() + 1) return false;
        // The extra byte is the terminator that c_str() guarantees. An empty stored value
        // therefore copies one byte and succeeds with length 0.
        std::memcpy(value, it->second.c_str(), it->second.size() + 1);
        *len = static_cast<RV_UINT32>(it->second.size());
        // *len now holds the text length without the terminator, no longer the capacity. A caller
        // that reuses the variable must set it again before the next read.
        return true;
    }

    // The out pointer is left as it was, here and in the other failing reads, so a caller must
    // test the result before using it.
    bool ReadUpgradeParamFromDB(UpgradeParam**) override { return false; }
    bool WriteUpgradeParamToDB(const UpgradeParam&) override { return false; }
    bool RemoveUpgradeParamOnDB() override { return false; }
    // No read in this class hands out a record, so the release methods have nothing to free.
    void ReleaseUpgradeParamOnDB(UpgradeParam*) override {}
    bool ReadUpdateInfoFromDB(const TCHAR*, UpdateInfo**) override { return false; }
    bool WriteUpdateInfoToDB(const TCHAR*, const UpdateInfo&) override { return false; }
    bool RemoveUpdateInfoOnDB(const TCHAR*) override { return false; }
    void ReleaseUpdateInfoOnDB(UpdateInfo*) override {}
    bool FindArrayLoginParamFromDB(LoginParam**, RV_UINT32*) override { return false; }
    bool FindLoginParamFromDB(const TCHAR*, LoginParam**) override { return false; }
    void ReleaseLoginParamOnDB(LoginParam*, bool) override {}
    bool WriteLoginParamToDB(const LoginParam&) override { return false; }
    bool RemoveLoginParamOnDB(const LoginParam&) override { return false; }
    bool RemoveLoginParamOnDB(const TCHAR*) override { return false; }
    bool WriteLoginNickToDB(const TCHAR*) override { return false; }
    bool RemoveLoginNickOnDB(const TCHAR*) override { return false; }
    bool FindArrayLoginNickFromDB(RV_STRING**, RV_UINT32*) override { return false; }
    void ReleaseLoginNickOnDB(RV_STRING*) override {}
    bool FindArrayLoginServerInformationFromDB(LoginServerInformation**, RV_UINT32*) override { return false; }
    bool FindLoginServerInformationFromDB(const TCHAR*, LoginServerInformation**) override { return false; }
    void ReleaseLoginServerInformationOnDB(LoginServerInformation*, bool) override {}
    bool WriteLoginServerInformationToDB(const LoginServerInformation&) override { return false; }
    bool RemoveLoginServerInformationOnDB(const TCHAR*) override { return false; }
    bool ReadVideoOSDParamFromDB(VideoOSDParam**) override { return false; }
    bool WriteVideoOSDParamToDB(const VideoOSDParam&) override { return false; }
    bool RemoveVideoOSDParamOnDB() override { return false; }
    void ReleaseVideoOSDParamOnDB(VideoOSDParam*) override {}
    bool ReadMediaShareParamFromDB(MediaShareParam**) override { return false; }
    bool WriteMediaShareParamToDB(const MediaShareParam&) override { return false; }
    bool RemoveMediaShareParamOnDB() override { return false; }
    void ReleaseMediaShareParamOnDB(MediaShareParam*) override {}
    bool ReadAppShareParamFromDB(AppShareParam**) override { return false; }
    bool WriteAppShareParamToDB(const AppShareParam&) override { return false; }
    bool RemoveAppShareParamOnDB() override { return false; }
    void ReleaseAppShareParamOnDB(AppShareParam*) override {}
    bool ReadRecordParamFromDB(RecordParam**) override { return false; }
    bool WriteRecordParamToDB(const RecordParam&) override { return false; }
    bool RemoveRecordParamOnDB() override { return false; }
    void ReleaseRecordParamOnDB(RecordParam*) override {}
    bool ReadAudioParamFromDB(AudioParam**) override { return false; }
    bool WriteAudioParamToDB(const AudioParam&) override { return false; }
    bool RemoveAudioParamOnDB() override { return false; }
    void ReleaseAudioParamOnDB(AudioParam*) override {}
    bool ReadVideoParamFromDB(int, VideoParam**) override { return false; }
    bool WriteVideoParamToDB(int, const VideoParam&) override { return false; }
    bool RemoveVideoParamOnDB(int) override { return false; }
    void ReleaseVideoParamOnDB(VideoParam*) override {}
    bool WriteCallInfoToDB(const CallUserInfo&) override { return false; }
    bool UpdateCallInfoToDB(const CallUserInfo&) override { return false; }
    bool RemoveCallInfoOnDB(RV_UINT32) override { return false; }
    bool ReadCallInfoFromDB(RV_UINT32, RV_UINT32, CallUserInfoList**) override { return false; }
    bool ReadCustomValueFromDB(const TCHAR*, RV_INT32*) override { return false; }
    // This overload takes the capacity by value. It fails even for a key present in `values`, and
    // leaves no trace in `offered`.
    bool ReadCustomValueFromDB(const TCHAR*, TCHAR*, RV_UINT32) override { return false; }
    bool WriteCustomValueToDB(const TCHAR*, RV_INT32) override { return false; }
    // A refused write does not reach `values`, so a later read still sees what was there before.
    bool WriteCustomValueToDB(const TCHAR*, const TCHAR*) override { return false; }
    bool BeginTransaction() override { return false; }
    bool CommitTransaction() override { return false; }
    bool RollbackTransaction() override { return false; }

    std::map<std::string, std::string> values;
    // Sizes stay in call order per key and pile up until the map is cleared from outside.
    std::map<std::string, std::vector<RV_UINT32>> offered;
};

}  // namespace testdb
}  // namespace meetingcore
