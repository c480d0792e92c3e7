#pragma once
// Records and numbers shared by the transport and its users: the kinds of
// session, the session events and the record that carries them, the session
// information, a server address item and a raw-application registration.
#include "wbaselib/wintypes.h"

struct WNET_EVENT;  // the network layer's receive event
struct IWBuffer;    // the framework's reference-counted buffer

enum SESSIONTYPE : RV_INT32 {
    SESSIONTYPE_RELIABLE = 0,      // numbered, acknowledged, resent (TCP, or KCP over UDP)
    SESSIONTYPE_UNRELIABLE = 1,    // TCP, UDP or KCP; no acknowledgement of its own
    SESSIONTYPE_HALFRELIABLE = 2,  // TCP or KCP
};

// nEventType of a SESSION_EVENT.
constexpr RV_INT32 SESSION_EVENT_ACCEPTED = 4096;      // first event of an accepted session
constexpr RV_INT32 SESSION_EVENT_CREATED = 4097;       // a session this side opened is established
constexpr RV_INT32 SESSION_EVENT_CREATE_FAIL = 4098;   // it could not be established
constexpr RV_INT32 SESSION_EVENT_CLOSED = 4099;        // closed by itself (bye, timeout, reconnection failed)
constexpr RV_INT32 SESSION_EVENT_DATA = 4100;          // one message: pbData / dwDataLen
constexpr RV_INT32 SESSION_EVENT_DISCONNECTED = 4101;  // connection lost, reconnecting
constexpr RV_INT32 SESSION_EVENT_RECONNECTED = 4102;   // connection back
constexpr RV_INT32 SESSION_EVENT_WRITABLE = 4103;      // Send may be retried after E_PENDING
// Internal, never queued: a session asks the KCP flush thread for an update.
constexpr RV_INT32 SESSION_EVENT_KCP_UPDATE = 4104;

// What the transport hands out for each queued event. The record and its
// data belong to the transport until the user gives it back.
struct SESSION_EVENT {
    RV_INT32 nEventType;
    RV_UINT16 nSessionID;
    BYTE* pbData;  // SESSION_EVENT_DATA: the message; null otherwise
    RV_UINT32 dwDataLen;
    RV_UINT dwUserData1;  // the session's user data when the event was handed out
    RV_UINT dwUserData2;
};

// The record actually queued; SESSION_EVENT is its head, so both views are
// the same pointer. At most one of pNetEvent and pWBuffer owns the bytes.
struct SESSION_EVENT2 : SESSION_EVENT {
    RV_UINT32 sock;         // the socket the data came on
    BOOL bTcp;              // that socket is TCP
    WNET_EVENT* pNetEvent;  // the bytes are inside this network event, which the record owns
    IWBuffer* pWBuffer;     // the bytes are in this buffer; the record holds one reference
};

enum SessionState : RV_INT32 {
    SESSION_CREATING = 0,
    SESSION_CREATED = 1,
    SESSION_DISCONNECT = 2,
    SESSION_RECONNECTING = 3,
    SESSION_CLOSED = 4,
};

// Addresses and ports as the network layer reports them.
struct SESSIONINFO {
    SESSIONTYPE Type;
    RV_INT32 bTcp;  // the current connection is TCP
    RV_UINT32 dwLocalIP;
    RV_UINT16 wLocalPort;
    RV_UINT32 dwRemoteIP;
    RV_UINT16 wRemotePort;
    SessionState state;
};

// wAddrType of a SESSIONSRVADDRITEM.
constexpr RV_UINT16 SESSION_ADDR_TCP = 1;
constexpr RV_UINT16 SESSION_ADDR_UDP = 2;
constexpr RV_UINT16 SESSION_ADDR_HTTP = 4;
constexpr RV_UINT16 SESSION_ADDR_KCP = 8;

struct SESSIONSRVADDRITEM {
    RV_UINT32 dwIP;
    RV_UINT16 wPort;
    RV_UINT16 wAddrType;
};

constexpr RV_UINT32 SESSION_RAWAPP_FLAG_MAX = 32;

// A raw application's registration: datagrams and streams that start with
// its flag bytes go to it.
struct SESSIONRAWAPP {
    BYTE pbFlagData[SESSION_RAWAPP_FLAG_MAX];
    RV_UINT32 dwFlagLen;  // at most 32
    BOOL bCaseSensitive;
    BOOL bSupportTCP;
    BOOL bSupportUDP;
};
