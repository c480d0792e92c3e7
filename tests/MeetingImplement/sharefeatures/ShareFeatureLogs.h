/*
 * Turns the notifications of the media, app, audio and video share interfaces into short text
 * lines, so a test can compare a whole sequence of calls with one string. Each log class
 * implements one interface and inherits the shared line list, to which its handlers append in call
 * order; Joined then gives the list as a single text. A line holds only ids, channels, states or
 * list sizes. Where remote audio or video parameters arrive, the full structure is also kept in a
 * vector beside the lines. Nothing is locked, so handlers and readers have to run on the same
 * thread.
 */
#pragma once
// Observers of the four share features that write down what they hear, one
// short line per notification.
#include <string>
#include <vector>

#include "MeetingCore/IMeetingAppShareAction.h"
#include "MeetingCore/IMeetingAudioShareAction.h"
#include "MeetingCore/IMeetingMediaShareAction.h"
#include "MeetingCore/IMeetingVideoShareAction.h"

namespace sharefeaturetest {

using namespace meetingcore;

class Lines {
public:
    void Add(const std::string& line) { lines.push_back(line); }
    // Puts "; " between lines and none at the ends: "start 11 3" and "stop 11" become "start 11 3;
    // stop 11". Without any notification the result is an empty string.
    std::string Joined() const {
        std::string out;
        for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
        return out;
    }
    std::vector<std::string> lines;
};

// A BYTE argument is widened to RV_UINT32 first, so channels and states appear as decimal numbers
// and not as characters.
inline std::string N(RV_UINT32 v) { return std::to_string(v); }

class MediaLog : public IMeetingMediaShareNotify, public Lines {
public:
    void OnStartMediaShare(RV_UINT32 user, const RoomUserInfo::MediaShare& s) override {
        // Audio channel before video channel: user 11 with channels 3 and 4 gives "start 11 3 4".
        Add("start " + N(user) + " " + N(s.audio_channel) + " " + N(s.video_channel));
    }
    void OnPauseMediaShare(RV_UINT32 user, const RoomUserInfo::MediaShare&) override { Add("pause " + N(user)); }
    void OnStopMediaShare(RV_UINT32 user) override { Add("stop " + N(user)); }
    void OnAudioPlayVolumeChange() override { Add("volume"); }
};

class AppLog : public IMeetingAppShareNotify, public Lines {
public:
    void OnStartVnc(RV_UINT32 user, const RoomUserInfo::AppShare& s) override {
        Add("start " + N(user) + " " + N(s.audio_channel));
    }
    void OnStopVnc(RV_UINT32 user) override { Add("stop " + N(user)); }
    void OnQueryVncControl(RV_UINT32 src, RV_UINT32 dst, BYTE state) override {
        Add("control " + N(src) + " " + N(dst) + " " + N(state));
    }
};

class AudioLog : public IMeetingAudioShareNotify, public Lines {
public:
    void OnBroadUserAudio(RV_UINT32 user) override { Add("broad " + N(user)); }
    void OnStopBroadUserAudio(RV_UINT32 user) override { Add("stop " + N(user)); }
    void OnQueryBroadAudio(RV_UINT32 user) override { Add("ask " + N(user)); }
    void OnSendAudioParam(RV_UINT32 src, const RemoteAudioParam& p) override {
        // The line names only the sender, so the values are kept here. The n-th "params" line
        // belongs to the n-th entry.
        params.push_back(p);
        Add("params " + N(src));
    }
    void OnSetAudioParam(RV_UINT32 src, const AudioParam&) override { Add("set " + N(src)); }
    void OnCaptureDeviceChange(const RVStringVector& add, const RVStringVector& remove) override {
        // Only the sizes are written, so one added and no removed device gives "capture +1 -0";
        // the device names are not recorded.
        Add("capture +" + N(static_cast<RV_UINT32>(add.size())) + " -" + N(static_cast<RV_UINT32>(remove.size())));
    }
    void OnPlayDeviceChange(const RVStringVector& add, const RVStringVector& remove) override {
        Add("play +" + N(static_cast<RV_UINT32>(add.size())) + " -" + N(static_cast<RV_UINT32>(remove.size())));
    }
    std::vector<RemoteAudioParam> params;
};

class VideoLog : public IMeetingVideoShareNotify, public Lines {
public:
    void OnBroadUserVideo(RV_UINT32 user, BYTE channel) override { Add("broad " + N(user) + " " + N(channel)); }
    void OnStopBroadUserVideo(RV_UINT32 user, BYTE channel) override { Add("stop " + N(user) + " " + N(channel)); }
    void OnStopReceiveUserVideo(RV_UINT32 user, BYTE channel) override {
        // A word of its own, so that ending reception can't be mistaken for the "stop" of a
        // broadcast.
        Add("stoprecv " + N(user) + " " + N(channel));
    }
    void OnSendVideoParam(RV_UINT32 src, const RemoteVideoParam& p) override {
        params.push_back(p);
        Add("params " + N(src));
    }
    void OnSetVideoParam(RV_UINT32 src, const RemoteConfigVideoParam&) override { Add("set " + N(src)); }
    void OnVideoPollingRights(RV_INT32 result, const OperateRightsData& d) override {
        // The result is signed and bypasses N, which would turn -1 into 4294967295.
        Add("vprights " + std::to_string(result) + " " + N(d.rights));
    }
    void OnQueryVideoPollingList(VideoPollingParam::Type type, const VideoPollingParamList& list, bool end) override {
        // The closing " end" appears only when the flag is set, so a list delivered in parts shows
        // which part was marked last: "vplist 1 2 end" is type 1 with two entries.
        Add("vplist " + N(type) + " " + N(static_cast<RV_UINT32>(list.size())) + (end ? " end" : ""));
    }
    void OnVideoPollingState(VideoPollingParam::Type type, const VideoPollingState& s) override {
        Add("vpstate " + N(type) + " " + N(s.id));
    }
    void OnVideoDeviceChange(const VDContainerVector& add, const VDContainerVector& remove) override {
        Add("cameras +" + N(static_cast<RV_UINT32>(add.size())) + " -" + N(static_cast<RV_UINT32>(remove.size())));
    }
    std::vector<RemoteVideoParam> params;
};

}  // namespace sharefeaturetest
