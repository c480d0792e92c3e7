// The tile and the tile list: roles from 257, counts, lookups, moves and
// removals with deferred delete.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

#include "GuiTestEnvironment.h"
#include "MeetingInside/MeetingRoom/Video/VideoFrameProvider.h"
#include "MeetingInside/MeetingRoom/Video/VideoInfo.h"
#include "MeetingInside/MeetingRoom/Video/VideoListModel.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

using R = VideoListModel;

// The model tester listens to the list's signals and checks its rows and indexes after each
// change. In Fatal mode a broken begin/end pair aborts the run, so even tests that only compare
// names check the signalling too.
class VideoListTest : public ::testing::Test {
protected:
    // The tile built here is gone when Add returns, so whatever the list shows later has to be
    // held by an item of its own.
    void Add(qulonglong user, int media, const char* name) {
        VideoInfo t;
        t.setUserId(user);
        t.setMediaId(media);
        t.setUserName(name);
        list.addModelInfo(t);
    }
    // Joins the names in row order, so with one-letter names a whole ordering compares as one
    // short string such as QRSP.
    std::string Names() {
        std::string s;
        for (VideoInfo* t : list.getModelInfo()) s += t->userName().toStdString();
        return s;
    }
    void AddPQRS() {
        Add(1, 0, "P");
        Add(2, 0, "Q");
        Add(3, 0, "R");
        Add(4, 0, "S");
    }

    VideoListModel list;
    // Declared after the list, so it is destroyed before the model it watches.
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(VideoListTest, RolesCountAndVisibleCount) {
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.videoVisibleCount(), 0);
    // Qt::UserRole is 256, so the first custom role is 257. The names are what QML delegates bind
    // to.
    EXPECT_EQ(list.roleNames().value(257), "videoFrameProvider");
    EXPECT_EQ(list.roleNames().value(269), "videoVisible");
    // A tile without a size still gets a row and counts as visible.
    list.addModelInfo(0, 0);
    list.addModelInfo(320, 240, nullptr);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.videoVisibleCount(), 2);
    EXPECT_EQ(list.getModelInfo(1)->videoFrameProvider()->resWidth(), 320u);
    const QModelIndex row0 = list.index(0);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(list.setData(row0, false, R::Role_VideoVisible));
    EXPECT_EQ(list.videoVisibleCount(), 1);
    EXPECT_EQ(changed.count(), 1);
    // The window width is stored in the tile without a dataChanged, and data() does not return it.
    // It can be read back only from the tile itself, so the signal count stays at 1.
    EXPECT_TRUE(list.setData(row0, 320, R::Role_winWidth));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(list.data(row0, R::Role_winWidth).isValid());
    EXPECT_EQ(list.getModelInfo(0)->winWidth(), 320);
    // The media id is part of a tile's identity in the lookups, and setData refuses to change it.
    EXPECT_FALSE(list.setData(row0, 5, R::Role_MediaId));
    EXPECT_EQ(list.data(row0, R::Role_RenderId).toInt(), -1);
    EXPECT_EQ(list.data(row0, R::Role_FrameProvider).value<VideoFrameProvider*>(),
              list.getModelInfo(0)->videoFrameProvider());
    // The list has two rows, so row 5 gives an invalid index and data() has to answer with an
    // invalid value.
    EXPECT_FALSE(list.data(list.index(0).sibling(5, 0), R::Role_MediaId).isValid());
    EXPECT_EQ(list.getModelInfo(2), nullptr);
    EXPECT_EQ(list.getModelInfo(-1), nullptr);
    // There are two tiles, but neither has been given a user id, and the lookup answers null.
    EXPECT_EQ(list.getFirstButLocal(), nullptr);
}

TEST_F(VideoListTest, MovesAndTheirBoundaries) {
    AddPQRS();
    QSignalSpy moved(&list, &QAbstractItemModel::rowsMoved);
    list.moveDirect(0, 0);
    list.moveDirect(-1, 2);
    // count() is one past the last row. It is refused like a negative row, and moving a row onto
    // itself emits nothing either.
    list.moveDirect(0, list.count());
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(Names(), "PQRS");
    list.moveDirect(0, 3);
    EXPECT_EQ(Names(), "QRSP");
    // Both argument orders move the lower row to the higher position.
    list.moveDirect(3, 0);
    EXPECT_EQ(Names(), "RSPQ");
    VideoListModel other;
    for (const char* n : {"P", "Q", "R", "S"}) {
        VideoInfo t;
        t.setUserName(n);
        other.addModelInfo(t);
    }
    // Neighbours are the delicate case: beginMoveRows counts the destination before the row is
    // taken out, so moving row 1 down by one needs destination 3. Q and R swap and PQRS becomes
    // PRQS.
    other.moveDirect(2, 1);
    std::string s;
    for (VideoInfo* t : other.getModelInfo()) s += t->userName().toStdString();
    EXPECT_EQ(s, "PRQS");
    // Row 0 goes to position 1, turning RSPQ into SRPQ.
    list.moveDrag(0, 1);
    EXPECT_EQ(Names(), "SRPQ");
}

