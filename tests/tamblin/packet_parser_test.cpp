// Reading received packets: datagram classification and the per-type decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/CPacketBuilder.h"
#include "protocol/CPacketParser.h"

namespace {

using namespace tamblin;
typedef std::vector<BYTE> Bytes;

// The buffer starts at the request size, which must be enough for each builder used here, and is
// cut to the length the builder returns. The parameter is a plain function pointer, so the lambdas
// cannot capture.
Bytes Built(RV_UINT32 (*build)(BYTE*)) {
    Bytes b(kReqBufferSize);
    b.resize(build(b.data()));
    return b;
}

TEST(PacketParserTest, DecodersReadBackWhatTheBuilderWrote) {
    const RV_UINT8 offered[3] = {0, 1, 2};
    Bytes req(kReqBufferSize);
    req.resize(CPacketBuilder::Req(req.data(), 20, 0x1234, 2, offered, 3));
    ReqFields r{};
    ASSERT_TRUE(CPacketParser::DecodeReq(req.data(), static_cast<RV_UINT32>(req.size()), r));
    EXPECT_EQ(r.bSessionType, 2);
    EXPECT_EQ(r.bSecurityCount, 3);
    EXPECT_EQ(r.wApplictionID, 20);
    EXPECT_EQ(r.wSrcSessionID, 0x1234);
    EXPECT_EQ(r.pbSecurityTypes[2], 2);

    const Bytes ack = Built([](BYTE* p) { return CPacketBuilder::Ack(p, 1, 0x4321, 0xFF, 2, 9); });
    AckFields a{};
    ASSERT_TRUE(CPacketParser::DecodeAck(ack.data(), 10, a));
    // 0xFF went in and 0x0F comes back: the field is four bits wide, and the excess bits must not
    // spill into the security type beside it.
    EXPECT_EQ(a.bAck, 0x0F);
    EXPECT_EQ(a.bSecurityType, 2);
    EXPECT_EQ(a.wSrcSessionID, 0x4321);
    EXPECT_EQ(a.wAckSeqnum, 9);

    const Bytes rr = Built([](BYTE* p) { return CPacketBuilder::Rereq(p, 5, 3, 11, 6, 0, 1, 0xFFFF); });
    RereqFields re{};
    ASSERT_TRUE(CPacketParser::DecodeRereq(rr.data(), 12, re));
    EXPECT_EQ(re.bSecurityType, 1);
    EXPECT_EQ(re.wApplictionID, 11);
    EXPECT_EQ(re.wAckSeqnum, 0xFFFF);

    const Bytes da = Built([](BYTE* p) { return CPacketBuilder::DataAck(p, 5, 3, 77); });
    DataAckFields d{};
    ASSERT_TRUE(CPacketParser::DecodeDataAck(da.data(), 8, d));
    // No argument carries this value; the builder writes the acknowledgement type itself.
    EXPECT_EQ(d.bAckType, 1);
    EXPECT_EQ(d.wAckSeqnum, 77);

    const Bytes ping =
        Built([](BYTE* p) { return CPacketBuilder::Ping(p, SESSION_PACKET_PINGREP, 0x0100007F, 123456); });
    PingFields pf{};
    ASSERT_TRUE(CPacketParser::DecodePing(ping.data(), 13, pf));
    EXPECT_EQ(pf.dwDestIP, 0x0100007Fu);
    EXPECT_EQ(pf.dwTimeStamp, 123456u);
}

TEST(PacketParserTest, DatagramIsASessionPacketOnlyWhenItsSizeFieldMatches) {
    PacketHeader h{};
    // Big-endian size 5 and session 7, then one byte with the type in the high half and the
    // version in the low half: 0x33 is type 3, version 3.
    const Bytes bye = {0x00, 0x05, 0x00, 0x07, 0x33};
    EXPECT_EQ(CPacketParser::ClassifyDatagram(bye.data(), 5, h), DatagramKind::kSession);
    EXPECT_EQ(h.bPacketType, SESSION_PACKET_BYE);
    EXPECT_EQ(h.wDstSessionID, 7);
    EXPECT_EQ(h.bVersion, 3);
    // The size field says 5 but 4 bytes arrived. A surplus byte, as below, counts as raw just the
    // same.
    EXPECT_EQ(CPacketParser::ClassifyDatagram(bye.data(), 4, h), DatagramKind::kRaw);
    const Bytes longer = {0x00, 0x05, 0x00, 0x07, 0x33, 0x00};
    EXPECT_EQ(CPacketParser::ClassifyDatagram(longer.data(), 6, h), DatagramKind::kRaw);
    // The size matches, but the high half of the last byte is type 11, which is not known.
    const Bytes unknown = {0x00, 0x05, 0x00, 0x07, 0xB3};
    EXPECT_EQ(CPacketParser::ClassifyDatagram(unknown.data(), 5, h), DatagramKind::kUnknownType);
    EXPECT_EQ(CPacketParser::ClassifyDatagram(nullptr, 0, h), DatagramKind::kRaw);
}

// Fault: a packet shorter than its type needs had its fields read and converted anyway.
TEST(PacketParserTest, ShortPacketsOfEveryTypeAreRefusedBeforeAnyFieldIsRead) {
    // The smallest length of each type, including the 5-byte header. A request needs 10 even when
    // it offers no security types.
    const struct {
        RV_UINT8 type;
        RV_UINT32 need;
    } cases[] = {{SESSION_PACKET_REQ, 10},    {SESSION_PACKET_ACK, 10},  {SESSION_PACKET_REREQ, 12},
                 {SESSION_PACKET_DATAACK, 8}, {SESSION_PACKET_PING, 13}, {SESSION_PACKET_PINGREP, 13}};
    for (const auto& c : cases) {
        for (RV_UINT32 len = 5; len < c.need; ++len) {
            SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(len));
            Bytes p(len, 0);
            // The size field is set to the real length, so the packet is not taken for raw data
            // and its shortness is the one thing wrong.
            CPacketBuilder::WriteHeader(p.data(), static_cast<RV_UINT16>(len), 1, c.type, 3);
            PacketHeader h{};
            EXPECT_EQ(CPacketParser::ClassifyDatagram(p.data(), len, h), DatagramKind::kShort);
            ReqFields r{};
            AckFields a{};
            RereqFields rr{};
            DataAckFields d{};
            PingFields pf{};
            // All five decoders see each packet: the one for its own type must refuse it by
            // length, the others have the wrong type as well.
            EXPECT_FALSE(CPacketParser::DecodeReq(p.data(), len, r));
            EXPECT_FALSE(CPacketParser::DecodeAck(p.data(), len, a));
            EXPECT_FALSE(CPacketParser::DecodeRereq(p.data(), len, rr));
            EXPECT_FALSE(CPacketParser::DecodeDataAck(p.data(), len, d));
            EXPECT_FALSE(CPacketParser::DecodePing(p.data(), len, pf));
        }
    }
    // A request that claims more offered types than it carries.
    Bytes req = {0x00, 0x0C, 0x00, 0x00, 0x13, 0x30, 0x00, 0x14, 0x00, 0x01, 0x00, 0x01};
    // It claims 3 types and so needs 13 bytes, but only 2 follow the 10 fixed ones.
    ReqFields r{};
    EXPECT_FALSE(CPacketParser::DecodeReq(req.data(), 12, r));
    // A data packet of 5 or 6 bytes has no sequence number for a reliable session.
    Bytes data = {0x00, 0x06, 0x00, 0x01, 0x03, 0xAA};
    DataFields f{};
    // Type 0 needs 7 bytes, the header and a two-byte sequence number. For type 1 the payload
    // starts right after the header, so the same packet holds one byte, 0xAA.
    EXPECT_FALSE(CPacketParser::DecodeData(data.data(), 6, 0, f));
    ASSERT_TRUE(CPacketParser::DecodeData(data.data(), 6, 1, f));
    EXPECT_EQ(f.dwPayloadLen, 1u);
    Bytes reliable = {0x00, 0x07, 0x00, 0x01, 0x03, 0x01, 0x02};
    // Exactly the minimum: the sequence number is big-endian, 0x0102, and an empty payload is
    // accepted.
    ASSERT_TRUE(CPacketParser::DecodeData(reliable.data(), 7, 0, f));
    EXPECT_EQ(f.wSeqnum, 0x0102);
    EXPECT_EQ(f.dwPayloadLen, 0u);
}

TEST(PacketParserTest, DecoderRefusesAnotherType) {
    // Ten bytes are enough for an acknowledgement and the size field agrees, so the type alone is
    // the reason for the refusal.
    const Bytes bye = {0x00, 0x0A, 0x00, 0x07, 0x33, 0, 0, 0, 0, 0};
    AckFields a{};
    EXPECT_FALSE(CPacketParser::DecodeAck(bye.data(), 10, a));
}

}  // namespace
