// The room's participants: users entering (6602), offline users (6603),
// leaving (6605), their states (6609) and devices (6608), with the replay of
// active states to the observers and the features.
#include "MeetingCore/IAVShareComponent.h"
#include "devices/VideoChannelUtil.h"
#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoom.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "room/features/MeetingAppShare.h"
#include "room/features/MeetingAudioShare.h"
#include "room/features/MeetingMediaShare.h"
#include "room/features/MeetingRecorder.h"
#include "room/features/MeetingVideoShare.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "wbaselib/WLock.h"

namespace meetingcore {

namespace {

// Decides whether UpdateUser lists a user for the state replay in OnUserEnter. The media share
// test is for any non-zero state rather than DONE, because a share that is paused (1) has to be
// replayed as well as one that plays (2).
bool HasActiveState(const RoomUserInfo& user) {
    return user.state.presenter == DONE || user.audio_channel.state == DONE ||
           VideoChannelUtil(user).IsHaveBroadVideo() || user.app_share.state == DONE || user.media_share.state != 0 ||
           user.private_talk.state == DONE;
}

// Without an engine the answer is no, so the callers treat a missing engine as a refusal:
// UpdateUser then strips audio and video, and OnUserAVInfo ignores the device lists.
bool Allowed(RolePermissionEngine* engine, RolePermission permission, const RoomUserInfo* user) {
    return engine && engine->CheckUserPermission(permission, user);
}

}  // namespace

// Fields whose bit is not in mask keep their stored value, so a partial record can be passed as
// from. The function takes no lock itself: a caller that passes a record from the user manager has
// to hold the manager's lock, as OnUserState does.
void ApplyUserState(RV_UINT32 mask, const RoomUserInfo& from, RoomUserInfo* to, VideoChannelMap* changed,
                    bool main_room) {
    if (mask & MUS_PRESENTER) to->state.presenter = from.state.presenter;
    if (mask & MUS_DATA_SHARER) to->state.data_sharer = from.state.data_sharer;
    if (mask & MUS_APP_SHARE) to->app_share = from.app_share;
    // This comes after the MUS_APP_SHARE copy, so with both bits set the normalised channel wins.
    // Any non-zero value received becomes APP_SHARE_AUDIO_ID, and zero stays zero.
    if (mask & MUS_APP_SHARE_CONFIG)
        to->app_share.audio_channel = from.app_share.audio_channel ? APP_SHARE_AUDIO_ID : 0;
    if (mask & MUS_MEDIA_SHARE) {
        // The old state has to be read before the next line overwrites it. A stored 1 followed by
        // a received 2 is a resume and gives is_restore 1; a stored 0 followed by 2 is a fresh
        // start and gives 0. The is_restore value in the received record is not used.
        const bool was_paused = to->media_share.state == 1;
        to->media_share = from.media_share;
        to->media_share.is_restore = from.media_share.state == 2 && was_paused ? 1 : 0;
    }
    if ((mask & MUS_OUT_MUTE) && !main_room) to->state.out_mute = from.state.out_mute;
    if (mask & MUS_PRIVATE_TALK) to->private_talk = from.private_talk;
    // Only the state is taken over, so the name and id of the audio device set by OnUserAVInfo
    // survive a state message.
    if (mask & MUS_AUDIO_SHARE) to->audio_channel.state = from.audio_channel.state;
    if (mask & MUS_VIDEO_SHARE) {
        // A state message cannot create a channel: one that the stored record does not have is
        // skipped and is also missing from changed. The copy in changed is made from the stored
        // channel after the update, so it carries the full device data and not just the received
        // fields.
        for (const auto& item : from.video_channels) {
            auto stored = to->video_channels.find(item.first);
            if (stored == to->video_channels.end()) continue;
            stored->second.state = item.second.state;
            if (changed) (*changed)[item.first] = stored->second;
        }
    }
    if (mask & MUS_MANAGER_RIGHTS) {
        to->state.manager = from.state.manager;
        if (!main_room) to->src_user_id = from.src_user_id;
    }
    if (mask & MUS_GROUP_MEETING) to->state.group_meeting = from.state.group_meeting;
    if (mask & MUS_CONTACT_INFO) to->contact = from.contact;
}

// Filters, stores and selects one list of entering users. The records are edited in place, so the
// store, the observers and the later replay all see the same filtered data. notifys receives
// pointers to the elements of users, so that list must outlive notifys and must not lose elements
// while it is in use. With notify false the users are stored but not announced.
void MeetingRoom::UpdateUser(std::list<const RoomUserInfo*>* notifys, std::list<RoomUserInfo>* users, bool notify) {
    MeetingDataContainer* data = Data();
    RolePermissionEngine* engine = data ? data->role_permission_engine : nullptr;
    MeetingUserManager* manager = data ? data->user_manager : nullptr;
    for (RoomUserInfo& user : *users) {
        // Permissions are applied before anything is stored or tested for activity, so a channel
        // that may not be broadcast reaches neither the manager nor the replay.
        if (!Allowed(engine, AUDIO_CAN_BE_BROADCASTED, &user)) user.audio_channel.is_have_audio = 0;
        if (!Allowed(engine, VIDEO_CAN_BE_BROADCASTED, &user)) user.video_channels.clear();
        if (manager) {
            // GetUserObj covers the local, real and virtual records, so a second entry for the
            // same id refreshes the record. The distinction matters because AddUser and
            // AddVirtualUser keep an existing record as it is.
            const bool known = manager->GetUserObj(user.id) != nullptr;
            if (known) {
                manager->ModifyUser(user.id, user);
            } else if (IsVirtualTerminal(user.terminal)) {
                manager->AddVirtualUser(user);
            } else {
                // The terminal type has to choose the method, since AddUser ignores virtual
                // terminals and AddVirtualUser refuses the others.
                manager->AddUser(user);
            }
        }
        if (HasActiveState(user)) notifys->push_back(&user);
    }
    // Announced once after the loop, so an observer that looks up any of these users finds the
    // whole list already stored.
    if (notify) Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUserEnter(*users); });
}

