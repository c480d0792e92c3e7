// Room entry into a meeting's data container: the server's room records
// merged into the meeting store and the live client configuration (with the
// vertical camera's swap, the document copy untouched), the local user built
// and handed to the user manager and the role engine, and the file list.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppEnv.h"
#include "RuntimeFakes.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"

using meetingcore::CVApplication;
using meetingcore::MeetingDataContainer;
using runtimetest::AsFake;
using runtimetest::AsPart;
using runtimetest::FakeUserManager;

namespace {

// Drives a meeting data container directly, without starting a meeting, to check what it does with
// the records a server sends on entry. The fixture loads a configuration text into the
// application, then creates a container on top of fakes and this engine, which keeps the last
// permission map it was given. The tests pass records to the container's update methods and
// compare the meeting store, the live configuration and the calls the fakes noted. The container
// has to go before the application and the hooks, because its parts are destroyed through those
// hooks.
struct FakeEngine {
    FakeEngine() { ++runtimetest::TheJournal().live; }
    ~FakeEngine() { --runtimetest::TheJournal().live; }
    meetingcore::MeetingDataContainer* container = nullptr;
    meetingcore::UserPermissionMap last;
    int updates = 0;
};

std::string ConfigWithVerticalCamera(bool vertical) {
    std::string text = appenv::ConfigText();
    const std::string key = "<CameraVerticalMode>0</CameraVerticalMode>";
    size_t at = text.find(key);
    // A text without the key comes back unchanged, so the vertical cases depend on the sample
    // configuration holding the key exactly as written.
    if (vertical && at != std::string::npos) text.replace(at, key.size(), "<CameraVerticalMode>1</CameraVerticalMode>");
    return text;
}

class RoomEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        meetingcore::ResetMeetingParts();
        runtimetest::InstallFakes();
        // Set after InstallFakes, so these three hooks are the ones in force when a container is
        // created.
        auto& engine = meetingcore::MeetingParts().role_engine;
        engine.create = [](MeetingDataContainer* c) {
            auto* e = new FakeEngine();
            e->container = c;
            return AsPart<meetingcore::RolePermissionEngine>(e);
        };
        // The pointer has to be turned back into a FakeEngine before it is deleted, so that the
        // destructor lowers the live count raised at creation.
        engine.destroy = [](meetingcore::RolePermissionEngine* p) { delete AsFake<FakeEngine>(p); };
        engine.update_permission = [](meetingcore::RolePermissionEngine* p, const meetingcore::UserPermissionMap& m) {
            AsFake<FakeEngine>(p)->last = m;
            ++AsFake<FakeEngine>(p)->updates;
        };
        Load(false);
    }
    void TearDown() override {
        // The container is freed while the destroy hooks are still set, and the application after
        // it. Only then can the live count be expected to be zero.
        container.reset();
        CVApplication::DestroyInstance();
        EXPECT_EQ(runtimetest::TheJournal().live, 0);
        meetingcore::ResetMeetingParts();
    }
    void Load(bool vertical) {
        // The old container goes before the configuration is replaced, so none is left over from
        // the earlier one. The new container is created only after the configuration has loaded.
        container.reset();
        ASSERT_TRUE(App()->LoadConfig(ConfigWithVerticalCamera(vertical)));
        container = std::make_unique<MeetingDataContainer>();
        ASSERT_TRUE(container->Create(nullptr, nullptr));
        ASSERT_NE(container->meeting_config, nullptr);
        ASSERT_NE(container->role_permission_engine, nullptr);
        // The engine must be handed the very container that owns it.
        EXPECT_EQ(AsFake<FakeEngine>(container->role_permission_engine)->container, container.get());
    }
    meetingcore::AppConfig* App() { return CVApplication::GetInstance()->GetAppConfig(); }
    FakeUserManager* Users() { return AsFake<FakeUserManager>(container->user_manager); }
    FakeEngine* Engine() { return AsFake<FakeEngine>(container->role_permission_engine); }

    std::unique_ptr<MeetingDataContainer> container;
};

struct SwapCase {
    bool vertical;
    RV_UINT32 width, height;
    // The size expected afterwards in the caller's record, the meeting store and the live
    // configuration alike.
    RV_UINT32 stored_width, stored_height;
};

