// The TCP data path of CWSession: sending, the acknowledgement buffer of a
// reliable session, data acknowledgements, resending, and received packets
// turned into data events with the read flow control that protects the queue.
#include <cstring>

#include "log/TamblinLog.h"
#include "protocol/SessionProtocol.h"
#include "session/CWSession.h"
#include "session/SessionServices.h"
#include "wbaselib/WTime.h"

using tamblin::TamblinLog;
using WBASELIB::WAutoLock;

namespace {

// Carries session messages over TCP in both directions and holds back whichever side runs too far
// ahead. Send refuses work while too much is unacknowledged, then InternalSend numbers a reliable
// packet, writes it if it may, and keeps it in m_lsAckBuffer until OnDataAck releases it. Packets
// not yet written sit at the tail of that buffer, counted by m_lSendFailed, and ResendFailedPacket
// writes them in order. Incoming packets pass from OnTcpPacket to ProcessTcpDataPacket and
// QueueDataEvent, which fills the event queue or the backlog and then pauses or restores reading.
// m_BufferLock, m_AckLock and m_BacklogLock each guard one of these stores.
RV_UINT32 Now() { return WBASELIB::GetTickCount(); }

// Tied to the 50000 in OnDataAck. A send is still accepted with 49999 packets held, which makes
// 50000, and the newest then lies 49999 past the oldest, just inside the range not taken for a
// repeat. Change both together.
constexpr RV_UINT32 kMaxUnackedPackets = 49999;  // more than this blocks while under the byte limit
constexpr RV_UINT32 kMaxPacketsOverLimit = 6;    // more than this blocks once over the byte limit
constexpr RV_UINT32 kAckEveryPackets = 2;        // more than this many unacknowledged: acknowledge now
constexpr RV_UINT32 kAckDelayMs = 2000;
constexpr RV_UINT32 kBlockLogIntervalMs = 60000;

// Length of the data packet that would carry dwDataLen message bytes.
RV_UINT32 DataPacketLength(RV_UINT32 header, ISessionSecurity* security, RV_UINT32 dwDataLen) {
    // Security type 2 costs one extra byte and rounds the data up to a multiple of 16: 17 bytes
    // give (17 + 15) / 16 * 16 = 32, so the packet is header + 33, while 16 bytes stay 16 and give
    // header + 17.
    if (security && security->GetSecurityType() == 2) return header + 1 + (dwDataLen + 15) / 16 * 16;
    return header + dwDataLen;
}

}  // namespace

// --- sending --------------------------------------------------------------------

BOOL CWSession::IsSendBlocked() {
    // Send and CheckBufferBlock call this with m_BufferLock already held, so the lock has to allow
    // the same thread to enter it again.
    WAutoLock guard(&m_BufferLock);
    const RV_UINT32 count = static_cast<RV_UINT32>(m_lsAckBuffer.size());
    // Exactly at the byte limit the generous packet count still applies. Past it, up to six held
    // packets still let another send through and seven block, so a few large messages cannot stop
    // a session by their size alone.
    if (m_lAckBufferSize <= m_lAckBufferMaxSize) return count > kMaxUnackedPackets;
    return count > kMaxPacketsOverLimit;
}

