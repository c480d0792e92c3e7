#include "WhiteBoard.h"

namespace wbstandin {

namespace {
std::atomic<int> g_live{0};
}  // namespace

int WhiteBoard::LiveObjectCount() { return g_live.load(); }

WhiteBoard::WhiteBoard() { ++g_live; }

WhiteBoard::~WhiteBoard() {
    Logout();
    if (m_file_manager) m_file_manager->Release();
    --g_live;
}

HRESULT WhiteBoard::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != multiwhiteboard::IID_IWMultiWhiteBoard) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<multiwhiteboard::IMultiWhiteBoard*>(this);
    AddRef();
    return S_OK;
}

ULONG WhiteBoard::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT WhiteBoard::Init(ITamblin2* /*pTamblin*/, IUnknown* /*pPumpFactory*/, filemanager::IFileManager* pFileManager) {
    if (!pFileManager) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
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
    if (!m_file_manager || m_login.joinable()) return E_FAIL;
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
    m_link.Close();
}

HRESULT WhiteBoard::SetRootFolder(const GUID& guid) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_root = guid;
    return S_OK;
}

GraphicsHelper::GraphicsHelper() { ++g_live; }

GraphicsHelper::~GraphicsHelper() {
    if (m_board) m_board->Release();
    --g_live;
}

HRESULT GraphicsHelper::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != multiwhiteboard::IID_IMultiWBGraphicsHelper) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<multiwhiteboard::IMultiWBGraphicsHelper*>(this);
    AddRef();
    return S_OK;
}

ULONG GraphicsHelper::Release() {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

HRESULT GraphicsHelper::Attach(multiwhiteboard::IMultiWhiteBoard* pWhiteBoard) {
    if (!pWhiteBoard) return E_POINTER;
    pWhiteBoard->AddRef();
    if (m_board) m_board->Release();
    m_board = pWhiteBoard;
    return S_OK;
}

}  // namespace wbstandin
