// The KCP engine. Sequence numbers and times are 32-bit and compared by
// signed difference, so both may wrap.
#include "tamblin/ikcp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// Floor of the resend timeout that ikcp_nodelay picks in no-delay mode; otherwise it picks
// IKCP_RTO_MIN.
const IUINT32 IKCP_RTO_NDL = 30;
const IUINT32 IKCP_RTO_MIN = 100;
const IUINT32 IKCP_RTO_DEF = 200;
const IUINT32 IKCP_RTO_MAX = 60000;
// Values of the cmd byte on the wire; ikcp_input answers a segment with any other value with -3.
const IUINT32 IKCP_CMD_PUSH = 81;
const IUINT32 IKCP_CMD_ACK = 82;
const IUINT32 IKCP_CMD_WASK = 83;
const IUINT32 IKCP_CMD_WINS = 84;
// Bits of kcp->probe, collected between flushes: IKCP_ASK_SEND makes the next flush emit a WASK
// segment, IKCP_ASK_TELL a WINS segment.
const IUINT32 IKCP_ASK_SEND = 1;
const IUINT32 IKCP_ASK_TELL = 2;
const IUINT32 IKCP_WND_SND = 32;
const IUINT32 IKCP_WND_RCV = 32;
const IUINT32 IKCP_MTU_DEF = 1400;
const IUINT32 IKCP_ACK_FAST = 3;
const IUINT32 IKCP_INTERVAL = 100;
const IUINT32 IKCP_OVERHEAD = 24;
const IUINT32 IKCP_DEADLINK = 20;
const IUINT32 IKCP_THRESH_INIT = 2;
const IUINT32 IKCP_THRESH_MIN = 2;
const IUINT32 IKCP_PROBE_INIT = 7000;
const IUINT32 IKCP_PROBE_LIMIT = 120000;
// Tested before a message is cut, so one accepted message can still carry snd_queue past this
// number.
const IUINT32 IKCP_SND_QUE_MAX = 2048;
}

namespace {

// Compile-time copies for the engine's own arithmetic.
constexpr IUINT32 kOverhead = 24;
// frg travels in one byte and counts down to 0, so 255 fragments are numbered 254 to 0.
constexpr IUINT32 kMaxFragments = 255;
constexpr IUINT32 kPeerBehindLimitMs = 5000;

// Shared by all engines. While these are null, Allocate and Deallocate use malloc and free.
void* (*g_malloc)(size_t) = nullptr;
void (*g_free)(void*) = nullptr;

void* Allocate(size_t size) { return g_malloc ? g_malloc(size) : std::malloc(size); }
void Deallocate(void* p) {
    if (!p) return;
    if (g_free) {
        g_free(p);
    } else {
        std::free(p);
    }
}

// --- list helpers -----------------------------------------------------------

void ListInit(IQUEUEHEAD* head) { head->next = head->prev = head; }
bool ListEmpty(const IQUEUEHEAD* head) { return head->next == head; }

void ListInsertBetween(IQUEUEHEAD* node, IQUEUEHEAD* before, IQUEUEHEAD* after) {
    node->prev = before;
    node->next = after;
    before->next = node;
    after->prev = node;
}
// The list is circular, so the place just before the head is the tail.
void ListPushBack(IQUEUEHEAD* head, IQUEUEHEAD* node) { ListInsertBetween(node, head->prev, head); }
void ListInsertAfter(IQUEUEHEAD* pos, IQUEUEHEAD* node) { ListInsertBetween(node, pos, pos->next); }
// Leaves the node linked to itself, so a loop that unlinks must fetch the next pointer first.
void ListUnlink(IQUEUEHEAD* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node->prev = node;
}

// Valid only while node is the first member of IKCPSEG, so that both have the same address.
IKCPSEG* SegOf(IQUEUEHEAD* node) { return reinterpret_cast<IKCPSEG*>(node); }
const IKCPSEG* SegOf(const IQUEUEHEAD* node) { return reinterpret_cast<const IKCPSEG*>(node); }

// --- numbers ----------------------------------------------------------------

IINT32 Diff(IUINT32 later, IUINT32 earlier) { return static_cast<IINT32>(later - earlier); }
IUINT32 MinU(IUINT32 a, IUINT32 b) { return a < b ? a : b; }
IUINT32 MaxU(IUINT32 a, IUINT32 b) { return a > b ? a : b; }

// The Put and Get helpers return the position after the field, so calls chain. Multi-byte fields
// go least significant byte first on any host: Put32 of 0x11223344 writes 44 33 22 11.
char* Put8(char* p, IUINT8 v) {
    *p = static_cast<char>(v);
    return p + 1;
}
char* Put16(char* p, IUINT16 v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
    return p + 2;
}
char* Put32(char* p, IUINT32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return p + 4;
}
const char* Get8(const char* p, IUINT8* v) {
    *v = static_cast<IUINT8>(*p);
    return p + 1;
}
const char* Get16(const char* p, IUINT16* v) {
    // Read as unsigned: a plain char of 0x80 or more may be negative and would smear sign bits
    // over the higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    *v = static_cast<IUINT16>(u[0] | (u[1] << 8));
    return p + 2;
}
const char* Get32(const char* p, IUINT32* v) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    *v = static_cast<IUINT32>(u[0]) | (static_cast<IUINT32>(u[1]) << 8) | (static_cast<IUINT32>(u[2]) << 16) |
         (static_cast<IUINT32>(u[3]) << 24);
    return p + 4;
}

// --- segments ---------------------------------------------------------------