HRESULT CWSession::Send(const BYTE* pbData, RV_UINT32 dwDataLen) {
    if (m_bAppLayerClosed) return E_FAIL;
    const SessionState state = m_state;
    // Disconnected and reconnecting sessions still take messages. On a reliable TCP session
    // InternalSend keeps them unwritten in the acknowledgement buffer for ResendFailedPacket.
    if (state != SESSION_CREATED && state != SESSION_DISCONNECT && state != SESSION_RECONNECTING) return E_FAIL;
    if (!pbData && dwDataLen > 0) return E_POINTER;
    // Sessions that are not reliable skip the acknowledgement buffer, so its blocked flag is
    // cleared and the limits in IsSendBlocked do not apply to them.
    if (m_bSessionType != SESSIONTYPE_RELIABLE) {
        m_bAckBufferBlocked = FALSE;
        if (HasKcp()) return KcpSendMessage(pbData, dwDataLen);
        return InternalSend(pbData, dwDataLen);
    }
    if (HasKcp()) return KcpReliableSend(pbData, dwDataLen);
    {
        // The test and the flag together, so an acknowledgement that drains
        // the buffer meanwhile still sees the flag and posts WRITABLE.
        WAutoLock guard(&m_BufferLock);
        if (IsSendBlocked()) {
            ++m_dwBlockCount;
            m_bAckBufferBlocked = TRUE;
            const RV_UINT32 now = Now();
            // Unsigned subtraction keeps the interval right when the tick count wraps: from
            // 0xFFFFFF00 to 0x00000100 it gives 512 ms. Between log lines m_dwBlockCount collects
            // the refusals, and it restarts at zero after each line.
            if (now - m_dwLastBlockTime > kBlockLogIntervalMs) {
                TamblinLog("AckBuffer blocked %d times,sessionid = %d,ack buffer len = %d,count = %d.\n",
                           static_cast<int>(m_dwBlockCount), m_uSessionID, m_lAckBufferSize,
                           static_cast<int>(m_lsAckBuffer.size()));
                m_dwBlockCount = 0;
                m_dwLastBlockTime = now;
            }
            // The message has not been taken: the caller keeps it and has to send it again,
            // normally after SESSION_EVENT_WRITABLE.
            return E_PENDING;
        }
        m_bAckBufferBlocked = FALSE;
    }
    return InternalSend(pbData, dwDataLen);
}

HRESULT CWSession::InternalSend(const BYTE* pbData, RV_UINT32 dwDataLen) {
    CMsgWriter* writer = Writer();
    if (!writer) return E_FAIL;
    static const BYTE kEmpty[1] = {0};
    // Send lets a null pointer through only with length zero; the writer then still gets a valid
    // address.
    if (!pbData) pbData = kEmpty;
    const BOOL reliable = m_bSessionType == SESSIONTYPE_RELIABLE;
    const RV_UINT32 header = reliable ? tamblin::kDataReliableHeaderSize : tamblin::kDataHeaderSize;
    ISessionSecurity* security = m_pSecurity;
    // Refused before a buffer is made: the size field is 16 bits.
    if (DataPacketLength(header, security, dwDataLen) > tamblin::kMaxPacketSize) {
        TamblinLog("Max data packet,datalen = %d,session = %d.\n", static_cast<int>(dwDataLen), m_uSessionID);
        return E_INVALIDARG;
    }

    // Nothing is kept for resending on this branch and m_wSendSeqnum does not move. It also
    // carries the output of the KCP engine, which KcpSend passes in here and which does its own
    // retransmission.
    if (!(reliable && m_bTcp)) {
        IWBuffer* packet = writer->MakeSessionData(m_uDstSessionID, m_bProtocolVersion, m_wSendSeqnum, security,
                                                   m_bSessionType, pbData, dwDataLen);
        if (!packet) {
            TamblinLog("Send data failed,out of memory,sessionid = %d,datalen = %d.\n", m_uSessionID,
                       static_cast<int>(dwDataLen));
            return E_OUTOFMEMORY;
        }
        const HRESULT hr = writer->WriteData(packet, m_sock, m_bTcp, m_dwRemoteIP, m_wRemotePort);
        // Remembered so that OnTcpSendComplete can post WRITABLE. E_PENDING is itself a failure
        // code, so the test below returns it to the caller and the message is left out of the send
        // counters.
        m_bSocketPending = hr == E_PENDING;
        packet->Release();
        if (hr == E_PENDING && !m_bTcp) AdjustUdpSendBuffer();
        if (FAILED(hr)) return hr;
    } else {
        // Called before m_BufferLock is taken, so m_AckLock is not nested inside it, and an
        // acknowledgement that is due goes out ahead of the new data.
        CheckUnAckPacket();
        // Numbering, the write-or-keep decision and the append happen under
        // one lock: a packet is either written in order or left for the
        // resend path, and never both or neither.
        WAutoLock guard(&m_BufferLock);
        IWBuffer* packet = writer->MakeSessionData(m_uDstSessionID, m_bProtocolVersion, m_wSendSeqnum, security,
                                                   m_bSessionType, pbData, dwDataLen);
        if (!packet) {
            TamblinLog("Send data failed,out of memory,sessionid = %d,datalen = %d.\n", m_uSessionID,
                       static_cast<int>(dwDataLen));
            return E_OUTOFMEMORY;
        }
        // OnDataAck reads the sequence number back from here instead of parsing the packet.
        packet->SetUserData(m_wSendSeqnum);
        BOOL written = FALSE;
        // A direct write is allowed only while no older packet waits unwritten; otherwise this one
        // would overtake it on the wire and reach the peer out of sequence.
        if (m_lSendFailed == 0 && m_state == SESSION_CREATED && m_sock != 0) {
            written = SUCCEEDED(writer->WriteData(packet, m_sock, TRUE, m_dwRemoteIP, m_wRemotePort));
        }
        // Keeps the rule that the last m_lSendFailed entries of the buffer are exactly the
        // unwritten ones. A failed write is not reported: the caller gets S_OK because the packet
        // is kept and written later.
        if (!written) ++m_lSendFailed;
        m_lsAckBuffer.push_back(packet);  // the writer's reference moves into the buffer
        // Counts the whole packet, header included; OnDataAck subtracts the same GetDataLen, so
        // the sum returns to zero when the buffer empties.
        m_lAckBufferSize += static_cast<RV_INT32>(packet->GetDataLen());
        ++m_wSendSeqnum;
    }
    // For a reliable TCP session this counts accepted messages, written or not, and a later resend
    // adds nothing. The byte total holds message bytes only, whereas the receive total in
    // OnTcpPacket includes headers.
    m_dwSendPacketCount += 1;
    m_dwSendTotalBytes += dwDataLen;
    m_dwLastSendTime = Now();
    return S_OK;
}

