#pragma once
// The transport component's interfaces. The program asks the framework's
// component factory for CLSID_Tamblin2 with IID_ITamblin2 and uses nothing
// else; ITamblin is the older face of the same object.
//
// Session ids are 16-bit, 0 = no session. Listen handles are 32-bit, 0 =
// failure. Results are HRESULT codes unless a row says otherwise.
#include "tamblin/SessionDefine.h"
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

struct WNET_EVENT;

// {33B5D98E-E3AD-4407-8311-960DE9591D2A}
constexpr _GUID CLSID_Tamblin2 = {0x33B5D98E, 0xE3AD, 0x4407, {0x83, 0x11, 0x96, 0x0D, 0xE9, 0x59, 0x1D, 0x2A}};
// {A413E359-E79F-4804-B166-34B77ED20D2F}
constexpr _GUID IID_ITamblin2 = {0xA413E359, 0xE79F, 0x4804, {0xB1, 0x66, 0x34, 0xB7, 0x7E, 0xD2, 0x0D, 0x2F}};
// {0290FEBF-B376-4EBD-8B23-664D03E4DD6B}
constexpr _GUID IID_ITamblin = {0x0290FEBF, 0xB376, 0x4EBD, {0x8B, 0x23, 0x66, 0x4D, 0x03, 0xE4, 0xDD, 0x6B}};

// The older interface: 21 slots. AddUdpListen and AddTcpListen are the
// server-listen forms of ITamblin2's AddUdpListen2 and AddTcpListen2.
struct ITamblin : public IUnknown {
    virtual HRESULT Start(BOOL bRunServer) = 0;                                                 // 3
    virtual HRESULT Stop() = 0;                                                                 // 4
    virtual RV_UINT32 AddUdpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) = 0;                // 5
    virtual HRESULT RemoveUdpListen(RV_UINT32 uListen) = 0;                                     // 6
    virtual RV_UINT32 AddTcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort) = 0;                // 7
    virtual HRESULT RemoveTcpListen(RV_UINT32 uListen) = 0;                                     // 8
    virtual HRESULT GetAddrLink(char* lpszLink, RV_UINT32* pdwSize, BOOL bTcp, BOOL bUdp) = 0;  // 9
    virtual HRESULT RegisterApplication(RV_UINT16 wApplicationID, WBASE_NOTIFY* pNotify,
                                        RV_UINT8 bSecurityType) = 0;      // 10
    virtual HRESULT UnRegisterApplication(RV_UINT16 wApplicationID) = 0;  // 11
    virtual RV_UINT16 CreateSession(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                    WBASE_NOTIFY* pNotify) = 0;                                       // 12
    virtual HRESULT Send(RV_UINT16 nSessionID, BYTE* pbData, RV_UINT32 dwDataLen) = 0;                // 13
    virtual HRESULT GetSessionInfo(RV_UINT16 nSessionID, SESSIONINFO* pInfo) = 0;                     // 14
    virtual HRESULT SetSessionNotify(RV_UINT16 nSessionID, WBASE_NOTIFY* pNotify) = 0;                // 15
    virtual HRESULT SetUserData(RV_UINT16 nSessionID, RV_UINT dwUserData1, RV_UINT dwUserData2) = 0;  // 16
    virtual SESSION_EVENT* GetEvent(RV_UINT16 nSessionID) = 0;                                        // 17
    virtual HRESULT FreeEvent(RV_UINT16 nSessionID, SESSION_EVENT* pEvent) = 0;                       // 18
    virtual HRESULT SetSessionTimeout(RV_UINT16 nSessionID, RV_UINT32 dwTimeout) = 0;                 // 19
    virtual HRESULT CloseSession(RV_UINT16 nSessionID) = 0;                                           // 20

protected:
    ~ITamblin() = default;
};

