#pragma once
// Stand-in for the outside file manager (CLSID_FileManager2): IFileManager
// and IRemoteFileConvert on one object. Login connects to the file server's
// address on the manager's work thread and reports the result there; the
// folder operations change the manager's own file list and report each
// change on the work thread as the real server's answer would arrive.
//
// Threads: any thread calls the operations; every report runs on the work
// thread with m_report_lock held, and Logout takes that lock after dropping
// the observer, so no report reaches an observer after Logout returns.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "avcore/IFileManager.h"
#include "filestandin/ServerLink.h"
#include "standinentry/StandinComponent.h"

namespace filestandin {

class FileManager final : public standinentry::Component<filemanager::IFileManager, filemanager::IRemoteFileConvert> {
public:
    // Login result for a server that cannot be reached.
    static constexpr RV_UINT32 kLoginUnreachable = 0x2001;
    // Answer to a rename or move of an unknown file.
    static constexpr RV_UINT16 kUnknownFile = 1;

    FileManager();

    HRESULT Init(ITamblin2* pTamblin, IUnknown* pPumpFactory, commonutil::IMsgPump* pParentPump,
                 const TCHAR* szSendFolder, const TCHAR* szRecvFolder) override;
    HRESULT Login(RV_UINT16 nAppID, const TCHAR* szServerAddr, const TCHAR* szRoomNodeID, RV_UINT32 nTerminalType,
                  RV_UINT32 nRoomID, RV_INT32 nAccountType, const TCHAR* szLocalNode, const TCHAR* szAccountName,
                  const TCHAR* szAccountPassword, const TCHAR* szRoomPassword, const TCHAR* szAccountParam,
                  filemanager::IFileListNotify* pNotify) override;
    void Logout() override;
    HRESULT AddDir(GUID* pGuid, const GUID& parent_guid, const TCHAR* szDisplayName) override;
    HRESULT DelDir(GUID* pGuid) override;
    HRESULT DelFile(GUID* pGuid) override;
    HRESULT ReName(GUID* pGuid, const TCHAR* szDisplayName) override;

    // IRemoteFileConvert: keeps a reference to the manager it converts for.
    HRESULT Init(filemanager::IFileManager* pFileManager) override;

    // Managers alive in the process.
    static int LiveObjectCount();

private:
    typedef std::function<void(filemanager::IFileListNotify*)> Report;
    ~FileManager() override;
    void* Face(REFIID riid) override;
    void Run();
    void Post(std::function<void()> task);
    // On the work thread: the report to the observer of the current login.
    void Deliver(const Report& report);

    std::mutex m_lock;  // the queue, the list and the login fields
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::list<filemanager::FileListItem> m_files;
    std::string m_send_folder;
    filemanager::IFileListNotify* m_notify = nullptr;
    std::mutex m_report_lock;
    ServerLink m_link;                                 // work thread only
    filemanager::IFileManager* m_converted = nullptr;  // one reference, IRemoteFileConvert only
    std::thread m_thread;
};

}  // namespace filestandin