// Sends one cumulative acknowledgement for everything received so far. It has no timer of its own:
// it runs when a reliable packet arrives, before a reliable send and before a resend.
void CWSession::CheckUnAckPacket() {
    CMsgWriter* writer = Writer();
    if (!writer) return;
    WAutoLock guard(&m_AckLock);
    if (m_lUnAckPackets <= 0) return;
    const RV_UINT32 now = Now();
    // With one or two packets waiting, the acknowledgement is put off until 2000 ms after the last
    // one that was sent; a third packet triggers it at once.
    if (m_lUnAckPackets <= static_cast<RV_INT32>(kAckEveryPackets) && now - m_dwLastAckTime < kAckDelayMs) return;
    const RV_UINT32 sock = m_sock;
    if (sock == 0 || !m_bTcp) return;
    const HRESULT hr = writer->WriteSessionDataAck(m_uDstSessionID, m_bProtocolVersion, m_wLastRecvSeqnum, sock, TRUE,
                                                   m_dwRemoteIP, m_wRemotePort);
    // After a failed write the count and time stay as they were, so the next call tries again.
    if (SUCCEEDED(hr)) {
        m_dwLastAckTime = now;
        m_lUnAckPackets = 0;
    }
}

// Releases every buffered packet up to and including A. All the arithmetic is on 16-bit distances,
// so it holds across the wrap from 65535 to 0, provided the buffered numbers are consecutive.
void CWSession::OnDataAck(RV_UINT16 A) {
    {
        WAutoLock guard(&m_BufferLock);
        if (!m_lsAckBuffer.empty()) {
            const RV_UINT16 s0 = static_cast<RV_UINT16>(m_lsAckBuffer.front()->GetUserData());
            const RV_INT32 n = static_cast<RV_INT32>(m_lsAckBuffer.size());
            // One past the newest buffered number, while f is the first number not yet written.
            // With s0 = 65534, four packets and one unwritten, e is 2 and f is 1.
            const RV_UINT16 e = static_cast<RV_UINT16>(s0 + n);
            const RV_UINT16 f = static_cast<RV_UINT16>(e - m_lSendFailed);
            if (m_lSendFailed > n) {
                TamblinLog("Program exception:  session : %d AckBuffserSize : %d, SendFailed : %d.\n", m_uSessionID, n,
                           m_lSendFailed);
            } else {
                const RV_UINT16 d = static_cast<RV_UINT16>(A - s0);
                // These tests only write log lines; the loop below decides what is released. A
                // repeat of s0 - 1 gives d = 65535 and lands here, while a distance at or past f -
                // s0 names a packet that has not been written.
                if (d >= 50000) {
                    TamblinLog(
                        "session : %d receive repeat ack seq num : %d, start seq num : %d,  AckBuffserSize : %d, "
                        "\t\t\t\tSendFailed : %d.\n",
                        m_uSessionID, A, s0, n, m_lSendFailed);
                } else if (d >= static_cast<RV_UINT16>(f - s0)) {
                    TamblinLog(
                        "session : %d Invalid ack seq num : %d, start seq num : %d,  AckBuffserSize : %d, SendFailed "
                        ": \t\t\t\t\t%d.\n",
                        m_uSessionID, A, s0, n, m_lSendFailed);
                }
            }
            while (!m_lsAckBuffer.empty()) {
                IWBuffer* oldest = m_lsAckBuffer.front();
                const RV_UINT16 s = static_cast<RV_UINT16>(oldest->GetUserData());
                // Stops once A lies outside the range from s to e - 1. With numbers 65534, 65535,
                // 0, 1 and A = 0, the distances 2, 1 and 0 release three packets; for 1 the
                // distance is 65535, so it stays.
                if (static_cast<RV_UINT16>(A - s) >= static_cast<RV_UINT16>(e - s)) break;
                m_lAckBufferSize -= static_cast<RV_INT32>(oldest->GetDataLen());
                m_lsAckBuffer.pop_front();
                oldest->Release();
            }
            // Packets released although never written: the unwritten ones are the newest.
            if (m_lSendFailed > static_cast<RV_INT32>(m_lsAckBuffer.size())) {
                // ResendFailedPacket indexes the buffer with its size minus this count, which must
                // not go below zero. With five packets held, two unwritten and four acknowledged,
                // the count drops from 2 to 1.
                m_lSendFailed = static_cast<RV_INT32>(m_lsAckBuffer.size());
            }
        }
    }
    CheckBufferBlock();
    // After the application has closed the session, the connection stays up only until the peer
    // has acknowledged all buffered data; this is where that wait ends.
    if (m_bAppLayerClosed && GetAckBufferSize() == 0 && m_state != SESSION_CLOSED) {
        TamblinLog("Session recv last data ack packet, so close connection, sessionid = %d.\n", m_uSessionID);
        ForceClose();
        m_bLingerEnded = TRUE;
    }
}

