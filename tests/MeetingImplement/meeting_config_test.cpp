// The meeting configuration store: its start from the application store, the
// writes that pass through and their Only twins, the read/copy/release
// contract, the resets, the layout edits, the room merge and its lock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/AppConfig.h"
#include "runtime/MeetingConfig.h"

using meetingcore::AppConfig;
using meetingcore::MeetingConfig;

namespace {

// Returns a copy of the default of channel 0 in which only the width differs, so the width serves
// as a marker. The cap_dev_index stays that of channel 0, whichever channel the result is written
// to.
meetingcore::VideoParam VideoWithWidth(AppConfig& app, int width) {
    meetingcore::VideoParam p = *app.ReadDefaultVideoParam(0);
    p.width = width;
    return p;
}

// No document is loaded into the application store, so these are its built-in values as they reach
// the meeting store.
TEST(MeetingConfigStart, FreshStoreReadsTheRoomDefaults) {
    AppConfig app;
    MeetingConfig config(&app);
    const meetingcore::RoomConfig* room = config.ReadRoomConfig();
    ASSERT_NE(nullptr, room);
    EXPECT_EQ(1, room->enable_audio);
    EXPECT_EQ(1, room->enable_video);
    EXPECT_EQ(1920u, room->video_width);
    EXPECT_EQ(1080u, room->video_height);
    EXPECT_EQ(3000u, room->video_bitrate);
    EXPECT_EQ(30u, room->video_framerate);
    EXPECT_EQ(0, room->enable_wb);
    EXPECT_EQ(0, room->enable_chat);
    EXPECT_EQ(0, room->enable_multi_video);
    EXPECT_EQ(0u, room->audio_broadcast_count);
    EXPECT_EQ(0u, room->video_recv_count_chair);
    EXPECT_EQ(0u, room->media_bitrate);

    // Compared with the application store instead of a fixed number, because the point is that the
    // meeting takes its audio setting from there.
    EXPECT_EQ(app.ReadDefaultAudioParam()->encoder_id, config.ReadAudioParam()->encoder_id);
    EXPECT_EQ(128000, config.ReadMediaShareParam()->video_bit_rate);
    EXPECT_EQ(1, config.ReadAppShareParam()->share_audio);
    EXPECT_EQ(500u, config.ReadRecordParam()->max_file_size);
    EXPECT_EQ(meetingcore::LAT_NONE, config.ReadLoginParam()->account_type);
    EXPECT_FALSE(config.ReadMeetingLayoutInfo()->valid_full_mode);
    EXPECT_TRUE(config.ReadMeetingLayoutInfo()->wnd_state.empty());
}

// Each start channel carries its own number as cap_dev_index, so a store that copied one record to
// all channels would fail at k = 1.
TEST(MeetingConfigStart, HasVideoForChannelsZeroToSixtyThree) {
    AppConfig app;
    MeetingConfig config(&app);
    for (int k = 0; k < 64; ++k) {
        const meetingcore::VideoParam* p = config.ReadVideoParam(static_cast<BYTE>(k));
        ASSERT_NE(nullptr, p) << k;
        EXPECT_EQ(k, p->cap_dev_index);
    }
    // Channel 64 is the first without an entry. The pointer form answers null, and the copying
    // form answers false and leaves the caller's pointer alone, so there is nothing to release.
    EXPECT_EQ(nullptr, config.ReadVideoParam(64));
    meetingcore::VideoParam* copy = nullptr;
    EXPECT_FALSE(config.ReadVideoParam(64, &copy));
    EXPECT_EQ(nullptr, copy);
    // Camera records have no start entries, unlike the video channels.
    EXPECT_EQ(nullptr, config.ReadPTZCameraParam(0));
}

// A null application store is allowed. Records then start zeroed, and the video channels have no
// entries at all.
TEST(MeetingConfigStart, WithoutApplicationStoreEverythingStaysZero) {
    MeetingConfig config(nullptr);
    EXPECT_EQ(0, config.ReadRoomConfig()->enable_audio);
    EXPECT_EQ(0u, config.ReadRoomConfig()->video_width);
    EXPECT_EQ(nullptr, config.ReadVideoParam(0));
    EXPECT_EQ(0, config.ReadAudioParam()->encoder_id);
    // These three take their values from the application store. With none there is nothing to
    // copy, so they must return without changing the records.
    config.ResetAudioParam();
    config.ResetVideoParam();
    config.InitStartMeetingData();
    EXPECT_EQ(nullptr, config.ReadVideoParam(0));
    EXPECT_EQ(0, config.ReadAudioParam()->encoder_id);
    // Writes still work and pass nothing on.
    meetingcore::AudioParam a{};
    a.cap_volume = 5;
    config.WriteAudioParam(a);
    EXPECT_EQ(5, config.ReadAudioParam()->cap_volume);
}

// Each pass-through write changes the application store; its Only twin leaves
// it as it was.
struct PassThroughCase {
    const char* name;
    // The write receives both stores because the video rows need the application store to build
    // their value.
    std::function<void(MeetingConfig&, AppConfig&)> write;
    std::function<void(MeetingConfig&, AppConfig&)> only_write;
    // True when the application store shows the write.
    std::function<bool(AppConfig&)> app_changed;
    // True when the meeting store shows the write.
    std::function<bool(MeetingConfig&)> meeting_changed;
};

// Prints the row's name in failure messages instead of the bytes of its std::function members.
void PrintTo(const PassThroughCase& c, std::ostream* os) { *os << c.name; }

class PassThrough : public ::testing::TestWithParam<PassThroughCase> {};

// Each test builds its own pair of stores, so a row starts from the defaults and no write carries
// over to the next.
TEST_P(PassThrough, WriteChangesTheApplicationStore) {
    AppConfig app;
    MeetingConfig config(&app);
    GetParam().write(config, app);
    EXPECT_TRUE(GetParam().meeting_changed(config));
    EXPECT_TRUE(GetParam().app_changed(app));
}

// Uses the same two checks as the test above with the opposite result for the application. It also
// proves that the application check is false for the defaults, so the other test cannot pass
// without a write.
TEST_P(PassThrough, OnlyTwinLeavesTheApplicationStore) {
    AppConfig app;
    MeetingConfig config(&app);
    GetParam().only_write(config, app);
    EXPECT_TRUE(GetParam().meeting_changed(config));
    EXPECT_FALSE(GetParam().app_changed(app));
}

// All other fields are zero. The volumes used with it, such as 77, differ from the default of 100,
// so the write can be told from the start value.
meetingcore::AudioParam AudioWithVolume(int v) {
    meetingcore::AudioParam a{};
    a.cap_volume = v;
    return a;
}

// Both names differ from the empty start values, so either one shows that the record has arrived.
meetingcore::UserDefaultAVDevice Devices() {
    meetingcore::UserDefaultAVDevice d;
    d.audio_capture = "mic-2";
    d.video_capture = "cam-2";
    return d;
}

// The colour is the marker that the checks look for; the rest of the overlay is zero.
meetingcore::VideoOSDParam Overlay() {
    meetingcore::VideoOSDParam o{};
    o.user_name.color = 0xABCDEF;
    return o;
}

// Each row gives the write, its Only twin, the application check and the meeting check, in that
// order. Channel 5 exists from the start, so its width changing from 640 to 320 is the sign.
// Channel 100 lies outside 0 to 63, so its mere presence is the sign, and for the removals it is
// the absence. RemoveAllVideoParam is sampled at channel 0.
INSTANTIATE_TEST_SUITE_P(
    Writes, PassThrough,
    ::testing::Values(
        PassThroughCase{"AudioParam", [](MeetingConfig& m, AppConfig&) { m.WriteAudioParam(AudioWithVolume(77)); },
                        [](MeetingConfig& m, AppConfig&) { m.OnlyWriteAudioParam(AudioWithVolume(77)); },
                        [](AppConfig& a) { return a.ReadAudioParam()->cap_volume == 77; },
                        [](MeetingConfig& m) { return m.ReadAudioParam()->cap_volume == 77; }},
        PassThroughCase{"VideoParam",
                        [](MeetingConfig& m, AppConfig& a) { m.WriteVideoParam(5, VideoWithWidth(a, 320)); },
                        [](MeetingConfig& m, AppConfig& a) { m.OnlyWriteVideoParam(5, VideoWithWidth(a, 320)); },
                        [](AppConfig& a) { return a.ReadVideoParam(5)->width == 320; },
                        [](MeetingConfig& m) { return m.ReadVideoParam(5)->width == 320; }},
        PassThroughCase{"NewVideoChannel",
                        [](MeetingConfig& m, AppConfig& a) { m.WriteVideoParam(100, VideoWithWidth(a, 320)); },
                        [](MeetingConfig& m, AppConfig& a) { m.OnlyWriteVideoParam(100, VideoWithWidth(a, 320)); },
                        [](AppConfig& a) { return a.ReadVideoParam(100) != nullptr; },
                        [](MeetingConfig& m) { return m.ReadVideoParam(100) != nullptr; }},
        PassThroughCase{"RemoveVideoParam", [](MeetingConfig& m, AppConfig&) { m.RemoveVideoParam(5); },
                        [](MeetingConfig& m, AppConfig&) { m.OnlyRemoveVideoParam(5); },
                        [](AppConfig& a) { return a.ReadVideoParam(5) == nullptr; },
                        [](MeetingConfig& m) { return m.ReadVideoParam(5) == nullptr; }},
        PassThroughCase{"RemoveAllVideoParam", [](MeetingConfig& m, AppConfig&) { m.RemoveAllVideoParam(); },
                        [](MeetingConfig& m, AppConfig&) { m.OnlyRemoveAllVideoParam(); },
                        [](AppConfig& a) { return a.ReadVideoParam(0) == nullptr; },
                        [](MeetingConfig& m) { return m.ReadVideoParam(0) == nullptr; }},
        PassThroughCase{"UserDefaultAVDevice",
                        [](MeetingConfig& m, AppConfig&) { m.WriteUserDefaultAVDevice(Devices()); },
                        [](MeetingConfig& m, AppConfig&) { m.OnlyWriteUserDefaultAVDevice(Devices()); },
                        [](AppConfig& a) { return a.ReadUserDefaultAVDevice()->video_capture == "cam-2"; },
                        [](MeetingConfig& m) { return m.ReadUserDefaultAVDevice()->video_capture == "cam-2"; }},
        PassThroughCase{"VideoOSDParam", [](MeetingConfig& m, AppConfig&) { m.WriteVideoOSDParam(Overlay()); },
                        [](MeetingConfig& m, AppConfig&) { m.OnlyWriteVideoOSDParam(Overlay()); },
                        [](AppConfig& a) { return a.ReadVideoOSDParam()->user_name.color == 0xABCDEFu; },
                        [](MeetingConfig& m) { return m.ReadVideoOSDParam()->user_name.color == 0xABCDEFu; }}),
    [](const ::testing::TestParamInfo<PassThroughCase>& param_info) { return std::string(param_info.param.name); });

// A removal is passed on only when the meeting itself held the entry. The Only twin first takes
// channel 7 out of the meeting, so the full removal finds nothing there and the application keeps
// its channel 7.
TEST(PassThroughRules, RemovingAChannelWithoutEntryLeavesTheApplicationEntry) {
    AppConfig app;
    MeetingConfig config(&app);
    config.OnlyRemoveVideoParam(7);
    ASSERT_NE(nullptr, app.ReadVideoParam(7));
    config.RemoveVideoParam(7);
    EXPECT_NE(nullptr, app.ReadVideoParam(7));
}

// Camera and room records have no pass-through: what is written to the meeting must not appear in
// the application store.
TEST(PassThroughRules, OtherWritesStayInTheMeeting) {
    AppConfig app;
    MeetingConfig config(&app);
    meetingcore::PTZCameraParam ptz = *app.ReadDefaultCameraParam();
    config.WritePTZCameraParam(2, ptz);
    EXPECT_NE(nullptr, config.ReadPTZCameraParam(2));
    EXPECT_EQ(nullptr, app.ReadPTZCameraParam(2));

    meetingcore::RoomConfig room = *config.ReadRoomConfig();
    room.video_width = 640;
    config.WriteRoomConfig(room);
    EXPECT_EQ(640u, config.ReadRoomConfig()->video_width);
    // The application's default room width must not follow the meeting's 640.
    EXPECT_NE(640u, app.ReadClientConfig()->default_room_config.video_width);
}

// The plain read returns a pointer to the store's own record, which later writes overwrite in
// place, while the other read allocates a separate one. After room_info goes from 100 to 200, the
// pointer shows 200 and the copy still shows 100.
TEST(ReadCopyRelease, PointerShowsLaterWritesAndCopyDoesNot) {
    AppConfig app;
    MeetingConfig config(&app);
    const meetingcore::LoginParam* live = config.ReadLoginParam();
    meetingcore::LoginParam login;
    login.room_info = 100;
    login.account_name = "alice";
    config.WriteLoginParam(login);
    // The address must survive a write, since callers may hold the pointer across it.
    EXPECT_EQ(live, config.ReadLoginParam());
    EXPECT_EQ(100u, live->room_info);

    meetingcore::LoginParam* copy = nullptr;
    ASSERT_TRUE(config.ReadLoginParam(&copy));
    login.room_info = 200;
    config.WriteLoginParam(login);
    EXPECT_EQ(100u, copy->room_info);
    EXPECT_EQ("alice", copy->account_name);
    EXPECT_EQ(200u, live->room_info);
    // The copy belongs to the caller, who hands it back here. The flag is false for a single
    // record.
    config.ReleaseLoginParam(copy, false);

    // A null target is refused with false, and releasing null is accepted.
    EXPECT_FALSE(config.ReadLoginParam(nullptr));
    config.ReleaseLoginParam(nullptr, false);
    // The flag is true because the block came from new[]. It has to match the allocation, as
    // delete and delete[] are not interchangeable.
    config.ReleaseRoomInfo(new meetingcore::RoomInfo[2], true);
}

// Records kept under a key exist only after a write. The first write to a key adds the entry and
// the next one replaces it, so app_id goes from 5 to 6.
TEST(ReadCopyRelease, KeyedRecordsFollowTheirEntries) {
    AppConfig app;
    MeetingConfig config(&app);
    EXPECT_EQ(nullptr, config.ReadServerParam(meetingcore::ST_AVMP));
    meetingcore::ServerParam* copy = nullptr;
    EXPECT_FALSE(config.ReadServerParam(meetingcore::ST_AVMP, &copy));

    meetingcore::ServerParam server;
    server.type = meetingcore::ST_AVMP;
    server.app_id = 5;
    config.WriteServerParam(meetingcore::ST_AVMP, server);
    ASSERT_NE(nullptr, config.ReadServerParam(meetingcore::ST_AVMP));
    EXPECT_EQ(5, config.ReadServerParam(meetingcore::ST_AVMP)->app_id);
    server.app_id = 6;
    config.WriteServerParam(meetingcore::ST_AVMP, server);
    ASSERT_TRUE(config.ReadServerParam(meetingcore::ST_AVMP, &copy));
    EXPECT_EQ(6, copy->app_id);
    delete copy;  // the server record has no release operation

    // The record still says ST_AVMP in its type field, but it is found under ST_FILE: the key
    // passed to the call decides, not the content.
    config.WriteServerParam(meetingcore::ST_FILE, server);
    config.RemoveServerParam(meetingcore::ST_AVMP);
    EXPECT_EQ(nullptr, config.ReadServerParam(meetingcore::ST_AVMP));
    EXPECT_NE(nullptr, config.ReadServerParam(meetingcore::ST_FILE));
    // Nothing was stored under ST_WB, so this checks that removing an absent key is harmless to
    // the other entries' handling.
    config.RemoveServerParam(meetingcore::ST_WB);
    config.RemoveAllServerParam();
    EXPECT_EQ(nullptr, config.ReadServerParam(meetingcore::ST_FILE));
}

// The result is returned by value, so the caller has nothing to release and later writes do not
// reach it: got keeps "first" while the store moves on to "second".
TEST(ReadCopyRelease, GetRoomInfoReturnsACopy) {
    AppConfig app;
    MeetingConfig config(&app);
    meetingcore::RoomInfo room;
    room.id = 42;
    room.name = "first";
    config.WriteRoomInfo(room);
    meetingcore::RoomInfo got = config.GetRoomInfo();
    room.name = "second";
    config.WriteRoomInfo(room);
    EXPECT_EQ("first", got.name);
    EXPECT_EQ("second", config.ReadRoomInfo()->name);
    meetingcore::RoomConfig rc = config.GetRoomConfig();
    EXPECT_EQ(1920u, rc.video_width);
}

// The copying read allocates these records with new, and with no release call for them the caller
// frees each with a plain delete.
TEST(ReadCopyRelease, RecordsWithoutReleaseAreDeletedByTheCaller) {
    AppConfig app;
    MeetingConfig config(&app);
    meetingcore::LocalDoMainInfo domain;
    domain.local_user = 9;
    domain.front_protocol = "2.0";
    config.WriteLocalDoMainInfo(domain);
    meetingcore::LocalDoMainInfo* d = nullptr;
    ASSERT_TRUE(config.ReadLocalDoMainInfo(&d));
    EXPECT_EQ(9u, d->local_user);
    delete d;

    meetingcore::LocalAudioConfigParam audio{};
    audio.sound_audio_path = "/sounds";
    config.WriteLocalAudioConfigParam(audio);
    meetingcore::LocalAudioConfigParam* a = nullptr;
    ASSERT_TRUE(config.ReadLocalAudioConfigParam(&a));
    EXPECT_EQ("/sounds", a->sound_audio_path);
    delete a;

    meetingcore::LocalVideoConfigParam video{};
    video.is_open_screen_device = 1;
    config.WriteLocalVideoConfigParam(video);
    // Read through the store's own pointer, so unlike the others there is nothing to delete.
    EXPECT_EQ(1, config.ReadLocalVideoConfigParam()->is_open_screen_device);

    meetingcore::RoomSrvInfo servers;
    servers.protocol_version = "3.1";
    config.WriteRoomSrvInfo(servers);
    meetingcore::RoomSrvInfo* s = nullptr;
    ASSERT_TRUE(config.ReadRoomSrvInfo(&s));
    EXPECT_EQ("3.1", s->protocol_version);
    delete s;
}

// Covers three situations at once: a changed start channel, a removed one and an added one. The
// Only calls keep the application store out of it.
TEST(Resets, VideoResetRestoresDefaultsAndKeepsAddedChannels) {
    AppConfig app;
    MeetingConfig config(&app);
    config.OnlyWriteVideoParam(3, VideoWithWidth(app, 111));
    config.OnlyWriteVideoParam(200, VideoWithWidth(app, 222));
    config.OnlyRemoveVideoParam(10);
    // The reset rewrites channels 0 to 63 and touches no others. Channel 3 goes from 111 back to
    // 640, channel 10 reappears, and channel 200 keeps 222.
    config.ResetVideoParam();
    EXPECT_EQ(640, config.ReadVideoParam(3)->width);
    // The written record carried the device index of channel 0, so a 3 here shows that the whole
    // record was replaced, not just the width.
    EXPECT_EQ(3, config.ReadVideoParam(3)->cap_dev_index);
    ASSERT_NE(nullptr, config.ReadVideoParam(10));
    EXPECT_EQ(10, config.ReadVideoParam(10)->cap_dev_index);
    ASSERT_NE(nullptr, config.ReadVideoParam(200));
    EXPECT_EQ(222, config.ReadVideoParam(200)->width);
}

// The application holds a default and a current setting. The write passes 3 on to the current one,
// so a reset that read it would give 3; the expected 100 can only come from the default.
TEST(Resets, AudioResetTakesTheApplicationDefault) {
    AppConfig app;
    MeetingConfig config(&app);
    config.WriteAudioParam(AudioWithVolume(3));
    config.ResetAudioParam();
    EXPECT_EQ(100, config.ReadAudioParam()->cap_volume);
    // The application's own setting keeps what was written through.
    EXPECT_EQ(3, app.ReadAudioParam()->cap_volume);
}

// The first argument of the update is the key. Screens 1 and 2 are added, then the third call
// replaces the mode of screen 1, so two entries remain.
TEST(Layout, UpdateAddsScreensAndRemoveKeepsVersionAndUser) {
    AppConfig app;
    MeetingConfig config(&app);
    meetingcore::MeetingLayoutInfo layout;
    layout.valid_full_mode = true;
    layout.version = meetingcore::MeetingLayoutInfo::V3;
    layout.user = 77;
    config.WriteMeetingLayoutInfo(layout);

    meetingcore::RoomWndState state;
    state.screen_id = 1;
    state.layout_mode = meetingcore::LAYOUT_MODE_VIDEO;
    config.UpdateMeetingLayout(1, state);
    state.layout_mode = meetingcore::LAYOUT_MODE_DATA;
    config.UpdateMeetingLayout(2, state);
    state.layout_mode = meetingcore::LAYOUT_MODE_NORMAL;
    config.UpdateMeetingLayout(1, state);
    // This pointer shows the live record, so the checks after the removal below need no second
    // read.
    const meetingcore::MeetingLayoutInfo* got = config.ReadMeetingLayoutInfo();
    ASSERT_EQ(2u, got->wnd_state.size());
    EXPECT_EQ(meetingcore::LAYOUT_MODE_NORMAL, got->wnd_state.at(1).layout_mode);
    EXPECT_EQ(meetingcore::LAYOUT_MODE_DATA, got->wnd_state.at(2).layout_mode);

    // Only the window states are dropped. The mode flag, version and user written at the start
    // must survive.
    config.RemoveMeetingLayout();
    EXPECT_TRUE(got->wnd_state.empty());
    EXPECT_TRUE(got->valid_full_mode);
    EXPECT_EQ(meetingcore::MeetingLayoutInfo::V3, got->version);
    EXPECT_EQ(77u, got->user);
}

// The application's devices change after the meeting store was built, and the meeting does not
// follow by itself. InitStartMeetingData is the step that fetches them.
TEST(StartMeetingData, CopiesTheApplicationDevices) {
    AppConfig app;
    MeetingConfig config(&app);
    app.WriteUserDefaultAVDevice(Devices());
    EXPECT_TRUE(config.ReadUserDefaultAVDevice()->video_capture.empty());
    config.InitStartMeetingData();
    EXPECT_EQ("cam-2", config.ReadUserDefaultAVDevice()->video_capture);
    EXPECT_EQ("mic-2", config.ReadUserDefaultAVDevice()->audio_capture);
}

// Fault mended: the limits take the smaller of the server's and the client's
// own value from the document, whatever the meeting held before.
TEST(AdjustClientConfig, LimitsTakeTheSmallerOfServerAndClientOwn) {
    AppConfig app;
    // Only the width and the chat switch come from the document. The client's other limits keep
    // their built-in values, such as a height of 720 and a bit rate of 512.
    ASSERT_TRUE(app.LoadConfig("<root><MaxVideoWidth>1280</MaxVideoWidth><EnableChat>0</EnableChat></root>"));
    MeetingConfig config(&app);
    // Zeroed first, so the fields not set below are 0 on the server's side.
    meetingcore::RoomConfig server{};
    server.video_width = 1920;  // above the client's 1280
    server.video_height = 480;  // below the client's 720
    server.video_bitrate = 5000;
    server.audio_broadcast_count = 10;
    server.enable_audio = 1;
    server.enable_chat = 1;
    server.enable_wb = 0;
    server.room_wnd_mode = 4;
    // Numeric limits become the smaller of the two sides: 1920 against 1280 gives 1280, and 5000
    // against 512 gives 512. A switch stays on only if both sides have it on. The window mode is
    // taken over from the server as it is.
    config.AdjustClientConfig(&server);
    const meetingcore::RoomConfig* room = config.ReadRoomConfig();
    EXPECT_EQ(1280u, room->video_width);
    EXPECT_EQ(480u, room->video_height);
    EXPECT_EQ(512u, room->video_bitrate);
    EXPECT_EQ(10u, room->audio_broadcast_count);
    EXPECT_EQ(1, room->enable_audio);
    EXPECT_EQ(0, room->enable_chat);  // the client's own is off
    EXPECT_EQ(0, room->enable_wb);    // the server's is off
    EXPECT_EQ(4, room->room_wnd_mode);

    // After the room entry overwrote the live copy, the client's own limit
    // still comes from the document.
    meetingcore::ClientConfig live = *app.ReadClientConfig();
    // With the live copy at 1920, a merge that read it would let the server's 1920 through. The
    // expected 1280 shows that the document's value is used.
    live.default_room_config.video_width = 1920;
    app.WriteClientConfig(live);
    config.AdjustClientConfig(&server);
    EXPECT_EQ(1280u, config.ReadRoomConfig()->video_width);

    // A smaller server value must win again on a repeated merge: 1024 is below 1280.
    server.video_width = 1024;
    config.AdjustClientConfig(&server);
    EXPECT_EQ(1024u, config.ReadRoomConfig()->video_width);
    // A null server record must be tolerated; the test expects no more than that the call returns.
    config.AdjustClientConfig(nullptr);
}

// Readers and writers on two threads at once (meant for the thread sanitizer).
TEST(MeetingConfigThreads, TwoThreadsReadAndWriteAtOnce) {
    AppConfig app;
    MeetingConfig config(&app);
    constexpr int kRounds = 2000;
    // Both threads spin on this gate until it opens, so that neither finishes its rounds before
    // the other has started.
    std::atomic<bool> go{false};
    std::thread writer([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            // The remainder keeps the channel within 0 to 63, the same range that the reader walks
            // through.
            config.WriteVideoParam(static_cast<BYTE>(i % 64), VideoWithWidth(app, i));
            meetingcore::RoomInfo room;
            room.id = static_cast<RV_UINT32>(i);
            room.name = "room " + std::to_string(i);
            config.WriteRoomInfo(room);
            config.WriteAudioParam(AudioWithVolume(i));
            meetingcore::RoomWndState state;
            // Four possible keys, so the layout can never hold more than four screens, whichever
            // writes the reader falls between. The reader relies on that bound.
            state.screen_id = static_cast<BYTE>(i % 4);
            config.UpdateMeetingLayout(state.screen_id, state);
            if (i % 100 == 0) config.RemoveMeetingLayout();
        }
    });
    std::thread reader([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            meetingcore::VideoParam* v = nullptr;
            // The copying read is used because the writer may overwrite the live record at any
            // moment. The release is tied to success, as a failed read allocates nothing.
            if (config.ReadVideoParam(static_cast<BYTE>(i % 64), &v)) config.ReleaseVideoParam(v, false);
            meetingcore::RoomInfo room = config.GetRoomInfo();
            // Id and name are written together, so a copy that mixes two writes shows up here, for
            // example id 7 with "room 6". Id 0 is skipped because the store may still hold the
            // record from before the first write.
            if (room.id != 0) {
                EXPECT_EQ("room " + std::to_string(room.id), room.name);
            }
            meetingcore::AudioParam* a = nullptr;
            // In a lambda a failed ASSERT returns from the lambda only, so it ends this thread's
            // loop and the test still joins both threads.
            ASSERT_TRUE(config.ReadAudioParam(&a));
            config.ReleaseAudioParam(a, false);
            meetingcore::MeetingLayoutInfo* layout = nullptr;
            ASSERT_TRUE(config.ReadMeetingLayoutInfo(&layout));
            EXPECT_LE(layout->wnd_state.size(), 4u);
            config.ReleaseMeetingLayoutInfo(layout, false);
        }
    });
    // The gate has to open before the joins; otherwise both threads would spin forever.
    go = true;
    writer.join();
    reader.join();
    // Only the writer thread changes these records, so after the joins the last round, 1999, must
    // be in both stores. The volume got to the application by pass-through.
    EXPECT_EQ(kRounds - 1, app.ReadAudioParam()->cap_volume);
    EXPECT_EQ(static_cast<RV_UINT32>(kRounds - 1), config.GetRoomInfo().id);
}

