#pragma once
// How a session sets up and feeds its KCP engine. Both ends of a session use
// the same settings, so the local receive window equals the peer's.
#include "tamblin/ikcp.h"

namespace tamblin {

// Conversation id of every session's engine (the same on both sides).
constexpr IUINT32 kKcpConversation = 0x11223344;
constexpr int kKcpWindow = 128;        // send and receive window, segments
constexpr int kKcpMinRto = 30;         // ms
constexpr int kKcpInterval = 10;       // ms
constexpr int kKcpMaxMessage = 65536;  // the session's receive buffer
// KcpSessionSend: a message the peer could never take out of its engine.
constexpr int kKcpErrMessageTooLarge = -4;

typedef int (*KcpOutput)(const char* buf, int len, ikcpcb* kcp, void* user);

// An engine in the session's configuration: no-delay, 10 ms interval, fast
// resend after one duplicate acknowledgement, no congestion window, message
// mode, 128-segment windows, first update at `now`. Null when out of memory.
ikcpcb* CreateSessionKcp(void* user, KcpOutput output, IUINT32 now);

// ikcp_send for a session. A message larger than the peer's receive buffer
// (65,536 bytes) or cut into more fragments than the receive window holds
// would sit in the engine forever and stall every later message: it is
// refused with kKcpErrMessageTooLarge and nothing is queued. Otherwise the
// result of ikcp_send.
int KcpSessionSend(ikcpcb* kcp, const char* data, int len);

}  // namespace tamblin