void CWSession::ResendFailedPacket() {
    CMsgWriter* writer = Writer();
    if (!writer) return;
    {
        WAutoLock guard(&m_BufferLock);
        if (m_lSendFailed <= 0) return;
    }
    // Done between the two lock scopes so that m_BufferLock is not held while m_AckLock is taken.
    // The count may change meanwhile, which is why it is checked again below.
    CheckUnAckPacket();
    WAutoLock guard(&m_BufferLock);
    const RV_INT32 count = static_cast<RV_INT32>(m_lsAckBuffer.size());
    if (m_lSendFailed > count) {
        TamblinLog("Program exception,sendfailed value too big,sendfailed = %d,ackbuffersize = %d.\n", m_lSendFailed,
                   count);
        m_lSendFailed = count;
    }
    const RV_UINT32 sock = m_sock;
    if (sock == 0 || m_state != SESSION_CREATED) return;
    while (m_lSendFailed > 0) {
        // The lock keeps count fixed, so the index advances as m_lSendFailed falls: with five held
        // and two unwritten it takes entries 3 and 4. A written packet stays in the buffer until
        // it is acknowledged.
        IWBuffer* packet = m_lsAckBuffer[static_cast<size_t>(count - m_lSendFailed)];
        // Stopping at the first failure keeps the order; the remaining packets stay counted, and
        // OnTcpSendComplete starts the loop again.
        if (FAILED(writer->WriteData(packet, sock, TRUE, m_dwRemoteIP, m_wRemotePort))) break;
        m_dwLastSendTime = Now();
        --m_lSendFailed;
    }
}

void CWSession::CheckBufferBlock() {
    WAutoLock guard(&m_BufferLock);
    if (!m_bAckBufferBlocked || IsSendBlocked()) return;
    m_bAckBufferBlocked = FALSE;
    if (m_bAppLayerClosed) return;
    // If the event could not be posted the flag goes back up, so the next acknowledgement tries
    // again and a waiting sender is not forgotten.
    if (!Notify(SESSION_EVENT_WRITABLE)) m_bAckBufferBlocked = TRUE;
}

