#pragma once
// Stand-ins for the outside whiteboard (CLSID_WMultiWhiteBoard) and its
// graphics helper (CLSID_MultiWBGraphicsHelper). The whiteboard keeps a
// reference to the file manager it was given, logs in by connecting to the
// whiteboard server's address on a thread of its own (joined by Logout and
// at destruction) and keeps its root folder; the helper keeps a reference
// to the whiteboard it is attached to.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "avcore/IMultiWhiteBoard.h"
#include "filestandin/ServerLink.h"
#include "standinentry/StandinComponent.h"

namespace wbstandin {

class WhiteBoard final : public standinentry::Component<multiwhiteboard::IMultiWhiteBoard> {
public:
    WhiteBoard();

    // E_POINTER without a file manager.
    HRESULT Init(ITamblin2* pTamblin, IUnknown* pPumpFactory, filemanager::IFileManager* pFileManager) override;
    // E_FAIL before Init or while logged in; E_POINTER for a missing argument.
    HRESULT Login(RV_INT32 nMode, const GUID* pServerGuid, RV_UINT32 nUserID, RV_INT32 nServerCode, RV_UINT16 nAppID,
                  const TCHAR* szServerAddr, const TCHAR* szTempFolder,
                  multiwhiteboard::IMultiWhiteBoardNotify* pNotify) override;
    void Logout() override;
    HRESULT SetRootFolder(const GUID& guid) override;

    // Whiteboards and helpers alive in the process.
    static int LiveObjectCount();

private:
    ~WhiteBoard() override;
    void* Face(REFIID riid) override;

    std::mutex m_lock;
    filemanager::IFileManager* m_file_manager = nullptr;  // one reference
    GUID m_root = GUID_NULL;
    std::thread m_login;
    filestandin::ServerLink m_link;  // the login thread's until joined
};

class GraphicsHelper final : public standinentry::Component<multiwhiteboard::IMultiWBGraphicsHelper> {
public:
    GraphicsHelper();

    HRESULT Attach(multiwhiteboard::IMultiWhiteBoard* pWhiteBoard) override;

private:
    ~GraphicsHelper() override;
    void* Face(REFIID riid) override;

    multiwhiteboard::IMultiWhiteBoard* m_board = nullptr;  // one reference
};

}  // namespace wbstandin
