#pragma once
// The framework's network layer: TCP and UDP sockets behind 32-bit handles,
// each socket with its own event queue and notify target.
//
// Handles are non-zero and never reused during the process, so an event
// that names a closed socket is recognised as such. IPv4 addresses are the
// 32-bit values of the socket API (network byte order); ports are host order.
//
// Every operation may be called from any thread. Notify targets are told on
// the layer's own I/O thread, without any lock of the layer held; a target
// is told once each time its socket's queue turns from empty to non-empty,
// so the consumer takes events until it gets null.
#include "wbaselib/rvtypes.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"
#include "wbaselib/wintypes.h"

// {ECAE2E31-47F3-4365-9552-158C0C727CFB}
constexpr _GUID IID_IWNetwork = {0xECAE2E31, 0x47F3, 0x4365, {0x95, 0x52, 0x15, 0x8C, 0x0C, 0x72, 0x7C, 0xFB}};

// Event types (WNET_EVENT::nEventType). 4100 is not used.
constexpr RV_INT32 WNET_TCP_CONNECTED = 4096;       // an asynchronous connect completed
constexpr RV_INT32 WNET_TCP_CONNECT_FAILED = 4097;  // it failed; the socket is dead
constexpr RV_INT32 WNET_TCP_SEND_COMPLETE = 4098;   // a send refused with WNET_WOULD_BLOCK may be retried
constexpr RV_INT32 WNET_TCP_DATA = 4099;            // bytes received, in stream order
constexpr RV_INT32 WNET_TCP_CLOSED = 4101;          // end of stream or a socket error
constexpr RV_INT32 WNET_TCP_ACCEPTED = 4102;        // first event of an accepted socket (sock = the new socket)
constexpr RV_INT32 WNET_TCP_LISTEN_FAILED = 4103;   // a listening socket failed
constexpr RV_INT32 WNET_UDP_CLOSED = 4352;          // a UDP socket failed
constexpr RV_INT32 WNET_UDP_DATA = 4353;            // one datagram; dwDestIP/wDestPort = its source

// Results of the send operations (TcpSend, UdpSend).
constexpr RV_INT32 WNET_OK = 0;
constexpr RV_INT32 WNET_FAILED = 1;       // any other failure: unknown state, broken connection
constexpr RV_INT32 WNET_INVALID_ARG = 5;  // unknown socket, null data
constexpr RV_INT32 WNET_WOULD_BLOCK = 8;  // nothing was taken; try again later

// Socket options (the option operations). The value is 4 bytes.
constexpr RV_UINT32 WNET_SOCKOPT_SNDBUF = 8192;  // send buffer size in bytes
constexpr RV_UINT32 WNET_SOCKOPT_8193 = 8193;    // no meaning on Linux: kept, not applied
constexpr RV_UINT32 WNET_SOCKOPT_8199 = 8199;    // no meaning on Linux: kept, not applied
constexpr RV_UINT32 WNET_SOCKOPT_RCVBUF = 8200;  // receive buffer size in bytes

// Proxy types (WNET_PROXY::nProxyType).
constexpr RV_INT32 WNET_PROXY_NONE = 0;

// One event of a socket. The layer owns the record and its data until it is
// given back with the return operation of its kind (TcpFreeEvent or
// UdpFreeEvent); the data is writable and stays valid until then, also
// after the socket was closed.
struct WNET_EVENT {
    RV_INT32 nEventType;
    RV_UINT32 sock;
    RV_UINT8* pData;  // received bytes, null for events without data
    RV_INT32 nDataLen;
    RV_UINT32 dwDestIP;  // the peer's address
    RV_UINT32 dwLocalIP;
    RV_UINT16 wDestPort;  // the peer's port
    RV_UINT16 wLocalPort;
    RV_UINT dwUserData;  // the socket's user value when the event was taken
    RV_UINT32 dwReserved1;
    RV_UINT32 dwReserved2;
};

struct WNET_PROXY {
    RV_INT32 nProxyType;
    char szProxyIP[32];
    RV_UINT16 wProxyPort;
    char szUserName[64];
    char szPassword[64];
};

// Slot numbers count QueryInterface, AddRef and Release as 0 to 2; the
// reserved operations keep the numbering and answer E_NOTIMPL.
struct IWNetwork : public IUnknown {
    virtual HRESULT Reserved3() = 0;  // 3
    virtual HRESULT Reserved4() = 0;  // 4