// The list, its byte size and the unwritten count must be reset together, since the other methods
// derive positions and limits from them. m_wSendSeqnum is left alone, so numbering continues.
void CWSession::ClearAckBuffer() {
    WAutoLock guard(&m_BufferLock);
    for (IWBuffer* p : m_lsAckBuffer) p->Release();
    m_lsAckBuffer.clear();
    m_lAckBufferSize = 0;
    m_lSendFailed = 0;
}

RV_INT32 CWSession::GetAckBufferCount() {
    WAutoLock guard(&m_BufferLock);
    return static_cast<RV_INT32>(m_lsAckBuffer.size());
}

RV_INT32 CWSession::GetAckBufferSize() {
    WAutoLock guard(&m_BufferLock);
    return m_lAckBufferSize;
}

RV_INT32 CWSession::GetSendFailedCount() {
    WAutoLock guard(&m_BufferLock);
    return m_lSendFailed;
}

void CWSession::OnTcpSendComplete() {
    if (GetSendFailedCount() > 0) ResendFailedPacket();
    // The flag is not cleared here; the next write on the direct branch of InternalSend sets it
    // afresh from its own result.
    if (m_bSocketPending && !m_bAppLayerClosed) Notify(SESSION_EVENT_WRITABLE);
}

// --- receiving ------------------------------------------------------------------

void CWSession::OnTcpRecvComplete(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) {
    // No path below changes this, so the event remains the caller's to free and must not be kept
    // after the return.
    if (bpFreeEvent) *bpFreeEvent = TRUE;
    if (!pEvent) return;
    if (m_state == SESSION_CLOSED) {
        TamblinLog("OnTcpRecvComplete failed,session is closed,sessionid = %d,sock = %d.\n", m_uSessionID,
                   static_cast<int>(sock));
        return;
    }
    if (sock != m_sock || !m_bTcp) {
        const RV_UINT8 type = pEvent->pData && pEvent->nDataLen >= static_cast<RV_INT32>(tamblin::kHeaderSize)
                                  ? tamblin::PacketType(pEvent->pData)
                                  : 0xFF;
        if (type == tamblin::SESSION_PACKET_REREQ) {
            OnReconnnectReq(sock, pEvent, TRUE);
            return;
        }
        // A reconnected peer's resend opens with an acknowledgement of what
        // it has received, often in the same read as the data behind it:
        // dropping that read would lose the data.
        // A read shorter than a header on the connection whose reconnect
        // request was accepted is the start of that stream too.
        if (m_bAccept && m_state == SESSION_DISCONNECT &&
            (type == tamblin::SESSION_PACKET_DATA || type == tamblin::SESSION_PACKET_HEARTBEAT ||
             type == tamblin::SESSION_PACKET_DATAACK || (sock != 0 && sock == m_dwRereqSock))) {
            OnPeerReconnected(sock, pEvent, TRUE);
        }
        // Tested again because OnPeerReconnected may have moved the session to this socket. If it
        // did, the same bytes go on to the packet reader below.
        if (sock != m_sock || !m_bTcp) {
            TamblinLog("OnTcpRecvComplete failed,invalid sock,sessionid = %d,sock = %d,tcp = %d,param sock = %d.\n",
                       m_uSessionID, static_cast<int>(m_sock.load()), static_cast<int>(m_bTcp.load()),
                       static_cast<int>(sock));
            return;
        }
    }
    {
        // GetSessionInfo reads the local address under this lock.
        WAutoLock guard(&m_StateLock);
        m_dwLocalIP = pEvent->dwLocalIP;
        m_wLocalPort = pEvent->wLocalPort;
    }
    // Once the reader rejects the stream, the start of the next packet can no longer be found, so
    // the connection is given up.
    if (!m_TcpPacketReader.Process(pEvent, m_uSessionID)) {
        TamblinLog("Process tcp packet failed,sessionid = %d,sock = %d.\n", m_uSessionID, static_cast<int>(sock));
        OnDisconnect();
    }
}

