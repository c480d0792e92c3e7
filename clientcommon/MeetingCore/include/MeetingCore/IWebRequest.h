#pragma once
// The outside web request component, created by class identifier
// CLSID_IWebRequest with interface IID_IWebRequest. Reference-counted.
#include "wbaselib/unknwn.h"
#include "wbaselib/wbasemsg.h"

// {6A1F3C52-8E0B-4D7A-9C41-2B5E7D90A3F6}
inline constexpr _GUID CLSID_IWebRequest = {
    0x6a1f3c52, 0x8e0b, 0x4d7a, {0x9c, 0x41, 0x2b, 0x5e, 0x7d, 0x90, 0xa3, 0xf6}};
// {C47B2E18-51D9-4F63-A0B7-8D3E6F1C2945}
inline constexpr _GUID IID_IWebRequest = {0xc47b2e18, 0x51d9, 0x4f63, {0xa0, 0xb7, 0x8d, 0x3e, 0x6f, 0x1c, 0x29, 0x45}};

namespace meetingcore {

// Result word (lParam) of an answer whose request the component cannot serve.
constexpr LPARAM WEB_REQUEST_NOT_AVAILABLE = 0x80004001;

// Slots after IUnknown's three, in this order.
struct IWebRequest : public IUnknown {
    // Slot 3: prepares the component; 0 on success.
    virtual HRESULT Init(RV_UINT32 flags) = 0;
    // Slot 4: queues a request for `url` (UTF-8, body may be null). Returns
    // its id (never 0), or 0 when refused (null url or notify, not
    // initialised). The answer arrives through `notify` on the component's
    // own thread: (nMsgID, id, result); the notify is copied.
    virtual RV_UINT32 Request(const char* url, const char* body, const WBASE_NOTIFY* notify) = 0;
    // Slot 5: drops every request not yet answered and stops answering; the
    // component can be initialised again.
    virtual void UnInit() = 0;

protected:
    ~IWebRequest() = default;
};

}  // namespace meetingcore
