/*
 * Holds the state that joins share outside any single attempt: the meeting pointer, the status
 * flags, the broadcast choices and the join template. Init binds the meeting and marks that no
 * room was entered yet; the presenter clears that mark on entering one.
 */
#pragma once
// What the join screen needs before a meeting exists. GUI thread.
#include <vector>

#include "CommonUtil/ObjContainer.h"
#include "CommonUtil/SingleObject.h"
#include "MeetingCore/LoginRecords.h"

namespace meetingcore {
class IMeetingApplication;
}

class MeetingFrontDataContainer : public commonutil::SingleObject<MeetingFrontDataContainer>,
                                  public commonutil::ObjContainer<meetingcore::IMeetingApplication> {
public:
    enum StatusData { IS_NEVER_ENTER_ROOM = 0, SD_COUNT = 1 };

    // Drops the pointer when the meeting goes away, so no caller gets a dead one.
    void OnObjectDestroy() override { Release(); }

    // Sets IS_NEVER_ENTER_ROOM.
    bool Init(meetingcore::IMeetingApplication* meeting);
    // Clears only the meeting; flags and template stay.
    void Release();

    // A status beyond the table grows it.
    void SetStatus(StatusData status, bool value);
    // Reads without growing the table, unlike SetStatus.
    bool CheckStatus(StatusData status) const;

    // The template that every join starts from.
    const meetingcore::LoginParam& GetStartupParam() const { return m_startup_param; }

    void SetAutoBroadcastVideo(bool on) { m_is_auto_broadcast_video = on; }
    bool IsAutoBroadcastVideo() const { return m_is_auto_broadcast_video; }
    void SetAutoBroadcastAudio(bool on) { m_is_auto_broadcast_audio = on; }
    bool IsAutoBroadcastAudio() const { return m_is_auto_broadcast_audio; }

    size_t StatusCount() const { return m_status_data.size(); }

private:
    bool m_is_auto_broadcast_video = false;
    bool m_is_auto_broadcast_audio = false;
    // Parentheses matter: SD_COUNT entries of value 0, where braces would list two values.
    std::vector<unsigned char> m_status_data = std::vector<unsigned char>(SD_COUNT, 0);
    meetingcore::LoginParam m_startup_param;
};