// Runs bytes already in hand through the same reader as a network read, by wrapping them in a
// temporary event. Neither the session state nor the socket is checked here, so the caller has to
// know that sock is the session's current one.
void CWSession::ProcessSurplus(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwLocalIP,
                               RV_UINT16 wLocalPort) {
    // The reader copies what it keeps, so the bytes may live on the stack.
    WNET_EVENT ev{};
    ev.nEventType = WNET_TCP_DATA;
    ev.sock = sock;
    ev.pData = const_cast<BYTE*>(pData);
    ev.nDataLen = static_cast<RV_INT32>(dwLen);
    ev.dwDestIP = m_dwRemoteIP;
    ev.wDestPort = m_wRemotePort;
    ev.dwLocalIP = dwLocalIP;
    ev.wLocalPort = wLocalPort;
    ev.dwUserData = m_uSessionID;
    if (!m_TcpPacketReader.Process(&ev, m_uSessionID)) {
        TamblinLog("Process tcp packet failed,sessionid = %d,sock = %d.\n", m_uSessionID, static_cast<int>(sock));
        // Broken from its first bytes: the receive timeout ends it; the
        // connector's thread must not join itself through OnDisconnect.
        CloseSessionSocket();
    }
}

BOOL CWSession::OnTcpPacket(RV_UINT16 /*wDstSessionID*/, WNET_EVENT* /*pEvent*/, IWBuffer* pPacket,
                            RV_UINT32 /*dwOwner*/) {
    if (!pPacket) return FALSE;
    const BYTE* p = pPacket->GetBuffer();
    const RV_UINT32 len = pPacket->GetDataLen();
    if (len < tamblin::kHeaderSize) return FALSE;
    const RV_UINT16 size = tamblin::ReadU16(p + tamblin::kOffSize);
    if (size != len) {
        TamblinLog(
            "Process tcp packet failed,invalid packet size,sessionid = %d,sock = %d,packet size = %d,datalen = %d.\n",
            m_uSessionID, static_cast<int>(m_sock.load()), size, static_cast<int>(len));
        return FALSE;
    }
    // Set before the type is looked at, so every packet of valid size, even one of unknown type,
    // counts as a sign of life.
    m_dwLastRecvTime = Now();
    switch (tamblin::PacketType(p)) {
        case tamblin::SESSION_PACKET_DATA: ProcessTcpDataPacket(pPacket); break;
        case tamblin::SESSION_PACKET_BYE:
            TamblinLog("Receive Session Bye,sessionid = %d,dstsessionid = %d.\n", m_uSessionID, m_uDstSessionID);
            OnSessionClosed();
            break;
        case tamblin::SESSION_PACKET_DATAACK:
            // An acknowledgement of another size or kind is ignored, but still counted as received
            // and not treated as an error.
            if (size == tamblin::kDataAckSize &&
                tamblin::LowNibble(p[tamblin::kOffDataAckFlags]) == tamblin::kDataAckCumulative) {
                const RV_UINT16 seq = tamblin::ReadU16(p + tamblin::kOffDataAckSeqnum);
                m_wPeerLastRecvSeqnum = seq;
                OnDataAck(seq);
            }
            break;
        case tamblin::SESSION_PACKET_HEARTBEAT: OnSessionHeartbeat(); break;
        case tamblin::SESSION_PACKET_HEARTBEATACK: OnSessionHeartbeatAck(); break;
        default: break;
    }
    m_dwRecvPacketCount += 1;
    m_dwRecvTotalBytes += len;
    return TRUE;
}

