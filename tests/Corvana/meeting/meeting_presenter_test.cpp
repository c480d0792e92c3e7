// The meeting presenter and its reused view over a meeting without a room
// engine: each meeting starts as a new one (tool bar, page, title), and each
// end hands the user back to the join window once, through the way back the
// opener handed in, with the reason of a kick or a room close.
#include <gtest/gtest.h>

#include <QQmlContext>
#include <functional>
#include <string>
#include <vector>

#include "Common/RvQmlEngine.h"
#include "CorvanaUiTestSupport.h"
#include "GuiTestEnvironment.h"
#include "MeetingInside/MeetingInsideDataContainer.h"
#include "MeetingInside/MeetingRoom/MeetingRoomPresenter.h"
#include "MeetingInside/MeetingRoom/MeetingRoomViewProxy.h"

namespace {

::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

class MeetingPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        presenter = MeetingRoomPresenter::GetInstance();
        presenter->SetShowJoinWindow([this](const QString& reason) { shown.push_back(reason.toStdString()); });
    }
    void TearDown() override {
        presenter->Destroy();
        QQmlContext* root = RvGuiApplication::currentEngine()->rootContext();
        for (const char* name : {"O_MeetingRoomViewProxy", "O_VideoListModel", "O_VncData"})
            root->setContextProperty(name, nullptr);
        MeetingRoomPresenter::DestroyInstance();
        MeetingInsideDataContainer::DestroyInstance();
        Drain();
    }
    // Opens a meeting as a completed join does; the view, or none.
    MeetingRoomViewProxy* Enter() {
        if (!presenter->InitModel(&meeting) || !presenter->DoMeeting()) return nullptr;
        return static_cast<MeetingRoomViewProxy*>(presenter->View());
    }
    // What the room and the user made of a meeting before it ends.
    static void UseMeeting(MeetingRoomViewProxy* proxy) {
        proxy->onMessage(MRVM_LOCAL_AUDIO, 1, 0);
        proxy->onMessage(MRVM_LOCAL_VIDEO, 1, 0);
        proxy->setRoomTitle("Room A");
        proxy->setRoomLayout("comLayoutAuto");
        proxy->setRoomLayoutBeforFullScreen("comLayoutFocus1");
    }

    TestMeeting meeting{nullptr};
    MeetingRoomPresenter* presenter = nullptr;
    std::vector<std::string> shown;
};

struct Ending {
    const char* what;
    std::function<void(MeetingRoomViewProxy*)> end;
    const char* reason;
};

TEST_F(MeetingPresenterTest, EveryMeetingAfterAnEndStartsAsANewOne) {
    // Fault: the reused view kept the last meeting's states, so the tool bar
    // showed microphone and camera "on" while both were off.
    const Ending endings[] = {
        {"leave", [](MeetingRoomViewProxy* p) { p->onClose(); }, ""},
        {"kick", [](MeetingRoomViewProxy* p) { p->onMessage(MRVM_KICKED, 7, 0); }, "您已经被踢出会议室！"},
        {"room closed", [](MeetingRoomViewProxy* p) { p->onMessage(MRVM_MEETING_CLOSED, 1, 0); },
         "当前会议室已经关闭！"},
        {"link lost", [](MeetingRoomViewProxy* p) { p->onMessage(MRVM_MEETING_CLOSED, 0, 0); }, "当前会议室已经关闭！"},
    };
    MeetingRoomViewProxy* proxy = Enter();
    ASSERT_NE(proxy, nullptr);
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        UseMeeting(proxy);
        ASSERT_EQ(proxy->audioState(), 2);
        ASSERT_EQ(proxy->videoState(), 2);
        shown.clear();
        e.end(proxy);
        EXPECT_EQ(shown, std::vector<std::string>{e.reason});

        ASSERT_EQ(Enter(), proxy);  // one view per run
        EXPECT_EQ(proxy->audioState(), 0);
        EXPECT_EQ(proxy->videoState(), 0);
        EXPECT_EQ(proxy->roomTitle().toStdString(), "");
        EXPECT_EQ(proxy->roomLayout().toStdString(), "comLayoutWelcome");
        EXPECT_EQ(proxy->roomLayoutBeforFullScreen().toStdString(), "");
        EXPECT_EQ(proxy->fullScreenVideoInfo(), nullptr);
        // The first press on the microphone that shows off asks to start it.
        proxy->onMic();
        EXPECT_EQ(proxy->audioState(), 1);
    }
}

TEST_F(MeetingPresenterTest, AMeetingEndsOnceAndALateCloseShowsNoSecondReason) {
    MeetingRoomViewProxy* proxy = Enter();
    ASSERT_NE(proxy, nullptr);
    proxy->onMessage(MRVM_KICKED, 7, 0);
    proxy->onMessage(MRVM_MEETING_CLOSED, 0, 0);
    proxy->onClose();
    EXPECT_EQ(shown, std::vector<std::string>{"您已经被踢出会议室！"});
}

}  // namespace
