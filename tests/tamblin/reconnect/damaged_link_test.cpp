// Sessions over links that damage what they carry. Datagrams cut short or
// with flipped bits (UDP and KCP sessions, every security type): nothing
// crashes or hangs, a damage the transport can detect (a datagram shorter
// than its header says) never turns into a message that was not sent, and
// each session either carries on once the link is clean again or closes
// with its events. A stream with one damaged byte (TCP): a damage that
// breaks the packet boundaries closes the session cleanly on both sides,
// one that leaves them whole is read past or closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "LossyUdpRelay.h"
#include "RelayedPair.h"
#include "TestLog.h"
#include "TransportEndpoint.h"

using namespace sessiontest;
using reconnecttest::Link;
using reconnecttest::UdpPair;
using tamblin_test::LossyUdpRelay;
using tamblin_test::UdpLinkCounters;
using tamblin_test::UdpLinkProfile;

namespace {

reconnecttest::LogToStderr g_log;
constexpr RV_UINT16 kApp = 33;
constexpr size_t kMessageSize = 600;
constexpr RV_UINT32 kCount = 300;

// Before any session exists: a session that hears nothing it can use for
// 3 s is lost (the floor and default shortened from 15 and 60 s), and
// heartbeats, checked every 200 ms, go every 300 ms.
const bool g_shortTimeout = [] {
    setenv("TAMBLIN_TIMEOUT_FLOOR_MS", "1000", 1);
    setenv("TAMBLIN_DEFAULT_TIMEOUT_MS", "3000", 1);
    setenv("TAMBLIN_CHECK_INTERVAL_MS", "200", 1);
    setenv("TAMBLIN_HEARTBEAT_INTERVAL_MS", "300", 1);
    setenv("TAMBLIN_FAST_HEARTBEAT_INTERVAL_MS", "100", 1);
    setenv("TAMBLIN_HEARTBEAT_ACK_WAIT_MS", "200", 1);
    setenv("TAMBLIN_HEARTBEAT_FAILED_MS", "2000", 1);
    return true;
}();

std::vector<BYTE> Numbered(RV_UINT32 n) {
    std::vector<BYTE> m = Pattern(kMessageSize, n);
    memcpy(m.data(), &n, sizeof(n));
    return m;
}

RV_UINT32 NumberOf(const std::vector<BYTE>& m) {
    RV_UINT32 n = 0;
    if (m.size() >= sizeof(n)) memcpy(&n, m.data(), sizeof(n));
    return n;
}

bool HasClose(const std::vector<Received>& v) {
    return std::any_of(v.begin(), v.end(), [](const Received& r) {
        return r.type == SESSION_EVENT_CLOSED || r.type == SESSION_EVENT_DISCONNECTED;
    });
}

bool Closed(Collector& events, RV_UINT16 id) { return HasClose(events.Events(id)); }

// Waits until the session has closed or lost its connection.
bool WaitClosed(Collector& events, RV_UINT16 id, int ms) { return events.WaitFor(id, HasClose, ms); }

// Polls done until it holds; false only after a bound that just a hang reaches.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct DamageCase {
    const char* name;
    const char* kind;  // UDP or KCP
    SESSIONTYPE type;
    RV_UINT8 security;
    bool truncate;  // else bit flips
};

class DamagedUdpLink : public ::testing::TestWithParam<DamageCase> {};

}  // namespace

