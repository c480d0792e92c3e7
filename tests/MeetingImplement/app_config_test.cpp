// The application configuration store: built-in defaults, reading the
// configuration document, and the record accessors.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "runtime/AppConfig.h"

using meetingcore::AppConfig;
using meetingcore::ClientConfig;

namespace {

// Wraps the elements of a case in a prolog and the expected root. Cases about the root itself
// write out their text in full instead.
std::string Doc(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>" + body + "</root>"; }

// A file that cannot be opened gives an empty string rather than an error, so the caller has to
// check for that. Binary mode keeps the bytes unchanged.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. The check may be left empty, and then only the load result and the two
// copies are compared.
struct LoadCase {
    const char* name;
    std::string text;
    bool loads;
    std::function<void(AppConfig&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing row would be reported without its readable name.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadConfigCases : public ::testing::TestWithParam<LoadCase> {};

// Each row starts from a fresh AppConfig, so no row depends on another. The user data path is set
// before the load, because some rows expect a directory name from the document to be joined to it.
TEST_P(LoadConfigCases, ReadsTheDocumentIntoBothCopies) {
    const LoadCase& c = GetParam();
    AppConfig config;
    config.SetUserDataPath("/data/");
    EXPECT_EQ(c.loads, config.LoadConfig(c.text));
    // The check receives the store by non-const reference but should only read. If it wrote the
    // live copy, the comparison below would fail for a reason unrelated to loading.
    if (c.check) c.check(config);
    // The live copy is the document copy after every load, good or bad.
    const ClientConfig* live = config.ReadClientConfig();
    const ClientConfig* doc = config.ReadLocalClientConfig();
    // Four fields stand for the different kinds of data: a text, a number, a switch in the nested
    // room record, and a list.
    EXPECT_EQ(live->group_name, doc->group_name);
    EXPECT_EQ(live->max_video_split_count, doc->max_video_split_count);
    EXPECT_EQ(live->default_room_config.enable_audio, doc->default_room_config.enable_audio);
    EXPECT_EQ(live->default_server_list, doc->default_server_list);
}

// Shared by the failed loads and by the document with an empty root. For failures it also demands
// that nothing is half applied: the UnclosedRoot row holds a complete GroupName of "Velmont"
// before the text breaks off, yet the group must still be "Ostrel".
void ExpectDefaults(AppConfig& config) {
    const ClientConfig* c = config.ReadClientConfig();
    EXPECT_EQ("Ostrel", c->group_name);
    EXPECT_EQ("VURirovar", c->product_name);
    EXPECT_EQ("0.0.0.0", c->client_version);
    EXPECT_EQ("CVM003", c->product_id);
    EXPECT_EQ(3, static_cast<int>(c->terminal));
    EXPECT_EQ(128000, c->capability.download_bitrate);
    EXPECT_EQ(8, c->entrance_srv_app_id);
    EXPECT_EQ(20, c->front_srv_app_id);
    EXPECT_EQ(11, c->room_app_id);
    EXPECT_EQ(1, c->is_overlay_name_on_local);
    EXPECT_EQ(64u, c->max_video_split_count);
    EXPECT_EQ(1280u, c->default_room_config.video_width);
    EXPECT_EQ(720u, c->default_room_config.video_height);
    EXPECT_EQ(512u, c->default_room_config.video_bitrate);
    EXPECT_EQ(256u, c->default_room_config.media_bitrate);
    EXPECT_EQ(0, c->default_room_config.enable_web);
    EXPECT_EQ(300u, c->default_room_config.video_recv_count_attender);
    EXPECT_TRUE(c->default_server_list.empty());
    EXPECT_TRUE(c->ad_config_link.empty());
}

// This is 45 bytes over the 255 that the store keeps, so a missing cut shows up as a longer group
// name.
const std::string kLong300(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Documents, LoadConfigCases,
    ::testing::Values(
        LoadCase{"EmptyText", "", false,
                 [](AppConfig& c) {
                     // A failed load must leave the user data path alone as well as the
                     // configuration.
                     ExpectDefaults(c);
                     EXPECT_STREQ("/data/", c.GetUserDataPath());
                 }},
        LoadCase{"NotXml", "this is not a document", false, ExpectDefaults},
        LoadCase{"UnclosedRoot", "<root><GroupName>Velmont</GroupName>", false, ExpectDefaults},
        LoadCase{"WrongRoot", "<config><GroupName>Velmont</GroupName></config>", false, ExpectDefaults},
        LoadCase{"RootNestedInAnotherElement", "<config><root><GroupName>Velmont</GroupName></root></config>", false,
                 ExpectDefaults},
        LoadCase{"EveryKeyAbsent", Doc(""), true, ExpectDefaults},
        LoadCase{"ElementWithoutTextKeepsDefault", Doc("<MaxVideoSplitCount/><GroupName></GroupName>"), true,
                 [](AppConfig& c) {
                     // An element without text counts as absent, in the self-closing form as well
                     // as the open and close form. Text that is present but not numeric behaves
                     // differently: the next row expects "abc" to replace the default 64 with 0.
                     EXPECT_EQ(64u, c.ReadClientConfig()->max_video_split_count);
                     EXPECT_EQ("Ostrel", c.ReadClientConfig()->group_name);
                 }},
        LoadCase{"TextNotANumberGivesZero", Doc("<MaxVideoSplitCount>abc</MaxVideoSplitCount>"), true,
                 [](AppConfig& c) { EXPECT_EQ(0u, c.ReadClientConfig()->max_video_split_count); }},
        LoadCase{"NumberReadLikeStrtol", Doc("<MaxVideoWidth>  +800px</MaxVideoWidth><RoomAppID>-7</RoomAppID>"), true,
                 [](AppConfig& c) {
                     // The leading blanks and the plus sign are accepted, and reading stops at the
                     // "p", which leaves 800.
                     EXPECT_EQ(800u, c.ReadClientConfig()->default_room_config.video_width);
                     EXPECT_EQ(-7, c.ReadClientConfig()->room_app_id);
                 }},
        LoadCase{"SwitchKeepsLowEightBits", Doc("<EnableAudio>256</EnableAudio><EnableVideo>2</EnableVideo>"), true,
                 [](AppConfig& c) {
                     // 256 is 0x100, whose low eight bits are 0, so the switch ends up off. The
                     // value 2 fits and is kept as 2, not turned into 1, so code that tests a
                     // switch should compare with zero and not with one.
                     EXPECT_EQ(0, c.ReadClientConfig()->default_room_config.enable_audio);
                     EXPECT_EQ(2, c.ReadClientConfig()->default_room_config.enable_video);
                 }},
        LoadCase{"TextOver255BytesKeepsFirst255", Doc("<GroupName>" + kLong300 + "</GroupName>"), true,
                 [](AppConfig& c) { EXPECT_EQ(std::string(255, 'x'), c.ReadClientConfig()->group_name); }},
        LoadCase{"ByteOrderMarkAccepted", "\xEF\xBB\xBF" + Doc("<GroupName>Velmont</GroupName>"), true,
                 [](AppConfig& c) { EXPECT_EQ("Velmont", c.ReadClientConfig()->group_name); }},
        LoadCase{"TwoServersInDocumentOrder",
                 Doc("<DefaultServerList><Server>b.example</Server><Server/><Server>a.example</Server>"
                     "</DefaultServerList>"),
                 true,
                 [](AppConfig& c) {
                     const auto& list = c.ReadClientConfig()->default_server_list;
                     // The empty Server element between the two is skipped, so the count is 2 and
                     // not 3. The assertion has to stop the check here on failure, because front()
                     // and back() are undefined on an empty list.
                     ASSERT_EQ(2u, list.size());
                     EXPECT_EQ("b.example", list.front());
                     EXPECT_EQ("a.example", list.back());
                 }},
        LoadCase{"DuplicateParamKeepsFirst",
                 Doc("<AppCustomParam><Param Name=\"K\" Value=\"first\"/><Param Name=\"K\" Value=\"second\"/>"
                     "</AppCustomParam>"),
                 true, [](AppConfig& c) { EXPECT_STREQ("first", c.ReadAppCustomParam("K")); }},
        LoadCase{"NamelessOrValuelessParamSkipped",
                 Doc("<AppCustomParam><Param Name=\"\" Value=\"x\"/><Param Value=\"y\"/><Param Name=\"NoValue\"/>"
                     "<Param Name=\"Empty\" Value=\"\"/></AppCustomParam>"),
                 true,
                 [](AppConfig& c) {
                     // All three lookups give the same empty text, although "Empty" has a Value
                     // attribute and "NoValue" has none. Through this accessor a caller cannot
                     // tell an empty parameter from a missing one.
                     EXPECT_STREQ("", c.ReadAppCustomParam(""));
                     EXPECT_STREQ("", c.ReadAppCustomParam("NoValue"));
                     EXPECT_STREQ("", c.ReadAppCustomParam("Empty"));
                 }},
        LoadCase{"UserDataDirNameJoinedAsItStands",
                 Doc("<AppCustomParam><Param Name=\"UserDataDirName\" Value=\"corvana/\"/></AppCustomParam>"), true,
                 [](AppConfig& c) { EXPECT_STREQ("/data/corvana/", c.GetUserDataPath()); }},
        LoadCase{"UserDataDirNameWithoutSeparator",
                 Doc("<AppCustomParam><Param Name=\"UserDataDirName\" Value=\"x\"/></AppCustomParam>"), true,
                 [](AppConfig& c) { EXPECT_STREQ("/data/x", c.GetUserDataPath()); }},
        LoadCase{"NoUserDataDirNameKeepsPath", Doc("<GroupName>G</GroupName>"), true,
                 [](AppConfig& c) { EXPECT_STREQ("/data/", c.GetUserDataPath()); }},
        LoadCase{"DuplicateKeyTakesFirstElement", Doc("<ProductID>one</ProductID><ProductID>two</ProductID>"), true,
                 [](AppConfig& c) { EXPECT_EQ("one", c.ReadClientConfig()->product_id); }}),
    [](const ::testing::TestParamInfo<LoadCase>& param_info) { return std::string(param_info.param.name); });

// Pins the values of the real configuration document, so a change to one of them there needs the
// same change here. The path comes from a macro that must be defined when this file is compiled.
TEST(EmbeddedDocument, LoadsWithTheShippedValues) {
    const std::string text = ReadFile(CORVANA_CONFIG_XML);
    // Separates an unreadable file from a document that fails to parse, since ReadFile returns
    // empty text for the former.
    ASSERT_FALSE(text.empty());
    AppConfig config;
    config.SetUserDataPath("/data/");
    ASSERT_TRUE(config.LoadConfig(text));

    const ClientConfig* c = config.ReadClientConfig();
    EXPECT_EQ("Velmont", c->group_name);
    // This equals the built-in default, so it is neighbours such as the group name, "Velmont" in
    // place of "Ostrel", that show the document was applied.
    EXPECT_EQ("VURirovar", c->product_name);
    EXPECT_EQ("01.00.01.00", c->client_version);
    EXPECT_EQ(1, static_cast<int>(c->product_series));
    EXPECT_EQ("CVLX001", c->product_id);
    EXPECT_EQ(1, static_cast<int>(c->client_type));
    EXPECT_EQ(1, static_cast<int>(c->terminal));
    EXPECT_EQ(1, static_cast<int>(c->capability.client_mode));
    EXPECT_EQ(1000000, c->capability.download_bitrate);
    EXPECT_EQ(8, c->entrance_srv_app_id);
    EXPECT_EQ(20, c->front_srv_app_id);
    EXPECT_EQ(11, c->room_app_id);
    EXPECT_EQ(1, c->is_support_screen_device);
    EXPECT_EQ(0, c->is_vertical_camera);
    EXPECT_EQ(0, c->is_overlay_name_on_local);
    EXPECT_EQ(1, c->is_overlay_name_on_remote);
    EXPECT_EQ(1, c->is_show_user_tree);
    EXPECT_EQ(1u, c->init_wnd_mode);
    EXPECT_EQ(0u, c->init_wnd_video_relay);
    EXPECT_EQ(25u, c->max_video_split_count);
    EXPECT_EQ(1, static_cast<int>(c->client_edition));
    // Only presence is checked. The built-in value is empty, so any text here must have come from
    // the document.
    EXPECT_FALSE(c->ad_config_link.empty());

    // Refers into the live copy and does not copy it, so it must not be used after `config` is
    // gone.
    const meetingcore::RoomConfig& room = c->default_room_config;
    EXPECT_EQ(1920u, room.video_width);
    EXPECT_EQ(1080u, room.video_height);
    EXPECT_EQ(30u, room.video_framerate);
    EXPECT_EQ(3000u, room.video_bitrate);
    EXPECT_EQ(3000u, room.media_bitrate);
    EXPECT_EQ(1, room.enable_multi_display);
    EXPECT_EQ(1, room.enable_multi_video);
    EXPECT_EQ(1, room.enable_audio);
    EXPECT_EQ(1, room.enable_video);
    EXPECT_EQ(1, room.enable_wb);
    EXPECT_EQ(0, room.enable_web);
    EXPECT_EQ(1, room.enable_app_share);
    EXPECT_EQ(1, room.enable_media_share);
    EXPECT_EQ(1, room.enable_chat);
    EXPECT_EQ(1, room.enable_file);
    EXPECT_EQ(1, room.enable_vote);
    // Fields that no key sets keep their defaults.
    EXPECT_EQ(0, room.enable_av_mix);
    EXPECT_EQ(300u, room.audio_broadcast_count);
    EXPECT_EQ(0, c->is_use_virtual_channel);

    ASSERT_EQ(1u, c->default_server_list.size());
    EXPECT_EQ("localhost", c->default_server_list.front());

    EXPECT_STREQ("1", config.ReadAppCustomParam("EnableRoomLink"));
    // Empty text means the parameter is either absent or empty. Either way the path check at the
    // end of this test expects "/data/" with nothing joined to it.
    EXPECT_STREQ("", config.ReadAppCustomParam("UserDataDirName"));
    EXPECT_STREQ("", config.ReadAppCustomParam("DefaultLocalFeature"));
    // The list is compared as plain text, not as parsed JSON, so a different order or an added
    // blank fails even where the meaning is the same.
    EXPECT_STREQ(
        "[{\"code\":\"avcore.trans.qos.bwadp\",\"value\":true},{\"code\":\"avcore.trans.qos.bwest\",\"value\":true},"
        "{\"code\":\"avcore.trans.qos.nack\",\"value\":true}]",
        config.ReadAppCustomParam("DefaultNetFeature"));
    EXPECT_STREQ("/data/", config.GetUserDataPath());
}

TEST(ClientConfigCopies, ResetRestoresTheDocumentCopy) {
    AppConfig config;
    ASSERT_TRUE(config.LoadConfig(Doc("<MaxVideoWidth>1920</MaxVideoWidth>")));
    // Reads return a pointer to const, so a change is made on a copy and written back whole.
    // Fields not touched here keep their loaded values.
    ClientConfig changed = *config.ReadClientConfig();
    changed.default_room_config.video_width = 640;
    config.WriteClientConfig(changed);
    // Only the live copy moves to 640 while the document copy stays at 1920. That untouched copy
    // is what ResetConfig restores the width from.
    EXPECT_EQ(640u, config.ReadClientConfig()->default_room_config.video_width);
    EXPECT_EQ(1920u, config.ReadLocalClientConfig()->default_room_config.video_width);
    config.ResetConfig();
    EXPECT_EQ(1920u, config.ReadClientConfig()->default_room_config.video_width);
}

// A load that appended would leave a, b and c. The second document must replace the list, leaving
// only c.
TEST(ClientConfigCopies, SecondLoadEmptiesTheServerListFirst) {
    AppConfig config;
    ASSERT_TRUE(config.LoadConfig(Doc("<DefaultServerList><Server>a</Server><Server>b</Server></DefaultServerList>")));
    ASSERT_TRUE(config.LoadConfig(Doc("<DefaultServerList><Server>c</Server></DefaultServerList>")));
    ASSERT_EQ(1u, config.ReadClientConfig()->default_server_list.size());
    EXPECT_EQ("c", config.ReadClientConfig()->default_server_list.front());
}

// The result is usable as a C string without a null check, even for an unknown name or a null one.
TEST(CustomParams, UnknownOrNullNameGivesEmptyText) {
    AppConfig config;
    ASSERT_NE(nullptr, config.ReadAppCustomParam("Nothing"));
    EXPECT_STREQ("", config.ReadAppCustomParam("Nothing"));
    ASSERT_NE(nullptr, config.ReadAppCustomParam(nullptr));
    EXPECT_STREQ("", config.ReadAppCustomParam(nullptr));
}

// Null does not clear the path; the earlier "/a/" stays in force.
TEST(UserDataPath, NullPathIsIgnored) {
    AppConfig config;
    config.SetUserDataPath("/a/");
    config.SetUserDataPath(nullptr);
    EXPECT_STREQ("/a/", config.GetUserDataPath());
}

// Default channels have the indexes 0 to 63, so 64 is the first one missing. The two ends are
// checked to show that each entry carries its own index as cap_dev_index.
TEST(VideoMap, HoldsSixtyFourDefaultChannels) {
    AppConfig config;
    const meetingcore::VideoParam* last = config.ReadVideoParam(63);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(63, last->cap_dev_index);
    EXPECT_EQ(640, last->width);
    EXPECT_EQ(480, last->heigth);
    ASSERT_NE(nullptr, config.ReadVideoParam(0));
    EXPECT_EQ(0, config.ReadVideoParam(0)->cap_dev_index);
    EXPECT_EQ(nullptr, config.ReadVideoParam(64));
    meetingcore::VideoParam* copy = nullptr;
    // A failed copy read leaves the caller with null, so there is nothing to release afterwards.
    EXPECT_FALSE(config.ReadVideoParam(64, &copy));
    EXPECT_EQ(nullptr, copy);

    meetingcore::VideoParam p = *config.ReadVideoParam(1);
    p.width = 1280;
    // Writing to an index that does not exist adds it. The map is not limited to the 64 channels
    // it starts with.
    config.WriteVideoParam(64, p);
    ASSERT_NE(nullptr, config.ReadVideoParam(64));
    EXPECT_EQ(1280, config.ReadVideoParam(64)->width);
    config.RemoveVideoParam(64);
    EXPECT_EQ(nullptr, config.ReadVideoParam(64));
    // This removes the default channels too, and they do not come back by themselves: even channel
    // 0 reads as null afterwards.
    config.RemoveAllVideoParam();
    EXPECT_EQ(nullptr, config.ReadVideoParam(0));
}

TEST(CameraControlMap, StartsEmpty) {
    AppConfig config;
    // Tries every value a BYTE can hold. The counter is an int because a BYTE would wrap from 255
    // to 0 and the loop would not end.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(nullptr, config.ReadPTZCameraParam(static_cast<BYTE>(k)));
    // The default record is available although the map is empty. It is copied so that it can be
    // stored under a key, here 3.
    meetingcore::PTZCameraParam p = *config.ReadDefaultCameraParam();
    EXPECT_EQ(9600, p.baud_rate);
    EXPECT_EQ(1, p.addr_code);
    config.WritePTZCameraParam(3, p);
    meetingcore::PTZCameraParam* copy = nullptr;
    ASSERT_TRUE(config.ReadPTZCameraParam(3, &copy));
    EXPECT_EQ(9600, copy->baud_rate);
    // The copy was handed to the caller, who gives it back through the matching release method.
    // Removing the map entries is a separate step.
    config.ReleasePTZCameraParam(copy, false);
    config.RemoveAllPTZCameraParam();
    EXPECT_EQ(nullptr, config.ReadPTZCameraParam(3));
}

// The one-argument read hands out a separate record that the caller must release, while the form
// without arguments gives the current one. Audio is traced in full, and the other records check
// that a write can be read back.
TEST(RecordAccessors, CopyFormHandsOutAnIndependentCopy) {
    AppConfig config;
    meetingcore::AudioParam a = *config.ReadDefaultAudioParam();
    a.cap_volume = 42;
    config.WriteAudioParam(a);
    meetingcore::AudioParam* copy = nullptr;
    ASSERT_TRUE(config.ReadAudioParam(&copy));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(42, copy->cap_volume);
    a.cap_volume = 7;
    config.WriteAudioParam(a);
    // The copy was taken at 42 and must stay there after the store moves on to 7. A copy that
    // shared the stored record would show 7 here.
    EXPECT_EQ(42, copy->cap_volume);
    EXPECT_EQ(7, config.ReadAudioParam()->cap_volume);
    config.ReleaseAudioParam(copy, false);
    // Releasing null is allowed, and a null out pointer makes the read return false instead of
    // being written through.
    config.ReleaseAudioParam(nullptr, false);
    EXPECT_FALSE(config.ReadAudioParam(nullptr));

    meetingcore::VideoOSDParam o = *config.ReadDefaultVideoOSDParam();
    o.user_name.color = 0x123456;
    config.WriteVideoOSDParam(o);
    EXPECT_EQ(0x123456u, config.ReadVideoOSDParam()->user_name.color);
    meetingcore::VideoOSDParam* osd = nullptr;
    ASSERT_TRUE(config.ReadVideoOSDParam(&osd));
    EXPECT_EQ(0x123456u, osd->user_name.color);
    config.ReleaseVideoOSDParam(osd, false);

    meetingcore::LastStartupMeetingInfo last;
    last.room = 1234;
    config.WriteLastStartupMeetingInfo(last);
    EXPECT_EQ(1234u, config.ReadLastStartupMeetingInfo()->room);

    meetingcore::UserDefaultAVDevice devices;
    devices.video_capture = "cam-1";
    config.WriteUserDefaultAVDevice(devices);
    EXPECT_EQ("cam-1", config.ReadUserDefaultAVDevice()->video_capture);

    meetingcore::TerminalDeviceInfo info;
    info.os = "Linux";
    config.WriteTerminalDeviceInfo(info);
    meetingcore::TerminalDeviceInfo* t = nullptr;
    ASSERT_TRUE(config.ReadTerminalDeviceInfo(&t));
    EXPECT_EQ("Linux", t->os);
    config.ReleaseTerminalDeviceInfo(t, false);

    // The flag tells the release method how the memory was obtained: true for an array from new[],
    // as here, and false for the single copies above. Mixing the two up would pair new and delete
    // wrongly.
    auto* many = new meetingcore::ClientConfig[3];
    config.ReleaseClientConfig(many, true);
}

TEST(DefaultRecords, CarryTheBuiltInValues) {
    AppConfig config;
    const meetingcore::AudioParam* a = config.ReadDefaultAudioParam();
    EXPECT_EQ(1, a->is_auto_adjust);
    EXPECT_EQ(100, a->cap_volume);
    EXPECT_EQ(100, a->play_volume);
    EXPECT_EQ(6, a->encoder_id);
    EXPECT_EQ(1, a->audio_engine);

    const meetingcore::VideoParam* v = config.ReadDefaultVideoParam(9);
    EXPECT_EQ(9, v->cap_dev_index);
    EXPECT_EQ(3, v->encoder_id);
    EXPECT_EQ(15, v->framerate);
    EXPECT_EQ(280000, v->bitrate);
    EXPECT_EQ(30, v->key_frame_interval);
    EXPECT_EQ(1, v->video_csp);
    // The default video record is one shared object whose index is rewritten by each call. `v` was
    // read for channel 9, and asking for channel 2 returns the same pointer and changes it to 2. A
    // caller that needs two channels at once must copy the first before asking for the second.
    EXPECT_EQ(v, config.ReadDefaultVideoParam(2));
    EXPECT_EQ(2, v->cap_dev_index);

    const meetingcore::MediaShareParam* m = config.ReadDefaultMediaShareParam();
    EXPECT_EQ(7, m->audio_encoder);
    EXPECT_EQ(128000, m->video_bit_rate);
    EXPECT_EQ(1, config.ReadDefaultAppShareParam()->share_audio);

    const meetingcore::VideoOSDParam* o = config.ReadDefaultVideoOSDParam();
    EXPECT_EQ(1, static_cast<int>(o->user_name.position));
    EXPECT_EQ(14, static_cast<int>(o->video_info.size));
    EXPECT_EQ(3, static_cast<int>(o->data_time.position));
    EXPECT_EQ(0xFF9731u, o->data_time.color);

    const meetingcore::RecordParam* r = config.ReadDefaultRecordParam();
    EXPECT_EQ(2, static_cast<int>(r->record_type));
    EXPECT_EQ(500u, r->max_file_size);
    EXPECT_EQ(1, r->is_record_vnc);
    const std::string path = r->record_path;
    // Only the last 12 characters, the length of "Video Record", are compared, so the folder in
    // front may differ between machines. The path must be at least that long, or the subtraction
    // wraps and substr throws.
    EXPECT_EQ("Video Record", path.substr(path.size() - 12));
}

}  // namespace
