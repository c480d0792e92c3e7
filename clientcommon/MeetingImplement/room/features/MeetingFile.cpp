/*
 * Joins the room's file sharing to two partners: the meeting server, which carries file offers and
 * transfer status between users, and the file-share component, which carries out directory and
 * file operations. Local calls go out to one of them, and what comes back is broadcast to the
 * registered observers. LoginFileServer must run before the component's reports can arrive,
 * because it registers this object as their observer. Incoming file offers are the one path that
 * is filtered: the server addresses and the file name are checked before an observer sees them.
 */
#include "room/features/MeetingFile.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "frameworksdk/CVCLogUtil.h"
#include "protocol/commands/MeetingServerProtocol.h"
#include "room/MeetingRoomShared.h"
#include "room/MeetingUserManager.h"
#include "runtime/MeetingConfig.h"
#include "runtime/MeetingDataContainer.h"

namespace meetingcore {

namespace {

// "host:port" in lower case, without a transport prefix ("TCP:", "UDP:").
std::string AddressKey(std::string entry) {
    // The character is taken as unsigned because isspace and tolower are undefined for negative
    // values, which a plain char above 127 may have.
    entry.erase(std::remove_if(entry.begin(), entry.end(), [](unsigned char c) { return std::isspace(c); }),
                entry.end());
    std::transform(entry.begin(), entry.end(), entry.begin(), [](unsigned char c) { return std::tolower(c); });
    // The prefix test relies on the lower-casing just done: "TCP:Host:80" is "tcp:host:80" by now
    // and ends as "host:80". One prefix at most is removed.
    if (entry.rfind("tcp:", 0) == 0 || entry.rfind("udp:", 0) == 0) entry.erase(0, 4);
    return entry;
}

// The address entries of an address link ("TCP:host:port;" run together).
std::set<std::string> LinkAddresses(const std::string& link) {
    std::set<std::string> out;
    size_t begin = 0;
    // The bound includes link.size() so that a last entry without a semicolon is read too. For
    // "TCP:h1:80;", ten characters long, the first pass ends at 9, the second starts at 10 and
    // finds an empty key, and begin becomes 11, which ends the loop. An empty link gives an empty
    // set.
    while (begin <= link.size()) {
        size_t end = link.find(';', begin);
        if (end == std::string::npos) end = link.size();
        std::string key = AddressKey(link.substr(begin, end - begin));
        if (!key.empty()) out.insert(key);
        begin = end + 1;
    }
    return out;
}

// Whether every address the notice names belongs to the room's own file server.
bool IsRoomFileServer(const ServerParam& offered, const ServerParam* room) {
    if (!room) return false;
    std::set<std::string> known = LinkAddresses(room->link);
    // Both the link and the address list count as known. The comparison is by text after
    // normalising, with no name lookup, so a host name and its numeric form are different keys.
    for (const Address& a : room->address) known.insert(AddressKey(a.address + ":" + std::to_string(a.port)));
    const std::set<std::string> named = LinkAddresses(offered.link);
    // all_of is true for an empty range, so without this test a notice that names no address would
    // be accepted.
    if (named.empty()) return false;
    // A single unknown address rejects the whole notice, even when the others belong to the room.
    return std::all_of(named.begin(), named.end(), [&](const std::string& key) { return known.count(key) != 0; });
}

// The last path component of a name a peer gave: it is display text, and a
// later save must never leave the receive folder.
std::string BaseName(const std::string& name) {
    // Both separators count whatever the local platform: "a/b\c.txt" gives "c.txt", and a name
    // ending in a separator gives an empty string.
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // These two hold no separator and would pass the cut above unchanged; as empty names they are
    // dropped by OnSendFileNotify.
    if (base == "." || base == "..") base.clear();
    return base;
}

}  // namespace

MeetingRoom::MeetingFile::MeetingFile(MeetingDataContainer* data)
    : commonutil::ObjContainer<MeetingDataContainer>(data) {}

// Undoes the registration made in LoginFileServer, so that the component does not keep a pointer
// to a destroyed observer. A non-null data container must therefore outlive this object.
MeetingRoom::MeetingFile::~MeetingFile() {
    if (IFileShareComponent* files = FileShare()) files->RemoveFileServerNotify(this);
}

IFileShareComponent* MeetingRoom::MeetingFile::FileShare() const {
    MeetingDataContainer* data = Data();
    return data ? data->GetFileShareComponent() : nullptr;
}

void MeetingRoom::MeetingFile::AddNotify(IMeetingFileNotify* it) { m_notifys.Add(it); }

void MeetingRoom::MeetingFile::RemoveNotify(IMeetingFileNotify* it) { m_notifys.Remove(it); }

void MeetingRoom::MeetingFile::RemoveAllNotify() { m_notifys.RemoveAll(); }

bool MeetingRoom::MeetingFile::LoginFileServer(const TCHAR* workFolder) {
    CVC_LOG_A("%s()\n", __func__);
    IFileShareComponent* files = FileShare();
    if (!files) return false;
    // Adding this observer again only re-arms the entry already listed.
    files->AddFileServerNotify(this);
    // The observer is registered before the login starts, so a result reported during this call
    // already reaches OnFileServerLogined. The return value is only the component's immediate
    // answer.
    return files->LoginFileServer(workFolder);
}

void MeetingRoom::MeetingFile::SendFile(const UintList& lsUserID, const GUID& guidFile, const TCHAR* fileName,
                                        RV_UINT32 fileSize, const ServerParam& server) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (data) {
        // A null name is replaced by an empty one, because a string cannot be built from a null
        // pointer.
        room_detail::Send(data->meeting_server, &MeetingServerProtocol::SendFile, lsUserID, guidFile,
                          RV_STRING(fileName ? fileName : ""), fileSize, server);
    }
}

