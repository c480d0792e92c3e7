#pragma once
// What the media processor stand-in has done, for tests and benchmarks:
// reached through QueryInterface(IID_IMediaStandinStats) on the processor.
#include "avcore/IMultiAVMP.h"
#include "wbaselib/unknwn.h"

inline constexpr _GUID IID_IMediaStandinStats = {
    0x194D5E82, 0x34E3, 0x493B, {0xAB, 0x85, 0x46, 0xC5, 0xC9, 0xC7, 0xC0, 0xC6}};

struct MediaStandinStats {
    RV_UINT64 media_queued = 0;      // frames and blocks of its sources queued for the relay
    RV_UINT64 media_unwanted = 0;    // of its sources, dropped since nobody receives them (or sending is off)
    RV_UINT64 media_dropped = 0;     // queued, then replaced by a newer one before it was written
    RV_UINT64 media_received = 0;    // frames and blocks received for its receptions
    RV_UINT64 patterns_shown = 0;    // test pictures given to renders of channels without a sender
    RV_UINT64 video_over_rate = 0;   // pictures of its sources dropped above their source's frame-rate limit
    RV_UINT64 video_scaled = 0;      // pictures of its sources scaled down to their source's size limit
    RV_UINT64 link_passes = 0;       // passes of the relay connection's thread through its wait
    RV_UINT64 link_ticks = 0;        // of those, ticks that looked for channels without a sender
    RV_UINT32 streams_demanded = 0;  // of its sources, how many someone receives now
    RV_UINT32 logged_in = 0;         // 1 while logged in to the relay
    RV_UINT32 link_sleeping = 0;     // 1 while the connection's thread waits with no tick due
};

struct IMediaStandinStats : public IUnknown {
    virtual void GetStats(MediaStandinStats* pStats) = 0;
    // The limits SetVideoSourceMaxParam last gave video source bMediaID:
    // S_OK, or S_FALSE (and *pParam all 0) when it was given none.
    virtual HRESULT GetVideoSourceMaxParam(BYTE bMediaID, VideoMaxParam* pParam) = 0;

protected:
    ~IMediaStandinStats() = default;
};
