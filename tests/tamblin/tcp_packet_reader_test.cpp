// Cutting a TCP stream back into packets, across every kind of split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransportFakes.h"
#include "log/TamblinLog.h"
#include "protocol/CPacketBuilder.h"
#include "protocol/CTcpPacketReader.h"

namespace {

using tamblin::CPacketBuilder;
typedef std::vector<BYTE> Bytes;

// Serves as both the destination the packets must name and the owner passed to Process. It appears
// as 4660 in the log texts and as the bytes 0x12 0x34 in the handwritten headers.
constexpr RV_UINT16 kOwner = 0x1234;
constexpr RV_UINT32 kSock = 17;

// The log sink is a plain function with no context argument, so the captured lines need a static
// home. SetUp empties it to keep one test's lines out of the next.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
void Capture(const char* line) { Lines().push_back(line); }

struct Received {
    RV_UINT16 dst;
    Bytes bytes;
};

class Collector : public ITcpPacketCallback {
public:
    virtual ~Collector() = default;
    // Copies the bytes instead of holding the buffer, so the live count checked in TearDown
    // reflects the reader alone. Prepared answers are used up front to back, one per packet.
    BOOL OnTcpPacket(RV_UINT16 dst, WNET_EVENT*, IWBuffer* packet, RV_UINT32 owner) override {
        EXPECT_EQ(owner, kOwner);
        packets.push_back({dst, Bytes(packet->GetBuffer(), packet->GetBuffer() + packet->GetDataLen())});
        const BOOL r = answers.empty() ? TRUE : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return r;
    }
    std::vector<Received> packets;
    std::vector<BOOL> answers;  // results for the next callbacks (TRUE after)
};

// The body starts at offset 7: the common 5-byte header and two more bytes come first. The size
// field counts the whole packet, so the body "x" gives size 8.
Bytes DataPacket(RV_UINT16 dst, const std::string& body, RV_UINT8 version = 3) {
    Bytes p(7 + body.size());
    CPacketBuilder::DataHeader(p.data(), dst, version, 0, 0x0001, static_cast<RV_UINT32>(body.size()));
    std::copy(body.begin(), body.end(), p.begin() + 7);
    return p;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class TcpPacketReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(reader.Init(&allocator, &collector));
        reader.SetProtocolVersion(3);
        Lines().clear();
        tamblin::SetLogSink(&Capture);
    }
    void TearDown() override {
        // Release comes before the count because a test may end with half a packet still inside
        // the reader.
        reader.Release();
        tamblin::SetLogSink(nullptr);
        EXPECT_EQ(fakes::HeapBuffer::Live().load(), 0);
    }

