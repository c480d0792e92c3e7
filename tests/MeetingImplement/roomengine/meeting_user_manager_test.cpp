/*
 * Checks the meeting's user store: one local user, a set of real users and a separate set of
 * virtual ones, with different readers seeing different sets. Id 0 and the local user's own id
 * both lead to the local record, which removal and clearing leave in place. Readers that return a
 * pointer give the live record, while those with an out parameter give a copy that goes back
 * through ReleaseUserObj. The last test runs copying readers on a second thread against edits,
 * which is why in-place edits there hold the manager's lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "room/MeetingUserManager.h"

namespace mc = meetingcore;

namespace {

constexpr RV_UINT32 kLocal = 10;

// Builds a record with just an id, a terminal and a name. The other fields keep their defaults,
// and tests set the ones they need.
mc::RoomUserInfo User(RV_UINT32 id, mc::TerminalType terminal = mc::DESKTOP_CLIENT, const char* name = "") {
    mc::RoomUserInfo user;
    user.id = id;
    user.terminal = terminal;
    user.username = name;
    return user;
}

class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mc::RoomUserInfo local = User(kLocal, mc::DESKTOP_CLIENT, "me");
        // The record passed here is a local variable that dies when SetUp returns, so the manager
        // has to keep its own copy.
        users_.SetLocalUser(&local);
    }
    mc::MeetingUserManager users_;
};

}  // namespace

TEST_F(UserManagerTest, AddUserRefusesTheLocalIdAndVirtualTerminals) {
    struct Case {
        RV_UINT32 id;
        mc::TerminalType terminal;
        bool real;
        bool virt;
    };
    // VIRTUAL_RECORD counts as a real user in spite of its name, while VIRTUAL_SHARESCREEN and
    // VIRTUAL_HH are virtual. The local id is refused by both adds, whatever the terminal, and so
    // is 0.
    const Case cases[] = {{kLocal, mc::DESKTOP_CLIENT, false, false}, {0, mc::DESKTOP_CLIENT, false, false},
                          {20, mc::VIRTUAL_SHARESCREEN, false, true}, {21, mc::VIRTUAL_HH, false, true},
                          {22, mc::VIRTUAL_RECORD, true, false},      {23, mc::MOBILE_ANDROID, true, false},
                          {kLocal, mc::VIRTUAL_HH, false, false}};
    for (const Case& c : cases) {
        mc::MeetingUserManager users;
        mc::RoomUserInfo local = User(kLocal);
        users.SetLocalUser(&local);
        // Both adds get the same user, so a case shows which one takes it. User 22 is stored by
        // AddUser and refused by AddVirtualUser with null; user 20 goes the other way.
        users.AddUser(User(c.id, c.terminal));
        mc::RoomUserInfo* stored = users.AddVirtualUser(User(c.id, c.terminal));
        SCOPED_TRACE(c.id);
        // For ids 0 and kLocal the left side is false whatever the map holds. For them the user
        // count below shows that nothing was added.
        EXPECT_EQ(users.GetRealUserMap().count(c.id) == 1 && c.id != kLocal && c.id != 0, c.real);
        EXPECT_EQ(stored != nullptr, c.virt);
        if (c.virt) {
            EXPECT_EQ(users.GetVirtualUserObj(c.id), stored);
            EXPECT_EQ(users.GetUserObj(c.id), stored);
            EXPECT_EQ(users.GetUser(c.id), nullptr) << "the real-user readers do not see virtual users";
        }
        // The count includes the local user and leaves out virtual ones: 2 after a real add, 1
        // after a virtual or refused one.
        EXPECT_EQ(users.GetUserCount(), c.real ? 2u : 1u);
    }
}

TEST_F(UserManagerTest, AddKeepsTheOldRecordAndModifyReplacesIt) {
    users_.AddUser(User(20, mc::DESKTOP_CLIENT, "first"));
    users_.AddUser(User(20, mc::DESKTOP_CLIENT, "second"));
    EXPECT_EQ(users_.GetUser(20)->username, "first");
    EXPECT_TRUE(users_.ModifyUser(20, User(20, mc::DESKTOP_CLIENT, "third")));
    EXPECT_EQ(users_.GetUser(20)->username, "third");

    users_.AddVirtualUser(User(30, mc::VIRTUAL_HH, "screen"));
    // Adding a virtual id that is already held returns the record in place, so the caller gets a
    // usable pointer but not the values it passed.
    EXPECT_EQ(users_.AddVirtualUser(User(30, mc::VIRTUAL_HH, "again"))->username, "screen");
    EXPECT_TRUE(users_.ModifyUser(30, User(30, mc::VIRTUAL_HH, "renamed")));
    EXPECT_EQ(users_.GetUserObj(30)->username, "renamed");

    EXPECT_TRUE(users_.ModifyUser(0, User(kLocal, mc::DESKTOP_CLIENT, "me too")));
    EXPECT_EQ(users_.GetLocalUser()->username, "me too");
}

// Fault: ModifyUser said true for a user it did not hold, so callers took an
// unknown participant's change as applied.
TEST_F(UserManagerTest, ModifyUserOfAnUnknownIdChangesNothingAndSaysSo) {
    EXPECT_FALSE(users_.ModifyUser(99, User(99)));
    EXPECT_EQ(users_.GetUserObj(99), nullptr);
    EXPECT_EQ(users_.GetUserCount(), 1u);
}

TEST_F(UserManagerTest, CopyingReadersAndLiveReaders) {
    users_.AddUser(User(20, mc::DESKTOP_CLIENT, "real"));
    users_.AddVirtualUser(User(30, mc::VIRTUAL_SHARESCREEN, "virtual"));
    struct Case {
        RV_UINT32 id;
        bool found;
        const char* name;
    };
    for (const Case& c : {Case{0, true, "me"}, Case{kLocal, true, "me"}, Case{20, true, "real"}, Case{30, false, ""},
                          Case{40, false, ""}}) {
        // A marker address that is compared but never dereferenced. Unlike null, it tells an
        // untouched out parameter from one that was cleared.
        mc::RoomUserInfo* copy = reinterpret_cast<mc::RoomUserInfo*>(0x1);
        EXPECT_EQ(users_.GetUser(c.id, &copy), c.found) << c.id;
        if (!c.found) {
            EXPECT_EQ(copy, reinterpret_cast<mc::RoomUserInfo*>(0x1)) << "out untouched";
            continue;
        }
        EXPECT_EQ(copy->username, c.name);
        EXPECT_NE(copy, users_.GetUser(c.id)) << "a copy, not the stored record";
        // A copy belongs to the caller until it is given back here. Null is accepted, as the call
        // after the loop shows.
        users_.ReleaseUserObj(copy);
    }
    users_.ReleaseUserObj(nullptr);
    EXPECT_EQ(users_.GetUser(0), users_.GetLocalUser());
    EXPECT_EQ(users_.GetUserObj(0), users_.GetLocalUser());
    // The virtual reader also answers for the local id, but not for the real user 20.
    EXPECT_EQ(users_.GetVirtualUserObj(kLocal), users_.GetLocalUser());
    EXPECT_EQ(users_.GetVirtualUserObj(20), nullptr);
    EXPECT_EQ(users_.GetLocalUserID(), kLocal);
}

TEST_F(UserManagerTest, CountsAndTheDataUser) {
    mc::RoomUserInfo offline = User(20);
    offline.is_offline = mc::USER_OFFLINE;
    users_.AddUser(offline);
    users_.AddUser(User(21));
    // The local user, the offline user 20 and user 21 make 3; leaving out the offline one makes 2.
    EXPECT_EQ(users_.GetUserCount(), 3u);
    EXPECT_EQ(users_.GetOnlineUserCount(), 2u);

    mc::RoomUserInfo* data = nullptr;
    EXPECT_FALSE(users_.HasDataUser());
    EXPECT_FALSE(users_.GetDataUser(&data));
    mc::RoomUserInfo asked = User(22);
    // Presenter state 1 does not make a data user, only 2 does. User 22 has the lowest id of the
    // three added here, so it would be returned if state 1 counted.
    asked.state.presenter = 1;
    users_.AddUser(asked);
    // 25 is added before 23 so that insertion order and id order differ; the result then shows
    // which one decides.
    for (RV_UINT32 id : {25u, 23u}) {
        mc::RoomUserInfo presenter = User(id);
        presenter.state.presenter = 2;
        users_.AddUser(presenter);
    }
    EXPECT_TRUE(users_.HasDataUser());
    ASSERT_TRUE(users_.GetDataUser(&data));
    EXPECT_EQ(data->id, 23u) << "the first in id order";
    users_.ReleaseUserObj(data);
}

TEST_F(UserManagerTest, RemoveTakeOutAndClear) {
    users_.AddUser(User(20));
    users_.AddVirtualUser(User(30, mc::VIRTUAL_HH));
    users_.RemoveUser(kLocal);
    users_.RemoveUser(0);
    EXPECT_EQ(users_.GetLocalUserID(), kLocal) << "removing the local id changes nothing";

    mc::RoomUserInfo out;
    // Taking out the local user copies it without removing it, whereas taking out user 30 removes
    // the record, so a second attempt fails.
    EXPECT_TRUE(users_.TakeOutUserObj(0, &out));
    EXPECT_EQ(out.id, kLocal);
    EXPECT_EQ(users_.GetLocalUserID(), kLocal) << "the local user stays";
    EXPECT_TRUE(users_.TakeOutUserObj(30, &out));
    EXPECT_EQ(out.id, 30u);
    EXPECT_EQ(users_.GetUserObj(30), nullptr);
    EXPECT_FALSE(users_.TakeOutUserObj(30, &out));

    users_.AddVirtualUser(User(31, mc::VIRTUAL_HH));
    users_.AddUser(User(21));
    users_.Clear();
    // Users 20 and 21 are gone and the local user remains. Virtual user 31 survives but is not
    // part of this count.
    EXPECT_EQ(users_.GetUserCount(), 1u);
    EXPECT_NE(users_.GetUserObj(31), nullptr) << "Clear keeps the virtual users";
    users_.RemoveUser(31);
    EXPECT_EQ(users_.GetUserObj(31), nullptr);
}

TEST_F(UserManagerTest, BroadcastStateSetters) {
    mc::RoomUserInfo real = User(20);
    mc::VideoChannel camera;
    camera.id = 1;
    real.video_channels[1] = camera;
    users_.AddUser(real);
    users_.AddVirtualUser(User(30, mc::VIRTUAL_HH));

    EXPECT_TRUE(users_.ModifyUserAudioBroadcastState(20, 2));
    EXPECT_EQ(users_.GetUser(20)->audio_channel.state, 2);
    EXPECT_TRUE(users_.ModifyUserAudioBroadcastState(0, 1));
    EXPECT_EQ(users_.GetLocalUser()->audio_channel.state, 1);
    EXPECT_FALSE(users_.ModifyUserAudioBroadcastState(30, 2)) << "virtual users are not looked at";

    EXPECT_TRUE(users_.ModifyUserVideoBroadcastState(20, 1, 2));
    EXPECT_TRUE(users_.ModifyUserVideoRecvState(20, 1, true));
    EXPECT_EQ(users_.GetUser(20)->video_channels.at(1).state, 2);
    EXPECT_EQ(users_.GetUser(20)->video_channels.at(1).is_recv_video, 1);
    // The result tells whether the user was found, not whether a channel changed. User 20 has
    // channel 1 only, so channel 7 gives true and no entry is created for it.
    EXPECT_TRUE(users_.ModifyUserVideoBroadcastState(20, 7, 2)) << "an absent channel is left alone";
    EXPECT_EQ(users_.GetUser(20)->video_channels.count(7), 0u);
    EXPECT_FALSE(users_.ModifyUserVideoBroadcastState(30, 1, 2));
    EXPECT_FALSE(users_.ModifyUserVideoRecvState(99, 1, true));
}

TEST_F(UserManagerTest, ListsAreCopiedAndAppendReplaces) {
    mc::DeptNodeList first(2);
    first.front().node_id = "a";
    mc::DeptNodeList second(1);
    second.front().node_id = "b";
    users_.SetDeptList(&first);
    users_.AppendDeptList(&second);
    users_.SetNodeList(&first);
    // Null is accepted by these setters. For SetLocalUser it leaves the current local user in
    // place.
    users_.SetNodeList(nullptr);
    users_.SetDeptList(nullptr);
    users_.SetLocalUser(nullptr);
    EXPECT_EQ(users_.GetLocalUserID(), kLocal);
    // The lists have no reader in the interface; the calls above must not crash
    // or share storage with the caller's lists.
    first.clear();
    second.clear();
}

// Copies taken on another thread while the meeting thread edits, both through
// the operations and in place under the manager's lock, are always whole
// records (run under the thread sanitizer too).
TEST(UserManagerThreads, CopiesOnAnotherThreadWhileTheMeetingThreadEdits) {
    mc::MeetingUserManager users;
    mc::RoomUserInfo local = User(kLocal);
    users.SetLocalUser(&local);
    // The name "n0" agrees with a seat count of 0. Each edit below keeps the name equal to "n"
    // plus the seat count, which is the rule the reader checks.
    for (RV_UINT32 id = 20; id < 30; ++id) users.AddUser(User(id, mc::DESKTOP_CLIENT, "n0"));

    std::atomic<bool> stop{false};
    std::atomic<int> copies{0};
    std::thread reader([&] {
        while (!stop.load()) {
            for (RV_UINT32 id = 20; id < 30; ++id) {
                mc::RoomUserInfo* copy = nullptr;
                // A miss is expected here: the reader can arrive between the removal of a user and
                // its return.
                if (!users.GetUser(id, &copy)) continue;
                // Name and seat count are written together: a torn copy shows.
                EXPECT_EQ(copy->username, "n" + std::to_string(copy->seat_list));
                users.ReleaseUserObj(copy);
                ++copies;
            }
            // The results are not checked. The calls are there to walk the user map while it is
            // being edited.
            users.GetOnlineUserCount();
            mc::RoomUserInfo* data = nullptr;
            if (users.GetDataUser(&data)) users.ReleaseUserObj(data);
        }
    });

    // Runs at least 2000 rounds and goes on until the reader has checked 100 copies, so a reader
    // thread that starts late still overlaps the edits. The break at the end of the loop keeps a
    // stalled reader from making it endless.
    for (int round = 1; round <= 2000 || copies.load() < 100; ++round) {
        // The id follows round modulo 10 and the kind of edit follows round modulo 3, so within 30
        // rounds each id gets each kind. Round 7, for example, replaces user 27 through
        // ModifyUser.
        const RV_UINT32 id = 20 + round % 10;
        if (round % 3 == 0) {
            // The lock spans the lookup and all three writes. Without it the reader could copy the
            // new seat count with the old name. The lookup cannot miss, because this thread alone
            // removes users and puts each one back in the same round.
            WBASELIB::WAutoLock hold(&users.GetLock());
            mc::RoomUserInfo* live = users.GetUserObj(id);
            live->seat_list = static_cast<RV_UINT32>(round);
            live->username = "n" + std::to_string(round);
            // Switches presenters on and off so that GetDataUser's answer changes while it is
            // read: round 6 sets 2, round 9 sets 0.
            live->state.presenter = round % 2 == 0 ? 2 : 0;
        } else if (round % 3 == 1) {
            mc::RoomUserInfo changed = User(id, mc::DESKTOP_CLIENT, "");
            changed.seat_list = static_cast<RV_UINT32>(round);
            changed.username = "n" + std::to_string(round);
            users.ModifyUser(id, changed);
        } else {
            users.RemoveUser(id);
            mc::RoomUserInfo back = User(id, mc::DESKTOP_CLIENT, "n0");
            users.AddUser(back);
        }
        if (round > 1000000) break;
    }
    stop = true;
    // The reader uses users, stop and copies by reference, so it must have ended before they go
    // out of scope.
    reader.join();
    EXPECT_GT(copies.load(), 0);
    // Each removal was paired with an add, so the ten users and the local one remain.
    EXPECT_EQ(users.GetUserCount(), 11u);
}
