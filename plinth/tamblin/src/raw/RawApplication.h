#pragma once
// One registered raw application: its flag pattern, the user's notify
// target, the queue of network events it claimed and, when it takes TCP,
// the working thread that carries the events of the connections it claimed.
//
// Threads: the component's working threads hand it claimed traffic (under
// the manager's lock), its own working thread hands it every later event of
// its connections (without the manager's lock), the user's thread takes
// events (under the manager's lock). `lock` guards the queue.
#include <list>
#include <set>

#include "IWNetwork.h"
#include "listen/CWorkingThread.h"
#include "listen/INetworkMsgCallback.h"
#include "tamblin/SessionDefine.h"
#include "wbaselib/WLock.h"

// Queue levels of the flow control: TCP pauses the working thread at the
// first, resumes below the second; UDP drops at the first.
constexpr RV_INT32 kRawAppEventsFull = 5000;
constexpr RV_INT32 kRawAppEventsLow = 2500;

class RawApplication : public INetworkMsgCallback {
public:
    RawApplication(const SESSIONRAWAPP& app, const WBASE_NOTIFY& notify, IWNetwork* pNetwork);
    // Stop() must have run.
    virtual ~RawApplication();
    RawApplication(const RawApplication&) = delete;
    RawApplication& operator=(const RawApplication&) = delete;

    // Starts the TCP working thread when the application takes TCP.
    BOOL Start(NetMsgAllocator* pMsgAllocator);
    // Stops the working thread (joins it), then detaches and closes every
    // connection it claimed, so no later event of those sockets can reach
    // the stopped thread, and gives every queued event back to the network.
    void Stop();

    // TRUE when the data is longer than the pattern and starts with it.
    BOOL Matches(const BYTE* pData, RV_INT32 nDataLen) const;
    // Moves a claimed TCP connection to this application's working thread.
    void Claim(RV_UINT32 sock);

    // INetworkMsgCallback: TCP events are always queued (the working thread
    // pauses at kRawAppEventsFull); a datagram is queued only below that.
    BOOL OnUdpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) override;
    BOOL OnTcpNetworkMsg(RV_UINT32 sock, WNET_EVENT* pEvent, BOOL* bpFreeEvent) override;

    // The oldest queued event, or null; resumes a paused working thread once
    // fewer than kRawAppEventsLow remain.
    WNET_EVENT* TakeEvent();
    RV_INT32 EventCount();
    BOOL IsPaused();

    BYTE pbFlagData[SESSION_RAWAPP_FLAG_MAX] = {};
    RV_UINT32 dwFlagLen = 0;
    BOOL bCaseSensitive = FALSE;
    BOOL bSupportTCP = FALSE;
    BOOL bSupportUDP = FALSE;
    WBASE_NOTIFY notify{};
    RV_UINT32 dwRawAppID = 0;

private:
    void Queue(WNET_EVENT* pEvent);

    WBASELIB::WLock lock;
    std::list<WNET_EVENT*> lsEvent;  // owned until taken
    RV_INT32 lEventCount = 0;
    BOOL bPause = FALSE;
    std::set<RV_UINT32> m_claimedSocks;  // TCP sockets moved to the working thread
    CWorkingThread TcpWorkingThread;
    IWNetwork* pNetwork = nullptr;  // borrowed
};

// Tells the application's target that an event was queued: mode 5 calls the
// callback with (nMsgID, event type, socket, 0, dwUserData), mode 6 sends a
// System V message without waiting. FALSE for any other mode.
BOOL RawAppNotify(RawApplication* pApp, WNET_EVENT* pEvent);