TEST_P(DamagedUdpLink, SessionCarriesOnOrClosesAndNeverDeliversADetectedDamage) {
    const DamageCase& k = GetParam();
    UdpPair p(kApp, k.security);
    ASSERT_NE(p.port, 0);
    LossyUdpRelay relay;
    ASSERT_TRUE(relay.Start(p.port, 2024));
    ASSERT_TRUE(p.Open(Link(k.kind, relay.Port()), k.type));
    UdpLinkProfile damage;
    (k.truncate ? damage.truncate : damage.corrupt) = 0.15;
    relay.SetForward(damage);
    relay.SetBackward(damage);

    for (RV_UINT32 i = 0; i < kCount && !Closed(p.clientEvents, p.clientId); ++i) {
        const std::vector<BYTE> m = Numbered(i);
        if (k.type == SESSIONTYPE_HALFRELIABLE) {
            if (!SendAll(p.client, p.clientId, m, 5000)) break;
        } else {
            p.client.Send(p.clientId, m.data(), static_cast<RV_UINT32>(m.size()));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const UdpLinkCounters forward = relay.Forward();
    EXPECT_GT(k.truncate ? forward.truncated : forward.corrupted, 0u);

    // The link heals: the session goes on, or it has closed with its events.
    relay.SetForward({});
    relay.SetBackward({});
    const std::vector<BYTE> last = Numbered(kCount);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool carriesOn = false;
    while (!carriesOn && std::chrono::steady_clock::now() < until) {
        if (Closed(p.clientEvents, p.clientId) || Closed(p.serverEvents, p.serverId)) break;
        p.client.Send(p.clientId, last.data(), static_cast<RV_UINT32>(last.size()));
        carriesOn = p.serverEvents.WaitFor(
            p.serverId,
            [&](const std::vector<Received>& v) {
                return std::any_of(v.begin(), v.end(), [&](const Received& r) { return r.data == last; });
            },
            300);
    }
    const bool closed = Closed(p.clientEvents, p.clientId) || Closed(p.serverEvents, p.serverId);
    EXPECT_TRUE(carriesOn || closed) << "the session neither carries on nor closed";
    if (closed && !carriesOn) {
        // Whichever side closed, the other loses it too in time.
        EXPECT_TRUE(WaitClosed(p.clientEvents, p.clientId, 15000) && WaitClosed(p.serverEvents, p.serverId, 15000));
    }

    if (k.truncate) {
        // A datagram shorter than its header says is dropped: every message
        // that arrived is one that was sent, whole.
        for (const auto& m : p.serverEvents.Data(p.serverId)) {
            const RV_UINT32 n = NumberOf(m);
            ASSERT_LE(n, kCount);
            EXPECT_EQ(m, Numbered(n)) << "message " << n << " arrived damaged";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedUdpLink,
                         ::testing::Values(DamageCase{"UdpNoneTruncated", "UDP", SESSIONTYPE_UNRELIABLE, 0, true},
                                           DamageCase{"UdpXorTruncated", "UDP", SESSIONTYPE_UNRELIABLE, 1, true},
                                           DamageCase{"UdpAesTruncated", "UDP", SESSIONTYPE_UNRELIABLE, 2, true},
                                           DamageCase{"KcpNoneTruncated", "KCP", SESSIONTYPE_HALFRELIABLE, 0, true},
                                           DamageCase{"KcpXorTruncated", "KCP", SESSIONTYPE_HALFRELIABLE, 1, true},
                                           DamageCase{"KcpAesTruncated", "KCP", SESSIONTYPE_HALFRELIABLE, 2, true},
                                           DamageCase{"UdpNoneFlipped", "UDP", SESSIONTYPE_UNRELIABLE, 0, false},
                                           DamageCase{"UdpXorFlipped", "UDP", SESSIONTYPE_UNRELIABLE, 1, false},
                                           DamageCase{"UdpAesFlipped", "UDP", SESSIONTYPE_UNRELIABLE, 2, false},
                                           DamageCase{"KcpNoneFlipped", "KCP", SESSIONTYPE_HALFRELIABLE, 0, false},
                                           DamageCase{"KcpXorFlipped", "KCP", SESSIONTYPE_HALFRELIABLE, 1, false},
                                           DamageCase{"KcpAesFlipped", "KCP", SESSIONTYPE_HALFRELIABLE, 2, false}),
                         [](const ::testing::TestParamInfo<DamageCase>& named) {
                             return std::string(named.param.name);
                         });

namespace {

struct StreamPair : reconnecttest::RelayedPair {
    StreamPair() : reconnecttest::RelayedPair(kApp) {}
};

struct StreamDamage {
    const char* name;
    size_t offset;  // into a packet of kMessageSize + 7 bytes
    uint8_t mask;
    // A damaged size or session id loses the packet boundaries; a damaged
    // type or sequence number leaves them whole.
    bool breaksFraming;
};

class DamagedStream : public ::testing::TestWithParam<StreamDamage> {};

}  // namespace

TEST_P(DamagedStream, OneDamagedByteClosesTheSessionCleanlyOrIsReadPast) {
    StreamPair p;
    ASSERT_NE(p.port, 0);
    ASSERT_TRUE(p.Open());
    // Ten whole packets, then one byte of the eleventh is damaged.
    const size_t packet = kMessageSize + 7;
    p.relay.CorruptAfterBytes(true, 10 * packet + GetParam().offset, GetParam().mask);
    for (RV_UINT32 i = 0; i < 40; ++i) {
        const std::vector<BYTE> m = Numbered(i);
        if (p.client.Send(p.clientId, m.data(), static_cast<RV_UINT32>(m.size())) != S_OK) break;
    }
    ASSERT_TRUE(p.serverEvents.WaitFor(p.serverId, [](const std::vector<Received>& v) {
        return std::count_if(v.begin(), v.end(), [](const Received& r) { return r.type == SESSION_EVENT_DATA; }) >= 10;
    }));
    // The ten arrived; the damaged byte follows them through the relay.
    ASSERT_TRUE(Eventually([&] { return p.relay.CorruptedCount() > 0; }));
    EXPECT_EQ(p.relay.CorruptedCount(), 1u);
    if (GetParam().breaksFraming) {
        // The server cannot read on from the damage: both sides lose the
        // connection, and the reconnection (the server side still holds
        // the damaged stream's state) ends in a close with its events.
        EXPECT_TRUE(WaitClosed(p.serverEvents, p.serverId, 30000));
        EXPECT_TRUE(WaitClosed(p.clientEvents, p.clientId, 30000));
    } else {
        // One packet is misread; the stream goes on, or the session closes.
        const std::vector<BYTE> last = Numbered(1000);
        const bool sent = p.client.Send(p.clientId, last.data(), static_cast<RV_UINT32>(last.size())) == S_OK;
        const bool carriesOn = sent && p.serverEvents.WaitFor(p.serverId, [&](const std::vector<Received>& v) {
            return std::any_of(v.begin(), v.end(), [&](const Received& r) { return r.data == last; });
        });
        EXPECT_TRUE(carriesOn ||
                    (WaitClosed(p.serverEvents, p.serverId, 30000) && WaitClosed(p.clientEvents, p.clientId, 30000)));
    }
    // The ten packets before the damage arrived whole and in order.
    const auto got = p.serverEvents.Data(p.serverId);
    ASSERT_GE(got.size(), 10u);
    for (RV_UINT32 i = 0; i < 10; ++i) EXPECT_EQ(got[i], Numbered(i)) << "message " << i;
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedStream,
                         ::testing::Values(StreamDamage{"SizeHigh", 0, 0x80, true},
                                           StreamDamage{"SizeLow", 1, 0x04, true},
                                           StreamDamage{"Session", 2, 0x01, true}, StreamDamage{"Type", 4, 0x40, false},
                                           StreamDamage{"Seqnum", 5, 0x10, false}),
                         [](const ::testing::TestParamInfo<StreamDamage>& named) {
                             return std::string(named.param.name);
                         });
