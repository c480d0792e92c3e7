#pragma once
// The outside file manager of a meeting's file server, its remote file
// conversion, and the file list records it reports.
#include "wbaselib/guiddef.h"
#include "wbaselib/unknwn.h"

struct ITamblin2;
namespace commonutil {
class IMsgPump;
}

namespace filemanager {

inline constexpr _GUID CLSID_FileManager2 = {
    0x8CF5AE39, 0x13F0, 0x4C66, {0xB0, 0x32, 0x6F, 0x86, 0x0D, 0xE0, 0x45, 0x90}};
inline constexpr _GUID IID_IFileManager = {
    0x6CB4DF62, 0xC5F4, 0x49A1, {0x8E, 0xCC, 0xDE, 0xE7, 0xCF, 0x16, 0xA1, 0xB5}};
inline constexpr _GUID IID_IRemoteFileConvert = {
    0x98916CED, 0x7401, 0x43E6, {0xAE, 0xB0, 0x5C, 0xF6, 0x6A, 0x15, 0x75, 0xDB}};

enum FileOwner {
    FILE_OWNER_NULL = 0,
    FILE_OWNER_NORMAL = 1,
    FILE_OWNER_WB = 2,
    FILE_OWNER_WEB = 3,
    FILE_OWNER_WBROOT = 4,
    FILE_OWNER_WEBROOT = 5,
    FILE_OWNER_RAWROOT = 6,
};

// One file or folder of the file server; texts are UTF-8, NUL-terminated
// within their arrays.
struct FileListItem {
    GUID guid = GUID_NULL;
    GUID parent_guid = GUID_NULL;
    char display_name[256] = {};
    char file_name[1024] = {};
    char file_ex[16] = {};
    RV_UINT32 file_size = 0;
    RV_UINT32 check_code = 0;
    RV_UINT32 creator = 0;
    FileOwner file_owner = FILE_OWNER_NULL;
    RV_UINT16 file_width = 0;
    RV_UINT16 file_height = 0;
    RV_UINT16 sub_file_count = 0;
    char file_url[256] = {};
    RV_UINT16 server_app = 0;
    char server_addr[512] = {};
};

// Called by the file manager on its own thread.
class IFileListNotify {
public:
    virtual HRESULT OnAddFile(const FileListItem& file) = 0;
    virtual HRESULT OnDelFile(const GUID& guid) = 0;
    virtual HRESULT OnAddDir(const FileListItem& file) = 0;
    virtual HRESULT OnDelDir(const GUID& guid) = 0;
    virtual HRESULT OnRenameRep(const GUID& guid, const TCHAR* new_name, RV_UINT16 result) = 0;
    virtual HRESULT OnMoveFileRep(const GUID& guid, const GUID& parent_guid, RV_UINT16 result) = 0;
    virtual HRESULT OnLoginResult(RV_UINT32 result, RV_UINT32 userid, BYTE user_right,
                                  BOOL is_enable_save_in_server) = 0;

protected:
    ~IFileListNotify() = default;
};

struct IFileManager : public IUnknown {
    // pPumpFactory is the outside message-pump factory; the manager's work
    // runs under pParentPump.
    virtual HRESULT Init(ITamblin2* pTamblin, IUnknown* pPumpFactory, commonutil::IMsgPump* pParentPump,
                         const TCHAR* szSendFolder, const TCHAR* szRecvFolder) = 0;
    // 0 = login sent; the outcome arrives through pNotify->OnLoginResult.
    virtual HRESULT Login(RV_UINT16 nAppID, const TCHAR* szServerAddr, const TCHAR* szRoomNodeID,
                          RV_UINT32 nTerminalType, RV_UINT32 nRoomID, RV_INT32 nAccountType, const TCHAR* szLocalNode,
                          const TCHAR* szAccountName, const TCHAR* szAccountPassword, const TCHAR* szRoomPassword,
                          const TCHAR* szAccountParam, IFileListNotify* pNotify) = 0;
    virtual void Logout() = 0;
    virtual HRESULT AddDir(GUID* pGuid, const GUID& parent_guid, const TCHAR* szDisplayName) = 0;
    virtual HRESULT DelDir(GUID* pGuid) = 0;
    virtual HRESULT DelFile(GUID* pGuid) = 0;
    virtual HRESULT ReName(GUID* pGuid, const TCHAR* szDisplayName) = 0;

protected:
    ~IFileManager() = default;
};

struct IRemoteFileConvert : public IUnknown {
    virtual HRESULT Init(IFileManager* pFileManager) = 0;

protected:
    ~IRemoteFileConvert() = default;
};

}  // namespace filemanager
