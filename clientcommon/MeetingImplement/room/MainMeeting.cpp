/*
 * Mirrors the main room for a client sitting in a group room. Each handler unpacks one session
 * message, brings the main room's user records up to date where the message concerns them, and
 * then broadcasts to the mirror's own observers. The main room's container is fetched anew for
 * each message, and without it the message is dropped. Enter, leave and state messages share one
 * mask of active states, which tells observers what started or ended.
 */
#include "room/MainMeeting.h"

#include "devices/VideoChannelUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "runtime/MeetingDataContainer.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

namespace {

// The active states of a main-room user as one MeetingUserState mask.
RV_UINT32 ActiveStateMask(const RoomUserInfo& user) {
    // A state counts once it is DONE; media sharing is the exception, where any non-zero state
    // counts. A user with presenter DONE and media state 1 gives MUS_PRESENTER | MUS_MEDIA_SHARE.
    RV_UINT32 mask = 0;
    if (user.state.presenter == DONE) mask |= MUS_PRESENTER;
    if (user.state.data_sharer == DONE) mask |= MUS_DATA_SHARER;
    if (user.private_talk.state == DONE) mask |= MUS_PRIVATE_TALK;
    if (user.audio_channel.state == DONE) mask |= MUS_AUDIO_SHARE;
    if (VideoChannelUtil(user).IsHaveBroadVideo()) mask |= MUS_VIDEO_SHARE;
    if (user.app_share.state == DONE) mask |= MUS_APP_SHARE;
    if (user.media_share.state != 0) mask |= MUS_MEDIA_SHARE;
    return mask;
}

// A missing engine means refusal, so without one the entering users lose their audio and video.
bool Allowed(RolePermissionEngine* engine, RolePermission permission, const RoomUserInfo* user) {
    return engine && engine->CheckUserPermission(permission, user);
}

}  // namespace

MeetingRoom::MainMeeting::MainMeeting(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MainMeeting::~MainMeeting() = default;

void MeetingRoom::MainMeeting::AddNotify(IMainMeetingNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MainMeeting::RemoveNotify(IMainMeetingNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MainMeeting::RemoveAllNotify() { m_notifys.RemoveAll(); }

// Read on each call, so a main room attached after construction is picked up.
MeetingDataContainer* MeetingRoom::MainMeeting::Main() const {
    MeetingDataContainer* data = GetObj();
    return data ? data->main_meeting_data : nullptr;
}

// Strips what the role forbids, stores each user and collects those with an active state. The
// collected pointers lead into *users, so that list must outlive them; the caller keeps both lists
// alive until its broadcasts are done.
void MeetingRoom::MainMeeting::UpdateMainUser(MeetingDataContainer* main, std::list<const RoomUserInfo*>* notifys,
                                              std::list<RoomUserInfo>* users, bool notify) {
    RolePermissionEngine* engine = main->role_permission_engine;
    MeetingUserManager* manager = main->user_manager;
    for (RoomUserInfo& user : *users) {
        // Done before storing, so the manager and the observers see the same reduced record.
        if (!Allowed(engine, AUDIO_CAN_BE_BROADCASTED, &user)) user.audio_channel.is_have_audio = 0;
        if (!Allowed(engine, VIDEO_CAN_BE_BROADCASTED, &user)) user.video_channels.clear();
        if (manager) {
            // A known user is modified rather than added again, so a repeated enter message
            // updates the record.
            if (manager->GetUserObj(user.id)) {
                manager->ModifyUser(user.id, user);
            } else if (IsVirtualTerminal(user.terminal)) {
                manager->AddVirtualUser(user);
            } else {
                manager->AddUser(user);
            }
        }
        // As in the room: the data-sharer state alone is not collected.
        if (ActiveStateMask(user) & ~RV_UINT32(MUS_DATA_SHARER)) notifys->push_back(&user);
    }
    if (notify) Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainUserEnter(*users); });
}

void MeetingRoom::MainMeeting::OnMainMeetingUserEnter(SessionData* data) {
    MeetingDataContainer* main = Main();
    if (!main || !data) return;
    TieSessionData<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
        data->msg, [&](RoomUserInfoList& users, RoomUserInfoList& virtuals, UserPermissionMap& permissions) {
            CVC_LOG_A("OnMainMeetingUserEnter:(%d)(%d)(%d).\n", static_cast<int>(users.size()),
                      static_cast<int>(virtuals.size()),
                      main->user_manager ? static_cast<int>(main->user_manager->GetUserCount()) : 0);
            // Permissions come first, because UpdateMainUser asks the engine about every user in
            // the message.
            if (main->role_permission_engine) main->role_permission_engine->OnUpdateUserPermission(permissions);
            std::list<const RoomUserInfo*> active;
            UpdateMainUser(main, &active, &users, true);
            // Virtual users are stored and their active states reported, but they cause no enter
            // notification.
            UpdateMainUser(main, &active, &virtuals, false);
            // Runs after both lists are stored, so observers hear of the entry before any state.
            for (const RoomUserInfo* user : active) {
                const RV_UINT32 mask = ActiveStateMask(*user);
                if (mask) Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainUserState(mask, *user); });
            }
        });
}

