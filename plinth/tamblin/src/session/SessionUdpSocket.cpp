/*
 * Binds a UDP socket to the first port that opens in a run of consecutive ports with a random
 * start.
 */
#include "session/SessionUdpSocket.h"

#include <cstdlib>

#include "IWNetwork.h"
#include "wbaselib/WTime.h"

namespace tamblin {

RV_UINT32 OpenSessionUdpSocket(IWNetwork* pNetwork, const WBASE_NOTIFY& notify, RV_UINT dwUserData) {
    if (!pNetwork) return 0;
    srand(WBASELIB::GetTickCount());
    // r is 0 to 9999, so the highest port tried is 10000 + 9999 + 199 = 20198.
    const RV_UINT32 r = static_cast<RV_UINT32>(rand()) % kUdpPortSpread;
    for (RV_UINT32 i = 0; i < kUdpPortTries; ++i) {
        const RV_UINT16 port = static_cast<RV_UINT16>(kUdpPortBase + r + i);
        const RV_UINT32 sock = pNetwork->UdpOpen(0, port, FALSE, &notify, dwUserData);
        if (sock != 0) return sock;
    }
    return 0;
}

}  // namespace tamblin
