#pragma once
// The outside multi-user whiteboard and its graphics helper.
#include "avcore/IFileManager.h"
#include "wbaselib/unknwn.h"

struct ITamblin2;

namespace multiwhiteboard {

inline constexpr _GUID CLSID_WMultiWhiteBoard = {
    0x6C03F797, 0x3B27, 0x4312, {0xBD, 0xC3, 0x29, 0x9A, 0x91, 0xAF, 0xD9, 0x81}};
inline constexpr _GUID IID_IWMultiWhiteBoard = {
    0x78BA5E84, 0x05EA, 0x4AB0, {0xAA, 0x5B, 0x92, 0x9B, 0xB3, 0xB4, 0x6C, 0x18}};
inline constexpr _GUID CLSID_MultiWBGraphicsHelper = {
    0x0379B984, 0x49E5, 0x4994, {0xB4, 0x53, 0xAB, 0x49, 0x82, 0x96, 0x3E, 0xC8}};
inline constexpr _GUID IID_IMultiWBGraphicsHelper = {
    0xC3F13605, 0xE4A2, 0x47BE, {0x9D, 0x30, 0xE8, 0xEE, 0xAC, 0x8B, 0xB8, 0x4A}};

// The whiteboard's observer, handed through with the login; the client
// only passes it on and calls nothing on it.
class IMultiWhiteBoardNotify {
protected:
    ~IMultiWhiteBoardNotify() = default;
};

struct IMultiWhiteBoard : public IUnknown {
    virtual HRESULT Init(ITamblin2* pTamblin, IUnknown* pPumpFactory, filemanager::IFileManager* pFileManager) = 0;
    // 0 = login sent.
    virtual HRESULT Login(RV_INT32 nMode, const GUID* pServerGuid, RV_UINT32 nUserID, RV_INT32 nServerCode,
                          RV_UINT16 nAppID, const TCHAR* szServerAddr, const TCHAR* szTempFolder,
                          IMultiWhiteBoardNotify* pNotify) = 0;
    virtual void Logout() = 0;
    virtual HRESULT SetRootFolder(const GUID& guid) = 0;

protected:
    ~IMultiWhiteBoard() = default;
};

struct IMultiWBGraphicsHelper : public IUnknown {
    virtual HRESULT Attach(IMultiWhiteBoard* pWhiteBoard) = 0;

protected:
    ~IMultiWBGraphicsHelper() = default;
};

}  // namespace multiwhiteboard
