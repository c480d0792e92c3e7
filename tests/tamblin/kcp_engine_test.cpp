// Two KCP engines in the session configuration over an in-memory link that
// loses, duplicates and reorders datagrams; and the engine's send accounting.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "kcp/KcpSession.h"
#include "tamblin/ikcp.h"

namespace {

using tamblin::CreateSessionKcp;
using tamblin::KcpSessionSend;

// One direction of the link: datagrams are delayed by a random number of
// ticks, so they may overtake each other.
struct Lane {
    // The bytes are a copy, because the engine's output buffer is valid only during the callback.
    // The due time is on the link's own millisecond clock.
    struct Datagram {
        IUINT32 due;
        std::vector<char> bytes;
    };
    std::vector<Datagram> inFlight;
};

// Owns two engines and the lanes between them. What an engine outputs is queued in its lane and
// handed to the other engine by a later Tick. One seeded generator decides loss, copies and
// delays, so a seed repeats the same run. The engines hold the addresses of the Direction members,
// so a Link must stay where it was built.
class Link {
public:
    Link(unsigned seed, double loss, double duplicate, IUINT32 maxDelay)
        : m_rng(seed), m_loss(loss), m_duplicate(duplicate), m_maxDelay(maxDelay) {
        // The back pointers are set only after both engines exist, so creation must not output
        // anything: Output would follow a null link.
        a = CreateSessionKcp(&m_ab, &Link::Output, 0);
        b = CreateSessionKcp(&m_ba, &Link::Output, 0);
        m_ab.link = this;
        m_ba.link = this;
    }
    ~Link() {
        ikcp_release(a);
        ikcp_release(b);
    }

    // One millisecond: deliver what is due, then clock both engines.
    void Tick() {
        // The clock moves first and arrivals come before the updates, so an engine can answer in
        // the same tick what it just received. Datagrams sent by the updates are due one tick
        // later at the earliest.
        ++now;
        Deliver(m_ab.lane, b);
        Deliver(m_ba.lane, a);
        ikcp_update(a, now);
        ikcp_update(b, now);
    }

    ikcpcb* a = nullptr;
    ikcpcb* b = nullptr;
    IUINT32 now = 0;

private:
    // Handed to an engine as its user pointer; it tells the static callback which link and which
    // lane the datagram belongs to.
    struct Direction {
        Link* link = nullptr;
        Lane lane;
    };

    // KCP takes a plain function pointer, so the object comes in through user. A lost datagram
    // also returns 0: the sender learns of a loss only from missing acknowledgements.
    static int Output(const char* buf, int len, ikcpcb*, void* user) {
        auto* dir = static_cast<Direction*>(user);
        dir->link->Send(dir->lane, buf, len);
        return 0;
    }
    void Send(Lane& lane, const char* buf, int len) {
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // The draw is at least 0 and below 1, so a loss of 0.0 never drops anything. Only
        // datagrams that survive are considered for duplication.
        if (u(m_rng) < m_loss) return;
        const int copies = u(m_rng) < m_duplicate ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            // Each copy draws its own delay, so a duplicate may arrive long after the first or
            // ahead of it. With a maximum of 1 everything is due on the next tick and keeps its
            // order.
            std::uniform_int_distribution<IUINT32> delay(1, m_maxDelay);
            lane.inFlight.push_back({now + delay(m_rng), std::vector<char>(buf, buf + len)});
        }
    }
    // Hands over what is due in the order it was queued and keeps the rest. The lane must not grow
    // during the loop, so delivery must not lead to a send on the same lane.
    void Deliver(Lane& lane, ikcpcb* to) {
        std::vector<Lane::Datagram> later;
        for (Lane::Datagram& d : lane.inFlight) {
            // The signed difference stays right when the 32-bit clock wraps: now 0xFFFFFFFE and
            // due 5 give -7, not yet due.
            if (static_cast<IINT32>(now - d.due) >= 0) {
                ASSERT_EQ(ikcp_input(to, d.bytes.data(), static_cast<long>(d.bytes.size())), 0);
            } else {
                later.push_back(std::move(d));
            }
        }
        lane.inFlight.swap(later);
    }

    std::mt19937 m_rng;
    double m_loss;
    double m_duplicate;
    IUINT32 m_maxDelay;
    Direction m_ab;
    Direction m_ba;
};

