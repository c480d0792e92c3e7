/*
 * Turns the callbacks of a room and its features into plain text lines, so that a test can compare
 * strings instead of keeping state for each callback. Listen registers one observer object with
 * the room and with its features; the callbacks then build a line and pass it to Add, which stores
 * it under a mutex and wakes whoever is blocked in Wait. Tests read the stored lines through Wait,
 * Lines or Joined and drop them with Clear. Since matching is on the whole line, the exact wording
 * and spacing built in each callback is what the tests depend on. FeatureOf serves the other
 * direction, fetching a feature so that a test can call it.
 */
#pragma once
// What the feature tests share: an observer of every feature of a room that
// writes down each notification as one line (and can wait for one), and two
// rooms, Alice's and Bob's, each over a real meeting-server link to the
// loopback test server whose relay carries the commands between them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MeetingCore/IGroupMeetingAction.h"
#include "MeetingCore/ILockMeetingRoomAction.h"
#include "MeetingCore/IMeetingAVMixConfigAction.h"
#include "MeetingCore/IMeetingControlAction.h"
#include "MeetingCore/IMeetingFileAction.h"
#include "MeetingCore/IMeetingMessageAction.h"
#include "MeetingCore/IMeetingPTZCameraControlAction.h"
#include "MeetingCore/IMeetingRecorderAction.h"
#include "MeetingCore/IMeetingRollCallAction.h"
#include "MeetingCore/IMeetingRoomCharAction.h"
#include "MeetingCore/IMeetingUserControlAction.h"
#include "MeetingCore/IMeetingVoteShareAction.h"
#include "MeetingCore/IMeetingWaterMarkAction.h"
#include "MeetingCore/ITerminalInviteAction.h"
#include "MeetingCore/IVirtualVideoDeviceAction.h"
#include "RoomTestSupport.h"

