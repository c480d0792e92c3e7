// The participant list: items, sorting, moves, removals and role updates,
// each model checked throughout by QAbstractItemModelTester.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <memory>

#include "MeetingInside/MeetingRoom/Participants/MeetingUserListModel.h"

namespace {

// Checks the participant list model against a live Qt application object, which this environment
// creates before the tests and destroys after them. The fixture attaches a model tester before the
// first row exists, then fills the list through small helpers and reads it back as a line of
// nicknames. Tests change rows by position, by user id or by role, and compare the order, return
// values and emitted signals. No event loop runs, so deferred deletions have to be delivered
// explicitly.
class CoreAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QCoreApplication keeps references to argc and argv, so these must outlive it. As locals
        // they would be gone once SetUp() returns.
        static char arg0[] = "corvana_meeting_participant_list_test";
        static char* argv[] = {arg0, nullptr};
        static int argc = 1;
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QCoreApplication> app;
};

::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(new CoreAppEnvironment);

using M = MeetingUserListModel;

struct Person {
    qlonglong id;
    const char* name;
    uchar right;
    uchar data;
    bool local;
};

class ParticipantListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Attached while the model is empty, so it sees every later insert, move and removal. In
        // fatal mode an inconsistent model signal ends the run at the place where it happens.
        tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The info object lives only for this call, so tests look at the model's own items afterwards.
    // A failed assertion here leaves just this helper, and the calling test goes on.
    void Add(const Person& p) {
        MeetingUserInfo info;
        info.setUserId(p.id);
        info.setNickName(QString::fromUtf8(p.name));
        info.setUserRight(p.right);
        info.setDataState(p.data);
        info.setIsLocalUser(p.local);
        ASSERT_TRUE(model.addModelInfo(info));
    }
    // Joins the nicknames in row order, read through data() as a view would. An empty name shows
    // as "-", so that its row stays visible in the result.
    QString Names() const {
        QStringList names;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QString n = model.data(model.index(i), M::Role_NickName).toString();
            names << (n.isEmpty() ? "-" : n);
        }
        return names.join(" ");
    }
    // The standard list: P with right 1, Q as the local user with right 0, R with right 3. The
    // local user has the lowest right on purpose, so sorting by rights alone would put it last.
    void AddPQR() {
        Add({1, "P", 1, 0, false});
        Add({2, "Q", 0, 0, true});
        Add({3, "R", 3, 0, false});
    }

    M model;
    // Declared after the model and therefore destroyed first, while the model it watches still
    // exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ParticipantListTest, SortPutsTheLocalUserFirstThenRightsThenNames) {
    AddPQR();
    model.sortByUser();
    EXPECT_EQ(Names(), "Q R P");

    M named;
    QAbstractItemModelTester t(&named, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // All other sort keys are equal here, so the names decide. The empty name goes last, although
    // plain string order would put it first.
    for (const char* n : {"", "b", "a"}) {
        MeetingUserInfo info;
        info.setNickName(n);
        named.addModelInfo(info);
    }
    named.sortByUser();
    QStringList order;
    for (int i = 0; i < 3; ++i) order << named.getModelInfo(i)->nickName();
    EXPECT_EQ(order.join(","), "a,b,");

    // Data state decides between equal rights.
    M byData;
    QAbstractItemModelTester t2(&byData, QAbstractItemModelTester::FailureReportingMode::Fatal);
    MeetingUserInfo low, high;
    low.setNickName("a");
    high.setNickName("z");
    // By name "z" would come last, so its first place can only come from the higher data state.
    high.setDataState(2);
    byData.addModelInfo(low);
    byData.addModelInfo(high);
    byData.sortByUser();
    EXPECT_EQ(byData.getModelInfo(0)->nickName(), "z");
}

TEST_F(ParticipantListTest, MovesEndWhereAsked) {
    // Each row starts from P Q R. Between rows 0 and 2 a drag gives Q R P in both directions,
    // whereas moveDirect() from 2 to 0 gives R P Q, so the two calls are not interchangeable.
    // Equal rows, -1 and row 3 leave the order unchanged.
    struct Move {
        bool drag;
        int src, des;
        const char* result;
    } table[] = {
        {false, 0, 2, "Q R P"}, {false, 2, 0, "R P Q"},  {true, 2, 0, "Q R P"}, {true, 0, 2, "Q R P"},
        {false, 1, 1, "P Q R"}, {false, -1, 0, "P Q R"}, {true, 0, 3, "P Q R"},
    };
    for (const Move& m : table) {
        SCOPED_TRACE(testing::Message() << m.drag << " " << m.src << "->" << m.des);
        // Every case needs the starting order again, because the previous one may have moved rows.
        model.clearModelInfo();
        AddPQR();
        if (m.drag) {
            model.moveDrag(m.src, m.des);
        } else {
            model.moveDirect(m.src, m.des);
        }
        EXPECT_EQ(Names(), m.result);
    }
}

