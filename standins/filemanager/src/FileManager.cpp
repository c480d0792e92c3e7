/*
 * Runs a login session and a list of entries from one work thread. Login and the entry operations
 * check their pointers, copy their arguments and queue a task with Post. Run takes the tasks in
 * order; an entry task changes m_files under m_lock, lets the lock go and hands its report to
 * Deliver. S_OK from these operations so means queued, and the outcome reaches whichever observer
 * is set when the task reports.
 */
#include "FileManager.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace filestandin {

namespace {

std::atomic<int> g_live{0};

// Two 64-bit draws fill the 16 bytes of the id. The generator is shared by every manager and is
// not thread-safe itself, hence the lock.
GUID NewGuid() {
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> guard(lock);
    GUID guid;
    const RV_UINT64 a = random(), b = random();
    std::memcpy(&guid, &a, 8);
    std::memcpy(reinterpret_cast<char*>(&guid) + 8, &b, 8);
    return guid;
}

// Cuts the text to N - 1 characters plus the terminator: "documents" into char[8] becomes
// "documen". Null gives an empty text.
template <size_t N>
void CopyText(char (&to)[N], const char* from) {
    std::snprintf(to, N, "%s", from ? from : "");
}

}  // namespace

int FileManager::LiveObjectCount() { return g_live.load(); }

FileManager::FileManager() : Component(g_live) {
    m_thread = std::thread([this] { Run(); });
}

// Joining before any member goes is what lets queued tasks hold a bare this. The last Release must
// not come from inside a report, as the work thread cannot join itself.
FileManager::~FileManager() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        m_notify = nullptr;
    }
    m_wake.notify_all();
    m_thread.join();
    if (m_converted) m_converted->Release();
}

void* FileManager::Face(REFIID riid) {
    // Each interface base has its own address inside the object, so the cast must come before the
    // conversion to void*.
    if (riid == filemanager::IID_IFileManager) return static_cast<filemanager::IFileManager*>(this);
    if (riid == filemanager::IID_IRemoteFileConvert) return static_cast<filemanager::IRemoteFileConvert*>(this);
    return nullptr;
}

void FileManager::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_stop || !m_tasks.empty(); });
            // Stop is checked before the queue, so tasks still waiting at destruction are dropped,
            // not run.
            if (m_stop) break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without m_lock, which the tasks and Deliver take themselves.
        task();
    }
    m_link.Close();
}

void FileManager::Post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void FileManager::Deliver(const Report& report) {
    // Taken before m_notify is read; otherwise Logout could finish between the read and the call.
    // m_lock is free again during the report, so an observer may queue further operations from it.
    std::lock_guard<std::mutex> reporting(m_report_lock);
    filemanager::IFileListNotify* notify = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        notify = m_notify;
    }
    if (notify) report(notify);
}

HRESULT FileManager::Init(ITamblin2* /*pTamblin*/, IUnknown* /*pPumpFactory*/, commonutil::IMsgPump* /*pParentPump*/,
                          const TCHAR* szSendFolder, const TCHAR* /*szRecvFolder*/) {
    if (!szSendFolder) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    m_send_folder = szSendFolder;
    return S_OK;
}

HRESULT FileManager::Login(RV_UINT16 /*nAppID*/, const TCHAR* szServerAddr, const TCHAR* /*szRoomNodeID*/,
                           RV_UINT32 /*nTerminalType*/, RV_UINT32 /*nRoomID*/, RV_INT32 /*nAccountType*/,
                           const TCHAR* /*szLocalNode*/, const TCHAR* /*szAccountName*/,
                           const TCHAR* /*szAccountPassword*/, const TCHAR* /*szRoomPassword*/,
                           const TCHAR* /*szAccountParam*/, filemanager::IFileListNotify* pNotify) {
    if (!szServerAddr || !pNotify) return E_POINTER;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // No reference is taken, so the observer must live until Logout returns or another Login
        // has replaced it and any running report has ended.
        m_notify = pNotify;
    }
    const std::string address = szServerAddr;
    Post([this, address] {
        const bool connected = m_link.Connect(address);
        Deliver([connected](filemanager::IFileListNotify* n) {
            n->OnLoginResult(connected ? 0 : kLoginUnreachable, 0, 0, connected ? 1 : 0);
        });
    });
    return S_OK;
}

// Must not be called from a report: that thread already holds m_report_lock, which is not
// recursive. m_lock is released first because Deliver takes the two in the opposite order.
void FileManager::Logout() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notify = nullptr;
        m_files.clear();
    }
    // A report running now ends before Logout returns.
    std::lock_guard<std::mutex> reporting(m_report_lock);
    // Queued so that a Login still waiting connects first and is then closed.
    Post([this] { m_link.Close(); });
}

HRESULT FileManager::AddDir(GUID* pGuid, const GUID& parent_guid, const TCHAR* szDisplayName) {
    if (!pGuid || !szDisplayName) return E_POINTER;
    // A null id is replaced in the caller's variable before the return; any other id is kept
    // without a check for duplicates.
    if (*pGuid == GUID_NULL) *pGuid = NewGuid();
    filemanager::FileListItem item;
    item.guid = *pGuid;
    item.parent_guid = parent_guid;
    item.file_owner = filemanager::FILE_OWNER_NORMAL;
    CopyText(item.display_name, szDisplayName);
    Post([this, item] {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_files.push_back(item);
        }
        Deliver([&item](filemanager::IFileListNotify* n) { n->OnAddDir(item); });
    });
    return S_OK;
}

HRESULT FileManager::DelDir(GUID* pGuid) {
    if (!pGuid) return E_POINTER;
    const GUID guid = *pGuid;
    Post([this, guid] {
        bool found = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const size_t before = m_files.size();
            m_files.remove_if([&](const filemanager::FileListItem& f) { return f.guid == guid; });
            // The size comparison tells whether an entry matched; an unknown id gives no report.
            found = m_files.size() != before;
        }
        if (found) Deliver([&guid](filemanager::IFileListNotify* n) { n->OnDelDir(guid); });
    });
    return S_OK;
}

HRESULT FileManager::DelFile(GUID* pGuid) {
    if (!pGuid) return E_POINTER;
    const GUID guid = *pGuid;
    Post([this, guid] {
        bool found = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const size_t before = m_files.size();
            m_files.remove_if([&](const filemanager::FileListItem& f) { return f.guid == guid; });
            found = m_files.size() != before;
        }
        if (found) Deliver([&guid](filemanager::IFileListNotify* n) { n->OnDelFile(guid); });
    });
    return S_OK;
}

HRESULT FileManager::ReName(GUID* pGuid, const TCHAR* szDisplayName) {
    if (!pGuid || !szDisplayName) return E_POINTER;
    const GUID guid = *pGuid;
    const std::string name = szDisplayName;
    Post([this, guid, name] {
        // Stays kUnknownFile unless an entry matches, so an unknown id is reported too, unlike in
        // the deletes.
        RV_UINT16 result = kUnknownFile;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (filemanager::FileListItem& f : m_files) {
                if (f.guid != guid) continue;
                CopyText(f.display_name, name.c_str());
                result = 0;
            }
        }
        Deliver([&](filemanager::IFileListNotify* n) { n->OnRenameRep(guid, name.c_str(), result); });
    });
    return S_OK;
}

HRESULT FileManager::Init(filemanager::IFileManager* pFileManager) {
    if (!pFileManager) return E_POINTER;
    // Adding before releasing keeps the manager alive when the same one is passed again.
    pFileManager->AddRef();
    if (m_converted) m_converted->Release();
    m_converted = pFileManager;
    return S_OK;
}

}  // namespace filestandin