TEST_F(VideoListTest, RemovalsFlagThenDeleteLater) {
    Add(5, 0, "P");
    Add(5, 1, "Q");
    Add(7, 0, "R");
    // A user can own several tiles, one for each media id, so the lookup by user gives a list of
    // rows while the lookup by pair gives one row or -1.
    EXPECT_EQ(list.indexsById(5), (QVector<int>{0, 1}));
    EXPECT_EQ(list.indexsByIdAndMediaId(5, 1), 1);
    EXPECT_EQ(list.indexsByIdAndMediaId(5, 3), -1);
    EXPECT_EQ(list.getOneModelInfoById(7)->userName(), "R");
    EXPECT_EQ(list.getModelInfoById(5).size(), 2);
    // A QPointer turns null when the object is destroyed, so it tells a removed tile from a freed
    // one without owning it.
    QPointer<VideoInfo> p = list.getModelInfo(0);
    QSignalSpy flagged(p.data(), &VideoInfo::willBeDeleteChanged);
    // Removal by user takes out both tiles of user 5, and the flag signal for the first is emitted
    // once.
    EXPECT_TRUE(list.delModelInfoById(5));
    EXPECT_EQ(Names(), "R");
    EXPECT_EQ(flagged.count(), 1);
    // Deferred: alive until the loop turns, and a frame still applies to it.
    ASSERT_FALSE(p.isNull());
    // 24 bytes are a full 4 x 4 frame: 16 of luma and two chroma planes of 4.
    p->setVideoInfo(4, 4, QByteArray(24, 1));
    Drain();
    // Qt does not carry out deleteLater() from processEvents() when no event loop is running above
    // it, so the deferred deletes are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    EXPECT_FALSE(list.delModelInfoByIdAndMediaId(9, 0));
    EXPECT_FALSE(list.delModelInfo(3));
    // The delayed form only sets the flag. The row stays in the list and is counted until another
    // call takes it out, here delModelInfo2Cache.
    EXPECT_TRUE(list.delModelInfoByIdAndMediaIdDelay(7, 0));
    EXPECT_TRUE(list.getModelInfo(0)->willBeDelete());
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.delModelInfo2Cache(7, 0));
    EXPECT_EQ(list.count(), 0);
    // Clearing a list that is already empty has to pass the model tester as well.
    list.clearModelInfo();
    EXPECT_EQ(list.count(), 0);
}

TEST_F(VideoListTest, UpdatesByRole) {
    Add(5, 0, "P");
    EXPECT_TRUE(list.updateModelItem(0, R::Role_UserName, "Z"));
    EXPECT_TRUE(list.updateModelItemByIdAndMideoId(5, 0, R::Role_Bitrate, 300));
    EXPECT_TRUE(list.updateModelItem(0, R::Role_VideoVisible, false));
    EXPECT_EQ(list.videoVisibleCount(), 0);
    // The same rule as in setData: the media id is refused even though the row exists.
    EXPECT_FALSE(list.updateModelItem(0, R::Role_MediaId, 3));
    // Row 1 is just past the end of a list of one.
    EXPECT_FALSE(list.updateModelItem(1, R::Role_UserName, "Y"));
    EXPECT_EQ(list.getModelInfo(0)->userName(), "Z");
    EXPECT_EQ(list.getModelInfo(0)->bitrate(), 300);
    VideoInfo t;
    t.setUserId(8);
    t.setShowVideoInfo(true);
    // The whole tile is replaced by assignment: user 5 becomes user 8 in the same row.
    EXPECT_TRUE(list.updateModelInfo(0, t));
    EXPECT_EQ(list.getModelInfo(0)->userId(), 8u);
    EXPECT_FALSE(list.getModelInfo(0)->showVideoInfo());  // kept by assignment
    EXPECT_TRUE(list.addModelInfoAtFront(t));
    EXPECT_EQ(list.count(), 2);
}

TEST(VideoInfoTest, AssignmentTakesTheFrameAndFieldsWithoutSignals) {
    VideoInfo a;
    a.setResolution(4, 4);
    a.setFrameData(QByteArray(24, 3));
    a.setUserId(9);
    a.setRenderId(101);
    a.setShowAudioInfo(true);
    VideoInfo b;
    // The spy is attached before the assignment, so a userIdChanged raised by copying the id would
    // be counted.
    QSignalSpy user(&b, &VideoInfo::userIdChanged);
    b = a;
    EXPECT_EQ(user.count(), 0);
    EXPECT_EQ(b.userId(), 9u);
    EXPECT_EQ(b.renderId(), 101);
    EXPECT_FALSE(b.showAudioInfo());
    // Resolution and bytes have to arrive together, as the 24 bytes only make sense as a 4 x 4
    // frame.
    EXPECT_EQ(b.videoFrameProvider()->resWidth(), 4u);
    EXPECT_EQ(b.videoFrameProvider()->frameData().size(), 24);
}

}  // namespace