// Works in three steps whose order matters: load the permissions, store both user lists, then
// replay states that were already active when the users arrived. The replay sends one call per
// state with a single mask bit, as if each had just been switched on.
void MeetingRoom::OnUserEnter(SessionData* data) {
    TieSessionData<RoomUserInfoList, RoomUserInfoList, UserPermissionMap>(
        data->msg, [this](RoomUserInfoList& users, RoomUserInfoList& virtuals, UserPermissionMap& permissions) {
            MeetingDataContainer* container = Data();
            MeetingUserManager* manager = container ? container->user_manager : nullptr;
            CVC_LOG_A("OnUserEnter:(%d)(%d)(%d).\n", static_cast<int>(users.size()), static_cast<int>(virtuals.size()),
                      manager ? static_cast<int>(manager->GetUserCount()) : 0);
            // The permissions must reach the engine first, because UpdateUser asks it about every
            // user that follows.
            if (container && container->role_permission_engine) {
                container->role_permission_engine->OnUpdateUserPermission(permissions);
            }
            std::list<const RoomUserInfo*> active;
            // Both calls append to the same list, so real and virtual users are replayed alike,
            // although only the first list is announced through OnUserEnter.
            UpdateUser(&active, &users, true);
            UpdateUser(&active, &virtuals, false);
            for (const RoomUserInfo* user : active) {
                auto report = [&](RV_UINT32 mask) {
                    Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(mask, *user); });
                };
                if (user->state.presenter == DONE) report(MUS_PRESENTER);
                if (user->state.data_sharer == DONE) report(MUS_DATA_SHARER);
                if (user->private_talk.state == DONE) report(MUS_PRIVATE_TALK);
                if (user->audio_channel.state == DONE) {
                    report(MUS_AUDIO_SHARE);
                    if (m_audio_share) m_audio_share->OnUserAudioState(user, user->audio_channel.state);
                }
                // Only the channels being broadcast go to the video feature; the observers get the
                // full user record.
                VideoChannelMap broadcast;
                VideoChannelUtil(*user).CopyBroadcastVideoMap(&broadcast);
                if (!broadcast.empty()) {
                    report(MUS_VIDEO_SHARE);
                    if (m_video_share) m_video_share->OnUserVideoState(user->id, broadcast);
                }
                if (user->app_share.state == DONE) {
                    report(MUS_APP_SHARE);
                    if (m_app_share) m_app_share->OnUserVncState(user->id, user->app_share);
                }
                if (user->media_share.state != 0) {
                    // The feature starts a share on state 2; the real state follows.
                    if (user->media_share.state != 2 && m_media_share) {
                        // A paused share (state 1) therefore reaches the feature twice, first as 2
                        // and then as 1, while a playing one is passed on once. The change is made
                        // on a copy, so the observers still see the real state.
                        RoomUserInfo::MediaShare playing = user->media_share;
                        playing.state = 2;
                        m_media_share->OnMediaShareState(user->id, playing);
                    }
                    report(MUS_MEDIA_SHARE);
                    if (m_media_share) m_media_share->OnMediaShareState(user->id, user->media_share);
                }
            }
        });
}

