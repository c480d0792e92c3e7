// The video parameters of the local channels when a meeting is entered, over
// a real application store and meeting store behind a small meeting.
#include <gtest/gtest.h>

#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "devices/RoomVideoParam.h"
#include "runtime/AppConfig.h"
#include "runtime/MeetingConfig.h"

using namespace meetingcore;

namespace {

// The smallest container the functions under test can work with: a real meeting store and nothing
// else. They have to cope with the null answers, the missing user manager among them.
class Container : public IMeetingDataContainer {
public:
    explicit Container(IAppConfig* app) : config(app) {}
    IAppShareComponent* GetAppShareComponent() override { return nullptr; }
    IAVShareComponent* GetAVShareComponent() override { return nullptr; }
    IFileShareComponent* GetFileShareComponent() override { return nullptr; }
    IUserManager* GetUserManager() override { return nullptr; }
    ICallUserManager* GetCallUserManager() override { return nullptr; }
    IMeetingConfig* GetMeetingConfig() override { return &config; }
    IRolePermissionEngine* GetRolePermissionEngine() override { return nullptr; }
    RV_UINT32 GetMainSessionID() override { return 0; }
    MeetingConfig config;
};

class Meeting : public IMeetingApplication {
public:
    virtual ~Meeting() = default;
    IAppComponent* GetAppComponent() override { return nullptr; }
    IAppConfig* GetAppConfig() override { return &app; }
    bool InitMeetingComponent() override { return true; }
    void UnInit() override {}
    commonutil::MessageDispatcher* GetMessageDispatcher() override { return nullptr; }
    IUnknown* GetMeetingManager() override { return nullptr; }
    IMeetingDataContainer* GetMeetingDataContainer() override { return &container; }
    IStartupMeetingAction* GetStartupAction() override { return nullptr; }
    IAction* GetMeetingRoomAction(MeetingActionType) override { return nullptr; }
    IMeetingApplication* GetMainMeetingApplication() override { return nullptr; }

    // Declared before the container, whose store is built over it. Members are built in this order
    // and destroyed in reverse, so the application store outlives the meeting store.
    AppConfig app;
    Container container{&app};
};

// Replaces the whole room record, so fields not named here return to their initial values. The bit
// rate is in kbit/s.
void SetRoom(Meeting* m, RV_UINT32 w, RV_UINT32 h, RV_UINT32 kbps, RV_UINT32 fps) {
    RoomConfig room;
    room.video_width = w;
    room.video_height = h;
    room.video_bitrate = kbps;
    room.video_framerate = fps;
    m->container.config.WriteRoomConfig(room);
}

// Changes a copy of the current record and writes it back, which keeps the other client settings.
void SetVertical(Meeting* m, bool vertical) {
    ClientConfig client = *m->app.ReadClientConfig();
    client.is_vertical_camera = vertical;
    m->app.WriteClientConfig(client);
}

// Returns a copy, so later writes to the store do not alter it. The channel must already have a
// record, since the pointer is not checked.
VideoParam Channel(Meeting* m, int i) { return *m->container.config.ReadVideoParam(static_cast<RV_BYTE>(i)); }

// The bit rate is in bit/s here, 2000000, unlike the kbit/s of SetRoom.
void WriteChannel(Meeting* m, int i, int w, int h) {
    VideoParam p;
    p.width = w;
    p.heigth = h;
    p.bitrate = 2000000;
    p.framerate = 30;
    m->container.config.WriteVideoParam(static_cast<RV_BYTE>(i), p);
}

TEST(RoomVideoParam, ApplicationDefaultsAreClampedAndSnapped) {
    Meeting m;
    SetRoom(&m, 640, 480, 300, 10);
    ASSERT_TRUE(LoadVideoParamFromApp(&m));
    // A low and a high channel are looked at, to show that the load goes beyond the first one.
    for (int i : {0, 63}) {
        VideoParam p = Channel(&m, i);
        EXPECT_EQ(p.width, 640) << i;
        EXPECT_EQ(p.heigth, 480) << i;
        // Upper bounds are enough here: the room limits a channel and does not raise one that is
        // already lower.
        EXPECT_LE(p.bitrate, 300000) << i;
        EXPECT_LE(p.framerate, 10) << i;
    }
}

TEST(RoomVideoParam, VerticalCameraKeepsAPortraitChannel) {
    Meeting m;
    SetVertical(&m, true);
    // The room's limits of a vertical camera are stored turned.
    SetRoom(&m, 720, 1280, 4000, 30);
    // The channel sits exactly at the turned limits, so neither the clamp nor the snap by width
    // may change or turn it.
    WriteChannel(&m, 0, 720, 1280);
    CorrectVideoParamByProduct(&m.container);
    EXPECT_EQ(Channel(&m, 0).width, 720);
    EXPECT_EQ(Channel(&m, 0).heigth, 1280);

    // The room is landscape now while the camera is still vertical. The orientation has to come
    // from the camera setting, so just the order of the sides is checked.
    SetRoom(&m, 1920, 1080, 4000, 30);
    ASSERT_TRUE(LoadVideoParamFromApp(&m));
    VideoParam p = Channel(&m, 1);
    EXPECT_LT(p.width, p.heigth) << "portrait after the snap";
}

// Fault: a height above the room's was set to the room's width, so a
// landscape channel under 640 x 480 kept a height of 640.
TEST(RoomVideoParam, HeightIsClampedToTheRoomsHeight) {
    Meeting m;
    SetRoom(&m, 640, 480, 4000, 30);
    // Both sides are too large, and each is cut to its own limit: 1280 to 640 and 720 to 480.
    WriteChannel(&m, 0, 1280, 720);
    CorrectVideoParamByProduct(&m.container);
    VideoParam p = Channel(&m, 0);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.heigth, 480);
    EXPECT_EQ(p.bitrate, 2000000) << "under the room's 4000 kbit/s";
}

TEST(RoomVideoParam, ServerSettingWinsWhenTheRoomAsksForIt) {
    Meeting m;
    SetRoom(&m, 1280, 720, 600, 25);
    // Before a default record is written the answer is no, so the later yes comes from the flag
    // set below.
    EXPECT_FALSE(IsSetVideoParamInBoss(&m));
    RoomDefaultAVConfig av;
    av.is_use_server_setting = 1;
    av.video.width = 1920;
    av.video.heigth = 1080;
    av.video.bitrate = 900;
    av.video.framerate = 30;
    av.video.encoder_id = 5;
    m.container.config.WriteRoomDefaultAVConfig(av);
    ASSERT_TRUE(IsSetVideoParamInBoss(&m));
    LoadRoomVideoParam(&m, nullptr);
    VideoParam p = Channel(&m, 7);
    // The server's values are still held to the room's limits: 1920 x 1080 comes down to 1280 x
    // 720, and 900 kbit/s to 600, stored as 600000 bit/s.
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.heigth, 720);
    EXPECT_EQ(p.bitrate, 600000);
    EXPECT_EQ(p.framerate, 15) << "the server's frame rate is not taken";
    EXPECT_EQ(p.encoder_id, 5);
    EXPECT_EQ(p.video_modal, MODAL_CUSTOM);
    EXPECT_EQ(p.encoder_mode, 1);
    EXPECT_FALSE(IsSameUserAndRoom(&m)) << "no user manager";
    // A null meeting must be turned away before anything is read from it.
    LoadRoomVideoParam(nullptr, nullptr);
}

}  // namespace
