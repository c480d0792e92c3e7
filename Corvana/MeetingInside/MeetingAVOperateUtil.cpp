#include "MeetingInside/MeetingAVOperateUtil.h"

#include <QDebug>

#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IMeetingVideoShareAction.h"
#include "MeetingInside/MeetingInsideDataContainer.h"

using VeRazizud::RV_UINT32;

bool MeetingAVOperateUtil::Init(meetingcore::IMeetingApplication* meeting) {
    if (!meeting) return false;
    m_video_share = dynamic_cast<meetingcore::IMeetingVideoShareAction*>(
        meeting->GetMeetingRoomAction(meetingcore::MAT_VIDEO_SHARE));
    meetingcore::IMeetingDataContainer* data = meeting->GetMeetingDataContainer();
    m_av_component = data ? data->GetAVShareComponent() : nullptr;
    m_local_user = MeetingInsideDataContainer::GetInstance()->GetLocalUserID();
    if (!m_video_share) return false;
    SetObj(meeting);
    return true;
}

void MeetingAVOperateUtil::Release() {
    m_video_share = nullptr;
    m_local_user = 0;
    SetObj(nullptr);
}

RV_UINT32 MeetingAVOperateUtil::OperateVideo(WId widget, RV_UINT32 user, BYTE channel, bool open, void* object,
                                             VideoRawDataCallBack callback) {
    qDebug() << "OperateVideo widget:" << widget << ", user:" << user << ", channel:" << channel << ", isOpen" << open;
    if (open) return OpenVideo(widget, user, channel, object, callback);
    CloseVideo(user, channel);
    return 0;
}

RV_UINT32 MeetingAVOperateUtil::OpenVideo(WId widget, RV_UINT32 user, BYTE channel, void* object,
                                          VideoRawDataCallBack callback) {
    if (!m_video_share) return 0;
    VideoKey key;
    key.user = user;
    key.channel = channel;
    auto known = m_all_video.find(key);
    if (known != m_all_video.end()) return known->second.render_id;
    meetingcore::VideoViewInfo info;
    info.local = user == m_local_user;
    info.show = true;
    info.channel = channel;
    info.user = user;
    info.mode = meetingcore::VideoViewInfo::RATIOTILED;
    info.render_id = 0;
    info.group = 0;
    info.view = reinterpret_cast<meetingcore::VideoView>(widget);
    info.area = RECT();
    if (!m_video_share->OpenVideoView(&info, nullptr, object, callback)) return 0;
    m_all_video.emplace(key, info);
    return info.render_id;
}

void MeetingAVOperateUtil::CloseVideo(RV_UINT32 user, BYTE channel) {
    VideoKey key;
    key.user = user;
    key.channel = channel;
    auto it = m_all_video.find(key);
    if (it == m_all_video.end()) return;
    if (m_video_share) m_video_share->CloseVideoView(&it->second);
    m_all_video.erase(it);
}

void MeetingAVOperateUtil::UpdateVideo(RV_UINT32 user, BYTE channel) {
    VideoKey key;
    key.user = user;
    key.channel = channel;
    auto it = m_all_video.find(key);
    if (it == m_all_video.end() || !m_av_component) return;
    m_av_component->UpdateDraw(&it->second);
}

bool MeetingAVOperateUtil::adjustVideoResalution(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                                 RV_UINT32 height) {
    return m_video_share && m_video_share->adjustVideoRes(user, channel, renderId, width, height);
}
