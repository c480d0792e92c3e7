// Arbitrary TCP streams, cut into events at arbitrary points, into one reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TransportFakes.h"
#include "protocol/CTcpPacketReader.h"

namespace {
class Sink : public ITcpPacketCallback {
public:
    virtual ~Sink() = default;
    BOOL OnTcpPacket(RV_UINT16, WNET_EVENT*, IWBuffer* packet, RV_UINT32) override {
        // Touch every byte the packet claims to hold.
        const BYTE* p = packet->GetBuffer();
        RV_UINT32 sum = 0;
        for (RV_UINT32 i = 0; i < packet->GetDataLen(); ++i) sum += p[i];
        return (sum & 1) ? TRUE : FALSE;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fakes::HeapAllocator allocator;
    Sink sink;
    CTcpPacketReader reader;
    reader.Init(&allocator, &sink);
    reader.SetProtocolVersion(data[0] & 0x0F);
    const RV_UINT16 owner = static_cast<RV_UINT16>(data[1]);
    size_t at = 2;
    while (at < size) {
        // Each event: one length byte, then that many stream bytes.
        size_t len = data[at++];
        if (len > size - at) len = size - at;
        std::vector<BYTE> bytes(data + at, data + at + len);
        WNET_EVENT ev{};
        ev.sock = (len % 7 == 0) ? 2 : 1;
        ev.pData = bytes.empty() ? nullptr : bytes.data();
        ev.nDataLen = static_cast<RV_INT32>(len);
        if (!reader.Process(&ev, owner)) reader.Clear();
        at += len;
    }
    reader.Release();
    return 0;
}