    // 5: a listening TCP socket on the address (0 = any) and port; its
    // accepted sockets inherit the target. 0 on failure.
    virtual RV_UINT32 TcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, const WBASE_NOTIFY* pNotify) = 0;
    // 6: closes a listening socket.
    virtual HRESULT TcpCloseListen(RV_UINT32 sock) = 0;
    // 7: starts a connect from dwLocalIP (0 = any); completion comes as
    // WNET_TCP_CONNECTED or WNET_TCP_CONNECT_FAILED. dwUserData is the
    // socket's first user value. 0 when no socket could be made.
    virtual RV_UINT32 TcpConnect(RV_UINT32 dwRemoteIP, RV_UINT16 wRemotePort, RV_UINT32 dwLocalIP,
                                 const WBASE_NOTIFY* pNotify, RV_UINT dwUserData) = 0;
    // 8: a new notify target for a TCP socket; told at once when events wait.
    virtual HRESULT TcpSetNotify(RV_UINT32 sock, const WBASE_NOTIFY* pNotify) = 0;
    // 9: pauses (TRUE) or resumes reading of a TCP or UDP socket.
    virtual HRESULT PauseRead(RV_UINT32 sock, BOOL bPause) = 0;
    // 10: the TCP socket's user value, stamped into each event as it is taken.
    virtual HRESULT TcpSetUserData(RV_UINT32 sock, RV_UINT dwUserData) = 0;
    // 11: all or nothing. WNET_OK: every byte is taken (what the kernel
    // does not take now is kept and written in order). WNET_WOULD_BLOCK:
    // nothing is taken, and WNET_TCP_SEND_COMPLETE follows once the socket
    // can take more.
    virtual RV_INT32 TcpSend(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen) = 0;
    // 12: the socket's oldest event, or null. dwReserved is 0.
    virtual WNET_EVENT* TcpGetEvent(RV_UINT32 sock, RV_UINT32 dwReserved) = 0;
    // 13: gives a TCP event back; the socket may be closed by then.
    virtual HRESULT TcpFreeEvent(RV_UINT32 sock, WNET_EVENT* pEvent) = 0;
    // 14, 15: socket options (WNET_SOCKOPT_*); *pSize is 4.
    virtual HRESULT TcpSetOption(RV_UINT32 sock, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) = 0;
    virtual HRESULT TcpGetOption(RV_UINT32 sock, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) = 0;
    // 16: closes a TCP socket; bytes already taken by TcpSend are still sent.
    virtual HRESULT TcpClose(RV_UINT32 sock) = 0;
    // 17: a UDP socket bound to the address (0 = any) and port (0 = any).
    // dwUserData is reported in its events. 0 on failure.
    virtual RV_UINT32 UdpOpen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer, const WBASE_NOTIFY* pNotify,
                              RV_UINT dwUserData) = 0;
    // 18: a new notify target for a UDP socket.
    virtual HRESULT UdpSetNotify(RV_UINT32 sock, const WBASE_NOTIFY* pNotify) = 0;
    virtual HRESULT Reserved19() = 0;  // 19
    virtual HRESULT Reserved20() = 0;  // 20
    virtual HRESULT Reserved21() = 0;  // 21
    // 22: one datagram to the address and port; WNET_WOULD_BLOCK when the
    // socket cannot take it now (nothing is kept).
    virtual RV_INT32 UdpSend(RV_UINT32 sock, const BYTE* pData, RV_UINT32 dwLen, RV_UINT32 dwRemoteIP,
                             RV_UINT16 wRemotePort) = 0;
    // 23, 24: take and give back UDP events, as 12 and 13.
    virtual WNET_EVENT* UdpGetEvent(RV_UINT32 sock, RV_UINT32 dwReserved) = 0;
    virtual HRESULT UdpFreeEvent(RV_UINT32 sock, WNET_EVENT* pEvent) = 0;
    // 25, 26: socket options of a UDP socket, as 14 and 15.
    virtual HRESULT UdpSetOption(RV_UINT32 sock, RV_UINT32 nOption, const void* pValue, RV_UINT32* pSize) = 0;
    virtual HRESULT UdpGetOption(RV_UINT32 sock, RV_UINT32 nOption, void* pValue, RV_UINT32* pSize) = 0;
    // 27: closes a UDP socket.
    virtual HRESULT UdpClose(RV_UINT32 sock) = 0;
    // 28: send pacing; accepted, the layer does not pace.
    virtual HRESULT InitPacedCtr(BOOL bPacedCtr, RV_UINT32 dwBitrate) = 0;
    // 29: starts a ping of the address; the target is told (lParam = the
    // address) when its result can be asked for.
    virtual HRESULT StartPing(RV_UINT32 dwIP, const WBASE_NOTIFY* pNotify) = 0;
    // 30: the result of a ping; S_OK with the round-trip time in *pdwRtt,
    // a failure code when there is none.
    virtual HRESULT GetPingResult(RV_UINT32 dwIP, RV_UINT32* pdwSent, RV_UINT32* pdwReceived, RV_UINT32* pdwRtt) = 0;
    virtual HRESULT Reserved31() = 0;  // 31
    virtual HRESULT Reserved32() = 0;  // 32
    virtual HRESULT Reserved33() = 0;  // 33
    // 34: the proxy settings in use.
    virtual HRESULT GetProxySettings(WNET_PROXY* pProxy) = 0;

protected:
    ~IWNetwork() = default;
};
