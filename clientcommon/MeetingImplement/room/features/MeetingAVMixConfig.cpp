/*
 * Passes the meeting's audio and video mixing parameters between callers and the meeting server.
 * QueryAVMixParam and SetAVMixParam send a command and return nothing; OnQueryAVMixParam unpacks
 * both parameter sets and gives them to the listeners in one call. Nothing is cached here, so a
 * listener that needs the values later has to keep its own copy.
 */
#include "room/features/MeetingAVMixConfig.h"

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

MeetingRoom::MeetingAVMixConfig::MeetingAVMixConfig(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingAVMixConfig::~MeetingAVMixConfig() = default;

void MeetingRoom::MeetingAVMixConfig::AddNotify(IMeetingAVMixConfigNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingAVMixConfig::RemoveNotify(IMeetingAVMixConfigNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingAVMixConfig::RemoveAllNotify() { m_notifys.RemoveAll(); }

void MeetingRoom::MeetingAVMixConfig::QueryAVMixParam() {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) room_detail::Send(data->meeting_server, &MeetingServerProtocol::QueryAVMixParam);
}

void MeetingRoom::MeetingAVMixConfig::SetAVMixParam(RV_BOOL enableDefault, const AudioMixParam& audio,
                                                    const VideoMixParam& video) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        // The flag goes as an RV_INT32 ahead of the two sets. All three belong to one command, so
        // changing the audio part means supplying the video part as well.
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SetAVMixParam,
                          static_cast<RV_INT32>(enableDefault), audio, video);
    }
}

// The receive path refuses 6620 today; the handler takes the payload should it come.
void MeetingRoom::MeetingAVMixConfig::OnQueryAVMixParam(SessionData* data) {
    TieSessionData<AudioMixParam, VideoMixParam>(data->msg, [this](AudioMixParam& audio, VideoMixParam& video) {
        Broadcast(m_notifys, [&](IMeetingAVMixConfigNotify* n) { n->OnQueryAVMixParam(audio, video); });
    });
}

}  // namespace meetingcore
