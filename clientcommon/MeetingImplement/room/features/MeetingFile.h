#pragma once
// The room's MeetingFile feature; lives on the meeting thread like its room.
#include "MeetingCore/IFileShareComponent.h"
#include "MeetingCore/IMeetingFileAction.h"
#include "room/MeetingRoom.h"

namespace meetingcore {

class MeetingRoom::MeetingFile : public IMeetingFileAction,
                                 public commonutil::ObjContainer<MeetingDataContainer>,
                                 public IFileShareComponentNotify {
public:
    explicit MeetingFile(MeetingDataContainer* data);
    ~MeetingFile() override;
    MeetingFile(const MeetingFile&) = delete;
    MeetingFile& operator=(const MeetingFile&) = delete;

    void AddNotify(IMeetingFileNotify* it) override;
    void RemoveNotify(IMeetingFileNotify* it) override;
    void RemoveAllNotify() override;
    bool LoginFileServer(const TCHAR* workFolder) override;
    void SendFile(const UintList& lsUserID, const GUID& guidFile, const TCHAR* fileName, RV_UINT32 fileSize,
                  const ServerParam& server) override;
    void TransDataFileStatus(RV_UINT32 src_user, RV_UINT32 dst_user, const GUID& guidFile, BYTE bStatus) override;
    void ReName(GUID* guid, const TCHAR* szDiplayName) override;
    void DelFile(GUID* guid) override;
    void DelDir(GUID* guid) override;
    void AddDir(GUID* guid, const GUID& parent_guid, const TCHAR* szDisplayName) override;

    // IFileShareComponentNotify
    void OnFileServerLogined(int result) override;
    void OnAddFile(const filemanager::FileListItem* file) override;
    void OnDelFile(const GUID& guid) override;
    void OnAddDir(const filemanager::FileListItem* file) override;
    void OnDelDir(const GUID& guid) override;
    void OnRenameRep(const GUID& guid, const TCHAR* new_name, RV_UINT16 result) override;
    void OnMoveFileRep(const GUID& guid, const GUID& parent_guid, RV_UINT16 result) override;

    // Entry points of the room's dispatch. A file notice is passed on only
    // when its file lies on the room's own file server, with the base name of
    // the file (the name is display text).
    void OnSendFileNotify(SessionData* data);                                                          // 6616
    void OnTransDataFileStatus(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6706

private:
    // The meeting's file-share component, null when it has none.
    IFileShareComponent* FileShare() const;
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingFileNotify, bool> m_notifys;
};

}  // namespace meetingcore
