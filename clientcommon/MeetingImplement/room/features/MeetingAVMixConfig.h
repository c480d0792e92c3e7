/*
 * Offers the mixing parameters as an action interface for callers, plus one handler for the room's
 * dispatch. What the handler receives goes to the listeners in m_notifys at that moment and is not
 * stored, so a listener added later does not see it.
 */
#pragma once
// The room's MeetingAVMixConfig feature; lives on the meeting thread like its room.
#include "MeetingCore/IMeetingAVMixConfigAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingAVMixConfig : public IMeetingAVMixConfigAction,
                                        public commonutil::ObjContainer<MeetingDataContainer> {
public:
    explicit MeetingAVMixConfig(MeetingDataContainer* data);
    ~MeetingAVMixConfig() override;
    MeetingAVMixConfig(const MeetingAVMixConfig&) = delete;
    MeetingAVMixConfig& operator=(const MeetingAVMixConfig&) = delete;

    void AddNotify(IMeetingAVMixConfigNotify* it) override;
    void RemoveNotify(IMeetingAVMixConfigNotify* it) override;
    void RemoveAllNotify() override;
    void QueryAVMixParam() override;
    void SetAVMixParam(RV_BOOL enableDefault, const AudioMixParam& audio, const VideoMixParam& video) override;

    // Entry points of the room's dispatch.
    void OnQueryAVMixParam(SessionData* data);  // 6620

private:
    // Can be null; the query and the set both test it before sending.
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingAVMixConfigNotify, bool> m_notifys;
};

}  // namespace meetingcore