    // The bytes die when this returns, so a half packet that survives until the next call must be
    // the reader's own copy.
    BOOL Feed(Bytes bytes, RV_UINT32 sock = kSock) {
        WNET_EVENT ev{};
        ev.nEventType = WNET_TCP_DATA;
        ev.sock = sock;
        ev.pData = bytes.empty() ? nullptr : bytes.data();
        ev.nDataLen = static_cast<RV_INT32>(bytes.size());
        return reader.Process(&ev, kOwner);
    }
    // Feeds `stream` cut at the given offsets; returns each event's result.
    std::vector<BOOL> FeedSplit(const Bytes& stream, std::vector<size_t> cuts) {
        std::vector<BOOL> results;
        size_t at = 0;
        // Cuts must rise and stay within the stream. Its end is added as the last one, so {12} on
        // 39 bytes feeds 0-11 and then 12-38, and an empty list feeds everything at once.
        cuts.push_back(stream.size());
        for (size_t cut : cuts) {
            results.push_back(Feed(Bytes(stream.begin() + at, stream.begin() + cut)));
            at = cut;
        }
        return results;
    }
    bool LogContains(const std::string& text) {
        for (const std::string& l : Lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    fakes::HeapAllocator allocator;
    Collector collector;
    // Declared last so that it is destroyed before the allocator and collector it was given
    // pointers to.
    CTcpPacketReader reader;
};

// The packets are 12, 20 and 7 bytes long, so "inside second header" cuts at 14 and 15, and "two
// and a half" at 35. Each run ends on a packet boundary, which lets one reader serve all the
// splits.
TEST_F(TcpPacketReaderTest, StreamCutAnywhereGivesTheSamePackets) {
    const Bytes a = DataPacket(kOwner, "first");
    const Bytes b = DataPacket(kOwner, "second packet");
    const Bytes c = DataPacket(kOwner, "");
    const Bytes stream = Concat({a, b, c});
    const struct {
        const char* name;
        std::vector<size_t> cuts;
    } splits[] = {
        {"whole", {}},
        {"inside first header", {1}},
        {"header 4 of 5", {4}},
        {"header exactly", {5}},
        {"inside body", {9}},
        {"at packet boundary", {a.size()}},
        {"inside second header", {a.size() + 2, a.size() + 3}},
        {"two and a half", {a.size() + b.size() + 3}},
    };
    for (const auto& s : splits) {
        SCOPED_TRACE(s.name);
        collector.packets.clear();
        for (BOOL r : FeedSplit(stream, s.cuts)) EXPECT_TRUE(r);
        ASSERT_EQ(collector.packets.size(), 3u);
        EXPECT_EQ(collector.packets[0].bytes, a);
        EXPECT_EQ(collector.packets[1].bytes, b);
        EXPECT_EQ(collector.packets[2].bytes, c);
        EXPECT_EQ(collector.packets[2].dst, kOwner);
    }
}

TEST_F(TcpPacketReaderTest, OneByteAtATime) {
    const Bytes stream = Concat({DataPacket(kOwner, "xy"), DataPacket(kOwner, "z")});
    std::vector<size_t> cuts;
    // The packets take 9 and 8 bytes, so cuts 1 to 16 make 17 events and even the header has to be
    // gathered over five calls.
    for (size_t i = 1; i < stream.size(); ++i) cuts.push_back(i);
    for (BOOL r : FeedSplit(stream, cuts)) EXPECT_TRUE(r);
    ASSERT_EQ(collector.packets.size(), 2u);
    EXPECT_EQ(collector.packets[1].bytes, DataPacket(kOwner, "z"));
}

// Fault: the second packet of one event was cut at the wrong offset when the
// consumed bytes were counted after the counters were reset.
TEST_F(TcpPacketReaderTest, SecondPacketInTheSameEventStartsAtItsOwnFirstByte) {
    const Bytes a = DataPacket(kOwner, "aaaaaaaaaa");
    const Bytes b = DataPacket(kOwner, "bb");
    ASSERT_TRUE(Feed(Bytes(a.begin(), a.begin() + 8)));
    // This event holds the last 9 bytes of the 17-byte first packet and then the 9 of the second.
    // The second therefore starts at offset 9 of the event, not at 17.
    ASSERT_TRUE(Feed(Concat({Bytes(a.begin() + 8, a.end()), b})));
    ASSERT_EQ(collector.packets.size(), 2u);
    EXPECT_EQ(collector.packets[0].bytes, a);
    EXPECT_EQ(collector.packets[1].bytes, b);
}

TEST_F(TcpPacketReaderTest, TwoAndAHalfPacketsDeliverTwoAndKeepTheHalf) {
    const Bytes a = DataPacket(kOwner, "one");
    const Bytes b = DataPacket(kOwner, "two");
    const Bytes c = DataPacket(kOwner, "three");
    collector.answers = {FALSE, TRUE};
    // Six bytes of the third packet are its full header and one byte more, so the reader must keep
    // both the parsed size and the start of the contents.
    const Bytes first = Concat({a, b, Bytes(c.begin(), c.begin() + 6)});
    EXPECT_TRUE(Feed(first)) << "the result is that of the last packet completed";
    ASSERT_EQ(collector.packets.size(), 2u) << "a FALSE from the first callback does not stop the second";
    EXPECT_TRUE(Feed(Bytes(c.begin() + 6, c.end())));
    ASSERT_EQ(collector.packets.size(), 3u);
    EXPECT_EQ(collector.packets[2].bytes, c);
}

TEST_F(TcpPacketReaderTest, EventResultIsTheLastCompletedPacketsAndTrueWhenNoneCompleted) {
    const Bytes a = DataPacket(kOwner, "one");
    collector.answers = {FALSE};
    EXPECT_FALSE(Feed(a));
    // Three bytes do not even fill a header, so no callback runs and the earlier FALSE must not
    // carry over.
    EXPECT_TRUE(Feed(Bytes(a.begin(), a.begin() + 3)));
    EXPECT_TRUE(Feed(Bytes{}));
}

TEST_F(TcpPacketReaderTest, AnotherSocketDiscardsTheHalfPacket) {
    const Bytes a = DataPacket(kOwner, "abandoned");
    const Bytes b = DataPacket(kOwner, "fresh");
    ASSERT_TRUE(Feed(Bytes(a.begin(), a.begin() + 9)));
    // The abandoned packet still lacks 7 of its 16 bytes. If the socket change went unnoticed, the
    // first 7 bytes of the new packet would be taken to complete it.
    ASSERT_TRUE(Feed(b, kSock + 1));
    ASSERT_EQ(collector.packets.size(), 1u);
    EXPECT_EQ(collector.packets[0].bytes, b);
}

TEST_F(TcpPacketReaderTest, ClearDropsThePartialPacketAndItsHeader) {
    const Bytes a = DataPacket(kOwner, "abandoned");
    ASSERT_TRUE(Feed(Bytes(a.begin(), a.begin() + 3)));
    // Without this, the three kept bytes 00 10 12 would join the next 00 10 into a header with
    // destination 0x1200, and the stream would break.
    reader.Clear();
    ASSERT_TRUE(Feed(a));
    ASSERT_EQ(collector.packets.size(), 1u);
    EXPECT_EQ(collector.packets[0].bytes, a);
}

// The fifth header byte holds the type in its high half and the version in its low half, so 0xA3
// is type 10, version 3. Any of these faults makes Process return FALSE, since a wrong header
// leaves no reliable place for the next packet to start.
TEST_F(TcpPacketReaderTest, BrokenHeadersBreakTheStreamBeforeAnyBodyIsBuffered) {
    const struct {
        const char* name;
        Bytes bytes;
        const char* log;
    } cases[] = {
        {"wrong destination", DataPacket(kOwner + 1, "x"),
         "CheckPacketHead error,wUserSessionID = 4660, wDstSessionID = 4661.\n"},
        {"wrong version", DataPacket(kOwner, "x", 2), "CheckPacketHead error,bVersion = 2.\n"},
        {"size 4",
         {0x00, 0x04, 0x12, 0x34, 0x33},
         "CheckPacketHead error,wPacketSize too small. wPacketSize = 4, DstSessionID = 4660.\n"},
        {"size 0", {0x00, 0x00, 0x12, 0x34, 0x33}, "wPacketSize too small"},
        {"type 10", {0x00, 0x05, 0x12, 0x34, 0xA3}, "CheckPacketHead error,bPacketType = 10.\n"},
        {"type 15", {0x00, 0x05, 0x12, 0x34, 0xF3}, "CheckPacketHead error,bPacketType = 15.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines().clear();
        // Each case starts from an empty reader, so what a refused header left behind cannot
        // affect the next one.
        reader.Clear();
        EXPECT_FALSE(Feed(c.bytes));
        EXPECT_TRUE(collector.packets.empty());
        EXPECT_TRUE(LogContains(c.log));
        EXPECT_EQ(fakes::HeapBuffer::Live().load(), 0);
    }
}

// Five is the smallest size accepted, the bare header; the case with size 4 above is refused.
TEST_F(TcpPacketReaderTest, SizeFiveIsAPacketWithAnEmptyBody) {
    EXPECT_TRUE(Feed({0x00, 0x05, 0x12, 0x34, 0x63}));
    ASSERT_EQ(collector.packets.size(), 1u);
    EXPECT_EQ(collector.packets[0].bytes.size(), 5u);
}

// Fault: packets shorter than their type needs reached the session, which read fields beyond them.
TEST_F(TcpPacketReaderTest, PacketShorterThanItsTypeIsDroppedAndTheStreamGoesOn) {
    const struct {
        const char* name;
        BYTE typeVersion;
        RV_UINT16 size;
    } cases[] = {
        {"request without its fixed part", 0x13, 9}, {"answer", 0x23, 9}, {"reconnect request", 0x43, 11},
        {"data acknowledgement", 0x53, 7},           {"ping", 0x73, 12},  {"ping reply", 0x83, 12},
    };
    const Bytes after = DataPacket(kOwner, "after");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collector.packets.clear();
        Lines().clear();
        Bytes shortPacket(c.size, 0);
        CPacketBuilder::WriteHeader(shortPacket.data(), c.size, kOwner, c.typeVersion >> 4, 3);
        // The header itself is valid, so its size still tells where the next packet begins. That
        // is why a short packet costs only itself: the event stays TRUE and the packet behind it
        // arrives intact.
        EXPECT_TRUE(Feed(Concat({shortPacket, after})));
        ASSERT_EQ(collector.packets.size(), 1u);
        EXPECT_EQ(collector.packets[0].bytes, after);
        EXPECT_TRUE(LogContains("too short for its type"));
    }
}

TEST_F(TcpPacketReaderTest, RequestShorterThanItsOfferedTypesIsDropped) {
    // Says three offered types, carries two.
    const Bytes req = {0x00, 0x0C, 0x12, 0x34, 0x13, 0x30, 0x00, 0x14, 0x00, 0x01, 0x00, 0x01};
    // The size field 0x0C matches the 12 bytes present, so only the check against the offered
    // count can catch this. The one missing type takes one byte, hence the need of 13.
    EXPECT_TRUE(Feed(req));
    EXPECT_TRUE(collector.packets.empty());
    EXPECT_TRUE(LogContains("type = 1,len = 12,need = 13"));
}

TEST_F(TcpPacketReaderTest, AllocationFailureBreaksTheStream) {
    // The single buffer request for this 8-byte packet fails. Unlike a packet that is too short,
    // this ends in FALSE.
    allocator.failNext = 1;
    EXPECT_FALSE(Feed(DataPacket(kOwner, "x")));
    EXPECT_TRUE(LogContains("Process TcpPacket error,out of memory,wPacketSize = 8, DstSessionID = 4660.\n"));
}

TEST_F(TcpPacketReaderTest, UninitialisedReaderRefusesEvents) {
    // Uses its own reader because SetUp has already initialised the shared one. Init needs both
    // the allocator and the callback, and Process refuses events until it has succeeded.
    CTcpPacketReader fresh;
    WNET_EVENT ev{};
    EXPECT_FALSE(fresh.Process(&ev, kOwner));
    EXPECT_FALSE(fresh.Init(nullptr, &collector));
    EXPECT_FALSE(fresh.Init(&allocator, nullptr));
}

}  // namespace
