/*
 * Opens and closes video views in the room and keeps one record per opener, grouped by user and
 * channel. Init fetches the room's video-share action, without which opening fails. OpenVideo
 * hands the room the address of the stored record, and CloseVideo hands back the same address, so
 * a record must stay in its list until the room has closed it. UpdateVideo redraws through the
 * separate AV component.
 */
#include "MeetingInside/MeetingAVOperateUtil.h"

#include <QDebug>
#include <algorithm>
#include <iterator>

#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IMeetingVideoShareAction.h"
#include "MeetingInside/MeetingInsideDataContainer.h"

using VeRazizud::RV_UINT32;

bool MeetingAVOperateUtil::Init(meetingcore::IMeetingApplication* meeting) {
    if (!meeting) return false;
    // Gives null when the room has no such action or it is of another type; Init then fails below.
    m_video_share = dynamic_cast<meetingcore::IMeetingVideoShareAction*>(
        meeting->GetMeetingRoomAction(meetingcore::MAT_VIDEO_SHARE));
    meetingcore::IMeetingDataContainer* data = meeting->GetMeetingDataContainer();
    m_av_component = data ? data->GetAVShareComponent() : nullptr;
    // Read once here, so the inside container must know the local user by this time; OpenVideo
    // compares against it.
    m_local_user = MeetingInsideDataContainer::GetInstance()->GetLocalUserID();
    if (!m_video_share) return false;
    // The meeting is bound only after the action was found.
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
    // The widget and the callback matter only for opening; closing finds its record by user,
    // channel and object.
    if (open) return OpenVideo(widget, user, channel, object, callback);
    CloseVideo(user, channel, object);
    return 0;
}

RV_UINT32 MeetingAVOperateUtil::OpenVideo(WId widget, RV_UINT32 user, BYTE channel, void* object,
                                          VideoRawDataCallBack callback) {
    if (!m_video_share) return 0;
    VideoKey key;
    key.user = user;
    key.channel = channel;
    // Creates the list for a pair not seen before, which is why a failed open has to remove it
    // again if it is empty.
    std::list<VideoHolder>& holders = m_all_video[key];
    holders.emplace_back();
    VideoHolder& holder = holders.back();
    holder.object = object;
    meetingcore::VideoViewInfo& info = holder.info;
    info.local = user == m_local_user;
    info.show = true;
    info.channel = channel;
    info.user = user;
    info.mode = meetingcore::VideoViewInfo::RATIOTILED;
    // Starts at 0, the failure value; the room gets the record by pointer, and the ID is read from
    // it after a successful open.
    info.render_id = 0;
    info.group = 0;
    info.view = reinterpret_cast<meetingcore::VideoView>(widget);
    info.area = RECT();
    // The record stays where it is, so the room knows this opener by it.
    if (!m_video_share->OpenVideoView(&info, nullptr, object, callback)) {
        // The new record is the last one, so this takes back just the failed open and leaves the
        // pair's earlier openers.
        holders.pop_back();
        if (holders.empty()) m_all_video.erase(key);
        return 0;
    }
    return info.render_id;
}

void MeetingAVOperateUtil::CloseVideo(RV_UINT32 user, BYTE channel, void* object) {
    VideoKey key;
    key.user = user;
    key.channel = channel;
    auto it = m_all_video.find(key);
    if (it == m_all_video.end() || it->second.empty()) return;
    std::list<VideoHolder>& holders = it->second;
    auto holder = holders.end();
    for (auto h = holders.begin(); h != holders.end(); ++h) {
        // No break, so the latest match wins: with openers A, B, A, closing A picks the third.
        if (object && h->object == object) holder = h;
    }
    if (holder == holders.end()) {
        // No opener matched by object. With openers A, A the latest one is closed; with A, B and
        // no object given, nothing is, since either could be meant.
        const bool alike = std::all_of(holders.begin(), holders.end(),
                                       [&](const VideoHolder& h) { return h.object == holders.front().object; });
        if (!alike) {
            qDebug() << "CloseVideo user:" << user << ", channel:" << channel << ": which opener closes is unknown";
            return;
        }
        holder = std::prev(holders.end());
    }
    // Before the erase, because the room needs the record at its old address. After Release there
    // is no action, and only the record is dropped.
    if (m_video_share) m_video_share->CloseVideoView(&holder->info);
    holders.erase(holder);
    // An empty list is removed, so the map holds only pairs with an opener.
    if (holders.empty()) m_all_video.erase(it);
}

void MeetingAVOperateUtil::UpdateVideo(RV_UINT32 user, BYTE channel) {
    VideoKey key;
    key.user = user;
    key.channel = channel;
    auto it = m_all_video.find(key);
    if (it == m_all_video.end() || it->second.empty() || !m_av_component) return;
    // The first opener's record stands for the pair, whose openers share one view in the room.
    m_av_component->UpdateDraw(&it->second.front().info);
}

bool MeetingAVOperateUtil::adjustVideoResalution(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width,
                                                 RV_UINT32 height) {
    // False without an action; the room judges the render ID and the size.
    return m_video_share && m_video_share->adjustVideoRes(user, channel, renderId, width, height);
}
