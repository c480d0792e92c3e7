/*
 * Turns plain role tables and user records into typed commands and passes them to a room by direct
 * call, so a room's logic can be tested without a server. The fixtures depend on order: the part
 * creators are installed before a RoomData is made and emptied only after it is gone, and a room
 * is destroyed before the RoomData it points into. The log classes turn callbacks into short text
 * lines, so that a test can compare a whole sequence of notifications, order included, with one
 * expected list.
 */
#pragma once
// What the room tests share: a meeting container with a real user manager,
// configuration store and role-permission engine (no links unless a test
// gives one), a role table as the server sends it, received commands built
// as the readers build them, and observers that write down what they hear.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MeetingCore/IRolePermissionAction.h"
#include "protocol/SessionData.h"
#include "protocol/codec/RolePermissionCodeTable.h"
#include "protocol/codec/RolePermissionCodec.h"
#include "room/MainMeeting.h"
#include "room/MeetingRoom.h"
#include "room/MeetingUserManager.h"
#include "room/RolePermissionEngine.h"
#include "room/RoomEngineParts.h"
#include "room/features/MeetingRolePermission.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"
#include "runtime/MeetingPartFactories.h"

namespace roomtest {

using namespace meetingcore;

// RoomData registers this id as the local user, so tests need other ids for remote users.
constexpr RV_UINT32 kLocalId = 100;

// Role code -> the permission texts it holds.
typedef std::map<std::string, std::vector<std::string>> RoleTable;

// Every permission text of the code table (the first fixed entries).
inline std::vector<std::string> AllPermissions() {
    // Walks the enum values from 0 up to the count and skips those whose text is null or empty, so
    // the result can be shorter than the count.
    std::vector<std::string> all;
    for (int i = 0; i < INIT_DEF_ROLE_PERMISSION_COUNT; ++i) {
        const char* text = RolePermissionCodeTable::GetString(static_cast<RolePermission>(i));
        if (text && *text) all.push_back(text);
    }
    return all;
}

// Filters by text and keeps the table's order. An empty list leaves out nothing. Each value given
// must have a text in the code table, because comparing a std::string with a null pointer is
// undefined.
inline std::vector<std::string> AllBut(std::initializer_list<RolePermission> left_out) {
    std::vector<std::string> out;
    for (const std::string& text : AllPermissions()) {
        bool keep = true;
        for (RolePermission p : left_out) keep = keep && text != RolePermissionCodeTable::GetString(p);
        if (keep) out.push_back(text);
    }
    return out;
}

// The caller owns the command, and the payload is shared through msg. The number in id must fit
// the payload types, since a consumer that names other types is refused.
inline std::unique_ptr<SessionData> Command(RV_UINT32 id, SessionMsgPtr msg, RV_UINT32 session = 0) {
    auto data = std::make_unique<SessionData>();
    data->session = session;
    data->command = id;
    data->msg = std::move(msg);
    return data;
}

// 6631 as the event process hands it over.
inline std::unique_ptr<SessionData> RoleTableCommand(const RoleTable& table) {
    // The roles keep their own sets of permission texts, while the map holds each text once. If
    // two roles both hold text "x", both sets contain it and the map has a single entry for it.
    auto roles = std::make_shared<RoleInfoList>();
    auto permissions = std::make_shared<RolePermissionInfoMap>();
    for (const auto& role : table) {
        RoleInfo info;
        info.code = role.first;
        for (const std::string& p : role.second) {
            info.permissions.insert(p);
            RolePermissionInfo entry;
            entry.permission = RolePermissionEngine::GetRolePermission(p);
            entry.code = p;
            (*permissions)[p] = entry;
        }
        roles->push_back(info);
    }
    // A consumer has to name these two pointer types in this order to unpack the payload.
    return Command(6631, MakeSessionMsg<RoleInfoListPtr, RolePermissionInfoMapPtr>(roles, permissions));
}

// Sets only the id, the role and the default video device; everything else stays as RoomUserInfo's
// own defaults leave it.
inline RoomUserInfo User(RV_UINT32 id, const std::string& role = "attendee") {
    RoomUserInfo user;
    user.id = id;
    user.role = role;
    user.default_video_dev = -1;
    return user;
}

inline VideoChannel Camera(RV_BYTE id, RV_BYTE state = 0, DeviceOperate op = DO_NONE) {
    VideoChannel channel;
    channel.id = id;
    channel.state = state;
    channel.operation = op;
    // The id is written as a number, so Camera(1) is named "camera1".
    channel.name = "camera" + std::to_string(id);
    return channel;
}

// The meeting's container as the application makes it, without links; the
// test may hand it links and must take them back before it goes.
class RoomData {
public:
    // Passing another meeting's container makes this the data of a group room under that main
    // room. The container must outlive this object's use of it.
    explicit RoomData(MeetingDataContainer* main = nullptr) {
        data.main_meeting_data = main;
        data.user_manager = new MeetingUserManager();
        data.meeting_config = new MeetingConfig(nullptr);
        // The engine is initialised with the address of data, after the user manager and
        // configuration are in place. Since that address must stay good, a RoomData has to stay
        // where it was built; the tests hold it by unique_ptr.
        auto* engine = new RolePermissionEngine();
        engine->Init(&data);
        data.role_permission_engine = engine;
        RoomUserInfo local = User(kLocalId);
        data.user_manager->SetLocalUser(&local);
    }
    // The data member is destroyed after this body runs, and by then it no longer points at links
    // lent by a test. Whoever lent a link has to delete it.
    ~RoomData() {
        data.meeting_server = nullptr;
        data.front_server = nullptr;
    }
    MeetingUserManager* Users() { return data.user_manager; }
    RolePermissionEngine* Engine() { return data.role_permission_engine; }

