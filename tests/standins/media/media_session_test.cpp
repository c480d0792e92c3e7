// Two media processors created by class id through the stand-in core, each
// with its own render manager, logged in to one relay on 127.0.0.1: what one
// sends reaches the other's renders, playback sources and data sinks; a
// receiver that leaves or reads slowly; login failures; the picture of a
// channel without a sender; and no object left behind.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>

#include "ComponentLibrary.h"
#include "MediaTestEnv.h"
#include "RawRelayClient.h"
#include "mediarelay/MediaRelay.h"
#include "mediastandin/TestPattern.h"

namespace {

using namespace mediatest;
using namespace mediastandin;

// Plays whole sessions between one or two peers and the fixture's relay. A typical test logs the
// peers in, adds the sender's camera or audio as a source, starts reception at the other side and
// waits until the sender's statistics show the stream as demanded. Only then does it push, because
// data pushed without demand is counted as unwanted and not queued. Results arrive through
// recorders and sinks guarded by locks, so checks wait on conditions. Peers are local to each test
// and thus gone when TearDown stops the relay and asks the libraries for leftover objects.
const auto* const kFramework = ::testing::AddGlobalTestEnvironment(new Framework());

// Records what a data sink is given.
class SinkRecorder final : public IMediaDataSink {
public:
    struct Item {
        BYTE type, id;
        RV_UINT32 user;
        RV_UINT user_data;
        std::vector<BYTE> data;
    };
    RV_INT32 OnMediaData(BYTE type, BYTE id, BYTE* data, RV_UINT32 length, RV_UINT32 user, RV_UINT user_data) override {
        std::lock_guard<std::mutex> guard(m_lock);
        // The bytes are copied, so the record does not depend on the caller's buffer after the
        // return.
        m_items.push_back(Item{type, id, user, user_data, std::vector<BYTE>(data, data + length)});
        m_changed.notify_all();
        return 0;
    }
    // Returns a copy of what has arrived even if the wait gave up, so callers must check the size
    // before they index.
    std::vector<Item> Wait(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        WaitUntil(lock, m_changed, [&] { return m_items.size() >= count; });
        return m_items;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Item> m_items;
};

class MediaSessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(relay.Start(0)); }
    void TearDown() override {
        relay.Stop();
        EXPECT_EQ(S_OK, CanUnloadNow("libMultiAVMP.so"));
        EXPECT_EQ(S_OK, CanUnloadNow("libVideoRenderManager.so"));
    }

    // Uses EXPECT because an ASSERT cannot return from a function with a result; a peer whose
    // login failed is therefore still handed back, with the failure recorded.
    std::unique_ptr<MediaPeer> LoggedIn(RV_UINT32 user) {
        auto peer = std::make_unique<MediaPeer>(user);
        EXPECT_TRUE(peer->avmp);
        EXPECT_TRUE(peer->Login(relay.Port(), kRoom)) << "user " << user;
        return peer;
    }
    // A render of the receiver showing (from, video, channel).
    static RV_UINT32 ReceiveVideo(MediaPeer& receiver, RV_UINT32 from, BYTE channel, FrameRecorder* recorder) {
        // The callback is set before reception starts, so the recorder is in place for the first
        // picture.
        RV_UINT32 id = 0;
        EXPECT_EQ(S_OK, receiver.render->CreateRender(nullptr, nullptr, &id));
        EXPECT_EQ(S_OK, receiver.render->SetRawDataCallBack(id, recorder, &FrameRecorder::Callback));
        EXPECT_EQ(S_OK, receiver.avmp->StartRecvMedia2(from, MEDIA_TYPE_VIDEO, channel, id, CHANNELTYPE_UNRELIABLE));
        return id;
    }
    // Compares for equality, so it serves to wait both for a stream to start (1) and for it to end
    // (0).
    static bool Demanded(MediaPeer& sender, RV_UINT32 count) {
        return Eventually([&] { return sender.Stats().streams_demanded == count; });
    }
    // The sender's camera (channel 0) shown by a render of the receiver: the
    // stream is demanded and a picture of width x height (pattern seed)
    // arrives whole.
    static ::testing::AssertionResult CameraReachesTheReceiver(MediaPeer& sender, MediaPeer& receiver,
                                                               FrameRecorder* recorder, RV_UINT32 width,
                                                               RV_UINT32 height, RV_UINT32 seed) {
        if (sender.avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &sender.camera, CHANNELTYPE_UNRELIABLE) != S_OK) {
            return ::testing::AssertionFailure() << "the camera was not added";
        }
        ReceiveVideo(receiver, sender.user, 0, recorder);
        // Pushing before the demand has reached the sender would lose the one picture this helper
        // sends.
        if (!Demanded(sender, 1)) return ::testing::AssertionFailure() << "the stream was never demanded";
        std::vector<BYTE> picture = Picture(width, height, seed);
        sender.camera.Push(width, height, picture);
        // Matching the checksum, not just any arrival, keeps the generated picture of a channel
        // without a sender from passing as the camera's.
        if (!recorder->WaitChecksum(Checksum(picture.data(), picture.size()))) {
            return ::testing::AssertionFailure() << "the picture never arrived";
        }
        return ::testing::AssertionSuccess();
    }

    mediarelay::MediaRelay relay;
};

