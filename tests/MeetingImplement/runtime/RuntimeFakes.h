#pragma once
// Test parts for the runtime's creator hooks: a user manager that records
// what it is given, a room with one feature action per type, server links
// that record their initialisation, an audio/video share component that
// records device changes, a join sequence that records its kind. Each stands
// in for the class its hook names (the runtime only reaches a part through
// its hook, never by its class), and all report into one Journal.
#include <array>
#include <string>
#include <vector>

#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/IAction.h"
#include "MeetingCore/IUserManager.h"
#include "runtime/MeetingPartFactories.h"

namespace runtimetest {

// What the parts saw, in order; reset by InstallFakes.
struct Journal {
    std::vector<std::string> events;
    int live = 0;  // fake parts alive
    void Add(const std::string& e) { events.push_back(e); }
};
Journal& TheJournal();

class FakeUserManager : public meetingcore::IUserManager {
public:
    explicit FakeUserManager(int serial) : m_serial(serial) { ++TheJournal().live; }
    ~FakeUserManager() override {
        --TheJournal().live;
        TheJournal().Add("users" + std::to_string(m_serial) + " gone");
    }
    void SetLocalUser(meetingcore::RoomUserInfo* info) override {
        local = *info;
        calls.push_back("SetLocalUser");
    }
    void SetNodeList(meetingcore::DeptNodeList* list) override {
        calls.push_back(list ? "SetNodeList" : "SetNodeList(null)");
    }
    void SetDeptList(meetingcore::DeptNodeList* list) override {
        depts = list ? list->size() : 0;
        calls.push_back("SetDeptList");
    }
    void AppendDeptList(meetingcore::DeptNodeList*) override {}
    void AddUser(const meetingcore::RoomUserInfo& info) override {
        added.push_back(info.id);
        calls.push_back("AddUser");
    }
    void RemoveUser(RV_UINT32) override {}
    bool ModifyUser(RV_UINT32, const meetingcore::RoomUserInfo&) override { return false; }
    bool ModifyUserAudioBroadcastState(RV_UINT32, BYTE) override { return false; }
    bool ModifyUserVideoBroadcastState(RV_UINT32, BYTE, BYTE) override { return false; }
    bool ModifyUserVideoRecvState(RV_UINT32, BYTE, bool) override { return false; }
    RV_UINT32 GetLocalUserID() override { return local.id; }
    const meetingcore::RoomUserInfo* GetLocalUser() override { return &local; }
    bool GetUser(RV_UINT32, meetingcore::RoomUserInfo**) override { return false; }
    const meetingcore::RoomUserInfo* GetUser(RV_UINT32) override { return nullptr; }
    const meetingcore::RoomUserInfoMap& GetRealUserMap() override { return m_map; }
    RV_UINT32 GetUserCount() override { return 1; }
    RV_UINT32 GetOnlineUserCount() override { return 1; }
    bool GetDataUser(meetingcore::RoomUserInfo**) override { return false; }
    bool HasDataUser() override { return false; }
    void Clear() override {}
    void ReleaseUserObj(meetingcore::RoomUserInfo*) override {}

    meetingcore::RoomUserInfo local;
    std::vector<std::string> calls;
    std::vector<RV_UINT32> added;
    size_t depts = 0;

private:
    int m_serial;
    meetingcore::RoomUserInfoMap m_map;
};

struct FakeAction : meetingcore::IAction {
    int type = 0;
};

// The room with its feature objects, made only after MakeFeatures (as the
// room engine makes them at InitMeeting).
struct FakeRoom {
    FakeRoom() { ++TheJournal().live; }
    ~FakeRoom() {
        --TheJournal().live;
        TheJournal().Add("room gone");
    }
    void MakeFeatures() {
        for (int i = 0; i < 21; ++i) actions[i].type = i;
        features_made = true;
    }
    FakeAction self;
    std::array<FakeAction, 21> actions;
    bool features_made = false;
};

struct FakeLink : commonutil::IMsgHandler {
    explicit FakeLink(bool is_front) : front(is_front) { ++TheJournal().live; }
    ~FakeLink() override { --TheJournal().live; }
    bool HandleProcess(commonutil::Message*) override { return true; }
    bool front;
    int inits = 0;
};

struct FakeAVShare {
    FakeAVShare() { ++TheJournal().live; }
    ~FakeAVShare();  // records whether the user manager was still there
    meetingcore::MeetingDataContainer* container = nullptr;
    std::vector<meetingcore::AVShareDeviceChange> changes;
};

struct FakeStartup {
    explicit FakeStartup(bool group) : group_room(group) { ++TheJournal().live; }
    ~FakeStartup() { --TheJournal().live; }
    bool group_room;
};

// Casts between a fake and the class its hook names.
template <class Part, class Fake>
Part* AsPart(Fake* fake) {
    return reinterpret_cast<Part*>(fake);
}
template <class Fake, class Part>
Fake* AsFake(Part* part) {
    return reinterpret_cast<Fake*>(part);
}

// Which hooks to fill; every one by default.
struct FakeSet {
    bool user_manager = true;
    bool room = true;
    bool links = true;
    bool av_share = true;
    bool startup = true;
};

// Resets the journal and installs the chosen fakes into the hooks that are
// still empty (a layer's own part stays).
void InstallFakes(const FakeSet& set = FakeSet());

}  // namespace runtimetest
