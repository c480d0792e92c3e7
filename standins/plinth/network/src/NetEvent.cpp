/*
 * Allocates and frees the event records that sockets queue, and counts the live ones. Each record
 * is a single malloc block holding the event, a marker word and then the data bytes, so one free
 * releases everything. The atomic counter needs no lock because nothing else is ordered by it.
 */
#include "NetEvent.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "NetLog.h"

namespace plinthnet {
namespace {

constexpr RV_UINT32 kLiveMagic = 0x4E455645;  // "NEVE"
constexpr RV_UINT32 kFreedMagic = 0xDEADBEEF;

// WNET_EVENT comes first, so the record's address is the event's.
struct NetEventRecord {
    WNET_EVENT event;
    RV_UINT32 magic;
};

std::atomic<RV_INT32> g_liveEvents{0};

}  // namespace

WNET_EVENT* NewNetEvent(RV_INT32 nType, RV_UINT32 sock, const void* pData, RV_UINT32 dwLen) {
    void* mem = std::malloc(sizeof(NetEventRecord) + dwLen);
    if (!mem) return nullptr;
    NetEventRecord* rec = new (mem) NetEventRecord();
    std::memset(&rec->event, 0, sizeof(rec->event));
    rec->magic = kLiveMagic;
    rec->event.nEventType = nType;
    rec->event.sock = sock;
    if (dwLen > 0) {
        // The data starts right behind the record: for dwLen 5, pData points at the block's last
        // five bytes. For dwLen 0 it stays null.
        rec->event.pData = reinterpret_cast<RV_UINT8*>(rec + 1);
        // A null source leaves these bytes uninitialised, for the caller to fill.
        if (pData) std::memcpy(rec->event.pData, pData, dwLen);
    }
    rec->event.nDataLen = static_cast<RV_INT32>(dwLen);
    g_liveEvents.fetch_add(1, std::memory_order_relaxed);
    return &rec->event;
}

BOOL FreeNetEvent(WNET_EVENT* pEvent) {
    if (!pEvent) return FALSE;
    NetEventRecord* rec = reinterpret_cast<NetEventRecord*>(pEvent);
    if (rec->magic != kLiveMagic) {
        NetLog("network: event %p given back twice or not ours, ignored", static_cast<void*>(pEvent));
        return FALSE;
    }
    rec->magic = kFreedMagic;
    rec->~NetEventRecord();
    std::free(rec);
    g_liveEvents.fetch_sub(1, std::memory_order_relaxed);
    return TRUE;
}

RV_INT32 LiveNetEvents() { return g_liveEvents.load(std::memory_order_relaxed); }

}  // namespace plinthnet
