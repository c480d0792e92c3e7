// Arbitrary XML into every record reader: none may crash, hang or read
// outside its input.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/codec/AVParamCodec.h"
#include "protocol/codec/ChatCodec.h"
#include "protocol/codec/LayoutCodec.h"
#include "protocol/codec/RolePermissionCodec.h"
#include "protocol/codec/RoomCodec.h"
#include "protocol/codec/UserCodec.h"

namespace mc = meetingcore;

// The fuzzer calls this once per input. It parses the bytes as XML and hands the same root to each
// reader in turn, then feeds the layout and chat results to their writers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminator, and Parse needs one; the copy supplies it. An embedded zero
    // byte ends the parsed text early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    TiXmlElement* root = doc.RootElement();
    // Only a missing root stops the run. A document with a parse error can still have a root, and
    // that partial tree goes to the readers too.
    if (root == nullptr) return 0;

    mc::DeptNodeList nodes;
    mc::GetNote(root, "Node", &nodes);
    mc::RoomConfig config;
    mc::GetRoomConfig(root, &config);
    mc::RoomInfo info;
    // The config and room info filled by earlier calls are passed on, so later readers also meet
    // odd values left by the previous ones.
    mc::GetRoomInfo(root, &info, &config);
    mc::RoomDefaultAVConfig av;
    mc::GetAVSeting(root, &info, &av);

    mc::RoleInfoList roles;
    mc::RolePermissionInfoMap permissions;
    mc::GetRolePermissionInfo(root, &roles, &permissions);
    mc::RoleInfo role;
    mc::GetRolePermissions(root, &permissions, &role, nullptr);
    mc::UserPermissionList awards;
    mc::GetUserPermission(root, &awards);

    mc::RoomUserInfo user;
    mc::GetRoomUserInfo(root, &user);
    mc::AudioParam audio;
    mc::GetAudioParam(root, &audio);
    mc::VideoParam video;
    mc::GetVideoParam(root, &video);

    mc::MeetingLayoutInfo layout;
    mc::GetRoomWndState(root, &layout);
    // What was read goes out again, as the layout writer does.
    TiXmlElement out("cmd");
    for (auto& screen : layout.wnd_state) mc::AddV3WndStateElement(&out, screen.second, layout.valid_full_mode);
    // The check keeps begin() from being dereferenced on an empty map.
    if (!layout.wnd_state.empty()) mc::SetOldWndStateElement(&out, &layout.wnd_state.begin()->second, 1);

    mc::ChatMsgInfo chat;
    chat.font = mc::GetChatFont(root);
    mc::GetChatProxyUser(root, &chat.src_real_user, &chat.dst_real_user);
    mc::SetChatMsg(&out, chat);
    return 0;
}