namespace featuretest {

using namespace meetingcore;

// Taking a long long makes BYTE values print as numbers: a BYTE of 1 gives "1", where appending it
// to a string directly would add the character with code 1.
inline std::string N(long long v) { return std::to_string(v); }

// The seed lands whole in Data1 and its low 8 bits in the last byte, so seed 258 gives Data1 258
// and a last byte of 2. The lines below print only Data1, which means a guid made here shows up in
// them as its seed.
inline GUID MakeGuid(RV_UINT32 seed) {
    GUID g = GUID_NULL;
    g.Data1 = seed;
    g.Data4[7] = static_cast<unsigned char>(seed);
    return g;
}

// Every notification of the features as one line, on whichever thread.
class Heard : public IMeetingStateNotify,
              public IMeetingControlNotify,
              public IMeetingUserControlNotify,
              public ILockMeetingRoomNotify,
              public IMeetingRoonCharNotify,
              public IMeetingWaterMarkNotify,
              public IMeetingRollCallNotify,
              public IMeetingMessageNotify,
              public IMeetingFileNotify,
              public IMeetingVoteShareNotify,
              public ITerminalInviteNotify,
              public IMeetingPTZCameraControlNotify,
              public IVirtualVideoDeviceNotify,
              public IMeetingAVMixConfigNotify,
              public IGroupMeetingNotify {
public:
    // room
    void OnUpdateRoomInfo(RV_UINT32 flag, const RoomInfo& info) override {
        // Flag 2 with a locked room reads "room 2 locked 1".
        Add("room " + N(flag) + " locked " + N(info.is_locked));
    }
    void OnUpdateUserState(RV_UINT32 mask, const RoomUserInfo& user) override {
        Add("state " + N(mask) + " " + N(user.id) + " manager " + N(user.state.manager));
    }
    // room control
    void OnMeetingSilent() override { Add("silent"); }
    void OnDeptInfo(const DeptNodeList& dept, RV_BOOL is_last) override {
        // A department list may come in several calls; each gives its own line with the size of
        // that piece, and "end" carries the is_last value.
        Add("dept " + N(static_cast<long long>(dept.size())) + " end " + N(is_last));
    }
    void OnKicked(RV_UINT32 kick_by) override { Add("kicked by " + N(kick_by)); }
    void OnRequestChairRight(RV_INT32 result, BYTE state) override { Add("chair " + N(result) + " " + N(state)); }
    void OnUserKnockDoor(RV_UINT32 user, const RV_STRING& display, const RV_STRING& nick, BOOL online) override {
        Add("knock " + N(user) + " " + display + " " + nick + " " + N(online));
    }
    void OnSetMeetingChar(const RoomChar& c) override {
        Add("caption " + c.content + " " + N(c.duration) + " " + N(c.font_size));
    }
    void OnCloseMeetingChar() override { Add("caption closed"); }
    // watermark, roll call, chat
    void OnQueryWaterMarkAbility(RV_UINT32 user) override { Add("watermark query " + N(user)); }
    void OnWaterMarkAbilityAck(RV_UINT32 user) override { Add("watermark ack " + N(user)); }
    void OnSetWaterMark(RV_BOOL enable, RV_INT32 time) override { Add("watermark " + N(enable) + " " + N(time)); }
    void OnStartQuickRollCall(RV_UINT32 src, const GUID& guid, RV_UINT32 duration) override {
        Add("rollcall start " + N(src) + " " + N(guid.Data1) + " " + N(duration));
    }
    void OnStopQuickRollCall(RV_UINT32 src, const GUID& guid) override {
        Add("rollcall stop " + N(src) + " " + N(guid.Data1));
    }
    void OnQuickRollCallAck(RV_UINT32 src, RV_UINT32 dst, const GUID& guid) override {
        Add("rollcall ack " + N(src) + " " + N(dst) + " " + N(guid.Data1));
    }
    // The text of the message is left out, so system messages of the same type give equal lines.
    void OnSysMsg(RV_INT32 type, const RV_STRING&) override { Add("sys " + N(type)); }
    void OnChatMsg(const ChatMsgInfo& msg) override {
        Add("chat " + N(msg.src_user_id) + " " + N(msg.dst_user_id) + " " + msg.msg);
    }
    void OnChatCheckeResult(RV_UINT32 serial, RV_UINT32 user, BOOL result) override {
        Add("chat checked " + N(serial) + " " + N(user) + " " + N(result));
    }
    // file
    void OnSendFileNotify(RV_UINT32 src, const GUID& guid, const RV_STRING& name, RV_UINT32 size,
                          const ServerParam& server) override {
        // Of the server parameters only the link is written; a difference in the others does not
        // show in the line.
        Add("file " + N(src) + " " + N(guid.Data1) + " " + name + " " + N(size) + " " + server.link);
    }
    void OnTransDataFileStatus(RV_UINT32 src, RV_UINT32 dst, const GUID& guid, BYTE state) override {
        Add("file state " + N(src) + " " + N(dst) + " " + N(guid.Data1) + " " + N(state));
    }
    void OnFileServerLogined(int result) override { Add("file login " + N(result)); }
    // The item is not looked at, so a null pointer does no harm here and the line cannot tell one
    // file from another.
    void OnAddFile(const filemanager::FileListItem*) override { Add("file added"); }
    void OnDelFile(const GUID& guid) override { Add("file deleted " + N(guid.Data1)); }
    void OnRenameRep(const GUID& guid, const TCHAR* name, RV_UINT16 result) override {
        // A null name is written as empty, because building a std::string from a null pointer is
        // undefined. Both separators stay: guid 5 with result 0 then reads "file renamed 5  0",
        // with two spaces.
        Add("file renamed " + N(guid.Data1) + " " + (name ? name : "") + " " + N(result));
    }
    // vote
    void OnStartVote(RV_UINT32 src, const VoteInfo& info) override {
        Add("vote start " + N(src) + " " + N(info.id) + " " + info.name);
    }
    void OnStopVote(RV_UINT32 src, RV_UINT32 vote) override { Add("vote stop " + N(src) + " " + N(vote)); }
    void OnCloseVote(RV_UINT32 src, RV_UINT32 vote) override { Add("vote close " + N(src) + " " + N(vote)); }
    void OnBroadVoteResult(RV_UINT32 src, const VoteInfo& info) override {
        Add("vote result " + N(src) + " " + N(info.id));
    }
    void OnSendVoteResult(RV_UINT32 src, RV_UINT32 vote, RV_BOOL giveup, const VoteItemResultList& r) override {
        // Only the number of answered items is written, not which ones: user 3 answering two items
        // of vote 9 gives "vote answer 3 9 giveup 0 items 2".
        Add("vote answer " + N(src) + " " + N(vote) + " giveup " + N(giveup) + " items " +
            N(static_cast<long long>(r.size())));
    }
    // calls
    void OnCallInvitation(CallType type, RV_INT32 result, const CallUserInfoList& list) override {
        Add("call " + N(type) + " " + N(result) + " " + N(static_cast<long long>(list.size())));
    }
    void OnCallState(CallType type, RV_UINT32 state, RV_INT32 cause, const RV_STRING& number) override {
        Add("call state " + N(type) + " " + N(state) + " " + N(cause) + " " + number);
    }
    void OnHangup(CallType type, RV_INT32 result, const CallUserInfo& user) override {
        Add("hangup " + N(type) + " " + N(result) + " " + user.phone_number);
    }
    // camera, virtual device, AV mix
    void OnControlCamera(RV_UINT32 src, BYTE command, BYTE media) override {
        Add("camera " + N(src) + " " + N(command) + " " + N(media));
    }
    void OnQueryCameraParam(RV_UINT32 src) override { Add("camera query " + N(src)); }
    void OnSendCameraParam(RV_UINT32 src, const RemotePTZCameraParamList& list) override {
        std::string line = "camera params " + N(src);
        // Each camera adds a media:baud pair in list order. Source 3 with media 1 at 9600 gives
        // "camera params 3 1:9600", and an empty list leaves just "camera params 3".
        for (const RemotePTZCameraParam& p : list) line += " " + N(p.media_id) + ":" + N(p.param.baud_rate);
        Add(line);
    }
    void OnSetCameraParam(RV_UINT32 src, const RemotePTZCameraParam& p) override {
        Add("camera set " + N(src) + " " + N(p.media_id) + " " + N(p.param.addr_code));
    }
    void OnSetVirtualVideoDev(RV_UINT32 src, RV_INT32 index) override {
        Add("virtual device " + N(src) + " " + N(index));
    }
    void OnQueryAVMixParam(const AudioMixParam& audio, const VideoMixParam& video) override {
        // One field stands for each struct: the encoder id for the audio part and the width for
        // the video part.
        Add("avmix " + N(audio.encoder_id) + " " + N(video.width));
    }
    // group rooms
    void OnCreateGroupRoom(const GroupRoomList& rooms) override {
        Add("group created " + N(static_cast<long long>(rooms.size())));
    }
    void OnEnterGroupRoom(RV_UINT32 user, const GroupRoomInfo& room, BYTE right) override {
        Add("group enter " + N(user) + " " + N(room.id) + " " + N(right));
    }
    void OnEnterMainRoom(RV_UINT32 user) override { Add("group back " + N(user)); }
    void OnCloseGroupRoom(const UintList& rooms) override {
        std::string line = "group closed";
        // The ids keep the order of the list, so rooms 2 and 1 give "group closed 2 1", which does
        // not match a wait for "group closed 1 2".
        for (RV_UINT32 r : rooms) line += " " + N(r);
        Add(line);
    }

    void Add(const std::string& line) {
        std::lock_guard<std::mutex> g(m_lock);
        m_lines.push_back(line);
        // All waiters are woken, not one, because each may be waiting for a different line and a
        // single wake-up could go to the wrong one.
        m_cv.notify_all();
    }
    // Waits until `line` has been heard (at most 10 s).
    bool Wait(const std::string& line) {
        std::unique_lock<std::mutex> g(m_lock);
        // The predicate searches the whole history, first before sleeping and again after each
        // wake-up, so a line heard before the call counts at once. A match is not used up: to wait
        // for a second equal line, call Clear before the action that causes it. On timeout the
        // result is false.
        return m_cv.wait_for(g, std::chrono::seconds(10), [&] {
            for (const std::string& l : m_lines)
                if (l == line) return true;
            return false;
        });
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> g(m_lock);
        // Returns a copy made under the lock, so the caller can walk it while further
        // notifications arrive.
        return m_lines;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m_lock);
        // Call this before the action under test, not after it, or a line that has already arrived
        // is lost and a later Wait for it times out.
        m_lines.clear();
    }
    std::string Joined() {
        std::string out;
        // Takes no lock itself because Lines does, and m_lock must not be taken twice by one
        // thread. Lines "a" and "b" give "a; b"; no lines give an empty string.
        for (const std::string& l : Lines()) out += (out.empty() ? "" : "; ") + l;
        return out;
    }