void MeetingRoom::MeetingFile::TransDataFileStatus(RV_UINT32 /*src_user*/, RV_UINT32 dst_user, const GUID& guidFile,
                                                   BYTE bStatus) {
    CVC_LOG_A("%s()\n", __func__);
    MeetingDataContainer* data = Data();
    if (!data) return;
    // A peer message always names the local user as its sender.
    const RV_UINT32 local = data->user_manager ? data->user_manager->GetLocalUserID() : 0;
    // Without a user manager the status still goes out, with 0 as the sender.
    room_detail::Send(data->meeting_server, &MeetingServerProtocol::TransDataFileStatus, local, dst_user, guidFile,
                      static_cast<RV_BYTE>(bStatus));
}

// Like the other directory operations below, this does nothing when the meeting has no file-share
// component, and the caller gets no sign of it.
void MeetingRoom::MeetingFile::ReName(GUID* guid, const TCHAR* szDiplayName) {
    CVC_LOG_A("%s()\n", __func__);
    if (IFileShareComponent* files = FileShare()) files->ReName(guid, szDiplayName);
}

void MeetingRoom::MeetingFile::DelFile(GUID* guid) {
    CVC_LOG_A("%s()\n", __func__);
    if (IFileShareComponent* files = FileShare()) files->DelFile(guid);
}

void MeetingRoom::MeetingFile::DelDir(GUID* guid) {
    CVC_LOG_A("%s()\n", __func__);
    if (IFileShareComponent* files = FileShare()) files->DelDir(guid);
}

void MeetingRoom::MeetingFile::AddDir(GUID* guid, const GUID& parent_guid, const TCHAR* szDisplayName) {
    CVC_LOG_A("%s()\n", __func__);
    if (IFileShareComponent* files = FileShare()) files->AddDir(guid, parent_guid, szDisplayName);
}

// The file-share component's reports, relayed on its thread (the list locks itself).
void MeetingRoom::MeetingFile::OnFileServerLogined(int result) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnFileServerLogined(result); });
}

// The item pointer is handed to the observers as it was received; no copy is made here.
void MeetingRoom::MeetingFile::OnAddFile(const filemanager::FileListItem* file) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnAddFile(file); });
}

void MeetingRoom::MeetingFile::OnDelFile(const GUID& guid) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnDelFile(guid); });
}

void MeetingRoom::MeetingFile::OnAddDir(const filemanager::FileListItem* file) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnAddDir(file); });
}

void MeetingRoom::MeetingFile::OnDelDir(const GUID& guid) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnDelDir(guid); });
}

void MeetingRoom::MeetingFile::OnRenameRep(const GUID& guid, const TCHAR* new_name, RV_UINT16 result) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnRenameRep(guid, new_name, result); });
}

void MeetingRoom::MeetingFile::OnMoveFileRep(const GUID& guid, const GUID& parent_guid, RV_UINT16 result) {
    Broadcast(m_notifys, [&](IMeetingFileNotify* n) { n->OnMoveFileRep(guid, parent_guid, result); });
}

void MeetingRoom::MeetingFile::OnSendFileNotify(SessionData* data) {
    // The listed types and the lambda's parameters follow the order of the fields in the message,
    // so they must be changed together.
    TieSessionData<RV_UINT32, GUID, RV_STRING, RV_UINT32, ServerParam>(
        data->msg, [this](RV_UINT32& src_user, GUID& guid, RV_STRING& name, RV_UINT32& size, ServerParam& server) {
            MeetingDataContainer* container = Data();
            const ServerParam* room_server =
                container && container->meeting_config ? container->meeting_config->ReadServerParam(ST_FILE) : nullptr;
            // With no container, configuration or stored file server, room_server is null and the
            // check fails, so offers are dropped until the room's file server is known.
            if (!IsRoomFileServer(server, room_server)) {
                CVC_LOG_A(
                    "MeetingFile::OnSendFileNotify from %u: the file is not on the room's file server, "
                    "dropped.\n",
                    src_user);
                return;
            }
            const RV_STRING base = BaseName(name);
            if (base.empty()) {
                CVC_LOG_A("MeetingFile::OnSendFileNotify from %u: no file name, dropped.\n", src_user);
                return;
            }
            // Observers get the shortened name, not the one in the message; the server parameters
            // are passed on as offered.
            Broadcast(m_notifys,
                      [&](IMeetingFileNotify* n) { n->OnSendFileNotify(src_user, guid, base, size, server); });
        });
}

void MeetingRoom::MeetingFile::OnTransDataFileStatus(RV_UINT32 src_user, RV_UINT32 dst_user,
                                                     const SessionMsgPtr& payload) {
    // Only the file id and the status are decoded here; both user ids were already taken out by
    // the dispatch.
    TieSessionData<GUID, RV_BYTE>(payload, [&](GUID& guid, RV_BYTE& status) {
        Broadcast(m_notifys,
                  [&](IMeetingFileNotify* n) { n->OnTransDataFileStatus(src_user, dst_user, guid, status); });
    });
}

}  // namespace meetingcore
