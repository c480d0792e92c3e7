// Every packet the writer produces, byte for byte, for versions 3 and 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransportFakes.h"
#include "log/TamblinLog.h"
#include "protocol/CMsgWriter.h"
#include "security/CSessionSecurityFacroty.h"
#include "wbaselib/WTime.h"

namespace {

// Comparing two of these checks length and content at once, so a packet with one byte too many
// fails as surely as a wrong byte.
typedef std::vector<BYTE> Bytes;

// The log sink is a plain function pointer with no context argument, so the captured lines need
// static storage. SetUp empties it because it outlives each fixture.
std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}
void Capture(const char* line) { Lines().push_back(line); }

class PacketWriterTest : public ::testing::Test {
protected:
    // Lines are cleared before the sink goes in, so a test sees just what its own calls log.
    void SetUp() override {
        ASSERT_TRUE(writer.Init(&network, &allocator));
        Lines().clear();
        tamblin::SetLogSink(&Capture);
    }
    // After a test no heap buffer may be live: a packet obtained from a Make method and not
    // released fails here.
    void TearDown() override {
        tamblin::SetLogSink(nullptr);
        EXPECT_EQ(fakes::HeapBuffer::Live().load(), 0);
    }

    // Consumes the caller's reference: the bytes are copied first, then the buffer is released and
    // must not be touched again. A null buffer records a failure and gives an empty vector, so the
    // comparison fails without a crash.
    Bytes Take(IWBuffer* buffer) {
        EXPECT_NE(buffer, nullptr);
        if (!buffer) return {};
        Bytes b(buffer->GetBuffer(), buffer->GetBuffer() + buffer->GetDataLen());
        buffer->Release();
        return b;
    }
    // Gives an empty vector when nothing was sent, since back() on an empty container is
    // undefined.
    Bytes LastSent() { return network.sent.empty() ? Bytes{} : network.sent.back().bytes; }

    // The writer is handed the addresses of these two fakes, so they are declared before it and
    // destroyed after it.
    fakes::HeapAllocator allocator;
    fakes::RecordingNetwork network;
    CMsgWriter writer;
};

TEST_F(PacketWriterTest, RequestOffersAllThreeSecurityTypesAtVersion3) {
    // Multi-byte fields are big-endian and the first one counts the whole packet, itself included:
    // 0x000D is 13 bytes. The low nibble of the sixth byte follows the session type, 0x30 for
    // reliable and 0x32 for half-reliable.
    EXPECT_EQ(Take(writer.MakeSessionReq(0x0014, 0x1234, SESSIONTYPE_RELIABLE)),
              (Bytes{0x00, 0x0D, 0x00, 0x00, 0x13, 0x30, 0x00, 0x14, 0x12, 0x34, 0x00, 0x01, 0x02}));
    EXPECT_EQ(Take(writer.MakeSessionReq(0x000B, 0xFFFF, SESSIONTYPE_HALFRELIABLE)),
              (Bytes{0x00, 0x0D, 0x00, 0x00, 0x13, 0x32, 0x00, 0x0B, 0xFF, 0xFF, 0x00, 0x01, 0x02}));
}

TEST_F(PacketWriterTest, ReconnectRequestCarriesTheSessionVersion) {
    // The sixth byte packs two arguments, the later one in the high nibble: 2 and 1 give 0x12,
    // while 0 and 2 give 0x20. The version is the low nibble of the fifth byte, hence 0x43 here
    // and 0x42 below.
    EXPECT_EQ(Take(writer.MakeSessionRereq(0xABCD, 3, 0x000B, 0x1234, 2, 1, 0x0102)),
              (Bytes{0x00, 0x0C, 0xAB, 0xCD, 0x43, 0x12, 0x00, 0x0B, 0x12, 0x34, 0x01, 0x02}));
    EXPECT_EQ(Take(writer.MakeSessionRereq(0xABCD, 2, 0x000B, 0x1234, 0, 2, 0xFFFF)),
              (Bytes{0x00, 0x0C, 0xAB, 0xCD, 0x42, 0x20, 0x00, 0x0B, 0x12, 0x34, 0xFF, 0xFF}));
}

