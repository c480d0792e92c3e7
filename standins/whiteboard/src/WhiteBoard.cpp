/*
 * Holds the collaborators of a whiteboard and makes its server connection on a background thread.
 * Init must supply a file manager before Login, which starts the connecting thread; Logout joins
 * that thread and then closes the link. The graphics helper just keeps the board it is attached
 * to, and both classes share one live-object counter.
 */
#include "WhiteBoard.h"

namespace wbstandin {

namespace {
std::atomic<int> g_live{0};
}  // namespace

int WhiteBoard::LiveObjectCount() { return g_live.load(); }

WhiteBoard::WhiteBoard() : Component(g_live) {}

WhiteBoard::~WhiteBoard() {
    Logout();
    if (m_file_manager) m_file_manager->Release();
}

void* WhiteBoard::Face(REFIID riid) {
    return riid == multiwhiteboard::IID_IWMultiWhiteBoard ? static_cast<multiwhiteboard::IMultiWhiteBoard*>(this)
                                                          : nullptr;
}

HRESULT WhiteBoard::Init(ITamblin2* /*pTamblin*/, IUnknown* /*pPumpFactory*/, filemanager::IFileManager* pFileManager) {
    if (!pFileManager) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    // The new reference is taken before the old one is dropped, so passing the same file manager
    // again cannot release its last reference in between.
    pFileManager->AddRef();
    if (m_file_manager) m_file_manager->Release();
    m_file_manager = pFileManager;
    return S_OK;
}

HRESULT WhiteBoard::Login(RV_INT32 /*nMode*/, const GUID* pServerGuid, RV_UINT32 /*nUserID*/, RV_INT32 /*nServerCode*/,
                          RV_UINT16 /*nAppID*/, const TCHAR* szServerAddr, const TCHAR* szTempFolder,
                          multiwhiteboard::IMultiWhiteBoardNotify* pNotify) {
    if (!pServerGuid || !szServerAddr || !szTempFolder || !pNotify) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    // A joinable m_login is the logged-in mark. It stays joinable after Connect has returned, so a
    // second Login fails until Logout takes the thread.
    if (!m_file_manager || m_login.joinable()) return E_FAIL;
    // The thread gets its own copy, since the caller's string may be gone before Connect runs.
    const std::string address = szServerAddr;
    m_login = std::thread([this, address] { m_link.Connect(address); });
    return S_OK;
}

void WhiteBoard::Logout() {
    std::thread login;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        login.swap(m_login);
    }
    if (login.joinable()) login.join();
    // Closed after the join, because the login thread uses m_link until it ends.
    m_link.Close();
}

HRESULT WhiteBoard::SetRootFolder(const GUID& guid) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_root = guid;
    return S_OK;
}

GraphicsHelper::GraphicsHelper() : Component(g_live) {}

GraphicsHelper::~GraphicsHelper() {
    if (m_board) m_board->Release();
}

void* GraphicsHelper::Face(REFIID riid) {
    return riid == multiwhiteboard::IID_IMultiWBGraphicsHelper
               ? static_cast<multiwhiteboard::IMultiWBGraphicsHelper*>(this)
               : nullptr;
}

HRESULT GraphicsHelper::Attach(multiwhiteboard::IMultiWhiteBoard* pWhiteBoard) {
    if (!pWhiteBoard) return E_POINTER;
    pWhiteBoard->AddRef();
    if (m_board) m_board->Release();
    m_board = pWhiteBoard;
    return S_OK;
}

}  // namespace wbstandin