IKCPSEG* NewSegment(IUINT32 size) {
    // Header and payload share one block, so one call frees both, and a payload cannot grow in
    // place.
    void* mem = Allocate(sizeof(IKCPSEG) + size);
    if (!mem) return nullptr;
    auto* seg = static_cast<IKCPSEG*>(mem);
    // Clears the header alone. The payload is undefined until the caller copies into it, and len
    // stays 0 until the caller sets it.
    std::memset(seg, 0, sizeof(IKCPSEG));
    ListInit(&seg->node);
    return seg;
}

void DeleteSegment(IKCPSEG* seg) { Deallocate(seg); }

void FreeList(IQUEUEHEAD* head) {
    while (!ListEmpty(head)) {
        IQUEUEHEAD* node = head->next;
        ListUnlink(node);
        DeleteSegment(SegOf(node));
    }
}

// Writes the header without payload: 4 + 1 + 1 + 2 + 4 + 4 + 4 + 4 = 24 bytes. The field order
// must match the reads in ikcp_input.
char* EncodeSegment(char* p, const IKCPSEG* seg) {
    p = Put32(p, seg->conv);
    p = Put8(p, static_cast<IUINT8>(seg->cmd));
    p = Put8(p, static_cast<IUINT8>(seg->frg));
    p = Put16(p, static_cast<IUINT16>(seg->wnd));
    p = Put32(p, seg->ts);
    p = Put32(p, seg->sn);
    p = Put32(p, seg->una);
    p = Put32(p, seg->len);
    return p;
}

bool CanLog(const ikcpcb* kcp, int mask) { return (kcp->logmask & mask) != 0 && kcp->writelog != nullptr; }

int Output(ikcpcb* kcp, const char* data, int size) {
    // An empty stage is not an error, which lets ikcp_flush end with an unconditional Flush.
    if (size == 0 || !kcp->output) return 0;
    if (CanLog(kcp, IKCP_LOG_OUTPUT)) ikcp_log(kcp, IKCP_LOG_OUTPUT, "[RO] %ld bytes", static_cast<long>(size));
    return kcp->output(data, size, kcp, kcp->user);
}

// Segments waiting out of order in rcv_buf do not shrink the advertised window; only those in
// rcv_queue do. The comparison keeps the unsigned subtraction from wrapping if ikcp_wndsize
// lowered rcv_wnd below nrcv_que.
IUINT32 UnusedWindow(const ikcpcb* kcp) { return kcp->nrcv_que < kcp->rcv_wnd ? kcp->rcv_wnd - kcp->nrcv_que : 0; }

// Moves the in-order head of the receive buffer to the receive queue while the queue has room.
void DeliverInOrder(ikcpcb* kcp) {
    while (!ListEmpty(&kcp->rcv_buf)) {
        IKCPSEG* seg = SegOf(kcp->rcv_buf.next);
        // With rcv_nxt 5 and 5, 6, 8 buffered, 5 and 6 move, rcv_nxt becomes 7 and 8 waits for the
        // gap to fill. A segment held back by a full queue does not advance rcv_nxt, so the una
        // sent to the peer does not cover it.
        if (seg->sn != kcp->rcv_nxt || kcp->nrcv_que >= kcp->rcv_wnd) break;
        ListUnlink(&seg->node);
        --kcp->nrcv_buf;
        ListPushBack(&kcp->rcv_queue, &seg->node);
        ++kcp->nrcv_que;
        ++kcp->rcv_nxt;
    }
}

// Removes one acknowledged segment from the send buffer.
void Acknowledged(ikcpcb* kcp, IKCPSEG* seg) {
    // The minimum keeps the unsigned byte count from wrapping below zero.
    kcp->snd_size -= MinU(seg->len, kcp->snd_size);
    ListUnlink(&seg->node);
    DeleteSegment(seg);
    --kcp->nsnd_buf;
}

// The peer echoes our time stamps, but a forged one can claim any round trip:
// the smoothing runs in 64 bits so no value overflows.
void UpdateRtt(ikcpcb* kcp, IINT32 rtt) {
    int64_t srtt = kcp->rx_srtt;
    int64_t rttval = kcp->rx_rttval;
    // The first sample seeds both averages. With interval 10, a sample of 100 gives srtt 100,
    // rttval 50 and rto 100 + 200 = 300; a following 60 gives rttval (150 + 40) / 4 = 47, srtt
    // (700 + 60) / 8 = 95 and rto 95 + 188 = 283.
    if (srtt == 0) {
        srtt = rtt;
        rttval = rtt / 2;
    } else {
        int64_t delta = static_cast<int64_t>(rtt) - srtt;
        if (delta < 0) delta = -delta;
        rttval = (3 * rttval + delta) / 4;
        srtt = (7 * srtt + rtt) / 8;
        // A stored 0 means no sample yet, so a running average must not sink to it.
        if (srtt < 1) srtt = 1;
    }
    kcp->rx_srtt = static_cast<IINT32>(srtt);
    kcp->rx_rttval = static_cast<IINT32>(rttval);
    // The margin is at least one flush interval, because acknowledgements leave on a flush and not
    // on arrival.
    const int64_t spread = 4 * rttval > kcp->interval ? 4 * rttval : kcp->interval;
    int64_t rto = srtt + spread;
    if (rto < kcp->rx_minrto) rto = kcp->rx_minrto;
    if (rto > IKCP_RTO_MAX) rto = IKCP_RTO_MAX;
    kcp->rx_rto = static_cast<IINT32>(rto);
}

// Call this after segments leave snd_buf. snd_una becomes the oldest segment still unacknowledged,
// or snd_nxt when nothing is in flight.
void RefreshSndUna(ikcpcb* kcp) {
    kcp->snd_una = ListEmpty(&kcp->snd_buf) ? kcp->snd_nxt : SegOf(kcp->snd_buf.next)->sn;
}

