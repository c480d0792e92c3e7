// The media relay on 127.0.0.1 with plain sockets playing media processors:
// login rules, routing by room and subscription, the sender's id, and bad
// input dropped or refused without harm to the connection or the relay.
#include <gtest/gtest.h>

#include "MediaTestEnv.h"
#include "RawRelayClient.h"
#include "mediarelay/MediaRelay.h"

namespace {

using namespace mediastandin;
using mediatest::RawRelayClient;

// Differs from mediatest::kRoom only in the first GUID field, 0x5A1E0002 against 0x5A1E0001; the
// other fields are equal. The tests that use both rooms therefore also fail if rooms are told
// apart by anything less than the whole GUID.
constexpr GUID kOtherRoom = {0x5A1E0002, 0x0002, 0x0003, {1, 2, 3, 4, 5, 6, 7, 8}};

// Gives each test its own relay, started with port 0, so clients have to ask relay.Port() for the
// real one. Clients are locals of the test body and are gone before TearDown runs.
class RelayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(relay.Start(0)); }
    // The count is read straight after Stop, without polling: Stop has to have dropped every
    // connection by the time it returns.
    void TearDown() override {
        relay.Stop();
        EXPECT_EQ(0u, relay.ConnectionCount());
    }

    // Subscribes `who` to (user, 2, 0) and returns the relay's source state.
    int StateAfterSubscribe(RawRelayClient& who, RV_UINT32 user) {
        // The subscription goes out first and the relay answers with a source state for the same
        // user, so this works both for a present and for an absent sender.
        EXPECT_TRUE(who.Bare(PACKET_SUBSCRIBE, user, kMediaTypeVideo, 0, kFlagOn));
        PacketHeader h;
        std::vector<BYTE> body;
        // A missing answer is reported as -1 instead of a flag, so a caller's comparison fails
        // rather than reading silence as a state.
        if (!who.ReadKind(PACKET_SOURCE_STATE, &h, &body)) return -1;
        EXPECT_EQ(user, h.user_id);
        return h.flag;
    }

    // Subscribes and reads source states until the sender is there: its
    // announce travels on another connection and may come second.
    bool SubscribeUntilPresent(RawRelayClient& who, RV_UINT32 user) {
        // When the first answer is already on, no second one is due and reading further would only
        // wait in vain.
        if (StateAfterSubscribe(who, user) == kFlagOn) return true;
        PacketHeader h;
        std::vector<BYTE> body;
        // The subscription made above stays in force, so a late announce brings another source
        // state. States of other users, or a repeated off, are skipped; the loop gives up when a
        // read fails.
        while (who.ReadKind(PACKET_SOURCE_STATE, &h, &body)) {
            if (h.user_id == user && h.flag == kFlagOn) return true;
        }
        return false;
    }

    mediarelay::MediaRelay relay;
};

TEST_F(RelayTest, CountsConnectionsUntilTheyClose) {
    {
        RawRelayClient a(relay.Port()), b(relay.Port());
        ASSERT_EQ(0, a.Login(mediatest::kRoom, 1));
        ASSERT_EQ(0, b.Login(mediatest::kRoom, 2));
        EXPECT_EQ(2u, relay.ConnectionCount());
    }
    // The clients went out of scope above, but the relay learns of closed sockets in its own time,
    // so the count is polled here.
    EXPECT_TRUE(mediatest::Eventually([&] { return relay.ConnectionCount() == 0; }));
}

TEST(RelayLifeTest, StopsAndLeavesNoObjects) {
    {
        mediarelay::MediaRelay relay;
        ASSERT_TRUE(relay.Start(0));
        EXPECT_NE(0, relay.Port());
        // A second Start on a running relay is refused and must leave the first one working, which
        // the login below shows.
        EXPECT_FALSE(relay.Start(0));
        RawRelayClient a(relay.Port());
        ASSERT_EQ(0, a.Login(mediatest::kRoom, 1));
        relay.Stop();
        EXPECT_EQ(0, relay.Port());
        EXPECT_TRUE(a.Closed());
        // Start works again after Stop. The relay is left running on purpose, so its destructor
        // has to do the clean-up that the count below checks.
        ASSERT_TRUE(relay.Start(0));
    }
    // The count is static, which is why it can still be asked once the relay is gone.
    EXPECT_EQ(0, mediarelay::MediaRelay::LiveObjectCount());
}

// A user id is unique per room, not per relay: user 5 is refused while the first connection holds
// it in kRoom, yet accepted in kOtherRoom.
TEST_F(RelayTest, RefusesTheSameUserTwiceInARoomButNotInAnother) {
    RawRelayClient a(relay.Port()), again(relay.Port()), elsewhere(relay.Port());
    EXPECT_EQ(static_cast<long>(LOGIN_OK), a.Login(mediatest::kRoom, 5));
    EXPECT_EQ(static_cast<long>(LOGIN_USER_PRESENT), again.Login(mediatest::kRoom, 5));
    EXPECT_EQ(static_cast<long>(LOGIN_OK), elsewhere.Login(kOtherRoom, 5));
}

