#pragma once
// What every session and worker of the transport component shares: the
// three framework services, the packet writer, the server selector, the
// event-record and thread-message pools, and the server-mode flag. The
// sessions see it through its SessionServices face, whose fields are the
// only copy of the network layer, the buffer allocator and the run mode.
//
// Init and Release run on the thread that starts and stops the component
// while no other thread of it runs; everything else only reads the service
// pointers. The pools lock themselves.
#include "config/TransportPools.h"
#include "protocol/CMsgWriter.h"
#include "selector/CServerSelector.h"
#include "session/SessionServices.h"

struct IComponentFactory;
struct ITimerAllocator;

class CGlobalConfig : public SessionServices {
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

    // m_pNetwork, m_pMemoryAllocator, m_bRunServer and FreeEvent come with
    // SessionServices; its writer and event pool point at the members below
    // and its server sorting is the selector's.
    ITimerAllocator* m_pTimerAllocator = nullptr;  // held for the component's life, not called
    CMsgWriter m_MsgWriter;
    CServerSelector m_ServerSelector;
    SessionEventAllocator m_EventAllocator;
    NetMsgAllocator m_NetMsgAllocator;
};