// The pattern repeats every 256 bytes, but a 1376-byte fragment is 5 * 256 + 96 long, so
// neighbouring fragments start at different values and a swap shows. For seed 1, byte 2 is (262 +
// 17) & 0xFF = 23.
std::string Message(size_t size, unsigned seed) {
    std::string m(size, '\0');
    for (size_t i = 0; i < size; ++i) m[i] = static_cast<char>((i * 131 + seed * 17) & 0xFF);
    return m;
}

// Loss and duplicate are probabilities; maxDelay must be at least 1, the lower bound of the delay
// draw. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct LinkCase {
    const char* name;
    double loss;
    double duplicate;
    IUINT32 maxDelay;
};

class KcpLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(KcpLinkTest, MessagesFromOneByteTo64KiBArriveOnceInOrderAndWhole) {
    const LinkCase& c = GetParam();
    Link link(1234, c.loss, c.duplicate, c.maxDelay);
    // A segment carries 1376 bytes, so 1376 fits in one and 1377 needs two. 65536 is the largest
    // message a session accepts and takes 48 segments. The 0 checks that an empty message arrives
    // as a message of its own.
    const size_t sizes[] = {1, 2, 100, 1375, 1376, 1377, 5000, 40000, 65535, 65536, 3, 0, 65536, 7};
    std::vector<std::string> sent;
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        sent.push_back(Message(sizes[i], static_cast<unsigned>(i)));
        // Everything is queued before the first tick: 188 segments, below the queue limit of 2048
        // but above the send window of 128, so the later ones must wait for acknowledgements.
        ASSERT_EQ(KcpSessionSend(link.a, sent.back().data(), static_cast<int>(sent.back().size())), 0) << sizes[i];
    }
    std::vector<std::string> received;
    std::vector<char> buffer(tamblin::kKcpMaxMessage);
    for (int t = 0; t < 120000 && received.size() < sent.size(); ++t) {
        link.Tick();
        int n;
        // Draining on each tick keeps the receive window open; an empty message returns 0, hence
        // the comparison with >= 0.
        while ((n = ikcp_recv(link.b, buffer.data(), static_cast<int>(buffer.size()))) >= 0) {
            received.emplace_back(buffer.data(), static_cast<size_t>(n));
        }
    }
    RecordProperty("link_ticks", static_cast<int>(link.now));
    // Fatal on a mismatch, because the loop below indexes both vectors by the same number.
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(received[i] == sent[i]) << "message " << i;
    // Nothing more comes afterwards: duplicates were not delivered twice.
    for (int t = 0; t < 2000; ++t) link.Tick();
    EXPECT_LT(ikcp_recv(link.b, buffer.data(), static_cast<int>(buffer.size())), 0);
    // The extra ticks also give the last acknowledgements time to arrive, so no byte is still
    // counted and no segment is queued or in flight.
    EXPECT_EQ(link.a->snd_size, 0u);
    EXPECT_EQ(ikcp_waitsnd(link.a), 0);
    EXPECT_EQ(link.a->broken, 0u) << "late datagrams of a sound link do not break it";
}

