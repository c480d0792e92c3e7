/*
 * Declares typed storage for upgrade state, logins, servers, media parameters and call records,
 * plus free-form values under a text key. Most groups follow one pattern: a read fills a caller's
 * pointer with a new copy, a write takes a record by reference, and a remove deletes by key or as
 * a whole. The bool result tells whether the operation succeeded, so check it before using the
 * output pointer. Transactions let several writes succeed or fail together.
 */
#pragma once
// A local key-value database: declared only; the application component
// offers none, so callers test for null and skip their reads and writes.
// Read operations hand out new copies (or arrays with their count), given
// back with the matching Release operation.
#include "MeetingCore/MeetingRecords.h"

namespace meetingcore {

// The time defaults to 0, so a fresh record and one stored with time 0 look alike.
struct UpgradeParam {
    RV_STRING new_version;
    RV_STRING ignore_upgrade_version;
    RV_INT64 ignore_last_time = 0;
};

struct UpdateInfo {
    RV_STRING download_url;
    RV_STRING download_file;
};

class ILocalDBInterface {
public:
    virtual ~ILocalDBInterface() = default;

    virtual bool ReadUpgradeParamFromDB(UpgradeParam** pp) = 0;
    virtual bool WriteUpgradeParamToDB(const UpgradeParam& p) = 0;
    virtual bool RemoveUpgradeParamOnDB() = 0;
    // Takes no array flag because this group reads a single record; groups that can also return
    // arrays ask for one.
    virtual void ReleaseUpgradeParamOnDB(UpgradeParam* p) = 0;

    // Update records are kept per name, unlike the upgrade parameters above, which have no key and
    // so a single entry.
    virtual bool ReadUpdateInfoFromDB(const TCHAR* name, UpdateInfo** pp) = 0;
    virtual bool WriteUpdateInfoToDB(const TCHAR* name, const UpdateInfo& p) = 0;
    virtual bool RemoveUpdateInfoOnDB(const TCHAR* name) = 0;
    virtual void ReleaseUpdateInfoOnDB(UpdateInfo* p) = 0;

    virtual bool FindArrayLoginParamFromDB(LoginParam** pp, RV_UINT32* count) = 0;
    virtual bool FindLoginParamFromDB(const TCHAR* account, LoginParam** pp) = 0;
    // The flag must match the read that produced p: true for the array from
    // FindArrayLoginParamFromDB, false for the single record from FindLoginParamFromDB.
    virtual void ReleaseLoginParamOnDB(LoginParam* p, bool multi) = 0;
    virtual bool WriteLoginParamToDB(const LoginParam& p) = 0;
    virtual bool RemoveLoginParamOnDB(const LoginParam& p) = 0;
    virtual bool RemoveLoginParamOnDB(const TCHAR* account) = 0;

    virtual bool WriteLoginNickToDB(const TCHAR* nick) = 0;
    virtual bool RemoveLoginNickOnDB(const TCHAR* nick) = 0;
    virtual bool FindArrayLoginNickFromDB(RV_STRING** pp, RV_UINT32* count) = 0;
    // Needs no flag, since the one read for nicknames returns an array; pass back the pointer to
    // its start, not to an element.
    virtual void ReleaseLoginNickOnDB(RV_STRING* p) = 0;

    virtual bool FindArrayLoginServerInformationFromDB(LoginServerInformation** pp, RV_UINT32* count) = 0;
    virtual bool FindLoginServerInformationFromDB(const TCHAR* entrance, LoginServerInformation** pp) = 0;
    virtual void ReleaseLoginServerInformationOnDB(LoginServerInformation* p, bool multi) = 0;
    virtual bool WriteLoginServerInformationToDB(const LoginServerInformation& p) = 0;
    virtual bool RemoveLoginServerInformationOnDB(const TCHAR* entrance) = 0;

    virtual bool ReadVideoOSDParamFromDB(VideoOSDParam** pp) = 0;
    virtual bool WriteVideoOSDParamToDB(const VideoOSDParam& p) = 0;
    virtual bool RemoveVideoOSDParamOnDB() = 0;
    virtual void ReleaseVideoOSDParamOnDB(VideoOSDParam* p) = 0;

    virtual bool ReadMediaShareParamFromDB(MediaShareParam** pp) = 0;
    virtual bool WriteMediaShareParamToDB(const MediaShareParam& p) = 0;
    virtual bool RemoveMediaShareParamOnDB() = 0;
    virtual void ReleaseMediaShareParamOnDB(MediaShareParam* p) = 0;

    virtual bool ReadAppShareParamFromDB(AppShareParam** pp) = 0;
    virtual bool WriteAppShareParamToDB(const AppShareParam& p) = 0;
    virtual bool RemoveAppShareParamOnDB() = 0;
    virtual void ReleaseAppShareParamOnDB(AppShareParam* p) = 0;

    virtual bool ReadRecordParamFromDB(RecordParam** pp) = 0;
    virtual bool WriteRecordParamToDB(const RecordParam& p) = 0;
    virtual bool RemoveRecordParamOnDB() = 0;
    virtual void ReleaseRecordParamOnDB(RecordParam* p) = 0;

    virtual bool ReadAudioParamFromDB(AudioParam** pp) = 0;
    virtual bool WriteAudioParamToDB(const AudioParam& p) = 0;
    virtual bool RemoveAudioParamOnDB() = 0;
    virtual void ReleaseAudioParamOnDB(AudioParam* p) = 0;

    // Video parameters are stored per index, so use the same index to read, write and remove; the
    // audio parameters above have no index.
    virtual bool ReadVideoParamFromDB(int index, VideoParam** pp) = 0;
    virtual bool WriteVideoParamToDB(int index, const VideoParam& p) = 0;
    virtual bool RemoveVideoParamOnDB(int index) = 0;
    virtual void ReleaseVideoParamOnDB(VideoParam* p) = 0;

    virtual bool WriteCallInfoToDB(const CallUserInfo& p) = 0;
    virtual bool UpdateCallInfoToDB(const CallUserInfo& p) = 0;
    virtual bool RemoveCallInfoOnDB(RV_UINT32 call_id) = 0;
    // Reads a window of the call records instead of all of them, so a long history can be fetched
    // in steps by moving offset on by count.
    virtual bool ReadCallInfoFromDB(RV_UINT32 offset, RV_UINT32 count, CallUserInfoList** pp) = 0;

    virtual bool ReadCustomValueFromDB(const TCHAR* key, RV_INT32* value) = 0;
    // The size is passed by value here and by pointer in the next overload, so a literal 0 as
    // third argument could match either; pass a typed variable.
    virtual bool ReadCustomValueFromDB(const TCHAR* key, TCHAR* value, RV_UINT32 size) = 0;
    // *len gives the size of value and receives the length.
    virtual bool ReadCustomValueFromDB(const TCHAR* key, TCHAR* value, RV_UINT32* len) = 0;
    // The value's type picks the overload, so read a key back in the form in which it was written.
    virtual bool WriteCustomValueToDB(const TCHAR* key, RV_INT32 value) = 0;
    virtual bool WriteCustomValueToDB(const TCHAR* key, const TCHAR* value) = 0;

    // Follow each successful begin with one commit or rollback on every path, including early
    // returns after a failed write, or the transaction stays open.
    virtual bool BeginTransaction() = 0;
    virtual bool CommitTransaction() = 0;
    virtual bool RollbackTransaction() = 0;
};

}  // namespace meetingcore
