#pragma once
// A meeting's file server and whiteboard: creates the outside file manager
// (with its remote file conversion), the whiteboard and its graphics helper,
// logs them in to the room's ST_FILE and ST_WB servers, keeps the meeting's
// file list in step with the file manager's reports and passes the reports
// on to its observers. A group room borrows the main meeting's file manager.
//
// Threads: every operation runs on the meeting thread. The file manager
// reports on a thread of its own; each report is queued under m_queue_lock
// and handled on the meeting thread (message 1014), where the file list and
// the observers are touched. Observers are not owned.
#include <deque>
#include <functional>
#include <mutex>

#include "CommonUtil/ExcutorContainer.h"
#include "CommonUtil/IMsgHandler.h"
#include "MeetingCore/IFileShareComponent.h"

struct IComponentFactory;

namespace commonutil {
class MessageDispatcher;
}

namespace meetingcore {

class MeetingDataContainer;

// The file manager's reports, queued for the meeting thread.
constexpr RV_UINT32 MEETING_MSG_FILE_LIST_NOTIFY = 1014;

class FileShareComponent : public IFileShareComponent,
                           public filemanager::IFileListNotify,
                           public commonutil::IMsgHandler {
public:
    static constexpr RV_INT64 kLoginPending = -1;

    FileShareComponent();
    // Conversion released, observers removed, whiteboard and file server logged out.
    ~FileShareComponent() override;
    FileShareComponent(const FileShareComponent&) = delete;
    FileShareComponent& operator=(const FileShareComponent&) = delete;

    // 0; E_FAIL for a null container or dispatcher, or when the report
    // handler cannot be registered.
    HRESULT Init(IComponentFactory* factory, MeetingDataContainer* data, commonutil::MessageDispatcher* dispatcher);

    // ---- IFileShareComponent ----
    multiwhiteboard::IMultiWhiteBoard* GetMultiWB() override { return m_multi_whiteboard; }
    multiwhiteboard::IMultiWBGraphicsHelper* GetMultiWBHelper() override { return m_wb_graphics_helper; }
    void AddFileServerNotify(IFileShareComponentNotify* it) override { m_file_server_notifys.Add(it); }
    void RemoveFileServerNotify(IFileShareComponentNotify* it) override { m_file_server_notifys.Remove(it); }
    void RemoveAllFileServerNotify() override { m_file_server_notifys.RemoveAll(); }
    bool LoginFileServer(const TCHAR* workFolder) override;
    void LogoutFileServer() override;
    bool LoginWBServer(const TCHAR* workFolder, multiwhiteboard::IMultiWhiteBoardNotify* notify) override;
    void LogoutWBServer() override;
    HRESULT InitRemoteFileConvertComponent() override;
    void ReName(GUID* guid, const TCHAR* szDiplayName) override;
    void DelFile(GUID* guid) override;
    void DelDir(GUID* guid) override;
    void AddDir(GUID* guid, const GUID& parent_guid, const TCHAR* szDisplayName) override;

    // ---- filemanager::IFileListNotify (the file manager's thread) ----
    HRESULT OnAddFile(const filemanager::FileListItem& file) override;
    HRESULT OnDelFile(const GUID& guid) override;
    HRESULT OnAddDir(const filemanager::FileListItem& file) override;
    HRESULT OnDelDir(const GUID& guid) override;
    HRESULT OnRenameRep(const GUID& guid, const TCHAR* new_name, RV_UINT16 result) override;
    HRESULT OnMoveFileRep(const GUID& guid, const GUID& parent_guid, RV_UINT16 result) override;
    HRESULT OnLoginResult(RV_UINT32 result, RV_UINT32 userid, BYTE user_right, BOOL is_enable_save_in_server) override;

    bool HandleProcess(commonutil::Message* msg) override;

    // The file manager, no new reference (a group room's borrowed one too).
    filemanager::IFileManager* GetFileManager() const { return m_file_manager; }
    RV_INT64 GetLoginState() const { return m_file_login_state; }
    bool IsFileManagerBorrowed() const { return m_borrowed_file_manager; }

private:
    typedef std::function<void(FileShareComponent*)> Report;
    HRESULT InitFileComponent(const RV_STRING& work_folder);
    HRESULT InitWBComponent();
    // Queues a report for the meeting thread.
    void Queue(Report report);
    void HandleLoginResult(RV_UINT32 result);
    void HandleAddFile(const filemanager::FileListItem& file, bool dir);
    void HandleDelFile(const GUID& guid, bool dir);
    void HandleRename(const GUID& guid, const RV_STRING& name, RV_UINT16 result);
    void HandleMove(const GUID& guid, const GUID& parent, RV_UINT16 result);
    template <class Call>
    void Broadcast(Call call);

    commonutil::ExcutorContainer<IFileShareComponentNotify, bool> m_file_server_notifys;
    IComponentFactory* m_factory = nullptr;
    MeetingDataContainer* m_meeting_data = nullptr;
    commonutil::MessageDispatcher* m_msg_dispathcer = nullptr;
    filemanager::IFileManager* m_file_manager = nullptr;  // owned unless borrowed
    filemanager::IRemoteFileConvert* m_remote_file_convert = nullptr;
    multiwhiteboard::IMultiWhiteBoard* m_multi_whiteboard = nullptr;
    multiwhiteboard::IMultiWBGraphicsHelper* m_wb_graphics_helper = nullptr;
    RV_INT64 m_file_login_state = kLoginPending;
    bool m_borrowed_file_manager = false;
    bool m_registered = false;
    std::mutex m_queue_lock;
    std::deque<Report> m_queue;
    bool m_wake_posted = false;  // under m_queue_lock
};

}  // namespace meetingcore