    MeetingDataContainer data;
};

// Installs the engine's and the manager's creators (the container frees its
// parts through them) and empties every hook afterwards.
class RoomPartsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallRoomEngineParts(&MeetingParts()); }
    // Runs after the containers are gone, because they free their parts through these hooks.
    void TearDown() override { ResetMeetingParts(); }
};

// One initialised room on a RoomData, its role table given by the test
// (every permission for "attendee" unless it says otherwise).
class RoomTest : public RoomPartsTest {
protected:
    // The room gets the address of the container, so the container is made first. No role table is
    // delivered here; a test calls Roles for that.
    void SetUp() override {
        RoomPartsTest::SetUp();
        meeting = std::make_unique<RoomData>();
        room = std::make_unique<MeetingRoom>(&meeting->data);
        ASSERT_TRUE(room->InitMeeting());
    }
    // The reverse of SetUp: the room goes before the data it points into, and the data before the
    // hooks that free its parts.
    void TearDown() override {
        room.reset();
        meeting.reset();
        RoomPartsTest::TearDown();
    }
    // The other overloads end here. With those that build or take over the command, it is
    // destroyed once the call is done, so the room may use the pointer only during the call.
    void Deliver(SessionData& data) { room->OnMeetingServerMessage(&data); }
    void Deliver(std::unique_ptr<SessionData> data) { Deliver(*data); }
    void Deliver(RV_UINT32 id, SessionMsgPtr msg) { Deliver(*Command(id, std::move(msg))); }
    void Roles(const RoleTable& table) { Deliver(RoleTableCommand(table)); }

    std::unique_ptr<RoomData> meeting;
    std::unique_ptr<MeetingRoom> room;
};

// Masks are logged in decimal, so several flags show up as their sum: 272 means 256 + 16, two
// bits.
inline std::string Mask(RV_UINT32 mask) { return std::to_string(mask); }

// Writes down every room notification as one line.
class StateLog : public IMeetingStateNotify {
public:
    void OnStartCompleted(bool success) override { Add("start " + std::to_string(success)); }
    void OnUpdateRoomInfo(RV_UINT32 flag, const RoomInfo& info) override {
        rooms.push_back(info);
        Add("room " + Mask(flag));
    }
    void OnUpdateRoomLayout(const MeetingLayoutInfo&) override { Add("layout"); }
    // A batch of users gives one line with their ids in order, so users 7 and 8 read "enter 7 8".
    void OnUserEnter(const RoomUserInfoList& users) override {
        std::string line = "enter";
        for (const RoomUserInfo& u : users) line += " " + std::to_string(u.id);
        Add(line);
    }
    void OnUserLeave(RV_UINT32 user) override { Add("leave " + std::to_string(user)); }
    // The line holds only the mask and the id; the whole record goes to states for tests that
    // check its fields.
    void OnUpdateUserState(RV_UINT32 flag, const RoomUserInfo& user) override {
        states.push_back(user);
        Add("state " + Mask(flag) + " " + std::to_string(user.id));
    }
    void OnOperateRights(RV_INT32 result, const OperateRightsData& data) override {
        Add("rights " + std::to_string(result) + " " + std::to_string(data.rights));
    }
    void OnMeetingClosed() override { Add("closed"); }
    void OnSessionClosed() override { Add("session closed"); }

    void Add(const std::string& line) { lines.push_back(line); }
    // Joins the lines with "; ", so that two closings read "closed; closed" and an empty log gives
    // an empty string.
    std::string Joined() const {
        std::string out;
        for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
        return out;
    }

    std::vector<std::string> lines;
    std::vector<RoomUserInfo> states;
    std::vector<RoomInfo> rooms;
};

// The first word of a line tells which callback came. The numeric permission argument is left out,
// and the enable flag and the state are written as numbers.
class RoleLog : public IRolePermissionNotify {
public:
    void OnRolePermissionNotify(const RV_STRING& role, const RV_STRING& code, RV_UINT32, bool enable) override {
        lines.push_back("role " + role + " " + code + " " + std::to_string(enable));
    }
    void OnSelfPermissionNotify(const RV_STRING& code, RV_UINT32, PermissionState state) override {
        lines.push_back("self " + code + " " + std::to_string(state));
    }
    void OnUserPermissionNotify(RV_UINT32 user, const RV_STRING& code, RV_UINT32, PermissionState state) override {
        lines.push_back("user " + std::to_string(user) + " " + code + " " + std::to_string(state));
    }
    std::vector<std::string> lines;
};

class MainLog : public IMainMeetingNotify {
public:
    void OnMainUserEnter(const RoomUserInfoList& users) override {
        // Unlike StateLog, this writes how many users entered and not their ids, so "enter 2"
        // means two users.
        lines.push_back("enter " + std::to_string(users.size()));
    }
    void OnMainUserLeave(RV_UINT32 user) override { lines.push_back("leave " + std::to_string(user)); }
    void OnMainUserState(RV_UINT32 mask, const RoomUserInfo& user) override {
        lines.push_back("state " + Mask(mask) + " " + std::to_string(user.id));
    }
    void OnMainUserKicked(RV_UINT32 id) override { lines.push_back("kicked " + std::to_string(id)); }
    void OnMainRoomClosed(RV_INT32 reason, const RV_STRING& text) override {
        lines.push_back("closed " + std::to_string(reason) + " " + text);
    }
    void OnMainChatMsg(const ChatMsgInfo&) override { lines.push_back("chat"); }
    void OnMainKnockDoor(RV_UINT32 user, const RV_STRING&, const RV_STRING&, BOOL) override {
        lines.push_back("knock " + std::to_string(user));
    }
    std::vector<std::string> lines;
};

}  // namespace roomtest
