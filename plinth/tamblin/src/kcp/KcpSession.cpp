/*
 * Builds a session's KCP engine with fixed settings and checks the size of outgoing messages
 * before the engine queues them.
 */
#include "kcp/KcpSession.h"

#include "log/TamblinLog.h"

namespace tamblin {

ikcpcb* CreateSessionKcp(void* user, KcpOutput output, IUINT32 now) {
    ikcpcb* kcp = ikcp_create(kKcpConversation, user);
    if (!kcp) return nullptr;
    ikcp_setoutput(kcp, output);
    ikcp_wndsize(kcp, kKcpWindow, kKcpWindow);
    ikcp_nodelay(kcp, 1, kKcpInterval, 2, 1);
    // Has to follow ikcp_nodelay, which writes rx_minrto itself.
    kcp->rx_minrto = kKcpMinRto;
    kcp->fastresend = 1;
    kcp->stream = 0;
    ikcp_update(kcp, now);
    return kcp;
}

int KcpSessionSend(ikcpcb* kcp, const char* data, int len) {
    if (len > kKcpMaxMessage) {
        TamblinLog("KcpSessionSend refused,message of %d bytes exceeds %d.\n", len, kKcpMaxMessage);
        return kKcpErrMessageTooLarge;
    }
    if (len > 0 && kcp->mss > 0) {
        // Rounds up: with the default mss of 1376, 65536 bytes make 48 fragments, which fit a
        // window of 128.
        const IUINT32 fragments = (static_cast<IUINT32>(len) + kcp->mss - 1) / kcp->mss;
        if (fragments > kcp->rcv_wnd) {
            TamblinLog("KcpSessionSend refused,%u fragments exceed the receive window %u.\n", fragments, kcp->rcv_wnd);
            return kKcpErrMessageTooLarge;
        }
    }
    return ikcp_send(kcp, data, len);
}

}  // namespace tamblin