// Pass-through writes hold the meeting lock and then take the application
// lock; the application store written directly on another thread at the same
// time must neither deadlock nor invert that order.
TEST(MeetingConfigThreads, PassThroughWithApplicationWritesOnAnotherThread) {
    AppConfig app;
    MeetingConfig config(&app);
    constexpr int kRounds = 2000;
    std::atomic<bool> go{false};
    // Mixes calls that write through to the application with two that read from it,
    // InitStartMeetingData and AdjustClientConfig, so the lock order is tried in both directions
    // of data flow.
    std::thread meeting([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            config.WriteAudioParam(AudioWithVolume(i));
            config.WriteVideoParam(static_cast<BYTE>(i % 64), VideoWithWidth(app, i));
            config.WriteUserDefaultAVDevice(Devices());
            config.WriteVideoOSDParam(Overlay());
            config.InitStartMeetingData();
            meetingcore::RoomConfig server{};
            server.video_width = 800;
            config.AdjustClientConfig(&server);
            // Clears the channels in rounds 0, 500, 1000 and 1500, so the other thread also meets
            // missing entries. The following WriteVideoParam calls put them back one by one.
            if (i % 500 == 0) config.RemoveAllVideoParam();
        }
    });
    // Works on the application store directly and does not touch the meeting store, so it takes
    // the application lock without the meeting lock.
    std::thread application([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            // Both threads write the application's volume, so its final value depends on timing
            // and is not checked.
            app.WriteAudioParam(AudioWithVolume(-i));
            app.WriteUserDefaultAVDevice(Devices());
            meetingcore::ClientConfig* c = nullptr;
            ASSERT_TRUE(app.ReadClientConfig(&c));
            app.WriteClientConfig(*c);
            app.ReleaseClientConfig(c, false);
            meetingcore::VideoParam* v = nullptr;
            // The channel may just have been removed by the meeting thread, so a false result is
            // normal here and leaves nothing to release.
            if (app.ReadVideoParam(static_cast<BYTE>(i % 64), &v)) app.ReleaseVideoParam(v, false);
        }
    });
    go = true;
    meeting.join();
    application.join();
    // Only the meeting thread writes the room record, and the server's 800 is below the client's
    // own limit, so this result does not depend on timing.
    EXPECT_EQ(800u, config.ReadRoomConfig()->video_width);
}

}  // namespace