void AckOne(ikcpcb* kcp, IUINT32 sn) {
    // Ignores numbers outside snd_una up to but excluding snd_nxt: already settled, or not sent
    // yet.
    if (Diff(sn, kcp->snd_una) < 0 || Diff(sn, kcp->snd_nxt) >= 0) return;
    for (IQUEUEHEAD* p = kcp->snd_buf.next; p != &kcp->snd_buf; p = p->next) {
        IKCPSEG* seg = SegOf(p);
        if (seg->sn == sn) {
            Acknowledged(kcp, seg);
            return;
        }
        // snd_buf is sorted by sn, so a larger number means this one was acknowledged before.
        if (Diff(sn, seg->sn) < 0) return;
    }
}

void AckUpTo(ikcpcb* kcp, IUINT32 una) {
    while (!ListEmpty(&kcp->snd_buf)) {
        IKCPSEG* seg = SegOf(kcp->snd_buf.next);
        // una itself is still missing at the peer: una 7 frees 5 and 6 and keeps 7.
        if (Diff(una, seg->sn) <= 0) break;
        Acknowledged(kcp, seg);
    }
}

// Every segment older than the highest acknowledged one was skipped once more.
void CountSkips(ikcpcb* kcp, IUINT32 sn) {
    // If the acknowledged segment was the oldest in flight, snd_una has already moved past it and
    // nothing was skipped.
    if (Diff(sn, kcp->snd_una) < 0 || Diff(sn, kcp->snd_nxt) >= 0) return;
    for (IQUEUEHEAD* p = kcp->snd_buf.next; p != &kcp->snd_buf; p = p->next) {
        IKCPSEG* seg = SegOf(p);
        if (Diff(sn, seg->sn) < 0) break;
        // With 5, 6, 7 and 8 in flight, an acknowledgement of 7 adds one to 5 and 6. ikcp_flush
        // resends a segment early once its count reaches the fast resend limit.
        if (sn != seg->sn) ++seg->fastack;
    }
}

// The peer's una is the first segment it misses. Below snd_una it names one
// acknowledged and freed here: a late datagram may, but when every segment says
// so for kPeerBehindLimitMs, a damaged acknowledgement lost that data for good.
void NotePeerUna(ikcpcb* kcp, IUINT32 una) {
    if (Diff(una, kcp->snd_una) >= 0) {
        kcp->peer_behind_since = 0;
        return;
    }
    if (kcp->peer_behind_since == 0) {
        // 0 stands for "not behind", so a clock reading of 0 is stored as 1.
        kcp->peer_behind_since = kcp->current ? kcp->current : 1;
    } else if (Diff(kcp->current, kcp->peer_behind_since) >= static_cast<IINT32>(kPeerBehindLimitMs)) {
        // This raises a flag and nothing more: the engine goes on working, and no function here
        // clears it.
        kcp->broken = 1;
    }
}

// acklist holds pairs of sn and ts, and ackcount and ackblock count pairs, not words. On a failed
// allocation the old list stays intact and this acknowledgement is not queued.
bool QueueAck(ikcpcb* kcp, IUINT32 sn, IUINT32 ts) {
    if (kcp->ackcount + 1 > kcp->ackblock) {
        // Capacity starts at 8 pairs and doubles. ikcp_flush resets the count but keeps the block
        // for reuse.
        IUINT32 block = kcp->ackblock ? kcp->ackblock : 8;
        while (block < kcp->ackcount + 1) block *= 2;
        auto* list = static_cast<IUINT32*>(Allocate(sizeof(IUINT32) * 2 * block));
        if (!list) return false;
        if (kcp->acklist) {
            std::memcpy(list, kcp->acklist, sizeof(IUINT32) * 2 * kcp->ackcount);
            Deallocate(kcp->acklist);
        }
        kcp->acklist = list;
        kcp->ackblock = block;
    }
    kcp->acklist[kcp->ackcount * 2] = sn;
    kcp->acklist[kcp->ackcount * 2 + 1] = ts;
    ++kcp->ackcount;
    return true;
}

// Runs at most once per ikcp_input call, however many segments were acknowledged. The result
// limits sending only while nocwnd is 0.
void GrowWindowAfterAck(ikcpcb* kcp) {
    if (kcp->cwnd >= kcp->rmt_wnd) return;
    IUINT32 mss = kcp->mss;
    // Below ssthresh the window grows by a whole segment on each call.
    if (kcp->cwnd < kcp->ssthresh) {
        ++kcp->cwnd;
        kcp->incr += mss;
    } else {
        if (kcp->incr < mss) kcp->incr = mss;
        // Above ssthresh, incr gathers bytes until they pay for another segment. With mss 1376 and
        // cwnd 4, incr runs 5504, 5934, 6339, 6723, 7090, and the fourth call passes 5 * 1376 =
        // 6880 and raises cwnd to 5.
        kcp->incr += (mss * mss) / kcp->incr + (mss / 16);
        if ((kcp->cwnd + 1) * mss <= kcp->incr) ++kcp->cwnd;
    }
    if (kcp->cwnd > kcp->rmt_wnd) {
        kcp->cwnd = kcp->rmt_wnd;
        kcp->incr = kcp->rmt_wnd * mss;
    }
}

// Staging of outgoing segments: flushed as one datagram whenever the next
// piece would make it exceed the MTU.
struct Stage {
    ikcpcb* kcp;
    char* ptr;
    // need must include the header. At an MTU of 1400 a full segment takes 24 + 1376 bytes, so
    // anything staged before it leaves first in a datagram of its own.
    void Reserve(IUINT32 need) {
        if (static_cast<IUINT32>(ptr - kcp->buffer) + need > kcp->mtu) Flush();
    }
    void Flush() {
        // The callback's result is not looked at: a data segment that failed to leave is sent
        // again when its timeout expires.
        Output(kcp, kcp->buffer, static_cast<int>(ptr - kcp->buffer));
        ptr = kcp->buffer;
    }
};

