#pragma once
// The listening sockets the user asked for, their recovery after a failure,
// and the address link under which peers reach this endpoint.
//
// Locking: m_ListenLock (recursive) guards both listen lists and the list of
// this machine's addresses; network operations are called with it held.
#include <list>
#include <string>

#include "tamblin/SessionDefine.h"
#include "wbaselib/WLock.h"
#include "wbaselib/wbasemsg.h"

struct IWNetwork;
struct IComponentFactory;

class CListenManager {
public:
    struct ListenItem {
        SESSIONSRVADDRITEM addr;  // bind address, bind port, SESSION_ADDR_TCP or SESSION_ADDR_UDP
        std::list<RV_UINT32> lsSock;
        RV_UINT32 nListen;  // the handle given to the user
        BOOL bServer;
        WBASE_NOTIFY notify;  // the working thread's target given with the socket
    };

    CListenManager() = default;
    ~CListenManager() = default;
    CListenManager(const CListenManager&) = delete;
    CListenManager& operator=(const CListenManager&) = delete;

    // FALSE when either is null. Both are borrowed. Handles restart at 2.
    BOOL Init(IWNetwork* pNetwork, IComponentFactory* pComponentFactory);

    // A listening socket; its handle, 0 on failure.
    RV_UINT32 AddTcpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify, BOOL bServer);
    RV_UINT32 AddUdpListen(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify, BOOL bServer);
    // S_OK always.
    HRESULT RemoveTcpListen(RV_UINT32 uListen);
    // E_INVALIDARG when no working UDP listen had the handle.
    HRESULT RemoveUdpListen(RV_UINT32 uListen);

    // The one socket of a working UDP listen, else 0; bServer is set only
    // when the listen is found.
    RV_UINT32 GetUdpListenSock(RV_UINT32 uUdpListen, BOOL& bServer);

    // A listening socket failed: it is closed and its listen parked for
    // recovery once it holds no socket. TRUE when the UDP socket was a listen's.
    BOOL OnUdpSockClosed(RV_UINT32 sock, BOOL& bServer);
    void OnTcpListenFail(RV_UINT32 sock);
    // Re-creates parked server listens (manager thread, every 10 s).
    void CheckAbnormalListenSock();

    // This endpoint's address link. *pdwSize: capacity in, length out.
    // E_POINTER for a null pointer; an item that does not fit ends the text.
    HRESULT GetAddrLink(char* lpszLink, RV_UINT32* pdwSize, BOOL bTcp, BOOL bUdp);

    // Closes the sockets of every working listen; parked ones stay listed.
    void Release();

private:
    RV_UINT32 AddListen(RV_UINT16 wAddrType, RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify,
                        BOOL bServer);
    RV_UINT32 OpenUdpSocket(RV_UINT32 dwBindIP, RV_UINT16 wBindPort, WBASE_NOTIFY& notify, BOOL bServer);
    void CloseSock(RV_UINT16 wAddrType, RV_UINT32 sock);
    BOOL OnListenSockFailed(RV_UINT16 wAddrType, RV_UINT32 sock, BOOL* pbServer);
    void GetLoadIpAddr();
    void GetAddrList(std::list<std::string>& lsAddr);

    std::list<ListenItem> m_lsListen;
    std::list<ListenItem> m_lsAbnormalListenSocks;
    IWNetwork* m_pNetwork = nullptr;
    IComponentFactory* m_pComponentFactory = nullptr;
    RV_INT32 m_nListenBase = 1;
    WBASELIB::WLock m_ListenLock;
    std::list<std::string> m_lsLoadIpAddr;
};