TEST_F(RelayTest, ForwardsOnlyToSubscribersOfTheSameRoomStampedWithTheSender) {
    RawRelayClient a(relay.Port()), b(relay.Port()), c(relay.Port());
    ASSERT_EQ(0, a.Login(mediatest::kRoom, 1));
    ASSERT_EQ(0, b.Login(mediatest::kRoom, 2));
    ASSERT_EQ(0, c.Login(kOtherRoom, 3));
    ASSERT_TRUE(a.Bare(PACKET_ANNOUNCE, 0, kMediaTypeVideo, 0, kFlagOn));
    EXPECT_TRUE(SubscribeUntilPresent(b, 1));
    // c is in another room: user 1 does not exist there.
    EXPECT_EQ(kFlagOff, StateAfterSubscribe(c, 1));

    PacketHeader h;
    std::vector<BYTE> body;
    // The subscription of b to an announced source is what makes the relay tell a that its video
    // is wanted.
    ASSERT_TRUE(a.ReadKind(PACKET_DEMAND, &h, &body));
    EXPECT_EQ(kFlagOn, h.flag);
    std::vector<BYTE> picture = mediatest::Picture(16, 8, 1);
    // The sender claims to be user 999; the relay says who it is.
    ASSERT_TRUE(a.SendMedia(999, kMediaTypeVideo, 0, 16, 8, picture));
    ASSERT_TRUE(b.ReadKind(PACKET_MEDIA, &h, &body));
    EXPECT_EQ(1u, h.user_id);
    // A media body starts with width and height, four bytes each, and the picture follows at
    // offset 8. Here 16 x 8 gives 192 picture bytes, so the body has 200.
    EXPECT_EQ(16u, Get32(body.data()));
    EXPECT_EQ(8u, Get32(body.data() + 4));
    EXPECT_EQ(std::vector<BYTE>(picture), std::vector<BYTE>(body.begin() + 8, body.end()));
}

TEST_F(RelayTest, TellsSubscribersWhenTheSenderGoesAndTheSenderWhenNobodyWatches) {
    // Declared outside the block below so that b is still connected when a closes at the block's
    // end.
    RawRelayClient b(relay.Port());
    ASSERT_EQ(0, b.Login(mediatest::kRoom, 2));
    PacketHeader h;
    std::vector<BYTE> body;
    {
        RawRelayClient a(relay.Port());
        ASSERT_EQ(0, a.Login(mediatest::kRoom, 1));
        ASSERT_TRUE(a.Bare(PACKET_ANNOUNCE, 0, kMediaTypeVideo, 0, kFlagOn));
        EXPECT_TRUE(SubscribeUntilPresent(b, 1));
        ASSERT_TRUE(a.ReadKind(PACKET_DEMAND, &h, &body));
        EXPECT_EQ(kFlagOn, h.flag);
        ASSERT_TRUE(b.Bare(PACKET_SUBSCRIBE, 1, kMediaTypeVideo, 0, kFlagOff));
        ASSERT_TRUE(a.ReadKind(PACKET_DEMAND, &h, &body));
        EXPECT_EQ(kFlagOff, h.flag);
        // Subscribes again because only a subscriber is told that the sender went; b had just
        // given its subscription up.
        ASSERT_TRUE(b.Bare(PACKET_SUBSCRIBE, 1, kMediaTypeVideo, 0, kFlagOn));
        // Takes the answer to the new subscription off the stream, so the next source state read
        // is the one for a's departure.
        ASSERT_TRUE(b.ReadKind(PACKET_SOURCE_STATE, &h, &body));
    }
    ASSERT_TRUE(b.ReadKind(PACKET_SOURCE_STATE, &h, &body));
    EXPECT_EQ(1u, h.user_id);
    EXPECT_EQ(kFlagOff, h.flag);
}

// Each case sends one bad packet after the login; the relay logs and drops
// it (the connection then still answers) or closes a stream it cannot follow.
struct BadInput {
    // Becomes the test's name suffix, so it has to be unique and made of letters and digits.
    const char* name;
    RV_UINT8 kind;
    RV_UINT8 media_type;
    // Zero means the true length of the body that the test builds; another value goes into the
    // header as it stands.
    RV_UINT32 declared_length;  // body length written in the header
    // Used only for PACKET_MEDIA with a declared_length of 0.
    RV_UINT32 width, height;    // media header, when the body has one
    RV_UINT32 payload;          // bytes after the media header
    bool closes;
};