struct PictureSize {
    RV_UINT32 width, height;
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class MediaVideoTest : public MediaSessionTest, public ::testing::WithParamInterface<PictureSize> {};

TEST_P(MediaVideoTest, SourceFramesReachTheRemoteRenderWithSizeAndChecksum) {
    const PictureSize size = GetParam();
    FrameRecorder recorder;
    auto a = LoggedIn(1), b = LoggedIn(2);
    // The width doubles as the pattern's seed, so each size carries its own picture.
    ASSERT_TRUE(CameraReachesTheReceiver(*a, *b, &recorder, size.width, size.height, size.width));
    EXPECT_EQ(static_cast<LONG>(size.width), recorder.Width());
    EXPECT_EQ(static_cast<LONG>(size.height), recorder.Height());
    // For the smallest size, 34 x 18 x 3 / 2 gives 918 bytes; rows padded to a multiple of four
    // would make it longer.
    EXPECT_EQ(size.width * size.height * 3 / 2, recorder.Length());
    // One push must be queued exactly once.
    EXPECT_EQ(1u, a->Stats().media_queued);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MediaVideoTest,
                         ::testing::Values(PictureSize{320, 240}, PictureSize{1280, 720}, PictureSize{1920, 1080},
                                           PictureSize{34, 18}));

TEST_F(MediaSessionTest, SoundBlocksReachThePlaybackSourceAndTheDataSinkInOrder) {
    SinkRecorder sink;
    auto a = LoggedIn(1), b = LoggedIn(2);
    ASSERT_EQ(S_OK,
              a->avmp->AddSource2(MEDIA_TYPE_AUDIO, 0, static_cast<IAudioDevice*>(&a->audio), CHANNELTYPE_UNRELIABLE));
    // The number of this playback source is what StartRecvMedia2 gets below, so the same blocks go
    // both to it and to the sink.
    RV_UINT32 source = b->audio.CreatePlaySource(1, 0);
    ASSERT_EQ(S_OK, b->avmp->SetDataSink(1, 99, MEDIA_TYPE_AUDIO, 0, &sink));
    ASSERT_EQ(S_OK, b->avmp->StartRecvMedia2(1, MEDIA_TYPE_AUDIO, 0, source, CHANNELTYPE_UNRELIABLE));
    // A block pushed earlier would be missing from both lists compared below.
    ASSERT_TRUE(Demanded(*a, 1));
    std::vector<std::vector<BYTE>> blocks;
    // The seed i makes the blocks differ, so a swapped or repeated block shows.
    for (RV_UINT32 i = 0; i < 5; ++i) blocks.push_back(Picture(320, 1, i));  // 480 bytes each
    for (auto& block : blocks) a->audio.Push(block);

    EXPECT_EQ(blocks, b->audio.WaitPlayed(source, blocks.size()));
    std::vector<SinkRecorder::Item> got = sink.Wait(blocks.size());
    // Stops here on a wrong count, since the loop indexes blocks by positions in got.
    ASSERT_EQ(blocks.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(MEDIA_TYPE_AUDIO, got[i].type);
        EXPECT_EQ(0, got[i].id);
        EXPECT_EQ(1u, got[i].user);
        // The 99 given to SetDataSink comes back with each block, which lets one sink tell its
        // registrations apart.
        EXPECT_EQ(99u, got[i].user_data);
        EXPECT_EQ(blocks[i], got[i].data);
    }
    ASSERT_EQ(S_OK, b->avmp->SetDataSink(1, 99, MEDIA_TYPE_AUDIO, 0, nullptr));
}

TEST_F(MediaSessionTest, ReceiverLeavingStopsTheSendersStream) {
    FrameRecorder recorder;
    auto a = LoggedIn(1), b = LoggedIn(2);
    ASSERT_TRUE(CameraReachesTheReceiver(*a, *b, &recorder, 64, 32, 1));

    b->avmp->Logout();
    // The logout has to travel through the relay to the sender, so its effect is waited for.
    ASSERT_TRUE(Demanded(*a, 0));
    EXPECT_TRUE(Eventually([&] { return relay.ConnectionCount() == 1; }));
    // Taken once the demand is gone, so the differences below come from the three pushes alone.
    MediaStandinStats before = a->Stats();
    const std::vector<BYTE> picture = Picture(64, 32, 1);
    for (int i = 0; i < 3; ++i) a->camera.Push(64, 32, picture);
    // Read without waiting: a push is counted before it returns.
    MediaStandinStats after = a->Stats();
    EXPECT_EQ(before.media_queued, after.media_queued);
    EXPECT_EQ(before.media_unwanted + 3, after.media_unwanted);
}

TEST_F(MediaSessionTest, PausingOrStoppingTheOnlyReceptionEndsTheSendersStream) {
    FrameRecorder recorder;
    auto a = LoggedIn(1), b = LoggedIn(2);
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE));
    ReceiveVideo(*b, 1, 0, &recorder);
    ASSERT_TRUE(Demanded(*a, 1));
    // The last argument 1 pauses and 0 resumes. As b is the only receiver, its pause alone takes
    // the demand down to 0.
    ASSERT_EQ(S_OK, b->avmp->PauseRecvMedia(1, MEDIA_TYPE_VIDEO, 0, 1));
    ASSERT_TRUE(Demanded(*a, 0));
    ASSERT_EQ(S_OK, b->avmp->PauseRecvMedia(1, MEDIA_TYPE_VIDEO, 0, 0));
    ASSERT_TRUE(Demanded(*a, 1));
    std::vector<BYTE> picture = Picture(64, 32, 4);
    // A picture that arrives after the resume shows that the stream really flows again and is not
    // merely counted as demanded.
    a->camera.Push(64, 32, picture);
    EXPECT_TRUE(recorder.WaitChecksum(Checksum(picture.data(), picture.size())));

    // Sending switched off keeps the stream but sends nothing.
    ASSERT_EQ(S_OK, a->avmp->EnableSend(MEDIA_TYPE_VIDEO, 0, 0));
    // The switch is the sender's own, so there is no demand to wait for before the counters are
    // compared.
    MediaStandinStats before = a->Stats();
    a->camera.Push(64, 32, picture);
    EXPECT_EQ(before.media_unwanted + 1, a->Stats().media_unwanted);
    ASSERT_EQ(S_OK, a->avmp->EnableSend(MEDIA_TYPE_VIDEO, 0, 1));

    ASSERT_EQ(S_OK, b->avmp->StopRecvMedia(1, MEDIA_TYPE_VIDEO, 0));
    ASSERT_TRUE(Demanded(*a, 0));
    // With the reception already ended, stopping or pausing it again is no error but reports that
    // there was nothing to do.
    EXPECT_EQ(S_FALSE, b->avmp->StopRecvMedia(1, MEDIA_TYPE_VIDEO, 0));
    EXPECT_EQ(S_FALSE, b->avmp->PauseRecvMedia(1, MEDIA_TYPE_VIDEO, 0, 1));
}

