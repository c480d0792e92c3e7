#pragma once
// KCP: an automatic-repeat-request protocol over datagrams. The functions and
// the control block keep their customary names and C linkage because outside
// components look them up in libTamblin.so by name.
//
// This engine adds two things to the customary protocol: `snd_size`, the
// message bytes accepted for sending that the peer has not acknowledged yet,
// and a send-queue limit (IKCP_SND_QUE_MAX segments) beyond which ikcp_send
// refuses new messages.
//
// Segment on the wire, 24 bytes of header, every field little-endian:
//   0 conv u32 | 4 cmd u8 | 5 frg u8 | 6 wnd u16 | 8 ts u32 | 12 sn u32 |
//   16 una u32 | 20 len u32 | 24 len bytes of data
//
// The engine has no lock and no thread: its owner serialises every call.
#include <cstddef>
#include <cstdint>

typedef uint32_t IUINT32;
typedef int32_t IINT32;
typedef uint16_t IUINT16;
typedef int16_t IINT16;
typedef uint8_t IUINT8;
typedef int8_t IINT8;

// Intrusive doubly linked list head, also embedded as the first member of a segment.
struct IQUEUEHEAD {
    IQUEUEHEAD* next;
    IQUEUEHEAD* prev;
};

struct IKCPSEG {
    IQUEUEHEAD node;
    IUINT32 conv;
    IUINT32 cmd;
    IUINT32 frg;  // fragments still to come after this one (0 = last of its message)
    IUINT32 wnd;
    IUINT32 ts;
    IUINT32 sn;
    IUINT32 una;
    IUINT32 len;
    IUINT32 resendts;
    IUINT32 rto;
    IUINT32 fastack;
    IUINT32 xmit;
    char data[1];
};

struct IKCPCB {
    IUINT32 conv, mtu, mss, state;
    IUINT32 snd_una, snd_nxt, rcv_nxt;
    IUINT32 ts_recent, ts_lastack, ssthresh;
    IINT32 rx_rttval, rx_srtt, rx_rto, rx_minrto;
    IUINT32 snd_wnd, rcv_wnd, rmt_wnd, cwnd, probe;
    IUINT32 current, interval, ts_flush, xmit;
    IUINT32 nrcv_buf, nsnd_buf;
    IUINT32 nrcv_que, nsnd_que;
    IUINT32 nodelay, updated;
    IUINT32 ts_probe, probe_wait;
    IUINT32 dead_link, incr;
    IUINT32 snd_size;  // unacknowledged message bytes (queued or in flight)
    // Since when every segment of the peer says it still misses data that was
    // acknowledged here and freed (0: it does not), and whether that lasted:
    // a damaged acknowledgement lost the data and the link cannot go on.
    IUINT32 peer_behind_since, broken;
    IQUEUEHEAD snd_queue;
    IQUEUEHEAD rcv_queue;
    IQUEUEHEAD snd_buf;
    IQUEUEHEAD rcv_buf;
    IUINT32* acklist;  // pairs (sn, ts) still to acknowledge
    IUINT32 ackcount;
    IUINT32 ackblock;
    void* user;
    char* buffer;  // output staging, (mtu + 24) * 3 bytes
    int fastresend;
    int nocwnd, stream;
    int logmask;
    int (*output)(const char* buf, int len, IKCPCB* kcp, void* user);
    void (*writelog)(const char* log, IKCPCB* kcp, void* user);
};

typedef IKCPCB ikcpcb;

#define IKCP_LOG_OUTPUT 1
#define IKCP_LOG_INPUT 2
#define IKCP_LOG_SEND 4
#define IKCP_LOG_RECV 8
#define IKCP_LOG_IN_DATA 16
#define IKCP_LOG_IN_ACK 32
#define IKCP_LOG_IN_PROBE 64
#define IKCP_LOG_IN_WINS 128
#define IKCP_LOG_OUT_DATA 256
#define IKCP_LOG_OUT_ACK 512
#define IKCP_LOG_OUT_PROBE 1024
#define IKCP_LOG_OUT_WINS 2048