// With a remote window of zero no new data leaves, and the peer's notice that it reopened may get
// lost; asking at intervals keeps both sides from waiting on each other.
void UpdateProbe(ikcpcb* kcp) {
    if (kcp->rmt_wnd != 0) {
        kcp->ts_probe = 0;
        kcp->probe_wait = 0;
        return;
    }
    // The first sight of a zero window starts the timer without asking yet.
    if (kcp->probe_wait == 0) {
        kcp->probe_wait = IKCP_PROBE_INIT;
        kcp->ts_probe = kcp->current + kcp->probe_wait;
    } else if (Diff(kcp->current, kcp->ts_probe) >= 0) {
        if (kcp->probe_wait < IKCP_PROBE_INIT) kcp->probe_wait = IKCP_PROBE_INIT;
        // Waits grow by half each time: 7000, 10500, 15750 and so on up to 120000 ms.
        kcp->probe_wait += kcp->probe_wait / 2;
        if (kcp->probe_wait > IKCP_PROBE_LIMIT) kcp->probe_wait = IKCP_PROBE_LIMIT;
        kcp->ts_probe = kcp->current + kcp->probe_wait;
        kcp->probe |= IKCP_ASK_SEND;
    }
}

}  // namespace

extern "C" {

// Call this before creating an engine and leave it alone while one lives, or a block would be
// freed by a function that does not match its allocation. Null arguments restore malloc and free.
void ikcp_allocator(void* (*new_malloc)(size_t), void (*new_free)(void*)) {
    g_malloc = new_malloc;
    g_free = new_free;
}

ikcpcb* ikcp_create(IUINT32 conv, void* user) {
    auto* kcp = static_cast<ikcpcb*>(Allocate(sizeof(ikcpcb)));
    if (!kcp) return nullptr;
    // Zeroing leaves cwnd at 0 too: unless nocwnd is set, the first flush sends no data and just
    // raises cwnd to 1.
    std::memset(kcp, 0, sizeof(ikcpcb));
    kcp->conv = conv;
    kcp->user = user;
    kcp->snd_wnd = IKCP_WND_SND;
    kcp->rcv_wnd = IKCP_WND_RCV;
    // An assumption that holds until the first segment from the peer brings its real window.
    kcp->rmt_wnd = IKCP_WND_RCV;
    kcp->mtu = IKCP_MTU_DEF;
    kcp->mss = kcp->mtu - kOverhead;
    kcp->buffer = static_cast<char*>(Allocate((kcp->mtu + kOverhead) * 3));
    if (!kcp->buffer) {
        Deallocate(kcp);
        return nullptr;
    }
    ListInit(&kcp->snd_queue);
    ListInit(&kcp->rcv_queue);
    ListInit(&kcp->snd_buf);
    ListInit(&kcp->rcv_buf);
    kcp->rx_rto = static_cast<IINT32>(IKCP_RTO_DEF);
    kcp->rx_minrto = static_cast<IINT32>(IKCP_RTO_MIN);
    kcp->interval = IKCP_INTERVAL;
    kcp->ts_flush = IKCP_INTERVAL;
    kcp->ssthresh = IKCP_THRESH_INIT;
    kcp->dead_link = IKCP_DEADLINK;
    kcp->snd_size = 0;
    return kcp;
}

// Drops whatever is still queued or unacknowledged without sending it. Null is accepted.
void ikcp_release(ikcpcb* kcp) {
    if (!kcp) return;
    FreeList(&kcp->snd_buf);
    FreeList(&kcp->rcv_buf);
    FreeList(&kcp->snd_queue);
    FreeList(&kcp->rcv_queue);
    Deallocate(kcp->buffer);
    Deallocate(kcp->acklist);
    kcp->nrcv_buf = kcp->nsnd_buf = kcp->nrcv_que = kcp->nsnd_que = 0;
    kcp->ackcount = kcp->ackblock = 0;
    kcp->snd_size = 0;
    kcp->buffer = nullptr;
    kcp->acklist = nullptr;
    Deallocate(kcp);
}

void ikcp_setoutput(ikcpcb* kcp, int (*output)(const char* buf, int len, ikcpcb* kcp, void* user)) {
    kcp->output = output;
}

// Size of the next complete message, or -1 when there is none. Nothing is removed.
int ikcp_peeksize(const ikcpcb* kcp) {
    if (ListEmpty(&kcp->rcv_queue)) return -1;
    const IKCPSEG* first = SegOf(kcp->rcv_queue.next);
    if (first->frg == 0) return static_cast<int>(first->len);
    // Fragments count down, so the first one tells how many must be present. At mss 1376, 3000
    // bytes travel as 1376, 1376 and 248 with frg 2, 1, 0, and three segments have to be queued.
    if (kcp->nrcv_que < first->frg + 1) return -1;
    int length = 0;
    for (const IQUEUEHEAD* p = kcp->rcv_queue.next; p != &kcp->rcv_queue; p = p->next) {
        const IKCPSEG* seg = SegOf(p);
        length += static_cast<int>(seg->len);
        if (seg->frg == 0) break;
    }
    return length;
}

// Takes one whole message and returns its size; -1 means nothing is queued, -2 the message is
// incomplete, -3 the buffer is too small. A negative len copies up to -len bytes and leaves the
// message queued; a null buffer takes the message without copying.
int ikcp_recv(ikcpcb* kcp, char* buffer, int len) {
    if (ListEmpty(&kcp->rcv_queue)) return -1;
    const bool peek = len < 0;
    if (peek) len = -len;
    const int size = ikcp_peeksize(kcp);
    if (size < 0) return -2;
    if (size > len) return -3;

    // Remembered before segments are removed, since afterwards the queue no longer shows that it
    // was full.
    const bool windowWasFull = kcp->nrcv_que >= kcp->rcv_wnd;
    int copied = 0;
    for (IQUEUEHEAD* p = kcp->rcv_queue.next; p != &kcp->rcv_queue;) {
        IKCPSEG* seg = SegOf(p);
        p = p->next;
        if (buffer) {
            std::memcpy(buffer, seg->data, seg->len);
            buffer += seg->len;
        }
        copied += static_cast<int>(seg->len);
        // Saved because the segment may be deleted before the end of the message is tested.
        const IUINT32 frg = seg->frg;
        if (CanLog(kcp, IKCP_LOG_RECV))
            ikcp_log(kcp, IKCP_LOG_RECV, "recv sn=%lu", static_cast<unsigned long>(seg->sn));
        if (!peek) {
            ListUnlink(&seg->node);
            DeleteSegment(seg);
            --kcp->nrcv_que;
        }
        if (frg == 0) break;
    }
    // The room just made lets waiting segments move up. This precedes the window test because it
    // may fill the queue again, and then there is no opening to announce.
    DeliverInOrder(kcp);
    // The peer stopped sending because our window was full: tell it at once that it opened.
    if (kcp->nrcv_que < kcp->rcv_wnd && windowWasFull) kcp->probe |= IKCP_ASK_TELL;
    return copied;
}

// Cuts the data into segments and queues them; nothing leaves before a flush. Returns 0 on
// success, not a byte count.
int ikcp_send(ikcpcb* kcp, const char* buffer, int len) {
    if (kcp->mss == 0 || len < 0) return -1;
    if (kcp->nsnd_que >= IKCP_SND_QUE_MAX) {
        if (CanLog(kcp, IKCP_LOG_SEND)) {
            ikcp_log(kcp, IKCP_LOG_SEND, "send data: nsnd_que=%lu,snd_wnd=%lu,kcp = %p\n",
                     static_cast<unsigned long>(kcp->nsnd_que), static_cast<unsigned long>(kcp->snd_wnd),
                     static_cast<void*>(kcp));
        }
        return -1;
    }

    // Stream mode keeps no message boundaries, so new bytes first fill up the last queued segment.
    // With 1000 bytes in it, mss 1376 and 500 new bytes, 376 are merged and 124 go into a new
    // segment.
    if (kcp->stream != 0 && !ListEmpty(&kcp->snd_queue)) {
        IKCPSEG* last = SegOf(kcp->snd_queue.prev);
        if (last->len < kcp->mss) {
            const IUINT32 extend = MinU(static_cast<IUINT32>(len), kcp->mss - last->len);
            IKCPSEG* grown = NewSegment(last->len + extend);
            if (!grown) return -2;
            std::memcpy(grown->data, last->data, last->len);
            if (buffer) {
                std::memcpy(grown->data + last->len, buffer, extend);
                buffer += extend;
            }
            grown->len = last->len + extend;
            grown->frg = 0;
            // The grown segment replaces the old one in the same place, so nsnd_que does not
            // change.
            ListInsertAfter(&last->node, &grown->node);
            ListUnlink(&last->node);
            DeleteSegment(last);
            kcp->snd_size += extend;
            len -= static_cast<int>(extend);
            if (len == 0) return 0;
        }
    }

    // An empty message still makes one segment with no payload, so the peer receives a message of
    // length 0.
    IUINT32 count = len <= static_cast<int>(kcp->mss) ? 1 : (static_cast<IUINT32>(len) + kcp->mss - 1) / kcp->mss;
    // At an mss of 1376 the limit is 255 * 1376 = 350880 bytes.
    if (count > kMaxFragments) return -2;
    if (count == 0) count = 1;

    for (IUINT32 i = 0; i < count; ++i) {
        const IUINT32 size = MinU(static_cast<IUINT32>(len), kcp->mss);
        IKCPSEG* seg = NewSegment(size);
        if (!seg) return -2;
        if (buffer && len > 0) std::memcpy(seg->data, buffer, size);
        seg->len = size;
        // In message mode frg is the number of fragments still to follow. In stream mode each
        // segment counts as complete, so the receiver can take it alone.
        seg->frg = kcp->stream == 0 ? count - i - 1 : 0;
        ListPushBack(&kcp->snd_queue, &seg->node);
        ++kcp->nsnd_que;
        kcp->snd_size += size;
        if (buffer) buffer += size;
        len -= static_cast<int>(size);
    }
    return 0;
}

// Takes ownership of newseg, which may already be freed on return; the caller must not touch it
// afterwards.
void ikcp_parse_data(ikcpcb* kcp, IKCPSEG* newseg) {
    const IUINT32 sn = newseg->sn;
    // Accepts rcv_nxt up to but excluding rcv_nxt + rcv_wnd, which also bounds how many segments
    // rcv_buf can hold.
    if (Diff(sn, kcp->rcv_nxt + kcp->rcv_wnd) >= 0 || Diff(sn, kcp->rcv_nxt) < 0) {
        DeleteSegment(newseg);
        return;
    }
    // The buffer is sorted by sn; a new segment is most likely the newest.
    IQUEUEHEAD* pos = kcp->rcv_buf.prev;
    bool duplicate = false;
    for (; pos != &kcp->rcv_buf; pos = pos->prev) {
        IKCPSEG* seg = SegOf(pos);
        if (seg->sn == sn) {
            duplicate = true;
            break;
        }
        if (Diff(sn, seg->sn) > 0) break;
    }
    if (duplicate) {
        DeleteSegment(newseg);
    } else {
        // pos is the last segment older than the new one, or the list head if there is none. With
        // 5, 6, 9 buffered, 7 walks past 9, stops at 6 and goes in after it.
        ListInsertAfter(pos, &newseg->node);
        ++kcp->nrcv_buf;
    }
    DeliverInOrder(kcp);
}

// Takes one datagram, which may hold several segments. A negative result stops at the offending
// segment, and those before it have already taken effect. Replies are not sent from here:
// acknowledgements and window notices wait for the next flush.
int ikcp_input(ikcpcb* kcp, const char* data, long size) {
    if (CanLog(kcp, IKCP_LOG_INPUT)) ikcp_log(kcp, IKCP_LOG_INPUT, "[RI] %ld bytes", size);
    if (!data || size < static_cast<long>(kOverhead)) return -1;

    const IUINT32 unaBefore = kcp->snd_una;
    bool sawAck = false;
    IUINT32 maxAck = 0;

    // Fewer than 24 bytes left at the end cannot hold a header and are ignored.
    while (size >= static_cast<long>(kOverhead)) {
        IUINT32 conv = 0, ts = 0, sn = 0, una = 0, len = 0;
        IUINT16 wnd = 0;
        IUINT8 cmd = 0, frg = 0;
        data = Get32(data, &conv);
        if (conv != kcp->conv) return -1;
        data = Get8(data, &cmd);
        data = Get8(data, &frg);
        data = Get16(data, &wnd);
        data = Get32(data, &ts);
        data = Get32(data, &sn);
        data = Get32(data, &una);
        data = Get32(data, &len);
        size -= static_cast<long>(kOverhead);
        // size is not negative here, so the cast is exact. The test has to come before the payload
        // is copied or skipped.
        if (static_cast<unsigned long>(size) < len) return -2;
        if (cmd != IKCP_CMD_PUSH && cmd != IKCP_CMD_ACK && cmd != IKCP_CMD_WASK && cmd != IKCP_CMD_WINS) return -3;
        // A sound peer acknowledges nothing that was not sent, and sends no
        // message with more fragments than the receive window could ever hold.
        if (Diff(una, kcp->snd_nxt) > 0) return -4;
        if (cmd == IKCP_CMD_PUSH && frg >= kcp->rcv_wnd) return -5;
        NotePeerUna(kcp, una);

        // Window and una ride on each kind of segment, so plain data also acknowledges what this
        // side sent.
        kcp->rmt_wnd = wnd;
        AckUpTo(kcp, una);
        RefreshSndUna(kcp);

        if (cmd == IKCP_CMD_ACK) {
            // ts is our own send time echoed back; one later than current would give a negative
            // round trip and is skipped. current moves on ikcp_update alone, so samples are no
            // finer than the calls to it.
            if (Diff(kcp->current, ts) >= 0) UpdateRtt(kcp, Diff(kcp->current, ts));
            AckOne(kcp, sn);
            RefreshSndUna(kcp);
            if (!sawAck || Diff(sn, maxAck) > 0) maxAck = sn;
            sawAck = true;
            if (CanLog(kcp, IKCP_LOG_IN_ACK)) {
                ikcp_log(kcp, IKCP_LOG_IN_ACK, "input ack: sn=%lu rto=%ld", static_cast<unsigned long>(sn),
                         static_cast<long>(kcp->rx_rto));
            }
        } else if (cmd == IKCP_CMD_PUSH) {
            if (CanLog(kcp, IKCP_LOG_IN_DATA)) {
                ikcp_log(kcp, IKCP_LOG_IN_DATA, "input psh: sn=%lu ts=%lu", static_cast<unsigned long>(sn),
                         static_cast<unsigned long>(ts));
            }
            if (Diff(sn, kcp->rcv_nxt + kcp->rcv_wnd) >= 0) {
                // Beyond the window: not taken, but the peer hears where this
                // side stands (una and window) instead of silence.
                kcp->probe |= IKCP_ASK_TELL;
            } else {
                // Segments already received are acknowledged again, since the peer may be
                // resending because the earlier acknowledgement was lost.
                QueueAck(kcp, sn, ts);
                if (Diff(sn, kcp->rcv_nxt) >= 0) {
                    IKCPSEG* seg = NewSegment(len);
                    if (seg) {
                        seg->conv = conv;
                        seg->cmd = cmd;
                        seg->frg = frg;
                        seg->wnd = wnd;
                        seg->ts = ts;
                        seg->sn = sn;
                        seg->una = una;
                        seg->len = len;
                        if (len > 0) std::memcpy(seg->data, data, len);
                        ikcp_parse_data(kcp, seg);
                    }
                }
            }
        } else if (cmd == IKCP_CMD_WASK) {
            // The answer goes out as a WINS segment on the next flush.
            kcp->probe |= IKCP_ASK_TELL;
            if (CanLog(kcp, IKCP_LOG_IN_PROBE)) ikcp_log(kcp, IKCP_LOG_IN_PROBE, "input probe");
        } else if (CanLog(kcp, IKCP_LOG_IN_WINS)) {
            ikcp_log(kcp, IKCP_LOG_IN_WINS, "input wins: %lu", static_cast<unsigned long>(wnd));
        }
        data += len;
        size -= static_cast<long>(len);
    }

    // Done once after the loop with the highest number, so a datagram with many acknowledgements
    // adds one skip per older segment, not one for each acknowledgement.
    if (sawAck) CountSkips(kcp, maxAck);
    if (Diff(kcp->snd_una, unaBefore) > 0) GrowWindowAfterAck(kcp);
    return 0;
}

// Sends in a fixed order: acknowledgements, window probes, then data, packed together up to the
// MTU. It does nothing before the first ikcp_update, which sets the clock used here.
void ikcp_flush(ikcpcb* kcp) {
    if (kcp->updated == 0) return;
    const IUINT32 current = kcp->current;
    Stage stage{kcp, kcp->buffer};

    // One header reused for the segments without payload; its len stays 0.
    IKCPSEG head;
    std::memset(&head, 0, sizeof(head));
    head.conv = kcp->conv;
    head.cmd = IKCP_CMD_ACK;
    head.wnd = UnusedWindow(kcp);
    head.una = kcp->rcv_nxt;

    for (IUINT32 i = 0; i < kcp->ackcount; ++i) {
        stage.Reserve(kOverhead);
        head.sn = kcp->acklist[i * 2];
        // Echoes the peer's own time stamp, from which it measures the round trip.
        head.ts = kcp->acklist[i * 2 + 1];
        stage.ptr = EncodeSegment(stage.ptr, &head);
    }
    // An acknowledgement goes out once. If it is lost, the una of later segments covers it when
    // the data was in order, and a resend by the peer queues a new one.
    kcp->ackcount = 0;

    // Must run before the bits are tested, because it may set IKCP_ASK_SEND.
    UpdateProbe(kcp);
    head.sn = 0;
    head.ts = 0;
    if (kcp->probe & IKCP_ASK_SEND) {
        head.cmd = IKCP_CMD_WASK;
        stage.Reserve(kOverhead);
        stage.ptr = EncodeSegment(stage.ptr, &head);
    }
    if (kcp->probe & IKCP_ASK_TELL) {
        head.cmd = IKCP_CMD_WINS;
        stage.Reserve(kOverhead);
        stage.ptr = EncodeSegment(stage.ptr, &head);
    }
    kcp->probe = 0;

    IUINT32 window = MinU(kcp->snd_wnd, kcp->rmt_wnd);
    // With nocwnd set, only the two ends' windows limit sending.
    if (kcp->nocwnd == 0) window = MinU(kcp->cwnd, window);

    // With snd_una 10 and a window of 4, numbers 10 to 13 may be in flight and 14 waits. The limit
    // holds for new segments; those already in snd_buf can be resent even when the window is zero.
    while (Diff(kcp->snd_nxt, kcp->snd_una + window) < 0 && !ListEmpty(&kcp->snd_queue)) {
        IKCPSEG* seg = SegOf(kcp->snd_queue.next);
        ListUnlink(&seg->node);
        --kcp->nsnd_que;
        ListPushBack(&kcp->snd_buf, &seg->node);
        ++kcp->nsnd_buf;
        seg->conv = kcp->conv;
        seg->cmd = IKCP_CMD_PUSH;
        seg->wnd = head.wnd;
        seg->ts = current;
        // Numbers are given out here and not in ikcp_send, so snd_buf stays sorted by sn, which
        // the early exits in AckOne and CountSkips depend on.
        seg->sn = kcp->snd_nxt++;
        seg->una = kcp->rcv_nxt;
        seg->resendts = current;
        seg->rto = static_cast<IUINT32>(kcp->rx_rto);
        seg->fastack = 0;
        seg->xmit = 0;
    }

    // A fastresend of 0 turns early resending off by way of a limit that is out of reach in
    // practice.
    const IUINT32 fastLimit = kcp->fastresend > 0 ? static_cast<IUINT32>(kcp->fastresend) : 0xFFFFFFFFu;
    // Outside no-delay mode the first timeout gets an eighth more: an rx_rto of 200 waits 225 ms.
    const IUINT32 rtoExtra = kcp->nodelay == 0 ? (static_cast<IUINT32>(kcp->rx_rto) >> 3) : 0;
    bool lost = false;
    bool fastResent = false;

    for (IQUEUEHEAD* p = kcp->snd_buf.next; p != &kcp->snd_buf; p = p->next) {
        IKCPSEG* seg = SegOf(p);
        bool send = false;
        if (seg->xmit == 0) {
            send = true;
            ++seg->xmit;
            seg->rto = static_cast<IUINT32>(kcp->rx_rto);
            seg->resendts = current + seg->rto + rtoExtra;
        } else if (Diff(current, seg->resendts) >= 0) {
            send = true;
            ++seg->xmit;
            ++kcp->xmit;
            // Each timeout lengthens the wait by a step, not by doubling. With rx_rto steady at
            // 200, no-delay mode goes 200, 300, 400 and normal mode 200, 400, 600.
            seg->rto += kcp->nodelay == 0 ? static_cast<IUINT32>(kcp->rx_rto) : static_cast<IUINT32>(kcp->rx_rto) / 2;
            seg->resendts = current + seg->rto;
            lost = true;
        } else if (seg->fastack >= fastLimit) {
            send = true;
            ++seg->xmit;
            // Counting starts over, so the next early resend needs a full set of new skips. The
            // segment's rto is not lengthened, unlike after a timeout.
            seg->fastack = 0;
            seg->resendts = current + seg->rto;
            fastResent = true;
        }
        if (!send) continue;
        // Refreshed on each transmission, so the peer gets the current window and una and echoes
        // the time of this copy.
        seg->ts = current;
        seg->wnd = head.wnd;
        seg->una = kcp->rcv_nxt;
        stage.Reserve(kOverhead + seg->len);
        stage.ptr = EncodeSegment(stage.ptr, seg);
        if (seg->len > 0) {
            std::memcpy(stage.ptr, seg->data, seg->len);
            stage.ptr += seg->len;
        }
        // Marks the link dead after dead_link transmissions of one segment, 20 by default. The
        // engine keeps sending; acting on state is up to its user.
        if (seg->xmit >= kcp->dead_link) kcp->state = 0xFFFFFFFFu;
    }
    stage.Flush();

    // Skipped segments show that later ones still arrive, so the window is cut to about half: 40
    // in flight and a limit of 1 give ssthresh 20 and cwnd 21.
    if (fastResent) {
        const IUINT32 inflight = kcp->snd_nxt - kcp->snd_una;
        kcp->ssthresh = MaxU(inflight / 2, IKCP_THRESH_MIN);
        kcp->cwnd = kcp->ssthresh + fastLimit;
        kcp->incr = kcp->cwnd * kcp->mss;
    }
    // Comes after the fast resend case so that a timeout, the stronger sign of congestion, has the
    // last word and drops cwnd to 1.
    if (lost) {
        kcp->ssthresh = MaxU(kcp->cwnd / 2, IKCP_THRESH_MIN);
        kcp->cwnd = 1;
        kcp->incr = kcp->mss;
    }
    if (kcp->cwnd < 1) {
        kcp->cwnd = 1;
        kcp->incr = kcp->mss;
    }
}

// Call this regularly, or at the time ikcp_check gives: it sets the engine's clock and flushes
// when the interval has passed.
void ikcp_update(ikcpcb* kcp, IUINT32 current) {
    kcp->current = current;
    if (kcp->updated == 0) {
        kcp->updated = 1;
        kcp->ts_flush = current;
    }
    IINT32 slap = Diff(current, kcp->ts_flush);
    // A gap of 10 seconds or more is taken as a clock jump: the schedule restarts at the current
    // time and a flush follows at once.
    if (slap >= 10000 || slap < -10000) {
        kcp->ts_flush = current;
        slap = 0;
    }
    if (slap >= 0) {
        kcp->ts_flush += kcp->interval;
        // Missed intervals are not made up. With interval 10, ts_flush 100 and current 135, the
        // next time would be 110, so it becomes 145 and one flush runs.
        if (Diff(current, kcp->ts_flush) >= 0) kcp->ts_flush = current + kcp->interval;
        ikcp_flush(kcp);
    }
}

// Tells when to call ikcp_update next, without changing the engine. The answer reflects the
// present state, so ask again after ikcp_send or ikcp_input.
IUINT32 ikcp_check(const ikcpcb* kcp, IUINT32 current) {
    if (kcp->updated == 0) return current;
    IUINT32 tsFlush = kcp->ts_flush;
    if (Diff(current, tsFlush) >= 10000 || Diff(current, tsFlush) < -10000) tsFlush = current;
    if (Diff(current, tsFlush) >= 0) return current;

    IUINT32 untilFlush = static_cast<IUINT32>(Diff(tsFlush, current));
    IUINT32 untilPacket = 0x7FFFFFFF;
    for (const IQUEUEHEAD* p = kcp->snd_buf.next; p != &kcp->snd_buf; p = p->next) {
        const IINT32 d = Diff(SegOf(p)->resendts, current);
        if (d <= 0) return current;
        untilPacket = MinU(untilPacket, static_cast<IUINT32>(d));
    }
    IUINT32 wait = MinU(untilPacket, untilFlush);
    // The nearest resend or flush decides, but the wait does not exceed one interval.
    if (wait >= kcp->interval) wait = kcp->interval;
    return current + wait;
}

int ikcp_setmtu(ikcpcb* kcp, int mtu) {
    if (mtu < 50 || mtu < static_cast<int>(kOverhead)) return -1;
    // The new buffer is obtained before anything changes, so a failure with -2 leaves the engine
    // as it was.
    char* buffer = static_cast<char*>(Allocate((static_cast<size_t>(mtu) + kOverhead) * 3));
    if (!buffer) return -2;
    kcp->mtu = static_cast<IUINT32>(mtu);
    kcp->mss = kcp->mtu - kOverhead;
    Deallocate(kcp->buffer);
    kcp->buffer = buffer;
    return 0;
}

// Values outside 10 to 5000 ms are clamped without an error.
int ikcp_interval(ikcpcb* kcp, int interval) {
    if (interval > 5000) interval = 5000;
    if (interval < 10) interval = 10;
    kcp->interval = static_cast<IUINT32>(interval);
    return 0;
}

// A negative argument leaves its setting as it is. A nodelay of 0 or more also resets rx_minrto,
// so a custom floor has to be set afterwards. A nonzero nc switches the congestion window off.
int ikcp_nodelay(ikcpcb* kcp, int nodelay, int interval, int resend, int nc) {
    if (nodelay >= 0) {
        kcp->nodelay = static_cast<IUINT32>(nodelay);
        kcp->rx_minrto = static_cast<IINT32>(nodelay ? IKCP_RTO_NDL : IKCP_RTO_MIN);
    }
    if (interval >= 0) ikcp_interval(kcp, interval);
    if (resend >= 0) kcp->fastresend = resend;
    if (nc >= 0) kcp->nocwnd = nc;
    return 0;
}

int ikcp_wndsize(ikcpcb* kcp, int sndwnd, int rcvwnd) {
    if (!kcp) return -1;
    if (sndwnd > 0) kcp->snd_wnd = static_cast<IUINT32>(sndwnd);
    // The receive window does not go below 32 here; a smaller positive request is raised to that.
    // Zero or less changes nothing.
    if (rcvwnd > 0) kcp->rcv_wnd = MaxU(static_cast<IUINT32>(rcvwnd), IKCP_WND_RCV);
    return 0;
}

// Counts segments, not bytes: those in flight plus those still waiting for a number.
int ikcp_waitsnd(const ikcpcb* kcp) { return static_cast<int>(kcp->nsnd_buf + kcp->nsnd_que); }

// Reads the conversation id at the front of a datagram, so the matching engine can be found before
// ikcp_input. There is no length check: ptr must point to at least 4 bytes.
IUINT32 ikcp_getconv(const void* ptr) {
    IUINT32 conv = 0;
    Get32(static_cast<const char*>(ptr), &conv);
    return conv;
}

void ikcp_log(ikcpcb* kcp, int mask, const char* fmt, ...) {
    if (!CanLog(kcp, mask)) return;
    char line[1024];
    va_list args;
    va_start(args, fmt);
    // Longer lines are cut to 1023 characters plus the terminator.
    std::vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    kcp->writelog(line, kcp, kcp->user);
}

void ikcp_qprint(const char*, const IQUEUEHEAD*) {}

}  // extern "C"
