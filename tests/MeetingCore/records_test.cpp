// Construction, deep copy and move of the meeting records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "MeetingCore/MeetingRecords.h"

namespace mc = meetingcore;

namespace {

// Default-constructs a T over storage filled with 0xAB, so that a numeric
// field without an initialiser shows as garbage instead of a lucky zero.
template <class T>
class OverGarbage {
public:
    // The fill has to come before the construction. A 32-bit member that T leaves alone then holds
    // 0xABABABAB, so a check such as `id == 0` fails.
    OverGarbage() {
        std::memset(storage_, 0xAB, sizeof(storage_));
        // No parentheses after T, on purpose: `new (storage_) T` runs only the initialisers that T
        // declares, while `T()` would first zero a type without a constructor of its own and hide
        // the very gap these tests look for.
        value_ = new (storage_) T;
    }
    // Placement new has no matching delete, so the destructor is called by hand. Without it, the
    // strings, lists and maps inside the record would leak. The bytes themselves go away with the
    // wrapper.
    ~OverGarbage() { value_->~T(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }

private:
    // A char array has no alignment of its own, so alignas(T) is what makes it legal to build a T
    // here. value_ points into this same object, so a wrapper has to stay where it was made; the
    // tests keep each one as a named local.
    alignas(T) unsigned char storage_[sizeof(T)];
    T* value_;
};

// RECT is a plain C struct without a comparison operator, hence the four separate comparisons.
bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// One row of the table below: a sentence for the reader and the check behind it. The record under
// test is built inside the check, so nothing is constructed until the test runs, and std::function
// lets lambdas of different types share one field.
struct DefaultCase {
    const char* record;
    std::function<bool()> holds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DefaultCase. Without it, a failing parameter is printed as a dump of its bytes.
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.record; }

class NamedDefaults : public ::testing::TestWithParam<DefaultCase> {};

// Each check folds a whole record into one bool, so a failure names the record but not the field.
// To find the field, split the condition of that case.
TEST_P(NamedDefaults, HoldAfterDefaultConstruction) { EXPECT_TRUE(GetParam().holds()) << GetParam().record; }

// Cases are numbered by position, starting at 0, so inserting one in the middle renumbers those
// after it. Append new cases if test filters refer to the numbers.
INSTANTIATE_TEST_SUITE_P(
    Records, NamedDefaults,
    ::testing::Values(
        DefaultCase{"CallUserInfo reads as an offline virtual user that has not joined",
                    [] {
                        OverGarbage<mc::CallUserInfo> c;
                        // Not every default is zero: sex is 2, while is_offline and option are 1.
                        // Clearing the record with a memset in place of its initialisers would
                        // fail this case.
                        return c->id == 0 && c->sex == 2 && c->user_id == 0 && c->virtual_user_id == 0 &&
                               c->is_offline == 1 && c->is_virtual_user == mc::VIRTUALUSER && c->option == 1 &&
                               c->status == mc::CallUserInfo::NOTJOIN && c->roomId == 0 && c->account_id == 0 &&
                               c->call_type == 0 && c->nickname.empty() && c->phone_number.empty();
                    }},
        DefaultCase{"ServerParam has no server, ids, guid, addresses or link",
                    [] {
                        OverGarbage<mc::ServerParam> s;
                        // `extern_` needs its underscore because `extern` is a C++ keyword and
                        // cannot name a member.
                        return s->type == mc::ST_NONE && s->app_id == 0 && s->code == 0 && s->guid == GUID_NULL &&
                               s->address.empty() && s->link.empty() && s->extern_.empty();
                    }},
        DefaultCase{"LoginParam joins no room as a guest",
                    [] {
                        OverGarbage<mc::LoginParam> l;
                        return l->account_type == mc::LAT_NONE && l->room_info == 0 && l->room_app == 0 &&
                               l->company_info == 0 && l->account_name.empty() && l->room_password.empty();
                    }},
        DefaultCase{"VideoViewInfo is a shown local view of channel 0 of user 0",
                    [] {
                        OverGarbage<mc::VideoViewInfo> v;
                        // Both flags must start on while the ids, pointers and all four sides of
                        // the area start at zero, so this record can't be zero-filled either.
                        return v->local && v->show && v->channel == 0 && v->user == 0 &&
                               v->mode == mc::VideoViewInfo::RATIOTILED && v->render_id == 0 && v->render == nullptr &&
                               v->device == nullptr && v->group == 0 && v->view == nullptr && IsZero(v->area);
                    }},
        DefaultCase{"Video_Param has an all-zero encoder part",
                    [] {
                        OverGarbage<Video_Param> p;
                        // The encoder part is a nested struct, so its fields are zero only if its
                        // own initialisers, or those of Video_Param, cover them.
                        const Video_Encoder_Param& e = p->EncParam;
                        return e.nEncoderID == 0 && e.nEncoderMode == 0 && e.nFrameRate == 0 && e.nVBRQuality == 0 &&
                               e.nQuality == 0 && e.nBitRate == 0 && e.nKeyFrameInterval == 0 && e.nSliceMaxSize == 0 &&
                               e.nEncoderProfile == 0 && p->CapParam.nWidth == 0 &&
                               p->Proflie == VIDEO_PROFILE_MANUMALLY;
                    }},
        DefaultCase{"RoomUserInfo state bytes start cleared, manager among them",
                    [] {
                        OverGarbage<mc::RoomUserInfo> u;
                        const mc::RoomUserInfo::State& s = u->state;
                        // Besides the state bytes, this reads fields inside private_talk,
                        // media_share, app_share, contact and audio_channel. A nested record that
                        // loses its initialisers is caught here although the outer one still looks
                        // right.
                        return s.manager == 0 && s.presenter == 0 && s.data_sharer == 0 && s.phone_invite == 0 &&
                               s.out_mute == 0 && s.group_meeting == 0 && s.super_manager == 0 && u->id == 0 &&
                               u->is_offline == mc::USER_ONLINE && u->terminal == 0 && u->default_video_dev == 0 &&
                               u->cur_virtual_dev == 0 && u->private_talk.talk_with_user == 0 &&
                               u->media_share.is_restore == 0 && u->app_share.audio_channel == 0 &&
                               u->contact.sex == 0 && u->audio_channel.source_id == 0 &&
                               u->audio_channel.operation == mc::DO_NONE && u->video_channels.empty();
                    }},
        DefaultCase{"RoomInfo numbers are zero",
                    [] {
                        OverGarbage<mc::RoomInfo> r;
                        // The eighteen numbers checked here are the same ones SampleRoom sets. A
                        // number added to RoomInfo belongs in this condition, in SampleRoom and in
                        // ExpectSampleRoom, or a forgotten initialiser or move goes unnoticed.
                        return r->id == 0 && r->login_id == 0 && r->app_id == 0 && r->company_id == 0 &&
                               r->max_user == 0 && r->cur_user == 0 && r->verify_mode == 0 && r->is_top_node == 0 &&
                               r->start_time == 0 && r->room_mode == 0 && r->is_locked == 0 &&
                               r->is_enable_chat_check == 0 && r->is_enable_send_file == 0 &&
                               r->is_enable_voice_motivation == 0 && r->is_reserve_presenter_video == 0 &&
                               r->h323_video_mode == 0 && r->user_right == 0 && r->user_id == 0 &&
                               r->invite_codes.empty() && r->service_list.empty();
                    }},
        DefaultCase{"RoomConfig switches and limits are zero",
                    [] {
                        OverGarbage<mc::RoomConfig> c;
                        return c->enable_wb == 0 && c->enable_web == 0 && c->enable_app_share == 0 &&
                               c->enable_media_share == 0 && c->enable_chat == 0 && c->enable_file == 0 &&
                               c->enable_vote == 0 && c->enable_audio == 0 && c->enable_video == 0 &&
                               c->enable_multi_video == 0 && c->enable_multi_display == 0 && c->enable_av_mix == 0 &&
                               c->room_wnd_mode == 0 && c->audio_broadcast_count == 0 &&
                               c->video_broadcast_count == 0 && c->video_recv_count_chair == 0 &&
                               c->video_recv_count_attender == 0 && c->video_width == 0 && c->video_height == 0 &&
                               c->video_bitrate == 0 && c->video_framerate == 0 && c->media_bitrate == 0;
                    }},
        DefaultCase{"VideoParam and AudioParam numbers are zero",
                    [] {
                        // Two records share this case, so a failure can come from either of them.
                        OverGarbage<mc::VideoParam> v;
                        OverGarbage<mc::AudioParam> a;
                        return v->encoder_id == 0 && v->encoder_mode == 0 && v->framerate == 0 && v->vbr_quality == 0 &&
                               v->bitrate == 0 && v->key_frame_interval == 0 && v->cap_dev_index == 0 &&
                               v->width == 0 && v->heigth == 0 && v->video_input == 0 && v->video_standand == 0 &&
                               v->started_capture == 0 && v->is_denoise == 0 && v->is_v_slip == 0 &&
                               v->is_show_sys_time == 0 && v->is_show_user == 0 && v->is_defCamera == 0 &&
                               v->wnd_auto_adjust == 0 && v->video_modal == mc::MODAL_EQUILIBRIUM &&
                               v->video_csp == 0 && a->is_auto_adjust == 0 && a->is_cap_volume_auto_adjust == 0 &&
                               a->cap_dev_index == 0 && a->play_dev_index == 0 && a->cap_input == 0 &&
                               a->cap_volume == 0 && a->play_volume == 0 && a->encoder_id == 0 && a->aec == 0 &&
                               a->ans == 0 && a->fec == 0 && a->agc == 0 && a->vad == 0 && a->audio_engine == 0;
                    }},
        DefaultCase{"ClientConfig numbers are zero and its room configuration is off",
                    [] {
                        OverGarbage<mc::ClientConfig> c;
                        return c->product_series == 0 && c->client_type == 0 && c->terminal == 0 &&
                               c->capability.download_bitrate == 0 && c->capability.client_mode == 0 &&
                               c->entrance_srv_app_id == 0 && c->front_srv_app_id == 0 && c->room_app_id == 0 &&
                               c->is_vertical_camera == 0 && c->is_use_virtual_channel == 0 && c->init_wnd_mode == 0 &&
                               c->max_video_split_count == 0 && c->client_edition == 0 &&
                               c->default_room_config.enable_audio == 0 && c->default_server_list.empty();
                    }},
        DefaultCase{"LoginCmdRun runs nothing",
                    [] {
                        OverGarbage<mc::LoginCmdRun> r;
                        return !r->cmd_broadcast_video && !r->cmd_broadcast_audio && !r->cmd_meeting_record &&
                               !r->cmd_full_screen && r->cmd_switch_layout == mc::RoomWndState::SPLIT_STYLE_AUTO;
                    }},
        DefaultCase{"MeetingLayoutInfo is a version 1 layout of no screen",
                    [] {
                        OverGarbage<mc::MeetingLayoutInfo> l;
                        // SampleLayout later moves each of these members off its default: full
                        // mode valid, V3, user 5 and one screen.
                        return !l->valid_full_mode && l->version == mc::MeetingLayoutInfo::V1 && l->user == 0 &&
                               l->wnd_state.empty();
                    }},
        DefaultCase{"ChatMsgInfo carries no font",
                    [] {
                        OverGarbage<mc::ChatMsgInfo> m;
                        // A null font is a valid state, not an error. The last ChatFont test
                        // relies on it when it assigns a default message to drop a font.
                        return m->font == nullptr && m->msg_number == 0 && m->msg_time == 0 && m->color == 0 &&
                               m->is_need_check == 0 && m->src_user_id == 0 && m->dst_user_id == 0 &&
                               m->src_real_user.type == 0 && m->dst_real_user.id == 0;
                    }},
        DefaultCase{"Vote and polling records are zero",
                    [] {
                        OverGarbage<mc::VoteInfo> v;
                        OverGarbage<mc::VideoPollingParam> p;
                        OverGarbage<mc::VideoPollingState> s;
                        return v->id == 0 && v->all_user_count == 0 && v->voted_user_count == 0 &&
                               v->giveup_user_count == 0 && v->create_user_id == 0 && v->duration_minute == 0 &&
                               v->remem_name_vote == 0 && p->id == 0 && p->state == 0 && p->screen == 0 &&
                               p->position == 0 && p->type == mc::VideoPollingParam::VP_LOCAL && p->interval == 0 &&
                               s->operate == 0 && s->current_user == 0 && s->next_user == 0;
                    }},
        DefaultCase{"Local devices start without components, cameras enabled",
                    [] {
                        OverGarbage<mc::LocalVideoInfo> v;
                        OverGarbage<mc::LocalAudioInfo> a;
                        // Elements 0 and 63 are both read because an initialiser has to reach the
                        // whole array; setting only the first entry would leave 0xAB bytes further
                        // on.
                        return v->all_device_count == 0 && v->video_device_vector.empty() && v->all_devide_enable &&
                               v->cur_cap_device_info[63].nDeviceID == 0 &&
                               v->cur_cap_device_info[0].wszDeviceName[0] == 0 && a->container.device == nullptr &&
                               a->enable_cap_mute == 0 && a->enable_play_mute == 0;
                    }},
        DefaultCase{"Address and RolePermissionInfo constructors take their arguments", [] {
                        // No garbage storage is needed here, since the expected values come from
                        // the arguments. Only the default-made Address is checked for a zero port.
                        mc::Address a("host", 1089);
                        mc::RolePermissionInfo p(mc::VIEW_PARTICIPANT, "code", "parent");
                        return a.address == "host" && a.port == 1089 && mc::Address().port == 0 &&
                               p.permission == mc::VIEW_PARTICIPANT && p.code == "code" && p.parent == "parent" &&
                               p.sub.empty();
                    }}));

// Fault: a default screen had tab and split area ids 0 and 0, so an old-form
// layout read into it named areas that do not exist.
TEST(LayoutDefaults, AScreenStartsNormalWithTabArea1AndSplitArea2) {
    typedef mc::RoomWndState WS;
    // The whole screen is built over garbage, so its nested areas and blocks are checked as the
    // screen sets them up, not as they start on their own.
    OverGarbage<WS> w;
    EXPECT_EQ(w->screen_id, 0);
    EXPECT_EQ(w->layout_mode, mc::LAYOUT_MODE_NORMAL);
    EXPECT_EQ(w->full_area.style, WS::AREA_LAYOUT_STYLE_TILE);
    EXPECT_EQ(w->full_area.user_data, 0u);
    EXPECT_TRUE(w->full_area.id_set.empty());
    // The ids 1 and 2 have to come from the screen, because an AreaData on its own starts with id
    // 0, as the next test requires.
    EXPECT_EQ(w->tab_area.id, 1);
    EXPECT_EQ(w->tab_area.screen_id, 0);
    EXPECT_EQ(w->tab_area.style, WS::AREA_LAYOUT_STYLE_TABLE);
    EXPECT_EQ(w->tab_area.user_data, 0u);
    EXPECT_TRUE(w->tab_area.data_block_list.empty());
    EXPECT_EQ(w->split_area.id, 2);
    EXPECT_EQ(w->split_area.screen_id, 0);
    EXPECT_EQ(w->split_area.style, WS::AREA_LAYOUT_STYLE_SPLIT);
    // The split area is the one part of a default screen whose user_data is not 0; it starts at 4.
    EXPECT_EQ(w->split_area.user_data, 4u);
    EXPECT_TRUE(w->split_area.data_block_list.empty());
    EXPECT_EQ(w->full_data_block.pos, 0);
    // A screen's full block starts as video, while a DataBlock made alone starts as a container.
    // Changing the default of DataBlock to match would break the next test.
    EXPECT_EQ(w->full_data_block.data_type, WS::DATA_TYPE_VIDEO);
    EXPECT_EQ(w->full_data_block.data_id, 0u);
    EXPECT_EQ(w->full_data_block.user_data, 0u);
}

// These are the plain starting values that a screen overrides. An AreaData alone has id 0 and the
// tile style, whereas the screen's tab area has id 1 with the table style and its split area id 2
// with the split style.
TEST(LayoutDefaults, BlocksAndAreasOnTheirOwnAreZero) {
    typedef mc::RoomWndState WS;
    OverGarbage<WS::DataBlock> b;
    EXPECT_EQ(b->pos, 0);
    EXPECT_EQ(b->data_type, WS::DATA_TYPE_CONTAINER);
    EXPECT_EQ(b->data_id, 0u);
    EXPECT_EQ(b->user_data, 0u);
    OverGarbage<WS::AreaData> a;
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(a->screen_id, 0);
    EXPECT_EQ(a->style, WS::AREA_LAYOUT_STYLE_TILE);
    EXPECT_EQ(a->user_data, 0u);
    EXPECT_TRUE(a->data_block_list.empty());
    OverGarbage<WS::FullArea> f;
    EXPECT_EQ(f->style, WS::AREA_LAYOUT_STYLE_TILE);
    EXPECT_EQ(f->user_data, 0u);
    EXPECT_TRUE(f->id_set.empty());
}

// Derives the other values from the two arguments so that cameras can be told apart: Camera(2,
// "side") gets render_id 102 and identifier "dev-side".
mc::VideoChannel Camera(mc::RV_BYTE id, const char* name) {
    mc::VideoChannel c;
    c.id = id;
    c.render_id = 100u + id;
    c.state = mc::DONE;
    c.is_have_video = 1;
    c.name = name;
    c.identifier = std::string("dev-") + name;
    return c;
}

mc::RoomUserInfo SampleUser() {
    mc::RoomUserInfo u;
    u.id = 42;
    u.terminal = mc::DESKTOP_WIN;
    // Text this long is held on the heap, so a copy needs an allocation of its own and a move can
    // hand the buffer over. A short name would exercise neither.
    u.username = "a long user name that does not fit a short string buffer";
    u.role = "chair";
    u.contact.nickname = "Nick";
    u.audio_channel.state = mc::DONE;
    u.audio_channel.source[0] = 7;
    // The sources are keyed, not positional: writing keys 0 and 253 makes two entries, and the
    // move test expects a size of 2.
    u.audio_channel.source[253] = 9;
    u.video_channels[1] = Camera(1, "front");
    u.video_channels[2] = Camera(2, "side");
    u.default_video_dev = 1;
    return u;
}

TEST(RecordCopy, RoomUserInfoCopiesItsCameraAndSourceMaps) {
    const mc::RoomUserInfo original = SampleUser();
    mc::RoomUserInfo copy = original;
    // The copy is changed in four ways: a value in a map entry, a removed entry, a source number
    // and a nested string. Any storage shared with the original would show in the checks below.
    copy.video_channels[1].name = "changed";
    copy.video_channels.erase(2);
    copy.audio_channel.source[0] = 0;
    copy.contact.nickname = "Other";

    // ASSERT stops the test here if an entry is gone; at() would otherwise throw on the missing
    // key. A const map has no operator[], so at() is the way to read it.
    ASSERT_EQ(original.video_channels.size(), 2u);
    EXPECT_EQ(original.video_channels.at(1).name, "front");
    EXPECT_EQ(original.video_channels.at(2).identifier, "dev-side");
    EXPECT_EQ(original.audio_channel.source.at(0), 7u);
    EXPECT_EQ(original.contact.nickname, "Nick");
}

TEST(RecordMove, RoomUserInfoMoveLeavesTheSourceEmpty) {
    mc::RoomUserInfo source = SampleUser();
    mc::RoomUserInfo target = std::move(source);
    EXPECT_EQ(target.id, 42u);
    EXPECT_EQ(target.video_channels.size(), 2u);
    EXPECT_EQ(target.audio_channel.source.size(), 2u);
    EXPECT_EQ(target.username, "a long user name that does not fit a short string buffer");
    // Reading the source after the move is deliberate. The C++ standard promises only a valid but
    // unspecified value for a moved-from string, and this test asks for more: what was handed over
    // must be gone.
    EXPECT_TRUE(source.username.empty());
    EXPECT_TRUE(source.video_channels.empty());
    EXPECT_TRUE(source.audio_channel.source.empty());

    // Move assignment is a separate operation from move construction, so it gets its own pass,
    // with the earlier target now acting as the source.
    mc::RoomUserInfo assigned;
    assigned = std::move(target);
    EXPECT_EQ(assigned.video_channels.at(1).name, "front");
    EXPECT_TRUE(target.video_channels.empty());
}

// The numbers run from 1 to 18 in order, with app_id negative, so each differs from the others and
// from the default 0. A skipped member stays 0, and a mix-up shows too: max_user written into
// cur_user gives 5 where 6 is expected.
mc::RoomInfo SampleRoom() {
    mc::RoomInfo r;
    r.id = 1;
    r.login_id = 2;
    r.app_id = -3;
    r.company_id = 4;
    r.max_user = 5;
    r.cur_user = 6;
    r.verify_mode = 7;
    r.name = "room name long enough to live on the heap, not in the buffer";
    r.service_list.push_back({"TCP:10.0.0.1:1089;", "first"});
    // A second entry makes back() differ from front(), so a list cut down to its first element is
    // noticed.
    r.service_list.push_back({"TCP:10.0.0.2:1089;", "second"});
    r.is_top_node = 8;
    r.room_node_id = "node";
    r.room_server_node_id = "server-node";
    r.token = "tok";
    r.start_time = 9;
    r.room_mode = 10;
    r.is_locked = 11;
    r.is_enable_chat_check = 12;
    r.is_enable_send_file = 13;
    r.is_enable_voice_motivation = 14;
    r.is_reserve_presenter_video = 15;
    r.h323_video_mode = 16;
    r.user_right = 17;
    r.user_id = 18;
    r.invite_codes["Default"] = "123456";
    return r;
}

// Every field of a room that came from SampleRoom.
void ExpectSampleRoom(const mc::RoomInfo& r) {
    EXPECT_EQ(r.id, 1u);
    EXPECT_EQ(r.login_id, 2u);
    EXPECT_EQ(r.app_id, -3);
    EXPECT_EQ(r.company_id, 4u);
    EXPECT_EQ(r.max_user, 5u);
    EXPECT_EQ(r.cur_user, 6u);
    EXPECT_EQ(r.verify_mode, 7);
    EXPECT_EQ(r.name, "room name long enough to live on the heap, not in the buffer");
    // The size is asserted because back() on an empty list is undefined. ASSERT leaves only this
    // helper, not the calling test, and it requires the helper to return void.
    ASSERT_EQ(r.service_list.size(), 2u);
    EXPECT_EQ(r.service_list.back().server_name, "second");
    EXPECT_EQ(r.is_top_node, 8);
    EXPECT_EQ(r.room_node_id, "node");
    EXPECT_EQ(r.room_server_node_id, "server-node");
    EXPECT_EQ(r.token, "tok");
    EXPECT_EQ(r.start_time, 9);
    EXPECT_EQ(r.room_mode, 10);
    EXPECT_EQ(r.is_locked, 11);
    EXPECT_EQ(r.is_enable_chat_check, 12);
    EXPECT_EQ(r.is_enable_send_file, 13);
    EXPECT_EQ(r.is_enable_voice_motivation, 14);
    EXPECT_EQ(r.is_reserve_presenter_video, 15);
    EXPECT_EQ(r.h323_video_mode, 16);
    EXPECT_EQ(r.user_right, 17);
    EXPECT_EQ(r.user_id, 18u);
    ASSERT_EQ(r.invite_codes.count("Default"), 1u);
    EXPECT_EQ(r.invite_codes.at("Default"), "123456");
}

TEST(RecordMove, RoomInfoOwnMoveAssignmentCarriesEveryField) {
    mc::RoomInfo source = SampleRoom();
    mc::RoomInfo target;
    // The target starts with content of its own, to show that assignment replaces it. Merging the
    // maps would leave the "Old" code behind.
    target.name = "old";
    target.invite_codes["Old"] = "x";
    target = std::move(source);
    ExpectSampleRoom(target);
    EXPECT_EQ(target.invite_codes.count("Old"), 0u);
    // A move written as a plain swap would fail here, because the source would then hold the
    // target's previous name "old" and its "Old" invite code.
    EXPECT_TRUE(source.name.empty());
    EXPECT_TRUE(source.service_list.empty());
    EXPECT_TRUE(source.room_node_id.empty());
    EXPECT_TRUE(source.room_server_node_id.empty());
    EXPECT_TRUE(source.token.empty());
    EXPECT_TRUE(source.invite_codes.empty());

    // `self` is another name for target, so the next line moves the room onto itself. An
    // assignment that clears its target before taking the members would wipe the room; the object
    // must come through with every checked field intact.
    mc::RoomInfo& self = target;
    target = std::move(self);
    ExpectSampleRoom(target);
}

TEST(RecordCopy, RoomInfoCopyAndMoveConstructionCarryEveryField) {
    const mc::RoomInfo original = SampleRoom();
    mc::RoomInfo copied(original);
    ExpectSampleRoom(copied);
    mc::RoomInfo assigned;
    assigned = original;
    ExpectSampleRoom(assigned);
    assigned.service_list.front().server_addr = "changed";
    // If the two rooms shared their invite codes, the check of the original on the next line would
    // read "changed" in place of "123456".
    assigned.invite_codes["Default"] = "changed";
    ExpectSampleRoom(original);
    // The move starts from `copied` because `original` is const, and moving from a const object
    // falls back to copying. The emptied service list afterwards shows that a real move took
    // place.
    mc::RoomInfo moved(std::move(copied));
    ExpectSampleRoom(moved);
    EXPECT_TRUE(copied.service_list.empty());
}

mc::MeetingLayoutInfo SampleLayout() {
    mc::MeetingLayoutInfo l;
    l.valid_full_mode = true;
    l.version = mc::MeetingLayoutInfo::V3;
    l.user = 5;
    // operator[] creates screen 0 with its default values and returns a reference to it, so the
    // lines below edit the stored screen and not a copy.
    mc::RoomWndState& s = l.wnd_state[0];
    s.screen_id = 0;
    s.layout_mode = mc::LAYOUT_MODE_VIDEO;
    s.full_area.id_set = {1, 2};
    s.split_area.id = 2;
    // The third value is data_id: this block shows 42, which the copy test reads back, and the
    // next one shows 43.
    s.split_area.data_block_list.push_back({0, mc::RoomWndState::DATA_TYPE_VIDEO, 42, 1});
    s.split_area.data_block_list.push_back({1, mc::RoomWndState::DATA_TYPE_VIDEO, 43, 0});
    s.full_data_block.data_type = mc::RoomWndState::DATA_TYPE_VIDEO;
    s.full_data_block.data_id = 42;
    return l;
}

TEST(RecordCopy, LayoutCopiesItsScreensAndBlocks) {
    const mc::MeetingLayoutInfo original = SampleLayout();
    mc::MeetingLayoutInfo copy = original;
    // The copy is changed at three depths: a block inside a list, the id set of an area and the
    // map of screens. The original must keep data_id 42, two ids and one screen.
    copy.wnd_state[0].split_area.data_block_list.front().data_id = 99;
    copy.wnd_state[0].full_area.id_set.push_back(3);
    copy.wnd_state[1] = mc::RoomWndState();

    ASSERT_EQ(original.wnd_state.size(), 1u);
    const mc::RoomWndState& s = original.wnd_state.at(0);
    EXPECT_EQ(s.split_area.data_block_list.front().data_id, 42u);
    EXPECT_EQ(s.full_area.id_set.size(), 2u);

    mc::MeetingLayoutInfo moved = std::move(copy);
    EXPECT_EQ(moved.wnd_state.size(), 2u);
    EXPECT_TRUE(copy.wnd_state.empty());
    // A screen is also moved on its own, outside the layout that holds it. It is copied out first
    // because `original` is const and cannot be moved from.
    mc::RoomWndState block_source = original.wnd_state.at(0);
    mc::RoomWndState block_target = std::move(block_source);
    EXPECT_EQ(block_target.split_area.data_block_list.size(), 2u);
    EXPECT_TRUE(block_source.split_area.data_block_list.empty());
    EXPECT_TRUE(block_source.full_area.id_set.empty());
}

TEST(RecordCopy, VoteCopiesItsQuestionsOptionsAndChoices) {
    mc::VoteInfo original;
    original.id = 3;
    original.name = "lunch";
    mc::VoteItem item;
    item.content = "where";
    item.option_list.push_back({0, 2, "here"});
    item.option_list.push_back({1, 1, "there"});
    // User 7 chose two options. The copy adds a third choice, so the original must still count 2
    // and the moved copy 3.
    item.user_option_sel_map[7] = {0, 1};
    // push_back stores a copy of the item, so the later edits go through vote_item_list and not
    // through this local.
    original.vote_item_list.push_back(item);

    mc::VoteInfo copy = original;
    copy.vote_item_list[0].option_list[0].text = "changed";
    copy.vote_item_list[0].user_option_sel_map[7].push_back(5);

    EXPECT_EQ(original.vote_item_list[0].option_list[0].text, "here");
    EXPECT_EQ(original.vote_item_list[0].user_option_sel_map.at(7).size(), 2u);

    mc::VoteInfo moved = std::move(copy);
    EXPECT_EQ(moved.vote_item_list[0].user_option_sel_map.at(7).size(), 3u);
    EXPECT_TRUE(copy.vote_item_list.empty());
    EXPECT_TRUE(copy.name.empty());
}

TEST(RecordCopy, PollingAndServerRecordsCopyTheirLists) {
    mc::VideoPollingParam polling;
    polling.name = "round";
    polling.users = {1, 2, 3};
    mc::VideoPollingParam assigned;
    assigned = polling;
    // Removing the first user leaves 2 in the assigned record and 3 in the original; the move that
    // follows then has to carry exactly 2.
    assigned.users.pop_front();
    EXPECT_EQ(polling.users.size(), 3u);
    mc::VideoPollingParam moved(std::move(assigned));
    EXPECT_EQ(moved.users.size(), 2u);
    EXPECT_TRUE(assigned.users.empty());

    mc::ServerParam server;
    server.type = mc::ST_AVMP;
    server.address.emplace_back("10.0.0.1", 1089);
    mc::ServerParamMap servers;
    servers[server.type] = server;
    // The key is the type set on `server` above, so this finds the stored entry. With another key,
    // operator[] would insert a ServerParam without addresses, and front() on its empty list would
    // be undefined.
    servers[mc::ST_AVMP].address.front().port = 1;
    EXPECT_EQ(server.address.front().port, 1089u);
}

std::shared_ptr<const LOGFONT> Font(const char* face, LONG height) {
    auto font = std::make_shared<LOGFONT>();
    // make_shared with empty parentheses zeroes the LOGFONT, and the copy stops one character
    // short of the array, so even a face name that is too long ends in a null.
    std::strncpy(font->lfFaceName, face, LF_FACESIZE - 1);
    font->lfHeight = height;
    return font;
}

// The fault of a font pointer that the message did not own: a copy outlived
// the font, or nobody freed it.
TEST(ChatFont, OutlivesTheOriginalMessage) {
    std::vector<mc::ChatMsgInfo> kept;
    {
        mc::ChatMsgInfo received;
        received.msg = "hello";
        received.font = Font("WenQuanYi Micro Hei", -14);
        kept.push_back(received);
        kept.push_back(received);
        // The three owners are `received` and the two kept messages. Growth of the vector doesn't
        // alter the count, since the old element is destroyed once its replacement exists.
        EXPECT_EQ(received.font.use_count(), 3);
        EXPECT_EQ(kept[0].font.get(), received.font.get()) << "copies share the font";
    }
    ASSERT_NE(kept[0].font, nullptr);
    EXPECT_STREQ(kept[0].font->lfFaceName, "WenQuanYi Micro Hei");
    EXPECT_EQ(kept[1].font->lfHeight, -14);
    // A weak_ptr watches the font without owning it. A shared_ptr here would keep the font alive,
    // and the check after clear() could never succeed.
    std::weak_ptr<const LOGFONT> watch = kept[0].font;
    kept.clear();
    EXPECT_TRUE(watch.expired()) << "the font goes with the last message";
}

TEST(ChatFont, MoveHandsTheFontOverAndAssignmentReplacesIt) {
    mc::ChatMsgInfo a;
    a.font = Font("A", 1);
    mc::ChatMsgInfo b(std::move(a));
    // A moved-from shared_ptr is guaranteed to be null, so this shows that the message moves its
    // font pointer and doesn't just copy it.
    EXPECT_EQ(a.font, nullptr);
    EXPECT_STREQ(b.font->lfFaceName, "A");

    mc::ChatMsgInfo c;
    c.font = Font("C", 2);
    // The font "C" has `c` as its only owner, so overwriting c.font must free it at once, and the
    // watcher then reports it expired.
    std::weak_ptr<const LOGFONT> old = c.font;
    c = b;
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(c.font.get(), b.font.get());
    mc::ChatMsgInfo none;
    // Assigning a message without a font must clear the pointer, not keep the old one. Font "A"
    // survives because `b` still owns it.
    c = none;
    EXPECT_EQ(c.font, nullptr);
    EXPECT_STREQ(b.font->lfFaceName, "A");
}

TEST(LocalDevices, VideoInfoCopiesItsCameraRecords) {
    auto original = std::make_unique<mc::LocalVideoInfo>();
    original->all_device_count = 1;
    original->cur_cap_device_info[0].nDeviceID = 3;
    // wcsncpy pads text shorter than the count with null characters, so the identifier is
    // terminated.
    std::wcsncpy(original->cur_cap_device_info[0].wszDeviceIdentifier, L"usb-cam", VIDEO_DEVICE_TEXT_CAPACITY - 1);
    mc::LocalVideoInfo::Container camera;
    camera.id = 3;
    // The camera text now exists twice in the original, in the device array and in the vector
    // entry. The copy has to duplicate both.
    camera.video_capture_device_info = original->cur_cap_device_info[0];
    original->video_device_vector.push_back(camera);

    auto copy = std::make_unique<mc::LocalVideoInfo>(*original);
    // Turns the copy's text into "Xsb-cam"; if the buffer were shared, the original would no
    // longer compare equal to "usb-cam". The next line does the same for the array, with 9 against
    // 3.
    copy->video_device_vector[0].video_capture_device_info.wszDeviceIdentifier[0] = L'X';
    copy->cur_cap_device_info[0].nDeviceID = 9;
    EXPECT_EQ(std::wcscmp(original->video_device_vector[0].video_capture_device_info.wszDeviceIdentifier, L"usb-cam"),
              0);
    EXPECT_EQ(original->cur_cap_device_info[0].nDeviceID, 3);
}

}  // namespace