TEST_F(MediaSessionTest, SlowReceiverGetsTheNewestFrameAndTheRelayHoldsNoMoreThanAFewFrames) {
    const RV_UINT32 w = 1280, h = 720, frames = 60;
    // The full size of one frame on the wire: 1280 x 720 x 3 / 2 is 1382400 bytes, plus the two
    // headers.
    const size_t packet = kHeaderSize + kMediaHeaderSize + w * h * 3 / 2;
    auto a = LoggedIn(1);
    // This client reads no media until all frames are pushed, so what does not fit into the
    // sockets has to be held or dropped.
    RawRelayClient slow(relay.Port(), 4096);
    ASSERT_EQ(0, slow.Login(kRoom, 2));
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 0, &a->camera, CHANNELTYPE_UNRELIABLE));
    // The raw client has no processor to ask for the stream, so it sends the subscription for user
    // 1's video itself.
    ASSERT_TRUE(slow.Bare(PACKET_SUBSCRIBE, 1, MEDIA_TYPE_VIDEO, 0, kFlagOn));
    ASSERT_TRUE(Demanded(*a, 1));

    size_t most_held = 0;
    std::vector<BYTE> picture;
    for (RV_UINT32 i = 1; i <= frames; ++i) {
        picture = Picture(w, h, i);
        a->camera.Push(w, h, picture);
        // The peak is kept across the pushes, as a look after the last one could miss an earlier
        // build-up.
        most_held = std::max(most_held, relay.HeldBytes());
    }
    const RV_UINT32 newest = Checksum(picture.data(), picture.size());
    // One frame waiting and one being written per receiver, and small control packets.
    EXPECT_LE(most_held, 2 * packet + 4096);

    RV_UINT32 read = 0, last = 0;
    PacketHeader head;
    std::vector<BYTE> body;
    // How many frames get through depends on timing, so the loop reads until the newest one turns
    // up or reading fails.
    while (last != newest && slow.ReadKind(PACKET_MEDIA, &head, &body)) {
        ++read;
        ASSERT_EQ(kMediaHeaderSize + w * h * 3 / 2, body.size());
        // The checksum covers the picture only, so the media header in front of it is skipped.
        last = Checksum(body.data() + kMediaHeaderSize, body.size() - kMediaHeaderSize);
    }
    EXPECT_EQ(newest, last);
    // Fewer reads than pushes, with the newest frame last, means that older frames were skipped
    // rather than delivered late.
    EXPECT_LT(read, frames);
    // A frame can be dropped in the relay or already in the sender's queue, depending on which one
    // backs up, so the sum is checked.
    EXPECT_GT(relay.DroppedPackets() + a->Stats().media_dropped, 0u);
    EXPECT_LE(relay.HeldBytes(), 2 * packet + 4096);
}