extern "C" {

extern const IUINT32 IKCP_RTO_NDL;   // minimum retransmission timeout in no-delay mode, ms
extern const IUINT32 IKCP_RTO_MIN;   // minimum retransmission timeout, ms
extern const IUINT32 IKCP_RTO_DEF;   // initial retransmission timeout, ms
extern const IUINT32 IKCP_RTO_MAX;   // largest retransmission timeout, ms
extern const IUINT32 IKCP_CMD_PUSH;  // data
extern const IUINT32 IKCP_CMD_ACK;   // acknowledgement
extern const IUINT32 IKCP_CMD_WASK;  // window probe: asks the peer for its window
extern const IUINT32 IKCP_CMD_WINS;  // window size: answers a probe
extern const IUINT32 IKCP_ASK_SEND;  // probe flag: send a WASK
extern const IUINT32 IKCP_ASK_TELL;  // probe flag: send a WINS
extern const IUINT32 IKCP_WND_SND;   // default send window, segments
extern const IUINT32 IKCP_WND_RCV;   // default (and smallest) receive window, segments
extern const IUINT32 IKCP_MTU_DEF;   // default datagram size, bytes
extern const IUINT32 IKCP_ACK_FAST;
extern const IUINT32 IKCP_INTERVAL;  // default flush interval, ms
extern const IUINT32 IKCP_OVERHEAD;  // segment header, bytes
extern const IUINT32 IKCP_DEADLINK;  // transmissions of one segment after which the link is dead
extern const IUINT32 IKCP_THRESH_INIT;
extern const IUINT32 IKCP_THRESH_MIN;
extern const IUINT32 IKCP_PROBE_INIT;   // first window-probe wait, ms
extern const IUINT32 IKCP_PROBE_LIMIT;  // longest window-probe wait, ms
extern const IUINT32 IKCP_SND_QUE_MAX;  // segments the send queue may hold before ikcp_send refuses

// A new engine for conversation `conv`; `user` is handed to the output and
// log functions. Null when memory runs out.
ikcpcb* ikcp_create(IUINT32 conv, void* user);
// Frees the engine and every segment it holds.
void ikcp_release(ikcpcb* kcp);
void ikcp_setoutput(ikcpcb* kcp, int (*output)(const char* buf, int len, ikcpcb* kcp, void* user));

// Takes one whole message: its length, -1 when none is complete, -2 when the
// queue is inconsistent, -3 when `len` is too small (nothing is taken then).
// A negative `len` peeks without taking.
int ikcp_recv(ikcpcb* kcp, char* buffer, int len);
// Queues one message (or, in stream mode, bytes): 0; -1 for a negative
// length or a full send queue; -2 above 255 fragments.
int ikcp_send(ikcpcb* kcp, const char* buffer, int len);
// Advances the clock (ms) and flushes when the interval is due.
void ikcp_update(ikcpcb* kcp, IUINT32 current);
// When ikcp_update should next be called.
IUINT32 ikcp_check(const ikcpcb* kcp, IUINT32 current);
// Feeds one received datagram: 0; -1 short or another conversation; -2 a
// length beyond the datagram; -3 an unknown command. Segments before the bad
// one have been taken.
int ikcp_input(ikcpcb* kcp, const char* data, long size);
void ikcp_flush(ikcpcb* kcp);
// Length of the next complete message, -1 when none.
int ikcp_peeksize(const ikcpcb* kcp);
int ikcp_setmtu(ikcpcb* kcp, int mtu);
int ikcp_interval(ikcpcb* kcp, int interval);
int ikcp_nodelay(ikcpcb* kcp, int nodelay, int interval, int resend, int nc);
int ikcp_wndsize(ikcpcb* kcp, int sndwnd, int rcvwnd);
// Segments queued or in flight.
int ikcp_waitsnd(const ikcpcb* kcp);
// The conversation id of a datagram (at least 4 bytes).
IUINT32 ikcp_getconv(const void* ptr);
void ikcp_allocator(void* (*new_malloc)(size_t), void (*new_free)(void*));
void ikcp_log(ikcpcb* kcp, int mask, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Files a received data segment into the receive buffer (takes ownership).
void ikcp_parse_data(ikcpcb* kcp, IKCPSEG* newseg);
// Kept for callers that print queues; does nothing.
void ikcp_qprint(const char* name, const IQUEUEHEAD* head);

}  // extern "C"