// Each row breaks a rule of its own. The first, for example, says 16 x 8, which needs 192 bytes,
// but carries 100.
const BadInput kBadInputs[] = {
    {"VideoShorterThanItsSize", PACKET_MEDIA, kMediaTypeVideo, 0, 16, 8, 100, false},
    {"VideoOfZeroWidth", PACKET_MEDIA, kMediaTypeVideo, 0, 0, 8, 0, false},
    {"VideoWiderThanTheLimit", PACKET_MEDIA, kMediaTypeVideo, 0, kMaxVideoWidth + 2, 2, 12, false},
    {"AudioWithASize", PACKET_MEDIA, kMediaTypeAudio, 0, 4, 4, 24, false},
    {"AudioOfNoBytes", PACKET_MEDIA, kMediaTypeAudio, 0, 0, 0, 0, false},
    {"MediaOfUnknownType", PACKET_MEDIA, 9, 0, 0, 0, 10, false},
    {"MediaShorterThanItsHeader", PACKET_MEDIA, kMediaTypeVideo, 4, 0, 0, 0, false},
    {"UnknownKind", 99, 0, 0, 0, 0, 0, false},
    {"ReplyKindFromAClient", PACKET_LOGIN_REPLY, 0, 0, 0, 0, 4, false},
    {"SecondLogin", PACKET_LOGIN, 0, 0, 0, 0, 16, false},
    {"BodyBeyondTheLimit", PACKET_MEDIA, kMediaTypeVideo, kMaxBodyLength + 1, 0, 0, 0, true},
};

class RelayBadInputTest : public RelayTest, public ::testing::WithParamInterface<BadInput> {};

// b subscribes before the bad packet is sent, so it can witness what the relay passes on
// afterwards.
TEST_P(RelayBadInputTest, IsDroppedOrEndsOnlyThatConnection) {
    const BadInput& c = GetParam();
    RawRelayClient a(relay.Port()), b(relay.Port());
    ASSERT_EQ(0, a.Login(mediatest::kRoom, 1));
    ASSERT_EQ(0, b.Login(mediatest::kRoom, 2));
    ASSERT_TRUE(a.Bare(PACKET_ANNOUNCE, 0, kMediaTypeVideo, 0, kFlagOn));
    ASSERT_TRUE(SubscribeUntilPresent(b, 1));

    std::vector<BYTE> packet(kHeaderSize);
    PacketHeader h;
    h.kind = c.kind;
    h.media_type = c.media_type;
    h.user_id = 1;
    if (c.kind == PACKET_MEDIA && c.declared_length == 0) {
        // Resizing fills with zeros, so the payload is all zero bytes. The first case gets 8 + 100
        // = 108 body bytes.
        packet.resize(kHeaderSize + kMediaHeaderSize + c.payload);
        Put32(packet.data() + kHeaderSize, c.width);
        Put32(packet.data() + kHeaderSize + 4, c.height);
    } else {
        // At most 64 bytes of a declared body are sent. A declared 4 is sent whole, while for
        // kMaxBodyLength + 1 the relay must decide from the header, as the rest never comes.
        packet.resize(kHeaderSize + (c.declared_length ? std::min<RV_UINT32>(c.declared_length, 64) : c.payload));
    }
    h.body_length = c.declared_length ? c.declared_length : static_cast<RV_UINT32>(packet.size() - kHeaderSize);
    WriteHeader(packet.data(), h);
    ASSERT_TRUE(a.Write(packet));

    if (c.closes) {
        EXPECT_TRUE(a.Closed());
    } else {
        // The next packet on the same connection still works.
        std::vector<BYTE> picture = mediatest::Picture(4, 2, 3);
        ASSERT_TRUE(a.SendMedia(1, kMediaTypeVideo, 0, 4, 2, picture));
        PacketHeader got;
        std::vector<BYTE> body;
        ASSERT_TRUE(b.ReadKind(PACKET_MEDIA, &got, &body));
        // The size identifies the good picture: 4 x 2 gives 12 bytes, 20 with the media header,
        // whereas the 100-byte case would show 108.
        EXPECT_EQ(kMediaHeaderSize + picture.size(), body.size());
    }
    // The relay serves newcomers either way.
    RawRelayClient late(relay.Port());
    // User 3 is used because 2, and in most cases 1, are still logged in to this room.
    EXPECT_EQ(0, late.Login(mediatest::kRoom, 3));
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayBadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& p) { return p.param.name; });

// The announce gets no reply, so the first reply a reads belongs to the login after it.
TEST_F(RelayTest, DropsEverythingBeforeTheLoginAndRefusesAMalformedLogin) {
    RawRelayClient a(relay.Port());
    ASSERT_TRUE(a.Bare(PACKET_ANNOUNCE, 0, kMediaTypeVideo, 0, kFlagOn));
    PacketHeader h;
    h.kind = PACKET_LOGIN;
    h.user_id = 4;
    // Ten bytes cannot hold the 16-byte room GUID.
    ASSERT_TRUE(a.Send(h, std::vector<BYTE>(10)));
    std::vector<BYTE> body;
    ASSERT_TRUE(a.ReadKind(PACKET_LOGIN_REPLY, &h, &body));
    ASSERT_EQ(4u, body.size());
    EXPECT_EQ(LOGIN_MALFORMED, Get32(body.data()));
    RawRelayClient zero(relay.Port());
    // User id 0 is refused as malformed even with a valid room.
    EXPECT_EQ(static_cast<long>(LOGIN_MALFORMED), zero.Login(mediatest::kRoom, 0));
    // A refused login leaves the connection usable and does not reserve the id; otherwise user 4
    // would be reported as present.
    EXPECT_EQ(static_cast<long>(LOGIN_OK), a.Login(mediatest::kRoom, 4));
}

}  // namespace