// Offline users stay in the store as ordinary records and are announced through OnUserEnter like
// arriving ones. They count in GetUserCount, while GetOnlineUserCount goes by their is_offline
// field.
void MeetingRoom::OnUserOutLine(SessionData* data) {
    TieSessionData<RoomUserInfoList>(data->msg, [this](RoomUserInfoList& users) {
        MeetingDataContainer* container = Data();
        MeetingUserManager* manager = container ? container->user_manager : nullptr;
        if (manager) {
            for (const RoomUserInfo& user : users) {
                // Virtual terminals are not stored here, but the broadcast below still passes the
                // complete list.
                if (IsVirtualTerminal(user.terminal)) continue;
                if (manager->GetUser(user.id)) {
                    manager->ModifyUser(user.id, user);
                } else {
                    manager->AddUser(user);
                }
            }
        }
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUserEnter(users); });
    });
}

// Winds a user down as if each active state had been switched off before the departure. The record
// is taken out of the manager first, the states are cleared on the copy, the features are told to
// stop, and OnUserLeave comes last. For an unknown id only the steps after this block run.
void MeetingRoom::OnUserLeave(SessionData* data) {
    TieSessionData<RV_UINT32>(data->msg, [this](RV_UINT32& id) {
        MeetingDataContainer* container = Data();
        MeetingUserManager* manager = container ? container->user_manager : nullptr;
        CVC_LOG_A("OnUserLeave:%u; (%d).\n", id, manager ? static_cast<int>(manager->GetUserCount()) : 0);
        RoomUserInfo copy;
        // From here on a remote user can no longer be looked up under this map entry, so the
        // features and observers are served from copy. The local user's record is copied but stays
        // in the manager.
        if (manager && manager->TakeOutUserObj(id, &copy)) {
            // Collects the bit of each state that was still active, for the combined report at the
            // end. Audio and video are also reported on their own as soon as they are cleared.
            RV_UINT32 mask = 0;
            if (copy.state.presenter) {
                mask |= MUS_PRESENTER;
                copy.state.presenter = 0;
            }
            if (copy.state.data_sharer) {
                mask |= MUS_DATA_SHARER;
                copy.state.data_sharer = 0;
            }
            if (copy.private_talk.state) {
                mask |= MUS_PRIVATE_TALK;
                copy.private_talk.state = 0;
            }
            if (copy.audio_channel.state) {
                mask |= MUS_AUDIO_SHARE;
                copy.audio_channel.state = 0;
                if (m_audio_share) m_audio_share->OnUserAudioState(&copy, 0);
                Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(MUS_AUDIO_SHARE, copy); });
            }
            VideoChannelMap broadcast;
            VideoChannelUtil(copy).CopyBroadcastVideoMap(&broadcast);
            if (!broadcast.empty()) {
                mask |= MUS_VIDEO_SHARE;
                // The state is cleared in two places because they have different readers:
                // broadcast goes to the video feature and copy goes to the observers. Channels
                // that were not being broadcast are left alone.
                for (auto& item : broadcast) {
                    item.second.state = 0;
                    copy.video_channels[item.first].state = 0;
                }
                if (m_video_share) m_video_share->OnUserVideoState(id, broadcast);
                Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(MUS_VIDEO_SHARE, copy); });
            }
            if (copy.app_share.state) {
                mask |= MUS_APP_SHARE;
                copy.app_share.state = 0;
                copy.app_share.audio_channel = 0;
                if (m_app_share) m_app_share->OnUserVncState(id, copy.app_share);
            }
            if (copy.media_share.state) {
                mask |= MUS_MEDIA_SHARE;
                // The whole share is reset and not only its state, so no details of the ended
                // share are passed on.
                copy.media_share = RoomUserInfo::MediaShare();
                if (m_media_share) m_media_share->OnMediaShareState(id, copy.media_share);
            }
            // TakeOutUserObj stops at the first map that holds the id. This call also drops a
            // virtual record stored under the same id as a real one.
            manager->RemoveUser(id);
            Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(mask, copy); });
        }
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUserLeave(id); });
        if (m_audio_share) m_audio_share->RemoveRemoteSettingUsers(id);
        if (m_video_share) m_video_share->RemoveRemoteSettingUsers(id);
    });
}

