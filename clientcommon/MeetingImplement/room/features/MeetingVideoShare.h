#pragma once
// The room's video: views of local cameras and remote channels, broadcast
// requests, remote camera parameters, video polling (local and room-wide) and
// the local user's channel list kept in step with the cameras.
//
// Threads: everything runs on the meeting dispatcher's thread, as the room
// does; the local user record is the user manager's live record, edited in
// place under that manager's lock, and no observer is called under it.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/IMeetingVideoShareAction.h"
#include "MeetingCore/UserRecords.h"
#include "room/MeetingRoom.h"
#include "room/features/RemoteSettingUsers.h"

namespace meetingcore {

class MeetingRoom::MeetingVideoShare : public IMeetingVideoShareAction,
                                       public commonutil::ObjContainer<MeetingDataContainer>,
                                       public commonutil::ObjContainer<MeetingRoom>,
                                       public IMeetingLocalVideoPollingNotify,
                                       public IVideoDeviceChangeNotify,
                                       public IDefaultVideoDeviceChangeNotify {
public:
    MeetingVideoShare(MeetingDataContainer* data, MeetingRoom* room);
    ~MeetingVideoShare() override;
    MeetingVideoShare(const MeetingVideoShare&) = delete;
    MeetingVideoShare& operator=(const MeetingVideoShare&) = delete;

    void AddNotify(IMeetingVideoShareNotify* it) override;
    void RemoveNotify(IMeetingVideoShareNotify* it) override;
    void RemoveAllNotify() override;
    bool OpenVideoView(VideoViewInfo* param, WBASE_NOTIFY* notify, LPVOID lpObj,
                       VideoRawDataCallBack callback) override;
    bool adjustVideoRes(RV_UINT32 user, BYTE channel, RV_UINT32 renderId, RV_UINT32 width, RV_UINT32 height) override;
    void SetVideoNotify(VideoViewInfo* param, WBASE_NOTIFY* notify) override;
    void CloseVideoView(VideoViewInfo* param) override;
    void UpdateVideoView(VideoViewInfo* param) override;
    void ShowVideoView(VideoViewInfo* param) override;
    void SetVideoDisplayMode(VideoViewInfo* param) override;
    void PauseAllVideo(RV_UINT group, bool pause) override;
    void BroadUserVideo(RV_UINT32 user, BYTE channel, bool award) override;
    void StopBroadUserVideo(RV_UINT32 user, BYTE channel) override;
    void QueryVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user) override;
    void SendVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user, const RemoteVideoParam& param) override;
    void SetVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user, const VideoParam& param, BOOL bEnableQos) override;
    void SetVideoOSDParam(const VideoOSDParam& param) override;
    void QueryOperateBroadcastVideoPolling(bool query) override;
    void QueryVideoPollingList(VideoPollingParam::Type type) override;
    void OperateVideoPolling(VideoPollingParam::Operate op, const VideoPollingParam& param) override;

    // IMeetingLocalVideoPollingNotify
    void OnQueryLocalVPList(const VideoPollingParamList& ls) override;
    void OnUpdateLocalVPState(const VideoPollingState& state) override;

    // IVideoDeviceChangeNotify
    void OnVideoDeviceChange(const VDContainerVector& add, const VDContainerVector& remove) override;

    // IDefaultVideoDeviceChangeNotify
    void OnDefaultVideoDeviceChange(RV_UINT32 id) override;

    // Entry points of the room's dispatch.
    void OnSetVideoOSDParam(SessionData* data);                                                   // 6622
    void OnVideoPollingState(SessionData* data);                                                  // 6633
    void OnSetVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);   // peer 6705
    void OnSendVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user, const SessionMsgPtr& payload);  // peer 6720
    void OnQueryUserVideoParam(RV_UINT32 src_user, RV_UINT32 dst_user);                           // peer 6737
    void OnVideoPollingRightsState(RV_INT32 result,
                                   const OperateRightsData& data);  // 6630 for the video-polling right (rights 2)
    void OnQueryVideoPollingList(const SessionMsgPtr& payload);     // 6634 entry of key 2
    void OnUserVideoState(RV_UINT32 user, const VideoChannelMap& changed);  // a user's video channels changed state
    void NotifyUIStopUserVideo(const RoomUserInfo& user, RV_BYTE channel);  // a user's camera is gone
    void RemoveRemoteSettingUsers(RV_UINT32 user);                          // a user left: forget its remote settings

    // Remote users that asked for this client's video parameters are kept at
    // most this many; a further asker is answered but not kept.
    static constexpr size_t kMaxRemoteSettingUsers = RemoteSettingUsers::kMax;

private:
    typedef std::pair<RV_UINT32, RV_BYTE> ViewKey;  // user, channel

    void OnVideoDeviceRemove(const VDContainerVector& remove);
    void OnVideoDeviceAdd();
    void AddVideoChannel(RV_BYTE channel, bool is_default);
    void NotifyUserAVInfo(const RoomUserInfo& user, RV_BYTE channel);
    void SendParamToRemoteSettingUsers();
    // The local user's live record when the local user may broadcast video.
    RoomUserInfo* BroadcastingLocalUser();
    bool IsMultiVideoRoom();
    RV_UINT32 LocalUserID();
    void LogView(const char* what, const VideoViewInfo* param);
    MeetingDataContainer* Data() const { return commonutil::ObjContainer<MeetingDataContainer>::GetObj(); }
    MeetingRoom* Room() const { return commonutil::ObjContainer<MeetingRoom>::GetObj(); }

    commonutil::ExcutorContainer<IMeetingVideoShareNotify, bool> m_notifys;
    RemoteSettingUsers m_remoteSettingUsers;
    // One opener of a view: the record it opened with (its handle of the
    // view) and where it asked the pictures to go.
    struct ViewHolder {
        const VideoViewInfo* record = nullptr;
        LPVOID object = nullptr;
        VideoRawDataCallBack callback = nullptr;
    };
    // A view and its openers in open order; the pictures go to the first
    // that asked for them. The view goes when its last opener closes it.
    struct OpenView {
        VideoViewInfo view;
        std::vector<ViewHolder> holders;
    };
    // Hands the pictures to the first holder that asks for them (none: nobody).
    static void PointPictures(const OpenView& open);
    static const ViewHolder* PictureHolder(const OpenView& open);

    // The views this feature opened, by (user, channel): a second open of the
    // same pair is given the existing view instead of a second renderer.
    std::map<ViewKey, OpenView> m_open_views;
};

}  // namespace meetingcore