TEST_F(MediaSessionTest, LoginToADeadAddressReportsTheFailure) {
    // A port that was bound and let go: nobody listens there.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ASSERT_EQ(0, bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);

    MediaPeer peer(1);
    std::string address = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    WBASE_NOTIFY target = peer.notify.Target();
    // The address is well formed, so the call itself succeeds; the failed connection is reported
    // later, as a notification with the value 0.
    ASSERT_EQ(S_OK, peer.avmp->Login(&kRoom, 1, 0, 20, address.c_str(), &target, 0));
    ASSERT_TRUE(peer.notify.WaitCount(1));
    EXPECT_EQ(std::vector<WPARAM>{0}, peer.notify.Values());
}

TEST_F(MediaSessionTest, LoginWithoutAUsableAddressIsNotSent) {
    MediaPeer peer(1);
    WBASE_NOTIFY target = peer.notify.Target();
    // Each address breaks one rule: a host and a port are both needed, the port lies between 1 and
    // 65535 with nothing after its digits, and a host name is not accepted in place of a numeric
    // address.
    for (const char* address : {"", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:65536", ":1089",
                                "127.0.0.1:10x", "media.example:1089"}) {
        EXPECT_EQ(E_INVALIDARG, peer.avmp->Login(&kRoom, 1, 0, 20, address, &target, 0)) << address;
    }
    EXPECT_EQ(E_INVALIDARG, peer.avmp->Login(&kRoom, 1, 0, 20, nullptr, &target, 0));
    EXPECT_EQ(E_INVALIDARG, peer.avmp->Login(nullptr, 1, 0, 20, "127.0.0.1:1089", &target, 0));
    // A refusal by return value is final, so no notification may follow it.
    EXPECT_TRUE(peer.notify.Values().empty());
}

TEST_F(MediaSessionTest, SecondLoginOfTheSameUserFailsAndTheFirstStays) {
    auto a = LoggedIn(1);
    // A second processor with the same user number in the same room; the relay must turn it away
    // without touching the first connection.
    MediaPeer again(1);
    EXPECT_FALSE(again.Login(relay.Port(), kRoom));
    EXPECT_EQ(std::vector<WPARAM>{0}, again.notify.Values());
    EXPECT_EQ(1u, a->Stats().logged_in);
}

TEST_F(MediaSessionTest, RelayGoingAwayReportsTheSessionClosed) {
    auto a = LoggedIn(1);
    // TearDown stops the relay again, so a repeated Stop has to be allowed.
    relay.Stop();
    ASSERT_TRUE(a->notify.WaitCount(2));
    // The 1 reports the login and the 2 the end of the session, in that order.
    EXPECT_EQ((std::vector<WPARAM>{1, 2}), a->notify.Values());
    EXPECT_EQ(0u, a->Stats().logged_in);
}

TEST_F(MediaSessionTest, ChannelWithoutASenderShowsThePictureOfItsUser) {
    FrameRecorder recorder;
    auto b = LoggedIn(2);
    // User 777 never logs in, so the receiver itself has to supply the picture, made from the user
    // number and the channel.
    ReceiveVideo(*b, 777, 1, &recorder);
    std::vector<BYTE> label = LabelPattern(777, 1);
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(label.data(), label.size())));
    EXPECT_EQ(static_cast<LONG>(kPatternWidth), recorder.Width());
    EXPECT_EQ(static_cast<LONG>(kPatternHeight), recorder.Height());
    // The picture is counted once its render has taken it, after the recorder woke.
    EXPECT_TRUE(Eventually([&] { return b->Stats().patterns_shown > 0; }));
    // If the pictures of two users were equal, the checksum above would not prove whose was shown.
    EXPECT_NE(label, LabelPattern(778, 1));
}

