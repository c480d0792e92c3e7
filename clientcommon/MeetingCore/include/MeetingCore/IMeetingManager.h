#pragma once
// The outside meeting manager component, created by class identifier
// CLSID_MeetingManager with interface IID_MeetingManager. Reference-counted.
// The client only shuts it down: slot 13, then slot 8, then Release.
#include "wbaselib/unknwn.h"

// {2D8E4B71-6C3A-4F15-B9E2-47A0D5C81F3B}
inline constexpr _GUID CLSID_MeetingManager = {
    0x2d8e4b71, 0x6c3a, 0x4f15, {0xb9, 0xe2, 0x47, 0xa0, 0xd5, 0xc8, 0x1f, 0x3b}};
// {9F5C0A26-D3B8-4E47-8A19-C6B2E4F07D58}
inline constexpr _GUID IID_MeetingManager = {
    0x9f5c0a26, 0xd3b8, 0x4e47, {0x8a, 0x19, 0xc6, 0xb2, 0xe4, 0xf0, 0x7d, 0x58}};

namespace meetingcore {

// Slots after IUnknown's three, in this order. The reserved slots keep the
// layout; the client never calls them and they return false.
struct IMeetingManager : public IUnknown {
    virtual bool ReservedOperation3() = 0;
    virtual bool ReservedOperation4() = 0;
    virtual bool ReservedOperation5() = 0;
    virtual bool ReservedOperation6() = 0;
    virtual bool ReservedOperation7() = 0;
    // Slot 8: releases what the manager holds; after it the manager only
    // waits for its last Release.
    virtual void UnInit() = 0;
    virtual bool ReservedOperation9() = 0;
    virtual bool ReservedOperation10() = 0;
    virtual bool ReservedOperation11() = 0;
    virtual bool ReservedOperation12() = 0;
    // Slot 13: stops the manager's work (its thread).
    virtual void Stop() = 0;

protected:
    ~IMeetingManager() = default;
};

}  // namespace meetingcore