// The interface every user of the transport talks to: 33 slots.
struct ITamblin2 : public IUnknown {
    // Starts the component; bRunServer TRUE tells a session's user only when
    // its event queue turns non-empty (drain with GetEvent until null).
    virtual HRESULT Start(BOOL bRunServer) = 0;                                                  // 3
    virtual HRESULT Stop() = 0;                                                                  // 4
    virtual RV_UINT32 AddUdpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) = 0;  // 5
    virtual HRESULT RemoveUdpListen(RV_UINT32 uListen) = 0;                                      // 6
    virtual RV_UINT32 AddTcpListen2(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, BOOL bServer) = 0;  // 7
    virtual HRESULT RemoveTcpListen(RV_UINT32 uListen) = 0;                                      // 8
    // This endpoint's address link (PROTO:HOST:PORT; items); *pdwSize is the
    // capacity on entry and the length written on return.
    virtual HRESULT GetAddrLink(char* lpszLink, RV_UINT32* pdwSize, BOOL bTcp, BOOL bUdp) = 0;  // 9
    virtual HRESULT RegisterApplication(RV_UINT16 wApplicationID, WBASE_NOTIFY* pNotify,
                                        RV_UINT8 bSecurityType) = 0;                                   // 10
    virtual HRESULT UnRegisterApplication(RV_UINT16 wApplicationID) = 0;                               // 11
    virtual RV_UINT32 RegisterRawApplication(SESSIONRAWAPP* pApplication, WBASE_NOTIFY* pNotify) = 0;  // 12
    virtual HRESULT UnRegisterRawApplication(RV_UINT32 dwRawAppID) = 0;                                // 13
    virtual WNET_EVENT* GetRawEvent(RV_UINT32 dwRawAppID) = 0;                                         // 14
    virtual HRESULT FreeRawEvent(RV_UINT32 dwRawAppID, WNET_EVENT* pEvent) = 0;                        // 15
    virtual RV_UINT16 CreateSession(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                    WBASE_NOTIFY* pNotify) = 0;                                       // 16
    virtual HRESULT Send(RV_UINT16 nSessionID, BYTE* pbData, RV_UINT32 dwDataLen) = 0;                // 17
    virtual HRESULT GetSessionInfo(RV_UINT16 nSessionID, SESSIONINFO* pInfo) = 0;                     // 18
    virtual HRESULT SetSessionNotify(RV_UINT16 nSessionID, WBASE_NOTIFY* pNotify) = 0;                // 19
    virtual HRESULT SetUserData(RV_UINT16 nSessionID, RV_UINT dwUserData1, RV_UINT dwUserData2) = 0;  // 20
    // The session's oldest event, or null; it stays the caller's until FreeEvent.
    virtual SESSION_EVENT* GetEvent(RV_UINT16 nSessionID) = 0;                         // 21
    virtual HRESULT FreeEvent(RV_UINT16 nSessionID, SESSION_EVENT* pEvent) = 0;        // 22
    virtual HRESULT SetSessionTimeout(RV_UINT16 nSessionID, RV_UINT32 dwTimeout) = 0;  // 23
    virtual HRESULT SetSessionParam(RV_UINT16 nSessionID, RV_INT32 nParamType, const char* pValue,
                                    RV_INT32 nValueSize) = 0;  // 24
    virtual HRESULT GetSessionParam(RV_UINT16 nSessionID, RV_INT32 nParamType, char* pValue,
                                    RV_INT32* pValueSize) = 0;  // 25
    virtual HRESULT CloseSession(RV_UINT16 nSessionID) = 0;     // 26
    virtual HRESULT SetPreferAddr(RV_UINT32 dwPreferAddr) = 0;  // 27
    virtual RV_UINT16 CreateSession2(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                     WBASE_NOTIFY* pNotify, RV_UINT32 uUdpListen) = 0;  // 28
    virtual RV_UINT16 CreateSession3(const char* szServerAddrLink, SESSIONTYPE Type, RV_UINT16 wDstApplicationID,
                                     WBASE_NOTIFY* pNotify, RV_UINT32 uUdpListen, BOOL bShareTCP) = 0;  // 29
    // Parses the link, keeps the address types of the mask, pings and sorts;
    // *ppSrvAddrItem is a new array for FreeSrvAddrItem. Returns the count.
    virtual RV_UINT32 ParseAndSortAddrLink(const char* szServerAddrLink, RV_UINT32 dwAddrTypeMask, RV_UINT32 dwReserved,
                                           HANDLE hReserved, SESSIONSRVADDRITEM** ppSrvAddrItem) = 0;  // 30
    virtual HRESULT FreeSrvAddrItem(SESSIONSRVADDRITEM* pSrvAddrItem) = 0;                             // 31
    virtual HRESULT InitPacedCtr(BOOL bPacedCtr, RV_UINT32 bitrate) = 0;                               // 32

protected:
    ~ITamblin2() = default;
};