TEST_F(ParticipantListTest, RemovalsCountAndLocalUserFollowTheRows) {
    QSignalSpy counts(&model, &M::countChanged);
    Add({5, "P", 0, 0, false});
    // The same user id as the row above: adding does not reject duplicates, and the removal by id
    // below takes both rows, leaving only R. As Q was the local user, that pointer must become
    // null too.
    Add({5, "Q", 0, 0, true});
    Add({7, "R", 0, 0, false});
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(counts.count(), 3);
    ASSERT_NE(model.localUser(), nullptr);
    EXPECT_EQ(model.localUser()->nickName(), "Q");
    // A QPointer turns null when its object is destroyed, which shows the moment of deletion
    // without touching freed memory.
    QPointer<MeetingUserInfo> gone = model.getModelInfo(0);
    EXPECT_TRUE(model.delModelInfoById(5));
    EXPECT_EQ(Names(), "R");
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(model.localUser(), nullptr);
    // Deleted later, not inside the call.
    EXPECT_FALSE(gone.isNull());
    // Without a running event loop a deferred deletion stays queued, so it is delivered here by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    // One row is left, so 1 is just past the end. Both refused calls must leave that row for the
    // valid removal that follows.
    EXPECT_FALSE(model.delModelInfo(1));
    EXPECT_FALSE(model.delModelInfo(-1));
    EXPECT_TRUE(model.delModelInfo(0));
    EXPECT_EQ(model.count(), 0);

    MeetingUserInfo front;
    front.setNickName("F");
    front.setIsLocalUser(true);
    Add({9, "A", 0, 0, false});
    model.addModelInfoAtFront(front);
    EXPECT_EQ(Names(), "F A");
    // Only an append takes the local user.
    EXPECT_EQ(model.localUser(), nullptr);
    model.clearModelInfo();
    EXPECT_EQ(model.count(), 0);
}

