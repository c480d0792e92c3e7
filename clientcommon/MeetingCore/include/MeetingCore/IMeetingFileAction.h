#pragma once
// Offering files to users and the room's file list.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/LoginRecords.h"
#include "avcore/IFileManager.h"

namespace meetingcore {

class IMeetingFileNotify : public INotify {
public:
    virtual void OnSendFileNotify(RV_UINT32 /*src_user*/, const GUID& /*guid*/, const RV_STRING& /*name*/,
                                  RV_UINT32 /*size*/, const ServerParam& /*server*/) {}
    virtual void OnTransDataFileStatus(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/, const GUID& /*guid*/,
                                       BYTE /*state*/) {}
    virtual void OnFileServerLogined(int /*result*/) {}
    virtual void OnAddFile(const filemanager::FileListItem* /*file*/) {}
    virtual void OnDelFile(const GUID& /*guid*/) {}
    virtual void OnAddDir(const filemanager::FileListItem* /*file*/) {}
    virtual void OnDelDir(const GUID& /*guid*/) {}
    virtual void OnRenameRep(const GUID& /*guid*/, const TCHAR* /*new_name*/, RV_UINT16 /*result*/) {}
    virtual void OnMoveFileRep(const GUID& /*guid*/, const GUID& /*parent_guid*/, RV_UINT16 /*result*/) {}
};

class IMeetingFileAction : public IAction {
public:
    // A null observer is ignored; one already listed is made effective again.
    virtual void AddNotify(IMeetingFileNotify* it) = 0;
    // Marks it removed; it is erased before the next notification.
    virtual void RemoveNotify(IMeetingFileNotify* it) = 0;
    virtual void RemoveAllNotify() = 0;
    virtual bool LoginFileServer(const TCHAR* workFolder) = 0;
    virtual void SendFile(const UintList& lsUserID, const GUID& guidFile, const TCHAR* fileName, RV_UINT32 fileSize,
                          const ServerParam& server) = 0;
    // Tells the sender the receive state of a file.
    virtual void TransDataFileStatus(RV_UINT32 src_user, RV_UINT32 dst_user, const GUID& guidFile, BYTE bStatus) = 0;
    virtual void ReName(GUID* guid, const TCHAR* szDiplayName) = 0;
    virtual void DelFile(GUID* guid) = 0;
    virtual void DelDir(GUID* guid) = 0;
    virtual void AddDir(GUID* guid, const GUID& parent_guid, const TCHAR* szDisplayName) = 0;
};

}  // namespace meetingcore