// Fault: the connection's thread woke every 100 ms with no channel waiting for its sender.
TEST_F(MediaSessionTest, LinkWithNothingToShowSleepsAndANewChannelWakesIt) {
    FrameRecorder recorder;
    auto b = LoggedIn(2);
    // A fresh login has no channel to show, so the link must settle into sleep before the channel
    // is added.
    ASSERT_TRUE(Eventually([&] { return b->Stats().link_sleeping == 1; }));
    ReceiveVideo(*b, 777, 1, &recorder);
    std::vector<BYTE> label = LabelPattern(777, 1);
    // If starting reception did not wake the sleeping link, this picture would never be shown.
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(label.data(), label.size())));
}

TEST_F(MediaSessionTest, SenderLeavingAfterTheLinkSleptBringsBackThePictureOfItsUser) {
    FrameRecorder recorder;
    auto a = LoggedIn(1), b = LoggedIn(2);
    ASSERT_TRUE(CameraReachesTheReceiver(*a, *b, &recorder, 64, 48, 5));
    // The channel has its sender: nothing to tick.
    ASSERT_TRUE(Eventually([&] { return b->Stats().link_sleeping == 1; }));
    // The news of the removed source must wake b's link, which then has to go back to showing the
    // generated picture.
    ASSERT_EQ(S_OK, a->avmp->RemoveSource(MEDIA_TYPE_VIDEO, 0));
    // The label is that of the sender that left: user 1, channel 0.
    std::vector<BYTE> label = LabelPattern(1, 0);
    ASSERT_TRUE(recorder.WaitChecksum(Checksum(label.data(), label.size())));
}

// Fault: the last part of a millisecond before each tick was a busy loop of zero-time polls.
TEST_F(MediaSessionTest, ChannelWaitingForItsSenderIsTickedWithoutSpinning) {
    FrameRecorder recorder;
    auto b = LoggedIn(2);
    ReceiveVideo(*b, 777, 1, &recorder);
    // The first picture shows that the link is already ticking, so login and start-up passes stay
    // out of the measured span.
    ASSERT_TRUE(recorder.WaitCount(1));
    const MediaStandinStats before = b->Stats();
    ASSERT_TRUE(Eventually([&] { return b->Stats().link_ticks >= before.link_ticks + 5; }));
    const MediaStandinStats after = b->Stats();
    // A pass per tick and a few for packets and wake-ups, nothing in between.
    EXPECT_LE(after.link_passes - before.link_passes, 2 * (after.link_ticks - before.link_ticks) + 4)
        << (after.link_ticks - before.link_ticks) << " ticks";
}

TEST_F(MediaSessionTest, RemovedSourcesLetGoOfTheirDevices) {
    auto a = LoggedIn(1);
    ASSERT_EQ(S_OK, a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 3, &a->camera, CHANNELTYPE_UNRELIABLE));
    ASSERT_EQ(S_OK,
              a->avmp->AddSource2(MEDIA_TYPE_AUDIO, 0, static_cast<IAudioDevice*>(&a->audio), CHANNELTYPE_UNRELIABLE));
    // Adding a source registers a sink with its device at once, before anyone demands the stream.
    EXPECT_EQ(1u, a->camera.SinkCount());
    EXPECT_EQ(1u, a->audio.SinkCount());
    EXPECT_EQ(S_OK, a->avmp->RemoveSource(MEDIA_TYPE_VIDEO, 3));
    EXPECT_EQ(0u, a->camera.SinkCount());
    // Only the peer's own reference is left, so the processor has released the device as well as
    // its sink.
    EXPECT_EQ(1u, a->camera.RefCount());
    // The video source is already gone, so this has only the audio source to remove.
    EXPECT_EQ(S_OK, a->avmp->RemoveAllSource());
    EXPECT_EQ(0u, a->audio.SinkCount());
    // A source that is neither a camera nor an audio device is refused.
    EXPECT_EQ(E_NOINTERFACE,
              a->avmp->AddSource2(MEDIA_TYPE_VIDEO, 1, static_cast<IAudioDevice*>(&a->audio), CHANNELTYPE_UNRELIABLE));
    // The camera is a valid source here, so the refusal can only come from the media type 9.
    EXPECT_EQ(E_INVALIDARG, a->avmp->AddSource2(9, 1, &a->camera, CHANNELTYPE_UNRELIABLE));
}

}  // namespace