TEST_F(PacketWriterTest, AnswerAlwaysSaysVersion3AndRejectKeepsTheLowNibble) {
    ASSERT_EQ(writer.WriteSessionAck(0x1234, 0x4321, 0, 2, 7, 9, TRUE, 0, 0), S_OK);
    EXPECT_EQ(LastSent(), (Bytes{0x00, 0x0A, 0x12, 0x34, 0x23, 0x20, 0x43, 0x21, 0x00, 0x07}));
    // The third argument is cut to four bits: 0xFF becomes 0x0F and must not spill into the high
    // nibble, which belongs to the fourth argument.
    ASSERT_EQ(writer.WriteSessionAck(0x1234, 0, 0xFF, 0, 0, 9, FALSE, 1, 2), S_OK);
    EXPECT_EQ(LastSent(), (Bytes{0x00, 0x0A, 0x12, 0x34, 0x23, 0x0F, 0x00, 0x00, 0x00, 0x00}));
}

// The three writers share one signature, so a member pointer lets a single loop drive them.
// typeNibble is already shifted into the high half of its byte.
struct BareCase {
    const char* name;
    HRESULT (CMsgWriter::*write)(RV_UINT16, RV_UINT8, RV_UINT32, BOOL, RV_UINT32, RV_UINT16);
    BYTE typeNibble;
};

TEST_F(PacketWriterTest, BareHeaderPacketsCarryTheSessionVersion) {
    const BareCase cases[] = {
        {"bye", &CMsgWriter::WriteSessionBye, 0x30},
        {"heartbeat", &CMsgWriter::WriteSessionHeartbeat, 0x60},
        {"heartbeat ack", &CMsgWriter::WriteSessionHeartbeatAck, 0x90},
    };
    for (const BareCase& c : cases) {
        for (RV_UINT8 version : {3, 2}) {
            SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(version));
            ASSERT_EQ((writer.*c.write)(0x1234, version, 5, TRUE, 0, 0), S_OK);
            // A bare header is five bytes: length, session id, then type and version in one byte.
            // The heartbeat ack at version 2 gives 0x90 | 2 = 0x92.
            EXPECT_EQ(LastSent(), (Bytes{0x00, 0x05, 0x12, 0x34, static_cast<BYTE>(c.typeNibble | version)}));
        }
    }
}

TEST_F(PacketWriterTest, DataAcknowledgementIsCumulativeType1) {
    ASSERT_EQ(writer.WriteSessionDataAck(0x1234, 3, 0xBEEF, 5, TRUE, 0, 0), S_OK);
    EXPECT_EQ(LastSent(), (Bytes{0x00, 0x08, 0x12, 0x34, 0x53, 0x01, 0xBE, 0xEF}));
    ASSERT_EQ(writer.WriteSessionDataAck(0x0001, 2, 0, 5, TRUE, 0, 0), S_OK);
    EXPECT_EQ(LastSent(), (Bytes{0x00, 0x08, 0x00, 0x01, 0x52, 0x01, 0x00, 0x00}));
}

TEST_F(PacketWriterTest, PingCarriesAddressAndCurrentTickOverUdp) {
    // The tick is read on both sides of the call because the exact value written cannot be known
    // in advance.
    const RV_UINT32 before = WBASELIB::GetTickCount();
    ASSERT_EQ(writer.WriteSessionPing(7, 0x0100007F, 1089), S_OK);
    const RV_UINT32 after = WBASELIB::GetTickCount();
    ASSERT_EQ(network.sent.size(), 1u);
    const fakes::SentPacket& s = network.sent[0];
    EXPECT_FALSE(s.tcp);
    EXPECT_EQ(s.ip, 0x0100007Fu);
    EXPECT_EQ(s.port, 1089);
    ASSERT_EQ(s.bytes.size(), 13u);
    EXPECT_EQ(Bytes(s.bytes.begin(), s.bytes.begin() + 9),
              (Bytes{0x00, 0x0D, 0x00, 0x00, 0x73, 0x01, 0x00, 0x00, 0x7F}));
    // The top byte is widened to unsigned before the shift; as a promoted int, a value of 0x80 or
    // more would be shifted into the sign bit.
    const RV_UINT32 ts = static_cast<RV_UINT32>(s.bytes[9]) << 24 | s.bytes[10] << 16 | s.bytes[11] << 8 | s.bytes[12];
    // Unsigned differences keep this right when the tick counter wraps: before 0xFFFFFFFE, stamp 0
    // and after 1 compare 2 with 3. A stamp older than before becomes a huge number and fails.
    EXPECT_LE(ts - before, after - before);

    ASSERT_EQ(writer.WriteSessionPingRep(7, 0x0A000001, 0xDEADBEEF, 0x0100007F, 1089), S_OK);
    EXPECT_FALSE(network.sent.back().tcp);
    EXPECT_EQ(LastSent(), (Bytes{0x00, 0x0D, 0x00, 0x00, 0x83, 0x0A, 0x00, 0x00, 0x01, 0xDE, 0xAD, 0xBE, 0xEF}));
}

