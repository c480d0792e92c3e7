// Arbitrary datagrams through the session packet parse and, for data
// packets, into a KCP engine as the session's receive path feeds it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/CPacketParser.h"
#include "tamblin/ikcp.h"

namespace {
// The engine is only fed here, so whatever it sends is thrown away and reported as sent.
int DropOutput(const char*, int, ikcpcb*, void*) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tamblin;
    const RV_UINT32 len = static_cast<RV_UINT32>(size);
    PacketHeader header{};
    // Raw, short and unknown-type datagrams end here; the switch below works on the type that was
    // read into the header.
    if (CPacketParser::ClassifyDatagram(data, len, header) != DatagramKind::kSession) return 0;
    switch (header.bPacketType) {
        case SESSION_PACKET_REQ: {
            ReqFields f{};
            if (CPacketParser::DecodeReq(data, len, f)) {
                // The volatile sum keeps the reads from being optimised away, so a count larger
                // than the data behind it becomes a real out-of-bounds read.
                volatile RV_UINT32 sum = 0;
                for (RV_UINT32 i = 0; i < f.bSecurityCount; ++i) sum = sum + f.pbSecurityTypes[i];
            }
            break;
        }
        case SESSION_PACKET_ACK: {
            AckFields f{};
            CPacketParser::DecodeAck(data, len, f);
            break;
        }
        case SESSION_PACKET_REREQ: {
            RereqFields f{};
            CPacketParser::DecodeRereq(data, len, f);
            break;
        }
        case SESSION_PACKET_DATAACK: {
            DataAckFields f{};
            CPacketParser::DecodeDataAck(data, len, f);
            break;
        }
        case SESSION_PACKET_PING:
        case SESSION_PACKET_PINGREP: {
            PingFields f{};
            CPacketParser::DecodePing(data, len, f);
            break;
        }
        case SESSION_PACKET_DATA: {
            // The datagram does not say which session type it belongs to, so both are tried. Type
            // 0 takes a two-byte sequence number before the payload, type 1 does not: 7 bytes give
            // payloads of 0 and 2.
            for (RV_UINT8 type : {0, 1}) {
                DataFields f{};
                if (!CPacketParser::DecodeData(data, len, type, f)) continue;
                // A new engine for each decode keeps one input from influencing the next.
                ikcpcb* kcp = ikcp_create(0x11223344, nullptr);
                ikcp_setoutput(kcp, &DropOutput);
                ikcp_wndsize(kcp, 128, 128);
                ikcp_nodelay(kcp, 1, 10, 2, 1);
                ikcp_update(kcp, 1000);
                // Split the payload in two datagrams so that state carries over.
                const long half = static_cast<long>(f.dwPayloadLen / 2);
                // Refusals are ignored because random bytes may well be refused. A payload of 5
                // splits into 2 and 3.
                ikcp_input(kcp, reinterpret_cast<const char*>(f.pbPayload), half);
                ikcp_input(kcp, reinterpret_cast<const char*>(f.pbPayload) + half,
                           static_cast<long>(f.dwPayloadLen) - half);
                std::vector<char> msg(65536);
                // An empty message returns 0, so only a negative result ends the loop.
                while (ikcp_recv(kcp, msg.data(), static_cast<int>(msg.size())) >= 0) {
                }
                // 100 ms is past the 10 ms interval, so this flushes the replies that the input
                // caused.
                ikcp_update(kcp, 1100);
                ikcp_release(kcp);
            }
            break;
        }
        default: break;
    }
    return 0;
}
