#include "RuntimeFakes.h"

#include "runtime/MeetingDataContainer.h"

namespace runtimetest {

using namespace meetingcore;

// Built at the first call and kept until the process ends. InstallFakes clears it by assignment,
// so a reference taken earlier stays valid.
Journal& TheJournal() {
    static Journal journal;
    return journal;
}

// Looks into the container during destruction, so the journal shows whether the share component
// went before the user manager. A container that is set must therefore outlive this object; a null
// one counts as users missing.
FakeAVShare::~FakeAVShare() {
    --TheJournal().live;
    bool users = container && container->user_manager;
    TheJournal().Add(users ? "av share gone, users there" : "av share gone, users missing");
}

// The journal is reset even if no hook gets filled. Fakes from an earlier round must be gone by
// then: one survivor destroyed later would take live from 0 to -1.
void InstallFakes(const FakeSet& set) {
    TheJournal() = Journal();
    MeetingPartFactories& parts = MeetingParts();
    if (set.user_manager && !parts.user_manager.Installed()) {
        parts.user_manager.create = [] {
            // Never reset, so numbers run on through the process: the first manager logs "users1
            // gone", the next "users2 gone".
            static int serial = 0;
            return AsPart<MeetingUserManager>(new FakeUserManager(++serial));
        };
        parts.user_manager.destroy = [](MeetingUserManager* p) { delete AsFake<FakeUserManager>(p); };
        parts.user_manager.view = [](MeetingUserManager* p) -> IUserManager* { return AsFake<FakeUserManager>(p); };
    }
    if (set.room && !parts.meeting_room.Installed()) {
        parts.meeting_room.create = [](MeetingDataContainer*) { return AsPart<MeetingRoom>(new FakeRoom()); };
        parts.meeting_room.destroy = [](MeetingRoom* p) { delete AsFake<FakeRoom>(p); };
        parts.meeting_room.view = [](MeetingRoom* p) -> IAction* { return &AsFake<FakeRoom>(p)->self; };
        parts.meeting_room.features = [](MeetingRoom* p, MeetingRoomFeatures* f) {
            FakeRoom* room = AsFake<FakeRoom>(p);
            // Before MakeFeatures the caller's slots stay as they were.
            if (!room->features_made) return;
            IAction** slots[] = {&f->role_permission,
                                 &f->meeting_control,
                                 &f->user_control,
                                 &f->lock_room,
                                 &f->room_char,
                                 &f->water_mark,
                                 &f->roll_call,
                                 &f->message,
                                 &f->file,
                                 &f->media_share,
                                 &f->app_share,
                                 &f->vote_share,
                                 &f->audio_share,
                                 &f->video_share,
                                 &f->ptz_camera_control,
                                 &f->virtual_video_device,
                                 &f->av_mix_config,
                                 &f->terminal_invite,
                                 &f->group_meeting,
                                 &f->meeting_recorder};
            // Action 0 is skipped: role_permission gets actions[1] and meeting_recorder, the
            // twentieth slot, gets actions[20]. A new slot needs this bound and the array size of
            // 21 raised too.
            for (int i = 0; i < 20; ++i) *slots[i] = &room->actions[i + 1];
        };
    }
    if (set.links && !parts.server_link.Installed()) {
        parts.server_link.create = [](bool front) { return AsPart<ServerMsgProcessor>(new FakeLink(front)); };
        parts.server_link.destroy = [](ServerMsgProcessor* p) { delete AsFake<FakeLink>(p); };
        parts.server_link.view = [](ServerMsgProcessor* p) -> commonutil::IMsgHandler* { return AsFake<FakeLink>(p); };
        // The call is counted even when a null dispatcher makes it fail.
        parts.server_link.init = [](ServerMsgProcessor* p, commonutil::MessageDispatcher* d) {
            ++AsFake<FakeLink>(p)->inits;
            return d != nullptr;
        };
        parts.server_link.session_id = [](ServerMsgProcessor* p) -> RV_UINT16 {
            return AsFake<FakeLink>(p)->front ? 0 : 7;
        };
    }
    if (set.av_share && !parts.av_share.Installed()) {
        parts.av_share.create = [](commonutil::MessageDispatcher*, MeetingDataContainer* c) {
            auto* share = new FakeAVShare();
            share->container = c;
            return AsPart<AVShareComponent>(share);
        };
        parts.av_share.destroy = [](AVShareComponent* p) { delete AsFake<FakeAVShare>(p); };
        parts.av_share.view = [](AVShareComponent*) -> IAVShareComponent* { return nullptr; };
        parts.av_share.device_change = [](AVShareComponent* p, const AVShareDeviceChange& c) {
            AsFake<FakeAVShare>(p)->changes.push_back(c);
        };
    }
    if (set.startup && !parts.startup.Installed()) {
        parts.startup.create = [](MeetingDataContainer*, commonutil::MessageDispatcher*, bool group) {
            return AsPart<StartupMeeting>(new FakeStartup(group));
        };
        parts.startup.destroy = [](StartupMeeting* p) { delete AsFake<FakeStartup>(p); };
        parts.startup.view = [](StartupMeeting*) -> IStartupMeetingAction* { return nullptr; };
    }
}

}  // namespace runtimetest
