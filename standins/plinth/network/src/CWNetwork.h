#pragma once
// The stand-in network layer: sockets behind never-reused handles, one epoll
// I/O thread that reads, flushes, accepts and completes connects, and tells
// each socket's notify target (always from the I/O thread, no lock held).
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "IWNetwork.h"
#include "NetSocket.h"

namespace plinthnet {

class CWNetwork final : public IWNetwork {
public:
    CWNetwork();
    CWNetwork(const CWNetwork&) = delete;
    CWNetwork& operator=(const CWNetwork&) = delete;

    // Makes the epoll set and starts the I/O thread; FALSE when either fails.
    bool Start();

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    RV_UINT32 TcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, const WBASE_NOTIFY* pNotify) override;
    HRESULT TcpCloseListen(RV_UINT32 sock) override;
    RV_UINT32 TcpConnect(RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort, RV_UINT32 dwLocalIP, const WBASE_NOTIFY* pNotify,
                         RV_UINT dwUserData) override;
    HRESULT TcpSetNotify(RV_UINT32 sock, const WBASE_NOTIFY* pNotify) override;
    HRESULT PauseRead(RV_UINT32 sock, BOOL bPause) override;
    HRESULT TcpSetUserData(RV_UINT32 sock, RV_UINT dwUserData) override;
    RV_INT32 TcpSend(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen) override;
    WNET_EVENT* TcpGetEvent(RV_UINT32 sock, RV_UINT32 dwReserved) override;
    HRESULT TcpFreeEvent(RV_UINT32 sock, WNET_EVENT* pEvent) override;
    HRESULT TcpSetOption(RV_UINT32 sock, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) override;
    HRESULT TcpGetOption(RV_UINT32 sock, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) override;
    HRESULT TcpClose(RV_UINT32 sock) override;
    RV_UINT32 UdpOpen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer, const WBASE_NOTIFY* pNotify,
                      RV_UINT dwUserData) override;
    HRESULT UdpSetNotify(RV_UINT32 sock, const WBASE_NOTIFY* pNotify) override;
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    RV_INT32 UdpSend(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwRemoteIP,
                     RV_UINT16 wRemotePort) override;
    WNET_EVENT* UdpGetEvent(RV_UINT32 sock, RV_UINT32 dwReserved) override;
    HRESULT UdpFreeEvent(RV_UINT32 sock, WNET_EVENT* pEvent) override;
    HRESULT UdpSetOption(RV_UINT32 sock, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) override;
    HRESULT UdpGetOption(RV_UINT32 sock, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) override;
    HRESULT UdpClose(RV_UINT32 sock) override;
    HRESULT InitPacedCtr(BOOL bPacedCtr, RV_UINT32 dwBitrate) override;
    HRESULT StartPing(RV_UINT32 dwIP, const WBASE_NOTIFY* pNotify) override;
    HRESULT GetPingResult(RV_UINT32 dwIP, RV_UINT32* pdwSent, RV_UINT32* pdwReceived, RV_UINT32* pdwRtt) override;
    HRESULT Reserved31() override { return E_NOTIMPL; }
    HRESULT Reserved32() override { return E_NOTIMPL; }
    HRESULT Reserved33() override { return E_NOTIMPL; }
    HRESULT GetProxySettings(WNET_PROXY* pProxy) override;

    // Pending TcpSend bytes at or above which a send is refused.
    static constexpr size_t kSendCap = 256 * 1024;
    // Queued data bytes at which a socket stops reading until its consumer
    // has taken half of them.
    static constexpr size_t kTcpQueueCap = 1024 * 1024;
    static constexpr size_t kUdpQueueCap = 4 * 1024 * 1024;

private:
    typedef std::shared_ptr<NetSocket> SocketPtr;

    ~CWNetwork();
    void Shutdown();

    // An open socket of that family (TCP: listening or connected), or null.
    SocketPtr FindOpen(RV_UINT32 h, bool tcp) const;
    // Any socket still held, closed ones that are flushing included.
    SocketPtr FindAny(RV_UINT32 h) const;
    void Insert(const SocketPtr& s);
    void Erase(RV_UINT32 h);

    // The rest run with s.lock held.
    void UpdateInterest(NetSocket& s);
    void QueueEvent(NetSocket& s, WNET_EVENT* ev);
    void QueueSimple(NetSocket& s, RV_INT32 type);
    bool FlushPending(NetSocket& s);                              // false after a write error
    void ReadTcp(NetSocket& s, bool ignorePause, RV_UINT8* buf);  // buf holds 64 KiB
    void DieTcp(NetSocket& s);
    void CompleteConnect(NetSocket& s);
    void MaybeResume(NetSocket& s);
    void CloseDescriptor(NetSocket& s);  // leaves the epoll set and closes the descriptor

    void MarkDue(RV_UINT32 h);
    void Wake();
    void IoLoop();
    void OnListenReady(const SocketPtr& s, RV_UINT32 events);
    void OnTcpReady(const SocketPtr& s, RV_UINT32 events);
    void OnUdpReady(const SocketPtr& s, RV_UINT32 events);
    void RunDue();
    void CheckTimers();

    HRESULT CloseSocket(RV_UINT32 h, bool tcp);
    HRESULT SetNotifyOf(RV_UINT32 h, bool tcp, const WBASE_NOTIFY* pNotify);
    WNET_EVENT* GetEventOf(RV_UINT32 h, bool tcp);
    HRESULT SetOptionOf(RV_UINT32 h, bool tcp, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize);
    HRESULT GetOptionOf(RV_UINT32 h, bool tcp, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize);

    std::atomic<ULONG> m_ref{1};
    std::vector<RV_UINT8> m_ioBuffer;  // reads of the I/O thread
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_freeOnExit{false};  // set by a last release on the I/O thread
    std::thread m_thread;
    std::atomic<std::thread::id> m_ioThreadId{};

    mutable std::mutex m_mapLock;
    std::unordered_map<RV_UINT32, SocketPtr> m_sockets;

    // Leaf lock: may be taken while a socket's lock is held.
    std::mutex m_dueLock;
    std::vector<RV_UINT32> m_due;
    std::vector<std::pair<WBASE_NOTIFY, RV_UINT32>> m_pings;
    std::vector<RV_UINT32> m_timed;  // flushing closed sockets and resting listeners
};

}  // namespace plinthnet
