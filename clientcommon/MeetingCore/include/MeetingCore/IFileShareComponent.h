/*
 * Puts a meeting's file server and its whiteboard server behind one interface, each with its own
 * login and logout. Rename, delete and add-folder requests return nothing, so a caller learns of
 * changes from the observer callbacks. File-server observers are kept in a list, while the
 * whiteboard takes its observer as a login argument.
 */
#pragma once
// A meeting's file server and whiteboard.
#include "MeetingCore/MeetingTypes.h"
#include "avcore/IFileManager.h"
#include "avcore/IMultiWhiteBoard.h"

namespace meetingcore {

// The file server's list changes and answers; observers are not owned.
class IFileShareComponentNotify {
public:
    // The callbacks below are all pure, so an observer must implement all seven, even those it has
    // no use for.
    virtual ~IFileShareComponentNotify() = default;
    // Carries the outcome of LoginFileServer, so an observer should be added before that call or
    // it may miss the result.
    virtual void OnFileServerLogined(int result) = 0;
    virtual void OnAddFile(const filemanager::FileListItem* file) = 0;
    virtual void OnDelFile(const GUID& guid) = 0;
    virtual void OnAddDir(const filemanager::FileListItem* file) = 0;
    virtual void OnDelDir(const GUID& guid) = 0;
    virtual void OnRenameRep(const GUID& guid, const TCHAR* new_name, RV_UINT16 result) = 0;
    virtual void OnMoveFileRep(const GUID& guid, const GUID& parent_guid, RV_UINT16 result) = 0;
};

class IFileShareComponent {
public:
    virtual ~IFileShareComponent() = default;
    // Without a new reference.
    virtual multiwhiteboard::IMultiWhiteBoard* GetMultiWB() = 0;
    virtual multiwhiteboard::IMultiWBGraphicsHelper* GetMultiWBHelper() = 0;
    virtual void AddFileServerNotify(IFileShareComponentNotify* it) = 0;
    virtual void RemoveFileServerNotify(IFileShareComponentNotify* it) = 0;
    virtual void RemoveAllFileServerNotify() = 0;
    // The outcome arrives through OnFileServerLogined.
    virtual bool LoginFileServer(const TCHAR* workFolder) = 0;
    virtual void LogoutFileServer() = 0;
    virtual bool LoginWBServer(const TCHAR* workFolder, multiwhiteboard::IMultiWhiteBoardNotify* notify) = 0;
    virtual void LogoutWBServer() = 0;
    virtual HRESULT InitRemoteFileConvertComponent() = 0;
    virtual void ReName(GUID* guid, const TCHAR* szDiplayName) = 0;
    virtual void DelFile(GUID* guid) = 0;
    virtual void DelDir(GUID* guid) = 0;
    // The parent is a reference, so even a top-level folder needs some GUID passed for it.
    virtual void AddDir(GUID* guid, const GUID& parent_guid, const TCHAR* szDisplayName) = 0;
};

}  // namespace meetingcore
