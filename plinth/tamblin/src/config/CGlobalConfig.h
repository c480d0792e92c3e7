#pragma once
// What every session and worker of the transport component shares: the
// three framework services, the packet writer, the server selector, the
// event-record and thread-message pools, and the server-mode flag.
//
// Init and Release run on the thread that starts and stops the component
// while no other thread of it runs; everything else only reads the service
// pointers. The pools lock themselves.
#include "config/TransportPools.h"
#include "protocol/CMsgWriter.h"
#include "selector/CServerSelector.h"

struct IComponentFactory;
struct IWNetwork;
struct IMemoryAllocator;
struct ITimerAllocator;

class CGlobalConfig {
public:
    CGlobalConfig();
    // Frees the pools' memory; the services are released by Release.
    virtual ~CGlobalConfig();
    CGlobalConfig(const CGlobalConfig&) = delete;
    CGlobalConfig& operator=(const CGlobalConfig&) = delete;

    // Takes the network layer, the buffer allocator and the timer allocator
    // from the factory (one reference each), in that order; the first
    // failure is returned at once (what was taken stays held until
    // Release). Then starts the writer and the selector. E_POINTER for null.
    HRESULT Init(IComponentFactory* pFactory, BOOL bRunServer);
    // Stops the selector, frees every pooled record (all must be back) and
    // drops the services. The result of the last release made, 0 when none.
    HRESULT Release();

    // Gives back what the record owns (buffer reference, network event) and
    // returns the record to the pool. Null is ignored.
    void FreeEvent(SESSION_EVENT2* pEvent);

    IWNetwork* m_pNetwork = nullptr;
    ITimerAllocator* m_pTimerAllocator = nullptr;  // held for the component's life, not called
    IMemoryAllocator* m_pMemoryAllocator = nullptr;
    CMsgWriter m_MsgWriter;
    CServerSelector m_ServerSelector;
    SessionEventAllocator m_EventAllocator;
    NetMsgAllocator m_NetMsgAllocator;
    BOOL m_bRunServer = FALSE;
};