TEST_F(ParticipantListTest, RolesNamesAndData) {
    AddPQR();
    const QHash<int, QByteArray> names = model.roleNames();
    EXPECT_FALSE(names.contains(M::Role_IsLocalUser));
    EXPECT_FALSE(names.contains(M::Role_WillBeDelete));
    EXPECT_EQ(names.value(257), "userId");
    // The spelling is part of the interface to QML, which looks roles up by this exact name.
    EXPECT_EQ(names.value(277), "enalbeRemoteCtrl");
    EXPECT_EQ(names.size(), 19);
    const QModelIndex q = model.index(1);
    // Neither role has a QML name, yet they differ: this one gives no value at all, while the
    // local user flag can still be read from C++.
    EXPECT_FALSE(model.data(q, M::Role_WillBeDelete).isValid());
    EXPECT_TRUE(model.data(q, M::Role_IsLocalUser).toBool());
    EXPECT_EQ(model.data(q, M::Role_UserId).toLongLong(), 2);
    // Row 3 is past the last of three rows, so the index is invalid and the answer is an empty
    // value.
    EXPECT_FALSE(model.data(model.index(3), M::Role_UserId).isValid());

    // setData stores only haveVideoHide, and answers true for any row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(q, 99, M::Role_UserId));
    EXPECT_EQ(model.data(q, M::Role_UserId).toLongLong(), 2);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.setData(q, true, M::Role_HaveVideoHide));
    EXPECT_TRUE(model.getModelInfo(1)->haveVideoHide());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ParticipantListTest, RoleUpdatesAndVideoStatePerChannel) {
    AddPQR();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.updateModelItem(0, M::Role_NickName, "P2"));
    EXPECT_EQ(model.getModelInfo(0)->nickName(), "P2");
    EXPECT_EQ(changed.count(), 1);
    // These roles cannot be updated this way. Like the bad row and the null item below, they
    // return false and emit nothing, so the signal count stays at 1.
    EXPECT_FALSE(model.updateModelItem(0, M::Role_WillBeDelete, 1));
    EXPECT_FALSE(model.updateModelItem(0, M::Role_LiveUserId, 1));
    EXPECT_FALSE(model.updateModelItem(0, M::Role_EnalbeRemoteCtrl, 1));
    EXPECT_FALSE(model.updateModelItem(5, M::Role_NickName, "x"));
    EXPECT_FALSE(model.updateRoleData(nullptr, M::Role_NickName, "x"));
    EXPECT_EQ(changed.count(), 1);

    // Builds the map that a video state update expects: the channel and its new state.
    auto state = [](int media, int s) {
        QVariantMap m;
        m["mediaId"] = media;
        m["state"] = s;
        return m;
    };
    MeetingUserInfo* p = model.getModelInfo(0);
    // Channel 1 gets state 2 and channel 2 state 1, and the item shows 2. Once channel 1 drops to
    // 0, the 1 of channel 2 remains and is shown. The user therefore still counts as sending video
    // while another channel is active.
    EXPECT_TRUE(model.updateModelItem(0, M::Role_VideoState, state(1, 2)));
    EXPECT_TRUE(model.updateModelItem(0, M::Role_VideoState, state(2, 1)));
    EXPECT_EQ(p->videoState(), 2);
    EXPECT_TRUE(model.updateModelItem(0, M::Role_VideoState, state(1, 0)));
    EXPECT_EQ(p->videoState(), 1);
    // A map without a channel is accepted but changes nothing.
    EXPECT_TRUE(model.updateModelItem(0, M::Role_VideoState, QVariantMap()));
    EXPECT_EQ(p->videoState(), 1);

    for (int i = 0; i < 3; ++i) model.updateModelItem(i, M::Role_RemoteControlState, 3);
    model.resetAllRemoteControlState();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.getModelInfo(i)->remoteControlState(), 0);

    MeetingUserInfo proto;
    proto.setUserId(3);
    proto.setNickName("R2");
    proto.setEmail("r@x");
    // Differs from the 3 stored for this user. The update by prototype finds the row by user id
    // and takes the new name, but must keep the stored right.
    proto.setUserRight(9);
    EXPECT_TRUE(model.updatePrototypeInfo(proto));
    EXPECT_EQ(model.getModelInfo(2)->nickName(), "R2");
    EXPECT_EQ(model.getModelInfo(2)->userRight(), 3);
    proto.setUserId(99);
    EXPECT_FALSE(model.updatePrototypeInfo(proto));

    // Unlike the prototype update this overwrites the row, including its right and user id. Row 1
    // is user 99 from here on, which the lookups below depend on.
    EXPECT_TRUE(model.updateModelInfo(1, proto));
    EXPECT_EQ(model.getModelInfo(1)->userRight(), 9);
    EXPECT_FALSE(model.updateModelInfo(3, proto));
    EXPECT_EQ(model.getModelInfoById(99), model.getModelInfo(1));
    EXPECT_EQ(model.getModelInfoById(1234), nullptr);
    EXPECT_EQ(model.indexsById(99), QVector<int>({1}));
    EXPECT_TRUE(model.updateModelItemByUserId(99, M::Role_Energy, 7));
    EXPECT_EQ(model.getModelInfo(1)->energy(), 7);
}

TEST(MeetingUserInfo, AssignmentNotifiesEachChangedPropertyOnly) {
    MeetingUserInfo a, b;
    a.setUserId(4);
    a.setNickName("n");
    a.setLiveUserId(8);
    a.updateVideoState(1, 2);
    QSignalSpy ids(&b, &MeetingUserInfo::userIdChanged);
    QSignalSpy names(&b, &MeetingUserInfo::nickNameChanged);
    QSignalSpy rights(&b, &MeetingUserInfo::userRightChanged);
    b = a;
    EXPECT_EQ(b.userId(), 4);
    EXPECT_EQ(b.liveUserId(), 8);
    EXPECT_EQ(b.videoState(), 2);
    EXPECT_EQ(ids.count(), 1);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(rights.count(), 0);
    // Nothing differs any more, so a second assignment must not emit again.
    b = a;
    EXPECT_EQ(ids.count(), 1);
    // The per-channel map stays behind: channel 1 of b is unknown to it.
    b.updateVideoState(3, 1);
    // With a copied map, channel 1 would still hold 2 and outrank the new 1, as in the per-channel
    // test above.
    EXPECT_EQ(b.videoState(), 1);
}

}  // namespace
