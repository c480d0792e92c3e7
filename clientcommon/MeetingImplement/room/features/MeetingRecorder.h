/*
 * Declares the room's recording control, a thin layer over the AV share component that holds its
 * listeners and two object containers but no recording state of its own.
 */
#pragma once
// The room's MeetingRecorder feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingRecorderAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingRecorder : public IMeetingRecorderAction,
                                     public commonutil::ObjContainer<MeetingDataContainer>,
                                     public commonutil::ObjContainer<MeetingRoom> {
public:
    MeetingRecorder(MeetingDataContainer* data, MeetingRoom* room);
    ~MeetingRecorder() override;
    MeetingRecorder(const MeetingRecorder&) = delete;
    MeetingRecorder& operator=(const MeetingRecorder&) = delete;

    void AddNotify(IMeetingRecorderNotify* it) override;
    void RemoveNotify(IMeetingRecorderNotify* it) override;
    void RemoveAllNotify() override;
    int StartRecord() override;
    void StopRecord() override;
    void PauseRestoreRecord() override;
    int GetRecordState() override;
    LPCTSTR GetRecordFilePath() override;
    RV_UINT32 GetRecordSeconds() override;
    void SelectPlayDataSource(bool bSelect) override;

private:
    // The base has to be named in full: the class inherits ObjContainer twice, for the data
    // container and for the room, and an unqualified GetObj() would be ambiguous. Room() does the
    // same for the other base. The result of Data() may be null, and callers test it.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingRecorderNotify, bool> m_notifys;
};

}  // namespace meetingcore