// Only a landscape size under a vertical camera is turned: 1280x720 becomes 720x1280. A portrait
// size already fits, a square has nothing to swap, and without the vertical mode landscape stays
// as it is.
const SwapCase kSwaps[] = {
    {true, 1280, 720, 720, 1280},
    {true, 720, 1280, 720, 1280},
    {false, 1280, 720, 1280, 720},
    {true, 640, 640, 640, 640},
};

TEST_F(RoomEntryTest, VerticalCameraSwapsLandscapeRoomConfigOnly) {
    for (const SwapCase& c : kSwaps) {
        // Each case starts from a freshly loaded configuration, so the size merged by the case
        // before cannot make this one pass.
        Load(c.vertical);
        // Copied by value before the update; a reference would follow any change and the
        // comparison at the end would prove nothing.
        const meetingcore::RoomConfig document = App()->ReadLocalClientConfig()->default_room_config;
        meetingcore::RoomConfig server;
        server.video_width = c.width;
        server.video_height = c.height;
        server.video_framerate = 25;
        // Records passed as null are skipped, so the room configuration can be updated alone.
        container->UpdateMeetingRoomInfo(nullptr, nullptr, &server, nullptr);
        std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + (c.vertical ? " vertical" : "");
        // The swap is made in the server record itself, so the caller sees the turned size too.
        EXPECT_EQ(server.video_width, c.stored_width) << label << ": the caller's record";
        EXPECT_EQ(server.video_height, c.stored_height) << label;
        const meetingcore::RoomConfig* stored = container->meeting_config->ReadRoomConfig();
        EXPECT_EQ(stored->video_width, c.stored_width) << label;
        EXPECT_EQ(stored->video_height, c.stored_height) << label;
        const meetingcore::ClientConfig* live = App()->ReadClientConfig();
        EXPECT_EQ(live->default_room_config.video_width, c.stored_width) << label;
        EXPECT_EQ(live->default_room_config.video_height, c.stored_height) << label;
        // The frame rate shows that the merge carries more than the size.
        EXPECT_EQ(live->default_room_config.video_framerate, 25u) << label;
        const meetingcore::RoomConfig& after = App()->ReadLocalClientConfig()->default_room_config;
        EXPECT_EQ(after.video_width, document.video_width) << label << ": the document copy is untouched";
        EXPECT_EQ(after.video_height, document.video_height) << label;
        EXPECT_EQ(after.video_framerate, document.video_framerate) << label;
    }
}

TEST_F(RoomEntryTest, RoomInfoTakesTheServersNamedFieldsAndKeepsTheRest) {
    // Id, user id and token differ from the server's values below, so copying the whole record
    // would be noticed.
    meetingcore::RoomInfo stored;
    stored.id = 5;
    stored.user_id = 77;
    stored.token = "tok";
    stored.name = "old";
    container->meeting_config->WriteRoomInfo(stored);
    meetingcore::RoomInfo server;
    server.id = 999;
    server.user_id = 1;
    server.token = "other";
    server.name = "Room";
    server.company_id = 3;
    server.room_mode = 1;
    server.is_locked = 1;
    server.is_enable_chat_check = 1;
    server.is_enable_send_file = 1;
    server.is_reserve_presenter_video = 1;
    server.is_enable_voice_motivation = 1;
    server.start_time = 12345;
    meetingcore::RoomSrvInfo servers;
    servers.protocol_version = "2";
    meetingcore::ServerParam media;
    media.type = meetingcore::ST_AVMP;
    media.link = "tcp:127.0.0.1:1089";
    // Stored under its type, which is the key ReadServerParam looks it up by later.
    servers.servers[meetingcore::ST_AVMP] = media;
    meetingcore::RoomDefaultAVConfig av;
    container->UpdateMeetingRoomInfo(&servers, &server, nullptr, &av);

    const meetingcore::RoomInfo* room = container->meeting_config->ReadRoomInfo();
    // These three keep 5, 77 and "tok" although the server sent 999, 1 and "other". The name, in
    // contrast, changes from "old" to "Room".
    EXPECT_EQ(room->id, 5u);
    EXPECT_EQ(room->user_id, 77u);
    EXPECT_EQ(room->token, "tok");
    EXPECT_EQ(room->name, "Room");
    EXPECT_EQ(room->company_id, 3u);
    EXPECT_EQ(room->room_mode, 1);
    EXPECT_EQ(room->is_locked, 1);
    EXPECT_EQ(room->is_enable_chat_check, 1);
    EXPECT_EQ(room->is_enable_send_file, 1);
    EXPECT_EQ(room->is_reserve_presenter_video, 1);
    EXPECT_EQ(room->is_enable_voice_motivation, 1);
    EXPECT_EQ(room->start_time, 12345);
    const meetingcore::ServerParam* param = container->meeting_config->ReadServerParam(meetingcore::ST_AVMP);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->link, "tcp:127.0.0.1:1089");
    EXPECT_EQ(container->meeting_config->ReadRoomSrvInfo()->protocol_version, "2");
}