void CWSession::ProcessTcpDataPacket(IWBuffer* pPacket) {
    const RV_UINT32 sock = m_sock;
    if (m_state != SESSION_CREATED || !pPacket) {
        TamblinLog("Process tcp data packet failed,session isn't created,sessionid = %d,sock = %d.\n", m_uSessionID,
                   static_cast<int>(sock));
        return;
    }
    const BOOL reliable = m_bSessionType == SESSIONTYPE_RELIABLE;
    const RV_UINT32 header = reliable ? tamblin::kDataReliableHeaderSize : tamblin::kDataHeaderSize;
    BYTE* p = pPacket->GetBuffer();
    const RV_UINT32 len = pPacket->GetDataLen();
    if (len < header) {
        TamblinLog("Process tcp data packet failed,packet too short,sessionid = %d,sock = %d,datalen = %d.\n",
                   m_uSessionID, static_cast<int>(sock), static_cast<int>(len));
        return;
    }
    const BOOL closing = m_bAppLayerClosed;
    // A closing reliable session goes on to number and acknowledge the packet, so the peer can
    // empty its own buffer; only the delivery to the application is skipped.
    if (closing && !reliable) return;
    SESSION_EVENT2* record = nullptr;
    if (!closing) {
        // Obtained before m_wLastRecvSeqnum moves, so a packet that finds no record is not marked
        // as received here.
        record = NewEvent(SESSION_EVENT_DATA);
        if (!record) {
            TamblinLog("Process tcp data packet failed,alloca event failed,sessionid = %d,sock = %d.\n", m_uSessionID,
                       static_cast<int>(sock));
            return;
        }
    }
    if (reliable) {
        const RV_UINT16 seq = tamblin::ReadU16(p + tamblin::kOffDataSeqnum);
        const RV_UINT16 last = m_wLastRecvSeqnum;
        // A gap is logged and the packet accepted all the same. The first packet may carry any
        // number, and the cast makes 0 follow 65535, where plain int arithmetic would expect
        // 65536.
        if (m_bRecvedAnyReliable && seq != static_cast<RV_UINT16>(last + 1)) {
            TamblinLog("Lost packet,sessionid = %d,last recvseqnum = %d,current seqnum = %d.\n", m_uSessionID, last,
                       seq);
        }
        m_bRecvedAnyReliable = TRUE;
        // Stored before the count is raised, so whoever sees the new count in CheckUnAckPacket
        // acknowledges at least this number.
        m_wLastRecvSeqnum = seq;
        {
            WAutoLock guard(&m_AckLock);
            ++m_lUnAckPackets;
        }
        CheckUnAckPacket();
        if (closing) return;
    }
    record->sock = sock;
    record->bTcp = TRUE;
    if (m_pSecurity && m_bSecurityType != 0) {
        WBASELIB::ComRef<IWBuffer> plain = DecryptPayload(p + header, len - header, len, sock, TRUE);
        if (!plain) {
            FreeEventRecord(record);
            return;
        }
        record->pbData = plain->GetBuffer();
        record->dwDataLen = plain->GetDataLen();
        // Detach hands the reference to the record and leaves plain empty, so the pointer and
        // length have to be read first.
        record->pWBuffer = plain.Detach();
    } else {
        // The record outlives this call and points into the packet itself without a copy, so it
        // needs its own reference.
        pPacket->AddRef();
        record->pWBuffer = pPacket;
        record->pbData = p + header;
        record->dwDataLen = len - header;
    }
    // The record is given away here and may already be freed or consumed on return; nothing below
    // may touch it.
    QueueDataEvent(record);
    if (!m_bRecvedFirstDataPacket) {
        TamblinLog("Received first data packet,sessionid = %d,sock = %d.\n", m_uSessionID, static_cast<int>(sock));
        m_bRecvedFirstDataPacket = TRUE;
    }
}

WBASELIB::ComRef<IWBuffer> CWSession::DecryptPayload(const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwPacketLen,
                                                     RV_UINT32 sock, BOOL bTcp) {
    WBASELIB::ComRef<IWBuffer> plain;
    IMemoryAllocator* allocator = m_pConfig->m_pMemoryAllocator;
    if (allocator) {
        IWBuffer* buffer = nullptr;
        // Sized by the whole packet, header included, which leaves room for plaintext as long as
        // the encrypted payload. Both the TCP and the UDP path use this method, and an empty
        // result tells them to drop the packet.
        allocator->AllocBuffer(dwPacketLen, &buffer);
        plain.Reset(buffer);
    }
    if (!plain) {
        if (bTcp) {
            TamblinLog(
                "Process tcp data packet failed,alloc decrypt buffer failed,sessionid = %d,sock = %d,datalen = %d.\n",
                m_uSessionID, static_cast<int>(sock), static_cast<int>(dwPacketLen));
        } else {
            TamblinLog(
                "Process udp data packet failed,alloc decrypt buffer failed,sessionid = %d,sock = %d,\t\t\t\t\t\t "
                "datalen = %d.\n",
                m_uSessionID, static_cast<int>(sock), static_cast<int>(dwPacketLen));
        }
        return plain;
    }
    RV_UINT32 used = 0;
    RV_UINT32 out = 0;
    if (!m_pSecurity->Decrypt(pData, dwLen, used, plain->GetBuffer(), plain->GetCapacity(), out) ||
        out > plain->GetCapacity()) {
        TamblinLog("Process %s data packet failed,decrypt data failed,sessionid = %d,sock = %d,datalen = %d.\n",
                   bTcp ? "tcp" : "udp", m_uSessionID, static_cast<int>(sock), static_cast<int>(dwPacketLen));
        plain.Reset();
        return plain;
    }
    plain->SetDataLen(out);
    return plain;
}

