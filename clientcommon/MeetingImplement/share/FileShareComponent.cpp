/*
 * Runs a meeting's file sharing and whiteboard components: creates them through a factory, logs
 * them in with the stored server settings, and passes file list changes on to listeners. Init
 * comes first, and the file manager must exist before the whiteboard can be created. File manager
 * callbacks turn into closures in m_queue; one posted message wakes HandleProcess, which runs them
 * in order. The Handle methods then update the meeting data and call the listeners through
 * Broadcast. The file manager may belong to the main meeting, and m_borrowed_file_manager decides
 * who may log it out and release it.
 */
#include "share/FileShareComponent.h"

#include <cstring>
#include <string>

#include "CommonUtil/MessageDispatcher.h"
#include "IComponentFactory.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IUserManager.h"
#include "frameworksdk/CVCLogUtil.h"
#include "runtime/AppComponent.h"
#include "runtime/AppConfig.h"
#include "runtime/CVApplication.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

namespace {

// Up to the first NUL inside the array.
template <size_t N>
RV_STRING Text(const char (&field)[N]) {
    return RV_STRING(field, strnlen(field, N));
}

// Clearing the caller's pointer makes a second call do nothing, so the logout methods can run
// again from the destructor.
template <class T>
void ReleaseCom(T** p) {
    if (*p) (*p)->Release();
    *p = nullptr;
}

}  // namespace

FileShareComponent::FileShareComponent() = default;

FileShareComponent::~FileShareComponent() {
    // The converter and the whiteboard were both initialised with m_file_manager, so they go
    // before LogoutFileServer gives it up.
    ReleaseCom(&m_remote_file_convert);
    RemoveAllFileServerNotify();
    LogoutWBServer();
    LogoutFileServer();
    // m_registered is set only once both registrations in Init have succeeded, so a failed Init,
    // which undoes its own work, is not undone again here.
    if (m_registered && m_msg_dispathcer) m_msg_dispathcer->RemoveMsgHandler(this);
    m_registered = false;
}

HRESULT FileShareComponent::Init(IComponentFactory* factory, MeetingDataContainer* data,
                                 commonutil::MessageDispatcher* dispatcher) {
    CVC_LOG_A("%s()\n", "Init");
    if (!data || !dispatcher) return E_FAIL;
    if (!dispatcher->RegistMsgHandler(this)) return E_FAIL;
    // Posted wake messages need this second registration. If it fails, the first is rolled back,
    // so a failed Init leaves no handler behind and no member set.
    if (!dispatcher->AddMsgHandler(MEETING_MSG_FILE_LIST_NOTIFY, this)) {
        dispatcher->RemoveMsgHandler(this);
        return E_FAIL;
    }
    m_registered = true;
    m_factory = factory;
    m_meeting_data = data;
    m_msg_dispathcer = dispatcher;
    MeetingDataContainer* main = data->main_meeting_data;
    // When the main meeting already has a file manager, this object shares it. No reference is
    // taken here, so the flag must be set along with the pointer to keep LogoutFileServer from
    // releasing it.
    if (main && main->file_share && main->file_share->GetFileManager()) {
        m_file_manager = main->file_share->GetFileManager();
        m_borrowed_file_manager = true;
    }
    return S_OK;
}