TEST_F(RoomEntryTest, LocalUserIsBuiltAndHandedToTheManagerAndTheEngine) {
    meetingcore::RoomInfo room;
    // The stored room's user id wins over the record's own: the user comes in with id 3 and leaves
    // with 77.
    room.user_id = 77;
    container->meeting_config->WriteRoomInfo(room);
    meetingcore::LoginParam login;
    // With a user name login, the account name becomes the user's username.
    login.account_type = meetingcore::LAT_USERNAME;
    login.account_name = "alice";
    container->meeting_config->WriteLoginParam(login);

    meetingcore::RoomUserInfo user;
    user.id = 3;
    user.level = 2;
    user.seat_list = 9;
    user.node_id = "n";
    user.dept_id = "d";
    user.ip_address = "127.0.0.1";
    // Manager, presenter and data sharer all start nonzero, because the update treats them
    // differently: only the presenter state is cleared, from 2 to 0.
    user.state.manager = 1;
    user.state.presenter = 2;
    user.state.data_sharer = 1;
    user.contact.nickname = "Alice";
    user.is_offline = 1;
    user.media_share.state = 2;
    user.media_share.is_restore = 1;
    user.app_share.state = 2;
    user.private_talk.state = 2;
    // A negative device number must come out as 0.
    user.default_video_dev = -1;
    meetingcore::DeptNodeList depts(2);
    meetingcore::UserPermissionList permissions = {{"code.a", meetingcore::PS_ENABLE},
                                                   {"code.b", meetingcore::PS_DISABLE}};

    // The same record is passed as both first and second argument, so the user is rebuilt in
    // place. Fields that are to be kept must survive that, as the checks on level and nickname
    // show.
    ASSERT_TRUE(container->UpdateMeetingUserInfo(&user, &user, &depts, &permissions));
    EXPECT_EQ(user.id, 77u);
    EXPECT_EQ(user.level, 2);
    EXPECT_EQ(user.contact.nickname, "Alice");
    EXPECT_EQ(user.state.manager, 1);
    EXPECT_EQ(user.state.presenter, 0);
    EXPECT_EQ(user.state.data_sharer, 1) << "kept";
    EXPECT_EQ(user.is_offline, 0);
    EXPECT_EQ(user.type, 1);
    EXPECT_EQ(user.username, "alice");
    EXPECT_EQ(user.terminal, App()->ReadClientConfig()->terminal);
    // The sharing and talk states go from 2 back to 0, while the restore flag beside the media
    // state stays set.
    EXPECT_EQ(user.media_share.state, 0);
    EXPECT_EQ(user.media_share.is_restore, 1) << "kept";
    EXPECT_EQ(user.app_share.state, 0);
    EXPECT_EQ(user.private_talk.state, 0);
    EXPECT_EQ(user.audio_channel.operation, meetingcore::DO_ADD);
    EXPECT_EQ(user.default_video_dev, 0);

    // The order is part of the rule: the node list is cleared and the departments are set before
    // the local user, who is made known as local before being added.
    const std::vector<std::string> order = {"SetNodeList(null)", "SetDeptList", "SetLocalUser", "AddUser"};
    EXPECT_EQ(Users()->calls, order);
    EXPECT_EQ(Users()->depts, 2u);
    EXPECT_EQ(Users()->local.id, 77u);
    ASSERT_EQ(Engine()->updates, 1);
    // The engine receives one map entry, keyed by the new user id 77 and not the old 3, holding
    // both permission codes.
    ASSERT_EQ(Engine()->last.size(), 1u);
    ASSERT_EQ(Engine()->last.count(77), 1u);
    EXPECT_EQ(Engine()->last[77].size(), 2u);
    EXPECT_TRUE(permissions.empty()) << "moved, not copied";
    // A null first record is refused even when the second is valid.
    EXPECT_FALSE(container->UpdateMeetingUserInfo(nullptr, &user, nullptr, nullptr));
}