// Takes the user's record out, reports the states that end with the departure and then the
// departure itself. An unknown id still produces the leave notification, only without a state
// report.
void MeetingRoom::MainMeeting::OnMainMeetingUserLeave(SessionData* data) {
    MeetingDataContainer* main = Main();
    if (!main || !data) return;
    TieSessionData<RV_UINT32>(data->msg, [&](RV_UINT32& id) {
        MeetingUserManager* manager = main->user_manager;
        CVC_LOG_A("OnMainMeetingUserLeave:%u; (%d).\n", id, manager ? static_cast<int>(manager->GetUserCount()) : 0);
        RoomUserInfo copy;
        RV_UINT32 mask = 0;
        if (manager && manager->TakeOutUserObj(id, &copy)) {
            mask = ActiveStateMask(copy);
            // Widens the mask to any non-zero state, so one that had not reached DONE is also
            // reported as ended. A presenter state that is neither 0 nor DONE adds nothing in
            // ActiveStateMask but sets MUS_PRESENTER here.
            if (copy.state.presenter) mask |= MUS_PRESENTER;
            if (copy.state.data_sharer) mask |= MUS_DATA_SHARER;
            if (copy.private_talk.state) mask |= MUS_PRIVATE_TALK;
            if (copy.audio_channel.state) mask |= MUS_AUDIO_SHARE;
            if (copy.app_share.state) mask |= MUS_APP_SHARE;
            copy.state.presenter = 0;
            copy.state.data_sharer = 0;
            copy.private_talk.state = 0;
            copy.audio_channel.state = 0;
            for (auto& item : copy.video_channels) {
                // Only broadcasting channels are reset; the others keep their state.
                if (item.second.state == DONE) item.second.state = 0;
            }
            copy.app_share = RoomUserInfo::AppShare();
            copy.media_share = RoomUserInfo::MediaShare();
            // An account user stays listed, offline, with its states cleared.
            if (copy.type == 1) {
                copy.is_offline = USER_OFFLINE;
                manager->AddUser(copy);
            }
            // The mask was taken before the clearing, so observers get the bits that ended
            // together with a record that shows them off.
            if (mask) Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainUserState(mask, copy); });
        }
        Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainUserLeave(id); });
    });
}

// Applies the fields chosen by the mask to the stored record, or to a new one when the user is not
// yet known.
void MeetingRoom::MainMeeting::OnMainMeetingUpdateUserState(SessionData* data) {
    MeetingDataContainer* main = Main();
    if (!main || !data || !main->user_manager) return;
    TieSessionData<RV_UINT32, RoomUserInfo>(data->msg, [&](RV_UINT32& mask, RoomUserInfo& received) {
        MeetingUserManager* manager = main->user_manager;
        RoomUserInfo record;
        if (manager->GetUserObj(received.id)) {
            WBASELIB::WAutoLock hold(&manager->GetLock());
            // Looked up again under the lock, because the first lookup was made without it and the
            // record could be gone or moved.
            RoomUserInfo* stored = manager->GetUserObj(received.id);
            ApplyUserState(mask, received, stored, nullptr, true);
            // The copy lets the broadcast run after the lock is released, so observers are not
            // called while it is held.
            record = *stored;
        } else {
            // The new record gets the id and the masked fields; everything else stays at its
            // defaults.
            record.id = received.id;
            ApplyUserState(mask, received, &record, nullptr, true);
            manager->AddUser(record);
        }
        if (mask) Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainUserState(mask, record); });
    });
}

void MeetingRoom::MainMeeting::OnMainMeetingUserKicked(SessionData* data) {
    if (!Main() || !data) return;
    // The second value of the message is not passed on; observers learn only who was kicked.
    TieSessionData<RV_UINT32, RV_UINT32>(data->msg, [&](RV_UINT32& kick_id, RV_UINT32&) {
        Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainUserKicked(kick_id); });
    });
}

void MeetingRoom::MainMeeting::OnMainMeetingClosed(SessionData* data) {
    // The container is not used further, but without a main room the mirror must stay silent.
    if (!Main() || !data) return;
    TieSessionData<RV_INT32, RV_STRING>(data->msg, [&](RV_INT32& reason, RV_STRING& description) {
        Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainRoomClosed(reason, description); });
    });
}

void MeetingRoom::MainMeeting::OnMainMeetingChatMsg(SessionData* data) {
    if (!Main() || !data) return;
    TieSessionData<ChatMsgInfo>(data->msg, [&](ChatMsgInfo& msg) {
        Broadcast(m_notifys, [&](IMainMeetingNotify* n) { n->OnMainChatMsg(msg); });
    });
}

void MeetingRoom::MainMeeting::OnMainMeetingKnockDoor(SessionData* data) {
    if (!Main() || !data) return;
    TieSessionData<RV_UINT32, RV_STRING, RV_STRING, RV_INT32>(
        data->msg, [&](RV_UINT32& user, RV_STRING& display_name, RV_STRING& nick_name, RV_INT32& online) {
            Broadcast(m_notifys, [&](IMainMeetingNotify* n) {
                // Any non-zero online value is turned into TRUE.
                n->OnMainKnockDoor(user, display_name, nick_name, online ? TRUE : FALSE);
            });
        });
}

void MeetingRoom::MainMeeting::OnMainMeetingSysMsg(SessionData* /*data*/) {}

}  // namespace meetingcore