HRESULT FileShareComponent::InitFileComponent(const RV_STRING& work_folder) {
    CVC_LOG_A("%s()\n", "InitFileComponent");
    HRESULT hr = m_factory ? m_factory->CreateComponent(filemanager::CLSID_FileManager2, filemanager::IID_IFileManager,
                                                        nullptr, reinterpret_cast<void**>(&m_file_manager))
                           : E_FAIL;
    // A create call can report success and still leave the pointer null. That case is turned into
    // E_FAIL, so callers that test only FAILED(hr) notice it.
    if (FAILED(hr) || !m_file_manager) {
        CVC_LOG_A("CConfDataContainer::InitFileComponent failed2.\n");
        m_file_manager = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The name is appended as is, so work_folder must end with a separator: "D:/conf/" gives
    // "D:/conf/~cvf.tmp/", while "D:/conf" would give "D:/conf~cvf.tmp/". Sent and received files
    // share this folder.
    const RV_STRING folder = work_folder + "~cvf.tmp/";
    IMeetingConfig* config = m_meeting_data->GetMeetingConfig();
    // Working on a copy of the stored settings keeps the other path fields, such as wb_temp_path,
    // when the record is written back.
    PathParam path = *config->ReadPathParam();
    path.send_file_path = folder;
    path.recv_file_path = folder;
    config->WritePathParam(path);
    AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
    hr = m_file_manager->Init(components->GetTamblin(), components->GetMsgPumpFactory(),
                              m_msg_dispathcer->GetParentPump(), folder.c_str(), folder.c_str());
    if (FAILED(hr)) CVC_LOG_A("FileShareComponent::InitFileComponent failed.\n");
    return hr;
}

// True means only that the login request was accepted. The server's answer comes later through
// OnLoginResult and reaches listeners as OnFileServerLogined. A borrowed manager returns true with
// no request, so no such answer follows from this call.
bool FileShareComponent::LoginFileServer(const TCHAR* workFolder) {
    CVC_LOG_A("%s()\n", "LoginFileServer");
    if (!workFolder || !*workFolder) {
        CVC_LOG_A("FileShareComponent::LoginFileComponent dataPth.empty().\n");
        return false;
    }
    if (!m_meeting_data) return false;
    if (m_borrowed_file_manager) return true;  // the main meeting's login serves
    // Set before Login is called, because HandleLoginResult drops any result that arrives while
    // the state is not pending.
    m_file_login_state = kLoginPending;
    // An existing manager is logged out and used again; InitFileComponent runs only when there is
    // none.
    if (m_file_manager) {
        m_file_manager->Logout();
    } else if (FAILED(InitFileComponent(workFolder))) {
        return false;
    }
    IMeetingConfig* config = m_meeting_data->GetMeetingConfig();
    const ServerParam* server = config->ReadServerParam(ST_FILE);
    if (!server || server->address.empty()) return false;
    const RoomInfo* room = config->ReadRoomInfo();
    const LoginParam* login = config->ReadLoginParam();
    const LocalDoMainInfo* domain = config->ReadLocalDoMainInfo();
    const ClientConfig* client = CVApplication::GetInstance()->GetAppConfig()->ReadClientConfig();
    if (!room || !login || !domain || !client) return false;
    const HRESULT hr = m_file_manager->Login(
        static_cast<RV_UINT16>(server->app_id), server->address.front().address.c_str(), room->room_node_id.c_str(),
        static_cast<RV_UINT32>(client->terminal), room->login_id, static_cast<RV_INT32>(login->account_type),
        domain->local_node.c_str(), login->account_name.c_str(), login->account_password.c_str(),
        login->room_password.c_str(), login->account_param.c_str(), this);
    // Stricter than SUCCEEDED: a return of S_FALSE, which is 1, counts as failure here.
    return hr == 0;
}

// A borrowed manager is only forgotten, since its owner still uses it. Both fields are reset, so a
// later LoginFileServer creates a manager owned by this object.
void FileShareComponent::LogoutFileServer() {
    CVC_LOG_A("%s()\n", "LogoutFileServer");
    if (m_file_manager && !m_borrowed_file_manager) {
        m_file_manager->Logout();
        m_file_manager->Release();
    }
    m_file_manager = nullptr;
    m_borrowed_file_manager = false;
}

HRESULT FileShareComponent::InitWBComponent() {
    CVC_LOG_A("%s()\n", "InitWBComponent");
    const ClientConfig* client = CVApplication::GetInstance()->GetAppConfig()->ReadClientConfig();
    // Returns success without creating anything when the whiteboard is disabled or something it
    // needs is absent. Callers must therefore check m_multi_whiteboard as well as the result.
    if (!m_factory || !m_file_manager || !client || !client->default_room_config.enable_wb) return 0;
    HRESULT hr =
        m_factory->CreateComponent(multiwhiteboard::CLSID_WMultiWhiteBoard, multiwhiteboard::IID_IWMultiWhiteBoard,
                                   nullptr, reinterpret_cast<void**>(&m_multi_whiteboard));
    if (FAILED(hr) || !m_multi_whiteboard) {
        CVC_LOG_A("Create MultiWhiteBoard Component Failed.\n");
        m_multi_whiteboard = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    CVC_LOG_A("Create MultiWhiteBoard Component success.\n");
    AppComponent* components = CVApplication::GetInstance()->GetAppComponent();
    hr = m_multi_whiteboard->Init(components->GetTamblin(), components->GetMsgPumpFactory(), m_file_manager);
    if (FAILED(hr)) {
        CVC_LOG_A("Initialize MultiWhiteBoard Failed.\n");
        return hr;
    }
    hr = m_factory->CreateComponent(multiwhiteboard::CLSID_MultiWBGraphicsHelper,
                                    multiwhiteboard::IID_IMultiWBGraphicsHelper, nullptr,
                                    reinterpret_cast<void**>(&m_wb_graphics_helper));
    if (FAILED(hr) || !m_wb_graphics_helper) {
        CVC_LOG_A("Create MultiWBGraphicsHelper Component Failed.\n");
        m_wb_graphics_helper = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    return m_wb_graphics_helper->Attach(m_multi_whiteboard);
}

bool FileShareComponent::LoginWBServer(const TCHAR* workFolder, multiwhiteboard::IMultiWhiteBoardNotify* notify) {
    CVC_LOG_A("%s()\n", "LoginWBServer");
    if (!notify) {
        CVC_LOG_A("FileShareComponent::LoginFileComponent notify == nullptr.\n");
        return false;
    }
    if (!workFolder || !*workFolder) {
        CVC_LOG_A("FileShareComponent::LoginFileComponent dataPth.empty().\n");
        return false;
    }
    if (!m_meeting_data) return false;
    IMeetingConfig* config = m_meeting_data->GetMeetingConfig();
    const ServerParam* server = config->ReadServerParam(ST_WB);
    if (!server || server->address.empty()) {
        CVC_LOG_A("FileShareComponent::LoginFileComponent No Login Address.\n");
        return false;
    }
    // An existing whiteboard is kept for a repeated login. The pointer is tested as well below
    // because InitWBComponent can succeed without creating one.
    const HRESULT hr = m_multi_whiteboard ? S_OK : InitWBComponent();
    if (FAILED(hr) || !m_multi_whiteboard) {
        CVC_LOG_A("FileShareComponent::LoginFileComponent Fail.\n");
        return false;
    }
    const RV_STRING folder = RV_STRING(workFolder) + "~cvwb.tmp/";
    PathParam path = *config->ReadPathParam();
    path.wb_temp_path = folder;
    config->WritePathParam(path);
    // Starts from the root folder already known to the meeting data; HandleAddFile replaces it
    // when a whiteboard root entry is reported later.
    m_multi_whiteboard->SetRootFolder(m_meeting_data->whiteboard_file_parent);
    IUserManager* users = m_meeting_data->GetUserManager();
    const RV_UINT32 local = users ? users->GetLocalUserID() : 0;
    // The whiteboard receives notify directly, so its callbacks do not pass through m_queue. The
    // local user id is 0 when there is no user manager.
    return m_multi_whiteboard->Login(2, &server->guid, local, server->code, static_cast<RV_UINT16>(server->app_id),
                                     server->address.front().address.c_str(), folder.c_str(), notify) == 0;
}

void FileShareComponent::LogoutWBServer() {
    CVC_LOG_A("%s()\n", "LogoutWBServer");
    // The helper was attached to the whiteboard, so it is released first, in reverse order of
    // creation.
    ReleaseCom(&m_wb_graphics_helper);
    if (m_multi_whiteboard) m_multi_whiteboard->Logout();
    ReleaseCom(&m_multi_whiteboard);
}

HRESULT FileShareComponent::InitRemoteFileConvertComponent() {
    CVC_LOG_A("%s()\n", "InitRemoteFileConvertComponent");
    if (m_remote_file_convert) return S_OK;
    // Uses the file manager's class id with a different interface, then links the new object to
    // m_file_manager through Init.
    HRESULT hr = m_factory
                     ? m_factory->CreateComponent(filemanager::CLSID_FileManager2, filemanager::IID_IRemoteFileConvert,
                                                  nullptr, reinterpret_cast<void**>(&m_remote_file_convert))
                     : E_FAIL;
    if (FAILED(hr) || !m_remote_file_convert) {
        CVC_LOG_A("CConfDataContainer::InitRemoteFileConvertComponent failed2.\n");
        m_remote_file_convert = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = m_remote_file_convert->Init(m_file_manager);
    if (FAILED(hr)) CVC_LOG_A("FileShareComponent::InitRemoteFileConvertComponent failed.\n");
    return hr;
}

// Only sends the request. The meeting data changes when the reply reaches HandleRename, and
// without a file manager the call is silently dropped.
void FileShareComponent::ReName(GUID* guid, const TCHAR* szDiplayName) {
    CVC_LOG_A("%s()\n", "ReName");
    if (m_file_manager) m_file_manager->ReName(guid, szDiplayName);
}

// The entry stays in the meeting data until OnDelFile reports the deletion.
void FileShareComponent::DelFile(GUID* guid) {
    CVC_LOG_A("%s()\n", "DelFile");
    if (m_file_manager) m_file_manager->DelFile(guid);
}

void FileShareComponent::DelDir(GUID* guid) {
    CVC_LOG_A("%s()\n", "DelDir");
    if (m_file_manager) m_file_manager->DelDir(guid);
}

void FileShareComponent::AddDir(GUID* guid, const GUID& parent_guid, const TCHAR* szDisplayName) {
    CVC_LOG_A("%s()\n", "AddDir");
    if (m_file_manager) m_file_manager->AddDir(guid, parent_guid, szDisplayName);
}

// ---- reports: copied on the file manager's thread, handled on the meeting thread ----

void FileShareComponent::Queue(Report report) {
    // Guards both m_queue and m_wake_posted, which the callback thread and HandleProcess share.
    std::lock_guard<std::mutex> guard(m_queue_lock);
    m_queue.push_back(std::move(report));
    // One message serves a whole batch: if three reports arrive before HandleProcess runs, the
    // first posts and the other two return here.
    if (m_wake_posted || !m_msg_dispathcer) return;
    // Storing the outcome means a failed post leaves the flag false. The report stays queued and
    // the next one tries to post again.
    m_wake_posted = m_msg_dispathcer->PostToDispatcher(GetHandlerIdentifier(), MEETING_MSG_FILE_LIST_NOTIFY, 0, 0, 0);
}

HRESULT FileShareComponent::OnAddFile(const filemanager::FileListItem& file) {
    CVC_LOG_A("%s()\n", "OnAddFile");
    // Captured by value, because the closure runs after this callback has returned and the
    // caller's reference may be gone.
    Queue([file](FileShareComponent* self) { self->HandleAddFile(file, false); });
    return 0;
}

HRESULT FileShareComponent::OnDelFile(const GUID& guid) {
    CVC_LOG_A("%s()\n", "OnDelFile");
    Queue([guid](FileShareComponent* self) { self->HandleDelFile(guid, false); });
    return 0;
}

HRESULT FileShareComponent::OnAddDir(const filemanager::FileListItem& file) {
    CVC_LOG_A("%s()\n", "OnAddDir");
    Queue([file](FileShareComponent* self) { self->HandleAddFile(file, true); });
    return 0;
}

HRESULT FileShareComponent::OnDelDir(const GUID& guid) {
    CVC_LOG_A("%s()\n", "OnDelDir");
    Queue([guid](FileShareComponent* self) { self->HandleDelFile(guid, true); });
    return 0;
}

HRESULT FileShareComponent::OnRenameRep(const GUID& guid, const TCHAR* new_name, RV_UINT16 result) {
    CVC_LOG_A("%s()\n", "OnRenameRep");
    // The text is copied now because the pointer may not outlive the callback; null becomes an
    // empty name.
    RV_STRING name = new_name ? new_name : "";
    Queue([guid, name, result](FileShareComponent* self) { self->HandleRename(guid, name, result); });
    return 0;
}

HRESULT FileShareComponent::OnMoveFileRep(const GUID& guid, const GUID& parent_guid, RV_UINT16 result) {
    CVC_LOG_A("%s()\n", "OnMoveFileRep");
    Queue([guid, parent_guid, result](FileShareComponent* self) { self->HandleMove(guid, parent_guid, result); });
    return 0;
}

HRESULT FileShareComponent::OnLoginResult(RV_UINT32 result, RV_UINT32 userid, BYTE user_right,
                                          BOOL is_enable_save_in_server) {
    CVC_LOG_A("%s()\n", "OnLoginResult");
    CVC_LOG_A("result %d, userid %d, user_right %d, is_enable_save_in_server %d.\n", static_cast<int>(result),
              static_cast<int>(userid), static_cast<int>(user_right), static_cast<int>(is_enable_save_in_server));
    // Only the result travels on; the other arguments are just logged.
    Queue([result](FileShareComponent* self) { self->HandleLoginResult(result); });
    return 0;
}

bool FileShareComponent::HandleProcess(commonutil::Message* msg) {
    if (!msg || msg->message != MEETING_MSG_FILE_LIST_NOTIFY) return false;
    // The message is given back before the work starts, so msg must not be used below this line.
    if (m_msg_dispathcer) m_msg_dispathcer->FreeMsg(msg);
    std::deque<Report> reports;
    {
        // Swapping under the lock and running the reports outside it lets a handler trigger Queue
        // without deadlocking on the mutex. The flag must be cleared in the same locked step: if
        // it were cleared after the loop, a report queued meanwhile would post no message and
        // could be left waiting.
        std::lock_guard<std::mutex> guard(m_queue_lock);
        reports.swap(m_queue);
        m_wake_posted = false;
    }
    for (Report& report : reports) report(this);
    return true;
}

// Calls listeners synchronously, which is why the handlers may pass closures that capture their
// arguments by reference. Each entry is tested right before its call, so one switched off by an
// earlier listener in the same pass is skipped.
template <class Call>
void FileShareComponent::Broadcast(Call call) {
    if (!m_file_server_notifys.IsEnable()) return;
    m_file_server_notifys.ClearNotEffective();
    for (auto& obj : m_file_server_notifys.GetContainer()) {
        if (obj.effective && obj.excutor) call(obj.excutor);
    }
}

void FileShareComponent::HandleLoginResult(RV_UINT32 result) {
    if (m_file_login_state != kLoginPending) return;  // only the first result counts
    // The 64-bit state keeps large codes positive: 0xFFFFFFFF is stored as 4294967295, whereas
    // listeners get it as an int, -1.
    m_file_login_state = static_cast<RV_INT64>(result);
    Broadcast([result](IFileShareComponentNotify* n) { n->OnFileServerLogined(static_cast<int>(result)); });
}

void FileShareComponent::HandleAddFile(const filemanager::FileListItem& file, bool dir) {
    // The meeting data is updated before the broadcast, so a listener that looks the entry up
    // finds it. Deletions, renames and moves keep the same order.
    if (m_meeting_data) m_meeting_data->AddFile(file);
    if (dir) {
        Broadcast([&file](IFileShareComponentNotify* n) { n->OnAddDir(&file); });
        return;
    }
    Broadcast([&file](IFileShareComponentNotify* n) { n->OnAddFile(&file); });
    // Reached for files only, since directories return above. The entry's guid becomes the
    // whiteboard's new root folder.
    if (m_multi_whiteboard && file.file_owner == filemanager::FILE_OWNER_WBROOT) {
        m_multi_whiteboard->SetRootFolder(file.guid);
    }
}

void FileShareComponent::HandleDelFile(const GUID& guid, bool dir) {
    if (m_meeting_data) m_meeting_data->RemoveFile(guid);
    if (dir) {
        Broadcast([&guid](IFileShareComponentNotify* n) { n->OnDelDir(guid); });
    } else {
        Broadcast([&guid](IFileShareComponentNotify* n) { n->OnDelFile(guid); });
    }
}

void FileShareComponent::HandleRename(const GUID& guid, const RV_STRING& name, RV_UINT16 result) {
    // Only result 0 changes the stored name, but listeners hear of failures too and must check
    // result themselves.
    if (result == 0 && m_meeting_data) m_meeting_data->ModifyFile(guid, name);
    Broadcast([&](IFileShareComponentNotify* n) { n->OnRenameRep(guid, name.c_str(), result); });
}

void FileShareComponent::HandleMove(const GUID& guid, const GUID& parent, RV_UINT16 result) {
    // The GUID overload of ModifyFile changes the parent, while HandleRename uses the string
    // overload for the name.
    if (result == 0 && m_meeting_data) m_meeting_data->ModifyFile(guid, parent);
    Broadcast([&](IFileShareComponentNotify* n) { n->OnMoveFileRep(guid, parent, result); });
}

}  // namespace meetingcore
