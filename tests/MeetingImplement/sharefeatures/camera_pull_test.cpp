// A camera pulled out while a client sits in the demo room: the device hub
// lets go of the camera as soon as it has told its observers, while the share
// component carries the change to the meeting thread later. The cameras of
// the change stay alive until the meeting thread has handled it, and go then.
#include <gtest/gtest.h>

#include "QtLoop.h"
#include "ShareRoomEnv.h"
#include "runtime/AppComponent.h"

using namespace sharefeaturetest;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

typedef int PlugCamera(int id, const wchar_t* identifier, const wchar_t* name, int plugged);
typedef int LiveObjects();

// Hears the camera changes the video feature passes on, and counts the
// camera stand-in's objects at that moment.
class CameraChanges : public IMeetingVideoShareNotify {
public:
    explicit CameraChanges(LiveObjects* live) : m_live(live) {}
    void OnVideoDeviceChange(const VDContainerVector& add, const VDContainerVector& remove) override {
        Change change;
        change.added = add.size();
        change.removed = remove.size();
        change.live = m_live();
        for (const auto& c : remove) change.removed_ids.push_back(c.id);
        changes.push_back(change);
    }
    struct Change {
        size_t added = 0, removed = 0;
        int live = 0;
        std::vector<RV_INT32> removed_ids;
    };
    std::vector<Change> changes;

private:
    LiveObjects* m_live;
};

class CameraPull : public ShareRoomTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartRoom(false));
        plug = StandinEntry<PlugCamera>("libVideoDevice.so", "VideoDeviceStandinPlug");
        live = StandinEntry<LiveObjects>("libVideoDevice.so", "StandinLiveObjects");
        ASSERT_NE(nullptr, plug);
        ASSERT_NE(nullptr, live);
        heard = std::make_unique<CameraChanges>(live);
        a.video->AddNotify(heard.get());
    }
    void TearDown() override {
        if (heard && a.video) a.video->RemoveNotify(heard.get());
        ShareRoomTest::TearDown();
    }
    void CheckCameras() { CVApplication::GetInstance()->GetAppComponent()->CheckAVDeviceChange(false, true); }
    // Until the video feature heard count changes in all, and everything
    // the client sent meanwhile reached the server.
    bool Heard(size_t count) {
        return appenv::RunUntil([&] { return heard->changes.size() >= count; }) && Settle(a) &&
               heard->changes.size() == count;
    }

    PlugCamera* plug = nullptr;
    LiveObjects* live = nullptr;
    std::unique_ptr<CameraChanges> heard;
};

// Fault: the share component's copy of a camera change pointed at cameras the
// hub had already released, so the meeting thread used released cameras (a
// camera plugged and pulled before the meeting thread came to it was added
// as a media source after it was gone).
TEST_F(CameraPull, PulledCamerasLiveUntilTheMeetingThreadHandledTheChange) {
    const int before = live();

    // Plugged and pulled before the meeting thread handles the first change.
    plug(7, L"standin-camera-7", L"Test Camera 7", 1);
    CheckCameras();
    const int plugged = live();
    ASSERT_GT(plugged, before) << "the hub made the new camera";
    plug(7, L"standin-camera-7", nullptr, 0);
    CheckCameras();
    ASSERT_EQ(plugged, live()) << "the pending change keeps the camera";
    ASSERT_TRUE(Heard(2));
    EXPECT_EQ(1u, heard->changes[0].added);
    EXPECT_EQ(0u, heard->changes[0].removed);
    EXPECT_EQ(0u, heard->changes[1].added);
    ASSERT_EQ(1u, heard->changes[1].removed);
    EXPECT_EQ(7, heard->changes[1].removed_ids[0]);
    EXPECT_EQ(plugged, heard->changes[1].live) << "alive while the observers are told";
    EXPECT_EQ(before, live()) << "and gone once the change was handled";

    // Plugged, handled, then pulled: the camera the share component had
    // copied and made a media source lives until the observers were told.
    plug(7, L"standin-camera-7", L"Test Camera 7", 1);
    CheckCameras();
    ASSERT_TRUE(Heard(3));
    const int in_use = live();
    plug(7, L"standin-camera-7", nullptr, 0);
    CheckCameras();
    ASSERT_TRUE(Heard(4));
    ASSERT_EQ(1u, heard->changes[3].removed);
    EXPECT_EQ(in_use, heard->changes[3].live) << "alive while the observers are told";
    EXPECT_EQ(before, live());
}

}  // namespace