// Applies the received fields to the stored record, or to a new one for an unknown user, and then
// works on a private copy. The local side effects come first, the observers next and the features
// last.
void MeetingRoom::OnUserState(SessionData* data) {
    TieSessionData<RV_UINT32, RoomUserInfo>(data->msg, [this](RV_UINT32& mask, RoomUserInfo& received) {
        MeetingDataContainer* container = Data();
        MeetingUserManager* manager = container ? container->user_manager : nullptr;
        if (!manager) return;
        const RV_UINT32 local = manager->GetLocalUserID();
        RoomUserInfo record;
        VideoChannelMap changed;
        const bool held = manager->GetUserObj(received.id) != nullptr;
        if (held) {
            // The lookup, the update and the copy happen under one lock, so record is a consistent
            // snapshot. The lock ends with this block, and the calls to observers and features
            // below run without it.
            WBASELIB::WAutoLock hold(&manager->GetLock());
            RoomUserInfo* stored = manager->GetUserObj(received.id);
            ApplyUserState(mask, received, stored, &changed, false);
            record = *stored;
        } else {
            // The received record carries only the masked fields; the rest
            // are the reader's placeholders, so a new user starts from a
            // default record.
            record.id = received.id;
            // No changed map is passed because a default record has no video channels that could
            // match; the video feature then receives an empty map.
            ApplyUserState(mask, received, &record, nullptr, false);
            manager->AddUser(record);
        }
        const bool is_local = held && record.id == local;
        if ((mask & MUS_OUT_MUTE) && is_local) {
            if (IAVShareComponent* av = container->GetAVShareComponent())
                av->SetPlaySoftMute(record.state.out_mute == DONE);
        }
        // An empty mask still adds an unknown user above, but there is nothing to report.
        if (mask == 0) return;
        // The rights are recomputed before the broadcast, so they are already in place when the
        // observers react to the new role.
        if (is_local && (mask & (MUS_PRESENTER | MUS_MANAGER_RIGHTS | MUS_DATA_SHARER))) {
            UpdateSelfWhiteBoardRights(&record);
        }
        Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(mask, record); });
        if (mask & MUS_APP_SHARE) {
            if (m_app_share) m_app_share->OnUserVncState(record.id, record.app_share);
            if (record.app_share.state != DONE && m_meeting_recorder) m_meeting_recorder->SelectPlayDataSource(false);
        } else if (mask & MUS_APP_SHARE_CONFIG) {
            // Needed only when the share itself did not change, since OnUserVncState above already
            // passes the audio channel inside app_share.
            if (m_app_share) m_app_share->OnUserVncAudioState(record.id, record.app_share.audio_channel);
        }
        if ((mask & MUS_MEDIA_SHARE) && m_media_share) m_media_share->OnMediaShareState(record.id, record.media_share);
        // Passes just the channels whose state this message set, not all channels of the user.
        if ((mask & MUS_VIDEO_SHARE) && m_video_share) m_video_share->OnUserVideoState(record.id, changed);
        if ((mask & MUS_AUDIO_SHARE) && m_audio_share)
            m_audio_share->OnUserAudioState(&record, record.audio_channel.state);
    });
}