struct DataCase {
    const char* name;
    RV_UINT8 version;
    RV_UINT8 sessionType;
    RV_UINT8 security;
    std::string message;
    Bytes expectedHead;  // header (and seqnum)
    // The header takes 7 bytes with a sequence number and 5 without. Xor keeps the message length,
    // so 5 bytes make 12. Aes adds one byte to the message rounded up to 16: 17 bytes become 33,
    // and 5 + 33 = 38.
    size_t expectedSize;
};

TEST_F(PacketWriterTest, DataPacketHeaderAndLengthFollowSessionTypeAndSecurity) {
    const DataCase cases[] = {
        {"reliable plain", 3, 0, 0, "abc", {0x00, 0x0A, 0x12, 0x34, 0x03, 0x01, 0x02}, 10},
        {"reliable plain v2", 2, 0, 0, "abc", {0x00, 0x0A, 0x12, 0x34, 0x02, 0x01, 0x02}, 10},
        {"unreliable plain", 3, 1, 0, "abc", {0x00, 0x08, 0x12, 0x34, 0x03}, 8},
        {"half-reliable plain v2", 2, 2, 0, "abc", {0x00, 0x08, 0x12, 0x34, 0x02}, 8},
        {"reliable empty", 3, 0, 0, "", {0x00, 0x07, 0x12, 0x34, 0x03, 0x01, 0x02}, 7},
        {"reliable empty aes", 3, 0, 2, "", {0x00, 0x08, 0x12, 0x34, 0x03, 0x01, 0x02}, 8},
        {"reliable xor", 3, 0, 1, "abcde", {0x00, 0x0C, 0x12, 0x34, 0x03, 0x01, 0x02}, 12},
        {"unreliable aes 17", 3, 1, 2, std::string(17, 'x'), {0x00, 0x26, 0x12, 0x34, 0x03}, 38},
        {"reliable aes 16", 2, 0, 2, std::string(16, 'x'), {0x00, 0x18, 0x12, 0x34, 0x02, 0x01, 0x02}, 24},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.name);
        ISessionSecurity* security = CSessionSecurityFacroty::CreateSecurity(c.security);
        IWBuffer* buffer = writer.MakeSessionData(0x1234, c.version, 0x0102, security, c.sessionType,
                                                  reinterpret_cast<const BYTE*>(c.message.data()),
                                                  static_cast<RV_UINT32>(c.message.size()));
        ASSERT_NE(buffer, nullptr);
        // Just session type 0 puts the sequence number in the packet, and the buffer's user data
        // repeats it. It has to be read before Take releases the buffer.
        if (c.sessionType == 0) {
            EXPECT_EQ(buffer->GetUserData(), 0x0102u);
        }
        const Bytes b = Take(buffer);
        // An assertion rather than an expectation, because the slices below would run past the end
        // of a shorter packet.
        ASSERT_EQ(b.size(), c.expectedSize);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + c.expectedHead.size()), c.expectedHead);
        const Bytes body(b.begin() + c.expectedHead.size(), b.end());
        if (c.security == 0) {
            EXPECT_EQ(std::string(body.begin(), body.end()), c.message);
        } else {
            // The output gets 16 bytes to spare, and outUsed tells how many of them are message:
            // for the 17-byte aes case, 33 bytes go in and 17 come out.
            Bytes plain(body.size() + 16);
            RV_UINT32 inUsed = 0, outUsed = 0;
            ASSERT_TRUE(security->Decrypt(body.data(), static_cast<RV_UINT32>(body.size()), inUsed, plain.data(),
                                          static_cast<RV_UINT32>(plain.size()), outUsed));
            EXPECT_EQ(std::string(plain.begin(), plain.begin() + outUsed), c.message);
        }
    }
}

