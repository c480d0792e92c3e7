#include "room/features/MeetingFile.h"

#include "frameworksdk/CVCLogUtil.h"

namespace meetingcore {

MeetingRoom::MeetingFile::MeetingFile(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

MeetingRoom::MeetingFile::~MeetingFile() = default;

void MeetingRoom::MeetingFile::AddNotify(IMeetingFileNotify* it) {
    m_notifys.Add(it);
}

void MeetingRoom::MeetingFile::RemoveNotify(IMeetingFileNotify* it) {
    m_notifys.Remove(it);
}

void MeetingRoom::MeetingFile::RemoveAllNotify() {
    m_notifys.RemoveAll();
}

bool MeetingRoom::MeetingFile::LoginFileServer(const TCHAR* /*workFolder*/) {
    CVC_LOG_A("%s()\n", __func__);
    return false;
}

void MeetingRoom::MeetingFile::SendFile(const UintList& /*lsUserID*/, const GUID& /*guidFile*/,
                                        const TCHAR* /*fileName*/, RV_UINT32 /*fileSize*/,
                                        const ServerParam& /*server*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingFile::TransDataFileStatus(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                   const GUID& /*guidFile*/, BYTE /*bStatus*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingFile::ReName(GUID* /*guid*/, const TCHAR* /*szDiplayName*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingFile::DelFile(GUID* /*guid*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingFile::DelDir(GUID* /*guid*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingFile::AddDir(GUID* /*guid*/, const GUID& /*parent_guid*/, const TCHAR* /*szDisplayName*/) {
    CVC_LOG_A("%s()\n", __func__);
}

void MeetingRoom::MeetingFile::OnFileServerLogined(int /*result*/) {}

void MeetingRoom::MeetingFile::OnAddFile(const filemanager::FileListItem* /*file*/) {}

void MeetingRoom::MeetingFile::OnDelFile(const GUID& /*guid*/) {}

void MeetingRoom::MeetingFile::OnAddDir(const filemanager::FileListItem* /*file*/) {}

void MeetingRoom::MeetingFile::OnDelDir(const GUID& /*guid*/) {}

void MeetingRoom::MeetingFile::OnRenameRep(const GUID& /*guid*/, const TCHAR* /*new_name*/, RV_UINT16 /*result*/) {}

void MeetingRoom::MeetingFile::OnMoveFileRep(const GUID& /*guid*/, const GUID& /*parent_guid*/, RV_UINT16 /*result*/) {}

void MeetingRoom::MeetingFile::OnSendFileNotify(SessionData* /*data*/) {}

void MeetingRoom::MeetingFile::OnTransDataFileStatus(RV_UINT32 /*src_user*/, RV_UINT32 /*dst_user*/,
                                                     const SessionMsgPtr& /*payload*/) {}

}  // namespace meetingcore