// Takes ownership of pEvent: on each path it ends up in the queue, in the backlog or back in the
// pool.
void CWSession::QueueDataEvent(SESSION_EVENT2* pEvent) {
    tamblin::SessionEventQueue* queue = m_pEventQueue;
    if (!queue) {
        TamblinLog("Failed to push event to null queue,sessionid = %d,event = %d.\n", m_uSessionID, pEvent->nEventType);
        FreeEventRecord(pEvent);
        return;
    }
    const BOOL reliable = m_bSessionType == SESSIONTYPE_RELIABLE;
    RV_UINT32 queued = 0;
    {
        WAutoLock guard(&m_BacklogLock);
        // A reliable message has been acknowledged to the peer: it waits for
        // room rather than being dropped, behind any that already wait.
        if (reliable && (!m_lsBacklog.empty() || queue->GetCount() >= queue->GetMaxCount())) {
            if (queue->IsStop()) {
                FreeEventRecord(pEvent);
                return;
            }
            m_lsBacklog.push_back(pEvent);
            // Reporting a full queue makes ApplyReadFlowControl take its pause branch while
            // messages are waiting in the backlog.
            queued = queue->GetMaxCount();
        } else {
            const tamblin::EventPush r =
                tamblin::PushSessionEvent(*queue, pEvent, m_pConfig->m_bRunServer ? FALSE : TRUE, m_SessionNotify);
            if (r == tamblin::EventPush::kRefused) {
                // The queue can still refuse after the check above. A reliable message then waits
                // in the backlog unless the queue has stopped; an unreliable one is dropped.
                if (reliable && !queue->IsStop()) {
                    m_lsBacklog.push_back(pEvent);
                } else {
                    FreeEventRecord(pEvent);
                }
            }
            queued = queue->GetCount();
        }
    }
    ApplyReadFlowControl(queued);
}

void CWSession::ApplyReadFlowControl(RV_UINT32 nQueued) {
    tamblin::SessionEventQueue* queue = m_pEventQueue;
    IWNetwork* net = Net();
    const RV_UINT32 sock = m_sock;
    if (!queue || !net || sock == 0) return;
    const RV_UINT32 q = queue->GetMaxCount();
    // The queue decides on its own count under its lock: a reader that
    // drained it meanwhile is never left with a paused socket.
    if (nQueued >= 6 * q / 10) {
        if (queue->SetFlagIfAtLeast(6 * q / 10, [&] { net->PauseRead(sock, TRUE); })) {
            TamblinLog("Pause sock read,sock = %d,sessionid = %d.\n", static_cast<int>(sock), m_uSessionID);
        }
    } else if (nQueued < 2 * q / 10) {
        if (queue->ClearFlagIfBelow(2 * q / 10, [&] { net->PauseRead(sock, FALSE); })) {
            TamblinLog("Restore sock read,sock = %d,sessionid = %d.\n", static_cast<int>(sock), m_uSessionID);
        }
    }
}

RV_UINT32 CWSession::MoveBacklogToQueue() {
    tamblin::SessionEventQueue* queue = m_pEventQueue;
    if (!queue) return 0;
    RV_UINT32 moved = 0;
    WAutoLock guard(&m_BacklogLock);
    // A record leaves the backlog only after the queue has taken it, so a full queue loses
    // nothing. Holding m_BacklogLock throughout stops QueueDataEvent from slipping a newer message
    // in ahead of the older ones.
    while (!m_lsBacklog.empty() && queue->PushMsg(m_lsBacklog.front())) {
        m_lsBacklog.pop_front();
        ++moved;
    }
    return moved;
}

void CWSession::ClearBacklog() {
    std::deque<SESSION_EVENT2*> records;
    {
        WAutoLock guard(&m_BacklogLock);
        // The records are swapped out under the lock and freed after it is released, so
        // FreeEventRecord does not run with m_BacklogLock held.
        records.swap(m_lsBacklog);
    }
    for (SESSION_EVENT2* p : records) FreeEventRecord(p);
}