// Updates a user's audio and video devices. has_audio and has_video tell which parts of the
// message count, and a negative default_video means that the default device is unchanged. Users
// not in the store are ignored.
void MeetingRoom::OnUserAVInfo(SessionData* data) {
    TieSessionData<RV_UINT32, RV_INT32, AudioChannel, RV_INT32, VideoChannelMap, RV_INT32>(
        data->msg, [this](RV_UINT32& id, RV_INT32& has_audio, AudioChannel& audio, RV_INT32& has_video,
                          VideoChannelMap& videos, RV_INT32& default_video) {
            MeetingDataContainer* container = Data();
            MeetingUserManager* manager = container ? container->user_manager : nullptr;
            RoomUserInfo* user = manager ? manager->GetUserObj(id) : nullptr;
            if (!user) return;
            RolePermissionEngine* engine = container->role_permission_engine;
            const bool is_local = user->id == manager->GetLocalUserID();
            // Held only around single reads and writes of the record. The calls to the share
            // component, the features and the observers are made outside it.
            WBASELIB::WLock& lock = manager->GetLock();

            const bool audio_applies = has_audio != 0 && Allowed(engine, AUDIO_CAN_BE_BROADCASTED, user);
            if (audio_applies) {
                bool stopped = false;
                // Reception from a remote user is stopped while the record still holds the old
                // channel id; the assignment further down replaces it.
                if (!is_local && user->audio_channel.state == DONE &&
                    (audio.operation == DO_ADD || audio.operation == DO_REMOVE)) {
                    if (IAVShareComponent* av = container->GetAVShareComponent()) {
                        av->RecvAudio(id, user, 0, user->audio_channel.id);
                    }
                    stopped = true;
                }
                if (audio.operation == DO_ADD && !is_local && stopped && m_audio_share) {
                    m_audio_share->StopBroadUserAudio(id);
                }
                // The feature may have changed the user set: look the record up again.
                user = manager->GetUserObj(id);
                if (!user) return;
                WBASELIB::WAutoLock hold(&lock);
                // The broadcast state is not taken from the message: it belongs to the state
                // messages handled in OnUserState.
                if (audio.operation == DO_ADD || audio.operation == DO_MODIFY) {
                    user->audio_channel.name = audio.name;
                    user->audio_channel.operation = audio.operation;
                    user->audio_channel.id = audio.id;
                    user->audio_channel.is_have_audio = 1;
                } else if (audio.operation == DO_REMOVE) {
                    // Only the flag is cleared; the name and id of the removed device remain in
                    // the record.
                    user->audio_channel.is_have_audio = 0;
                }
            }
            if (default_video >= 0) {
                WBASELIB::WAutoLock hold(&lock);
                user->default_video_dev = default_video;
            }
            const bool video_applies = has_video != 0 && Allowed(engine, VIDEO_CAN_BE_BROADCASTED, user);
            if (video_applies) {
                bool multi = false;
                // Several cameras need both settings. Without a configuration a user is held to
                // one channel.
                if (container->meeting_config) {
                    if (const RoomConfig* config = container->meeting_config->ReadRoomConfig()) {
                        multi = config->enable_video && config->enable_multi_video;
                    }
                }
                for (const auto& item : videos) {
                    const VideoChannel& channel = item.second;
                    if (channel.operation == DO_ADD) {
                        // Ends the whole loop, not just this item. With multi false and no channel
                        // stored, a message that adds channels 1 and 2 stores the first one met
                        // and stops at the second.
                        if (!multi && user->video_channels.size() == 1) break;
                        WBASELIB::WAutoLock hold(&lock);
                        user->video_channels[item.first] = channel;
                    } else if (channel.operation == DO_MODIFY) {
                        // When the message also names a default device, its modify entries are
                        // passed over and the stored channels stay as they are.
                        if (default_video >= 0) continue;
                        WBASELIB::WAutoLock hold(&lock);
                        auto stored = user->video_channels.find(item.first);
                        if (stored != user->video_channels.end()) stored->second = channel;
                    } else if (channel.operation == DO_REMOVE) {
                        if (user->video_channels.find(item.first) == user->video_channels.end()) continue;
                        // The UI is told while the channel is still stored, so the record it
                        // receives contains the channel being stopped. The user is then looked up
                        // again, as after the audio call, before the channel is erased.
                        if (m_video_share) m_video_share->NotifyUIStopUserVideo(*user, item.first);
                        user = manager->GetUserObj(id);
                        if (!user) return;
                        WBASELIB::WAutoLock hold(&lock);
                        user->video_channels.erase(item.first);
                    }
                }
            }
            // The observers get a copy, so they do not depend on the stored record while they run.
            RoomUserInfo copy;
            {
                WBASELIB::WAutoLock hold(&lock);
                copy = *user;
            }
            if (audio_applies) {
                Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(MUS_AUDIO_INFO, copy); });
            }
            if (video_applies) {
                Broadcast(m_notifys, [&](IMeetingStateNotify* n) { n->OnUpdateUserState(MUS_VIDEO_INFO, copy); });
            }
        });
}

// Builds the local user's white-board rights as a bit set and replaces the earlier value with it.
// Create and mark without save give 2 + 1 = 3; holding the layout broadcast right as well gives
// 0x13.
void MeetingRoom::UpdateSelfWhiteBoardRights(const RoomUserInfo* user) {
    MeetingDataContainer* data = Data();
    if (!data || !user) return;
    RolePermissionEngine* engine = data->role_permission_engine;
    RV_UINT32 rights = 0;
    if (Allowed(engine, CREATE_WHITEBOARD, user)) rights |= 2;
    if (Allowed(engine, MARK_WHITEBOARD, user)) rights |= 1;
    if (Allowed(engine, SAVE_WHITEBOARD, user)) rights |= 4;
    const RV_UINT32 local = data->user_manager ? data->user_manager->GetLocalUserID() : 0;
    // The test for zero keeps a missing user manager, which yields id 0, from matching an unset
    // rights holder.
    if (local != 0 && m_broadcast_layout_rights_user == local) rights |= 0x10;
    SetWhiteBoardRights(rights, 0);
}

}  // namespace meetingcore