INSTANTIATE_TEST_SUITE_P(Links, KcpLinkTest,
                         ::testing::Values(LinkCase{"clean", 0.0, 0.0, 1}, LinkCase{"reordering", 0.0, 0.0, 20},
                                           LinkCase{"loss10", 0.10, 0.0, 5}, LinkCase{"lossDupReorder", 0.10, 0.10, 30},
                                           LinkCase{"heavy", 0.30, 0.20, 40}),
                         [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

TEST(KcpLinkTest2, BothDirectionsAtOnce) {
    Link link(99, 0.05, 0.05, 10);
    std::vector<std::string> ab, ba;
    for (unsigned i = 0; i < 50; ++i) {
        ab.push_back(Message(100 + i * 97, i));
        // Sizes fall from 3000 to 991 while the other direction grows from 100 to 4853. The
        // subtraction is unsigned and would wrap with more than 74 rounds. The seed offset of 1000
        // gives the two directions different contents.
        ba.push_back(Message(3000 - i * 41, i + 1000));
        ASSERT_EQ(KcpSessionSend(link.a, ab.back().data(), static_cast<int>(ab.back().size())), 0);
        ASSERT_EQ(KcpSessionSend(link.b, ba.back().data(), static_cast<int>(ba.back().size())), 0);
    }
    std::vector<std::string> gotB, gotA;
    std::vector<char> buf(tamblin::kKcpMaxMessage);
    for (int t = 0; t < 60000 && (gotA.size() < ba.size() || gotB.size() < ab.size()); ++t) {
        link.Tick();
        int n;
        while ((n = ikcp_recv(link.b, buf.data(), static_cast<int>(buf.size()))) >= 0) gotB.emplace_back(buf.data(), n);
        while ((n = ikcp_recv(link.a, buf.data(), static_cast<int>(buf.size()))) >= 0) gotA.emplace_back(buf.data(), n);
    }
    // Comparing the whole vectors checks count, order and contents at once.
    EXPECT_TRUE(gotB == ab);
    EXPECT_TRUE(gotA == ba);
}

// --- send accounting --------------------------------------------------------------

int Swallow(const char*, int, ikcpcb*, void*) { return 0; }

// Any engine whose output is Capture must have one of these as its user pointer.
struct Captured {
    std::vector<std::vector<char>> datagrams;
};
int Capture(const char* buf, int len, ikcpcb*, void* user) {
    static_cast<Captured*>(user)->datagrams.emplace_back(buf, buf + len);
    return 0;
}

TEST(KcpSendAccountingTest, SndSizeCountsUnacknowledgedBytes) {
    Captured wire;
    ikcpcb* a = CreateSessionKcp(&wire, &Capture, 0);
    ikcpcb* b = CreateSessionKcp(nullptr, &Swallow, 0);
    const std::string m(1000, 'm');
    // Each message fits one segment. The bytes count from the moment they are queued, before
    // anything is flushed.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ikcp_send(a, m.data(), 1000), 0);
    EXPECT_EQ(a->snd_size, 3000u);

    // Only the first message reaches the peer, whose acknowledgement comes back.
    ikcp_update(a, 10);
    ASSERT_FALSE(wire.datagrams.empty());
    const std::vector<char>& first = wire.datagrams[0];
    // Two segments of 1024 bytes would exceed the MTU of 1400, so the first datagram holds just
    // the first message: a 24-byte header and 1000 bytes.
    ASSERT_GE(first.size(), 24u + 1000u);
    ASSERT_EQ(ikcp_input(b, first.data(), 24 + 1000), 0);
    Captured back;
    // The user pointer was null while the output was swallowed; it must be set before the update
    // below makes Capture use it.
    b->user = &back;
    ikcp_setoutput(b, &Capture);
    ikcp_update(b, 20);
    ASSERT_FALSE(back.datagrams.empty());
    // The clock is set by hand because an update could also flush. The segment went out at 10, so
    // the acknowledgement at 20 measures a round trip of 10 ms.
    a->current = 20;
    ASSERT_EQ(ikcp_input(a, back.datagrams[0].data(), static_cast<long>(back.datagrams[0].size())), 0);
    EXPECT_EQ(a->snd_size, 2000u);

    ikcp_release(a);
    ikcpcb* fresh = ikcp_create(tamblin::kKcpConversation, nullptr);
    EXPECT_EQ(fresh->snd_size, 0u);
    ikcp_release(fresh);
    ikcp_release(b);
}

TEST(KcpSendAccountingTest, SendQueueOf2048SegmentsRefusesMoreUntilDrained) {
    ikcpcb* a = ikcp_create(tamblin::kKcpConversation, nullptr);
    ikcp_setoutput(a, &Swallow);
    // No update runs in this loop, so nothing leaves the queue, and each one-byte message takes up
    // a whole segment.
    for (IUINT32 i = 0; i < IKCP_SND_QUE_MAX; ++i) ASSERT_EQ(ikcp_send(a, "x", 1), 0);
    EXPECT_EQ(a->nsnd_que, 2048u);
    const IUINT32 size = a->snd_size;
    // A refused send must not add to the byte count either.
    EXPECT_EQ(ikcp_send(a, "y", 1), -1);
    EXPECT_EQ(a->snd_size, size);

    // Flushing moves segments into the send buffer as the window allows,
    // which makes room in the queue again.
    ikcp_wndsize(a, 128, 128);
    // Takes the congestion window out of the limit, so the flush depends only on the send window
    // and the peer's window.
    a->nocwnd = 1;
    ikcp_update(a, 100);
    EXPECT_LT(a->nsnd_que, IKCP_SND_QUE_MAX);
    EXPECT_EQ(ikcp_send(a, "y", 1), 0);
    ikcp_release(a);
}

// The fragment number is one byte in the segment header. 255 * 1376 = 350,880 bytes fills 255
// fragments; one more byte would need a 256th and returns -2. A negative length returns -1.
// ikcp_send itself does not compare the count with the receive window.
TEST(KcpSendAccountingTest, AtMost255Fragments) {
    ikcpcb* a = ikcp_create(tamblin::kKcpConversation, nullptr);
    std::vector<char> big(255 * 1376 + 1, 'f');
    EXPECT_EQ(ikcp_send(a, big.data(), 255 * 1376), 0);
    EXPECT_EQ(a->nsnd_que, 255u);
    EXPECT_EQ(ikcp_send(a, big.data(), 255 * 1376 + 1), -2);
    EXPECT_EQ(ikcp_send(a, big.data(), -1), -1);
    ikcp_release(a);
}

// Fault: a message the receiver can never take out (over its 64 KiB buffer, or
// more fragments than its window) was queued and stalled the session for good.
TEST(KcpSendAccountingTest, SessionSendRefusesMessagesThePeerCouldNeverReceive) {
    ikcpcb* a = CreateSessionKcp(nullptr, &Swallow, 0);
    std::vector<char> big(70000, 'b');
    // One byte over the 64 KiB limit; the refusal comes before anything is queued or counted.
    EXPECT_EQ(KcpSessionSend(a, big.data(), 65537), tamblin::kKcpErrMessageTooLarge);
    EXPECT_EQ(a->nsnd_que, 0u);
    EXPECT_EQ(a->snd_size, 0u);
    EXPECT_EQ(KcpSessionSend(a, big.data(), 65536), 0);

    ikcpcb* narrow = ikcp_create(tamblin::kKcpConversation, nullptr);  // 32-segment receive window
    // Here the window is the tighter limit: 32 * 1376 = 44,032 bytes fill it exactly, and one byte
    // more needs a 33rd segment.
    EXPECT_EQ(KcpSessionSend(narrow, big.data(), 32 * 1376), 0);
    EXPECT_EQ(KcpSessionSend(narrow, big.data(), 32 * 1376 + 1), tamblin::kKcpErrMessageTooLarge);
    ikcp_release(narrow);
    ikcp_release(a);
}

TEST(KcpInputTest, MalformedDatagramsAreRefusedAndLeaveTheEngineAlone) {
    ikcpcb* a = CreateSessionKcp(nullptr, &Swallow, 0);
    char seg[24 + 4] = {};
    // Header fields are little-endian: 0xDEADBEEF is stored as EF BE AD DE.
    auto put32 = [&](int off, IUINT32 v) {
        for (int i = 0; i < 4; ++i) seg[off + i] = static_cast<char>(v >> (8 * i));
    };
    put32(0, tamblin::kKcpConversation);
    seg[4] = static_cast<char>(IKCP_CMD_PUSH);
    seg[6] = 32;
    put32(20, 4);  // len
    EXPECT_EQ(ikcp_input(a, seg, 23), -1) << "shorter than a segment header";
    EXPECT_EQ(ikcp_input(a, nullptr, 28), -1);
    // After the 24-byte header only 3 bytes are left for a declared length of 4.
    EXPECT_EQ(ikcp_input(a, seg, 27), -2) << "length beyond the datagram";
    seg[4] = 99;
    EXPECT_EQ(ikcp_input(a, seg, 28), -3) << "unknown command";
    put32(0, 0xDEADBEEF);
    // The command byte is still 99, yet the result is -1 and not -3: the conversation is checked
    // before the command.
    EXPECT_EQ(ikcp_input(a, seg, 28), -1) << "another conversation";
    EXPECT_EQ(a->nrcv_buf + a->nrcv_que, 0u);
    EXPECT_EQ(ikcp_getconv(seg), 0xDEADBEEFu);
    ikcp_release(a);
}

TEST(KcpSettingsTest, SessionEngineHasTheSessionConfiguration) {
    ikcpcb* a = CreateSessionKcp(nullptr, &Swallow, 5000);
    EXPECT_EQ(a->conv, 0x11223344u);
    EXPECT_EQ(a->snd_wnd, 128u);
    EXPECT_EQ(a->rcv_wnd, 128u);
    EXPECT_EQ(a->nodelay, 1u);
    EXPECT_EQ(a->interval, 10u);
    EXPECT_EQ(a->rx_minrto, 30);
    EXPECT_EQ(a->fastresend, 1);
    EXPECT_EQ(a->nocwnd, 1);
    EXPECT_EQ(a->stream, 0);
    EXPECT_EQ(a->mtu, 1400u);
    // The MTU of 1400 less the 24-byte segment header.
    EXPECT_EQ(a->mss, 1376u);
    EXPECT_EQ(a->updated, 1u);
    EXPECT_EQ(a->current, 5000u);
    // Creation has already run the first update at 5000, so the next flush is due one 10 ms
    // interval later. An engine not yet updated would ask to be updated at once.
    EXPECT_EQ(ikcp_check(a, 5000), 5010u);
    ikcp_release(a);
}

// Sizes and limits used in the other tests rest on these values, such as 1400 - 24 = 1376 bytes
// per segment.
TEST(KcpSettingsTest, ExportedConstantsHaveTheirValues) {
    EXPECT_EQ(IKCP_RTO_NDL, 30u);
    EXPECT_EQ(IKCP_RTO_MIN, 100u);
    EXPECT_EQ(IKCP_RTO_DEF, 200u);
    EXPECT_EQ(IKCP_RTO_MAX, 60000u);
    EXPECT_EQ(IKCP_CMD_PUSH, 81u);
    EXPECT_EQ(IKCP_CMD_ACK, 82u);
    EXPECT_EQ(IKCP_CMD_WASK, 83u);
    EXPECT_EQ(IKCP_CMD_WINS, 84u);
    EXPECT_EQ(IKCP_WND_SND, 32u);
    EXPECT_EQ(IKCP_WND_RCV, 32u);
    EXPECT_EQ(IKCP_MTU_DEF, 1400u);
    EXPECT_EQ(IKCP_OVERHEAD, 24u);
    EXPECT_EQ(IKCP_DEADLINK, 20u);
    EXPECT_EQ(IKCP_PROBE_INIT, 7000u);
    EXPECT_EQ(IKCP_PROBE_LIMIT, 120000u);
    EXPECT_EQ(IKCP_SND_QUE_MAX, 2048u);
}

// One segment as the wire carries it, without data.
std::string Segment(IUINT32 cmd, IUINT8 frg, IUINT16 wnd, IUINT32 sn, IUINT32 una) {
    // Timestamp (offset 8) and length (offset 20) stay zero. Numbers go in with the low byte
    // first, so a window of 128 becomes 80 00.
    std::string seg(24, '\0');
    auto put = [&](int off, IUINT32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) seg[off + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, tamblin::kKcpConversation, 4);
    put(4, cmd, 1);
    put(5, frg, 1);
    put(6, wnd, 2);
    put(12, sn, 4);
    put(16, una, 4);
    return seg;
}

// Fault: a flipped bit in a fragment count or an acknowledgement was taken
// as it came and stalled the session for good: a head message waiting for
// fragments no window can hold, data freed that never arrived.
TEST(KcpDamageTest, ImpossibleHeadersAreRefusedAndLeaveTheEngineAlone) {
    Captured out;
    ikcpcb* a = CreateSessionKcp(&out, &Capture, 0);
    ASSERT_EQ(ikcp_send(a, "one", 3), 0);
    ikcp_update(a, 10);
    ASSERT_EQ(a->snd_nxt, 1u);
    // sn 0 is a fair acknowledgement, but una 2 says that sn 1 arrived too, while just sn 0 was
    // sent. The whole segment is refused, so sn 0 stays in the send buffer.
    std::string ack = Segment(IKCP_CMD_ACK, 0, 128, 0, 2);
    EXPECT_EQ(ikcp_input(a, ack.data(), static_cast<long>(ack.size())), -4) << "acknowledges what was never sent";
    EXPECT_EQ(a->nsnd_buf, 1u);
    // The field counts the fragments still to follow: 128 means a message of 129 segments, one
    // over the window, while 127 means exactly 128.
    std::string push = Segment(IKCP_CMD_PUSH, 128, 128, 0, 0);
    EXPECT_EQ(ikcp_input(a, push.data(), static_cast<long>(push.size())), -5) << "more fragments than the window";
    EXPECT_EQ(a->nrcv_buf + a->nrcv_que, 0u);
    push = Segment(IKCP_CMD_PUSH, 127, 128, 0, 0);
    EXPECT_EQ(ikcp_input(a, push.data(), static_cast<long>(push.size())), 0) << "the largest message that fits";
    ikcp_release(a);
}

TEST(KcpDamageTest, APeerThatKeepsMissingFreedDataBreaksTheLinkAndALateDatagramDoesNot) {
    Captured out;
    ikcpcb* a = CreateSessionKcp(&out, &Capture, 0);
    // sn is the segment being acknowledged, una the first one the peer still misses.
    auto input = [&](IUINT32 sn, IUINT32 una) {
        const std::string ack = Segment(IKCP_CMD_ACK, 0, 128, sn, una);
        return ikcp_input(a, ack.data(), static_cast<long>(ack.size()));
    };
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ikcp_send(a, "abc", 3), 0);
    ikcp_update(a, 10);
    ASSERT_EQ(a->snd_nxt, 3u);
    // The peer has sn 0 and 1; late copies of its first acknowledgement
    // (still missing sn 0) keep coming between its fresh ones: no break.
    ASSERT_EQ(input(0, 1), 0);
    ASSERT_EQ(input(1, 2), 0);
    ASSERT_EQ(a->snd_una, 2u);
    // Nearly 20 simulated seconds with a stale una 0 every 10 ms. The current una 2, seen once in
    // 300 ms, is enough to keep the link from breaking.
    for (IUINT32 t = 20; t < 20000; t += 10) {
        ikcp_update(a, t);
        ASSERT_EQ(input(0, 0), 0);
        if (t % 300 == 0) {
            ASSERT_EQ(input(1, 2), 0);
        }
    }
    EXPECT_EQ(a->broken, 0u);

    // A damaged acknowledgement frees sn 2, which the peer never got: it
    // keeps asking for it, and the link breaks after a few seconds of that.
    ASSERT_EQ(input(2, 2), 0);
    ASSERT_EQ(a->nsnd_buf, 0u);
    IUINT32 t = 20000;
    for (; t < 40000 && a->broken == 0; t += 10) {
        ASSERT_EQ(ikcp_send(a, "later", 5), 0);
        // Cleared so that only the datagrams of this update are answered.
        out.datagrams.clear();
        ikcp_update(a, t);
        for (const std::vector<char>& d : out.datagrams) {
            ASSERT_GE(d.size(), 24u);
            // Reads the low two bytes of the first segment's number, which is enough here: at most
            // 2000 rounds add one segment each.
            const IUINT32 sn = static_cast<unsigned char>(d[12]) | static_cast<unsigned char>(d[13]) << 8;
            // The peer confirms newer segments but stays at una 2, the sign that it waits for data
            // the sender no longer has.
            ASSERT_EQ(input(sn, 2), 0);
        }
    }
    EXPECT_NE(a->broken, 0u);
    // The asking began at 20000, so the break takes about 5000 ms of it.
    EXPECT_GE(t, 25000u) << "a few seconds of asking, not one late datagram";
    ikcp_release(a);
}

TEST(KcpDamageTest, APushBeyondTheWindowIsAnsweredWithWhereTheReceiverStands) {
    Captured out;
    ikcpcb* b = CreateSessionKcp(&out, &Capture, 0);
    // The receiver waits for sn 0 and its window covers 0 to 127, so 500 lies outside. The push is
    // dropped but not treated as an error.
    std::string push = Segment(IKCP_CMD_PUSH, 0, 128, 500, 0);
    ASSERT_EQ(ikcp_input(b, push.data(), static_cast<long>(push.size())), 0);
    EXPECT_EQ(b->nrcv_buf, 0u);
    ikcp_update(b, 10);
    // One bare header goes back, a window report and not an acknowledgement of sn 500.
    ASSERT_EQ(out.datagrams.size(), 1u);
    ASSERT_EQ(out.datagrams[0].size(), 24u);
    EXPECT_EQ(static_cast<IUINT32>(static_cast<unsigned char>(out.datagrams[0][4])), IKCP_CMD_WINS);
    EXPECT_EQ(std::string(out.datagrams[0].begin() + 16, out.datagrams[0].begin() + 20), std::string(4, '\0'))
        << "una 0: sn 0 is the one it misses";
    ikcp_release(b);
}

TEST(KcpLinkDeathTest, TwentyTransmissionsOfOneSegmentMarkTheLinkDead) {
    ikcpcb* a = CreateSessionKcp(nullptr, &Swallow, 0);
    ASSERT_EQ(ikcp_send(a, "lost", 4), 0);
    // Nothing is ever acknowledged, so the segment is sent again on each timeout until the limit
    // of 20 marks the link. The bound is ten simulated minutes.
    for (IUINT32 t = 10; t < 600000 && a->state == 0; t += 10) ikcp_update(a, t);
    EXPECT_EQ(a->state, 0xFFFFFFFFu);
    ikcp_release(a);
}

}  // namespace
