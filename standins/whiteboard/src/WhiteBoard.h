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

#include "INonDelegatingUnknown.h"
#include "avcore/IMultiWhiteBoard.h"
#include "filestandin/ServerLink.h"

namespace wbstandin {

class WhiteBoard final : public multiwhiteboard::IMultiWhiteBoard, public INonDelegatingUnknown {
public:
    WhiteBoard();
    WhiteBoard(const WhiteBoard&) = delete;
    WhiteBoard& operator=(const WhiteBoard&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** object) override { return QueryInterface(riid, object); }
    ULONG NonDelegatingAddRef() override { return AddRef(); }
    ULONG NonDelegatingRelease() override { return Release(); }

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
    ~WhiteBoard();

    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    filemanager::IFileManager* m_file_manager = nullptr;  // one reference
    GUID m_root = GUID_NULL;
    std::thread m_login;
    filestandin::ServerLink m_link;  // the login thread's until joined
};

class GraphicsHelper final : public multiwhiteboard::IMultiWBGraphicsHelper, public INonDelegatingUnknown {
public:
    GraphicsHelper();
    GraphicsHelper(const GraphicsHelper&) = delete;
    GraphicsHelper& operator=(const GraphicsHelper&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** object) override { return QueryInterface(riid, object); }
    ULONG NonDelegatingAddRef() override { return AddRef(); }
    ULONG NonDelegatingRelease() override { return Release(); }

    HRESULT Attach(multiwhiteboard::IMultiWhiteBoard* pWhiteBoard) override;

private:
    ~GraphicsHelper();

    std::atomic<ULONG> m_refs{1};
    multiwhiteboard::IMultiWhiteBoard* m_board = nullptr;  // one reference
};

}  // namespace wbstandin