TEST_F(PacketWriterTest, AllocationFailureGivesNullAndALogLine) {
    allocator.failNext = 3;
    EXPECT_EQ(writer.MakeSessionReq(1, 2, SESSIONTYPE_RELIABLE), nullptr);
    EXPECT_EQ(writer.MakeSessionRereq(1, 3, 1, 2, 0, 0, 0), nullptr);
    const BYTE data[3] = {1, 2, 3};
    EXPECT_EQ(writer.MakeSessionData(9, 3, 0, nullptr, 0, data, 3), nullptr);
    ASSERT_FALSE(Lines().empty());
    // The size is the full packet, 7 header bytes plus 3 of data. Only the last line is compared,
    // so the earlier two failures may log what they like.
    EXPECT_EQ(Lines().back(), "MakeSessionData alloc memory failed,dst sessionid = 9,size = 10.\n");
}

TEST_F(PacketWriterTest, SendResultsAreMappedAndSocketZeroIsRefused) {
    const BYTE data[5] = {0, 5, 0, 0, 0x33};
    const struct {
        RV_INT32 code;
        HRESULT hr;
    } cases[] = {{WNET_OK, S_OK},
                 {WNET_INVALID_ARG, E_INVALIDARG},
                 {WNET_WOULD_BLOCK, E_PENDING},
                 {WNET_FAILED, E_FAIL},
                 {42, E_FAIL}};
    // Each code goes through both transports. 42 stands for a code the mapping does not know,
    // which must end as E_FAIL.
    for (const auto& c : cases) {
        network.sendResult = c.code;
        EXPECT_EQ(writer.WriteData(data, 5, 3, TRUE, 0, 0), c.hr) << c.code;
        EXPECT_EQ(writer.WriteData(data, 5, 3, FALSE, 0x0100007F, 9), c.hr) << c.code;
    }
    network.sendResult = WNET_OK;
    // The count taken here shows that the refused calls below never reach the network.
    const size_t before = network.sent.size();
    EXPECT_EQ(writer.WriteData(data, 5, 0, TRUE, 0, 0), E_HANDLE);
    EXPECT_EQ(writer.WriteData(static_cast<IWBuffer*>(nullptr), 3, TRUE, 0, 0), E_POINTER);
    EXPECT_EQ(network.sent.size(), before);

    CMsgWriter unbound;
    EXPECT_EQ(unbound.WriteData(data, 5, 3, TRUE, 0, 0), E_POINTER);
    EXPECT_FALSE(unbound.Init(nullptr, &allocator));
    EXPECT_FALSE(unbound.Init(&network, nullptr));
}

TEST_F(PacketWriterTest, BufferIsSentWholeOnTheRightTransport) {
    IWBuffer* req = writer.MakeSessionReq(20, 7, SESSIONTYPE_RELIABLE);
    ASSERT_NE(req, nullptr);
    ASSERT_EQ(writer.WriteData(req, 4, FALSE, 0x0100007F, 1089), S_OK);
    // Sending the same buffer twice shows that WriteData leaves the caller's reference alone, so
    // the test still owes the one Release at the end.
    ASSERT_EQ(writer.WriteData(req, 4, FALSE, 0x0100007F, 1089), S_OK);
    ASSERT_EQ(network.sent.size(), 2u);
    EXPECT_EQ(network.sent[1].bytes.size(), 13u);
    EXPECT_EQ(network.sent[1].port, 1089);
    req->Release();
}

}  // namespace