    // Listens to the room and every feature it has made.
    void Listen(MeetingRoom* room) {
        // The cast names the base meant for the room itself; the remaining fourteen bases are
        // registered with their features below.
        room->AddNotify(static_cast<IMeetingStateNotify*>(this));
        MeetingRoomFeatures f;
        room->GetFeatures(&f);
        // The slots hold the general action type, so each is cast to the interface whose AddNotify
        // accepts this observer. The features must exist by now: an empty slot stays null through
        // the cast and the call would go through a null pointer. Nothing here undoes these
        // registrations, so the observer has to stay alive as long as the room can still notify
        // it.
        dynamic_cast<IMeetingControlAction*>(f.meeting_control)->AddNotify(this);
        dynamic_cast<IMeetingUserControlAction*>(f.user_control)->AddNotify(this);
        dynamic_cast<ILockMeetingRoomAction*>(f.lock_room)->AddNotify(this);
        dynamic_cast<IMeetingRoomCharAction*>(f.room_char)->AddNotify(this);
        dynamic_cast<IMeetingWaterMarkAction*>(f.water_mark)->AddNotify(this);
        dynamic_cast<IMeetingRollCallAction*>(f.roll_call)->AddNotify(this);
        dynamic_cast<IMeetingMessageAction*>(f.message)->AddNotify(this);
        dynamic_cast<IMeetingFileAction*>(f.file)->AddNotify(this);
        dynamic_cast<IMeetingVoteShareAction*>(f.vote_share)->AddNotify(this);
        dynamic_cast<ITerminalInviteAction*>(f.terminal_invite)->AddNotify(this);
        dynamic_cast<IMeetingPTZCameraControlAction*>(f.ptz_camera_control)->AddNotify(this);
        dynamic_cast<IVirtualVideoDeviceAction*>(f.virtual_video_device)->AddNotify(this);
        dynamic_cast<IMeetingAVMixConfigAction*>(f.av_mix_config)->AddNotify(this);
        dynamic_cast<IGroupMeetingAction*>(f.group_meeting)->AddNotify(this);
    }

private:
    // Guards m_lines, which the notifying threads write and the test thread reads. It is not
    // recursive, so a method holding it must not call Add, Lines or Clear.
    std::mutex m_lock;
    std::condition_variable m_cv;
    // Lines in the order Add received them, growing until Clear.
    std::vector<std::string> m_lines;
};

// A feature of the room by its action interface.
template <class Action>
Action* FeatureOf(MeetingRoom* room, IAction* MeetingRoomFeatures::*slot) {
    // The slot is a pointer to a member, for example &MeetingRoomFeatures::file with
    // IMeetingFileAction as Action. The struct is a local, but the returned pointer refers to the
    // feature and outlives it. An empty slot, or a feature that does not implement Action, gives
    // null.
    MeetingRoomFeatures f;
    room->GetFeatures(&f);
    return dynamic_cast<Action*>(f.*slot);
}

}  // namespace featuretest