filemanager::FileListItem Item(RV_UINT32 tag, filemanager::FileOwner owner = filemanager::FILE_OWNER_NORMAL) {
    filemanager::FileListItem item;
    // Only this field is set, so the tag alone tells two items apart.
    item.guid.Data1 = tag;
    item.file_owner = owner;
    return item;
}

TEST_F(RoomEntryTest, FileListKeepsOneItemPerGuid) {
    container->AddFile(Item(1));
    // Adding the same guid again does not grow the list: tags 1, 1 and 2 leave two items.
    container->AddFile(Item(1));
    container->AddFile(Item(2));
    EXPECT_EQ(container->meeting_file_list.size(), 2u);

    filemanager::FileListItem root = Item(3, filemanager::FILE_OWNER_WBROOT);
    container->AddFile(root);
    EXPECT_EQ(container->whiteboard_file_parent, root.guid);
    // Cleared by hand so that the second add has to set it again. The list stays at three, as the
    // item is already there.
    container->whiteboard_file_parent = GUID_NULL;
    container->AddFile(root);
    EXPECT_EQ(container->whiteboard_file_parent, root.guid) << "again when already listed";
    EXPECT_EQ(container->meeting_file_list.size(), 3u);

    container->ModifyFile(Item(2).guid, std::string(300, 'x'));
    // Items stand in the order they were added, so the one after the first has tag 2. The
    // reference stays good through the changes below, which are made in place.
    const filemanager::FileListItem& second = *std::next(container->meeting_file_list.begin());
    EXPECT_EQ(std::string(second.display_name), std::string(255, 'x')) << "cut to fit";
    // The type of the second argument chooses the change: a string renames the item, a guid moves
    // it under another parent.
    container->ModifyFile(Item(2).guid, Item(1).guid);
    EXPECT_EQ(second.parent_guid, Item(1).guid);
    // An unknown guid is ignored, both here and in the removal that follows, so the count stays at
    // three.
    container->ModifyFile(Item(9).guid, std::string("none"));

    container->RemoveFile(Item(9).guid);
    EXPECT_EQ(container->meeting_file_list.size(), 3u);
    container->RemoveFile(Item(1).guid);
    EXPECT_EQ(container->meeting_file_list.size(), 2u);
}

TEST_F(RoomEntryTest, ContainerWithoutPartsStillAnswers) {
    // The fixture's container has to be freed before the hooks are reset, since its engine is
    // destroyed through one of them.
    container.reset();
    meetingcore::ResetMeetingParts();
    MeetingDataContainer bare;
    // Create succeeds with no parts at all; the configuration store is still made, and the getters
    // for absent parts answer null.
    EXPECT_TRUE(bare.Create(nullptr, nullptr));
    EXPECT_EQ(bare.GetUserManager(), nullptr);
    EXPECT_EQ(bare.GetRolePermissionEngine(), nullptr);
    EXPECT_EQ(bare.GetMainSessionID(), 0u);
    EXPECT_NE(bare.GetMeetingConfig(), nullptr);
    EXPECT_FALSE(bare.Init(nullptr)) << "no user manager, factory or transport";
    meetingcore::RoomUserInfo user;
    // With no user manager, no engine and no lists, the update has nobody to inform but still
    // builds the user and reports success.
    EXPECT_TRUE(bare.UpdateMeetingUserInfo(&user, &user, nullptr, nullptr));
}

}  // namespace
