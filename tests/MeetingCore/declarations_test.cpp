// Compile-time checks of the values that cross the wire, the layouts that
// outside components read, and the shape of every interface.
#include <gtest/gtest.h>

#include <type_traits>

#include "MeetingCore/DeviceNotify.h"
#include "MeetingCore/IAVMonitorData.h"
#include "MeetingCore/IAVShareComponent.h"
#include "MeetingCore/IAppComponent.h"
#include "MeetingCore/IAppConfig.h"
#include "MeetingCore/IAppShareComponent.h"
#include "MeetingCore/IAudioTest.h"
#include "MeetingCore/ICVApplication.h"
#include "MeetingCore/ICallUserManager.h"
#include "MeetingCore/ICheckUpdateAction.h"
#include "MeetingCore/IConfigChannel.h"
#include "MeetingCore/IEntranceServerAction.h"
#include "MeetingCore/IFileShareComponent.h"
#include "MeetingCore/IGroupMeetingAction.h"
#include "MeetingCore/ILocalAVDevice.h"
#include "MeetingCore/ILocalDBInterface.h"
#include "MeetingCore/ILockMeetingRoomAction.h"
#include "MeetingCore/IMeetingAVMixConfigAction.h"
#include "MeetingCore/IMeetingAppShareAction.h"
#include "MeetingCore/IMeetingApplication.h"
#include "MeetingCore/IMeetingAudioShareAction.h"
#include "MeetingCore/IMeetingConfig.h"
#include "MeetingCore/IMeetingControlAction.h"
#include "MeetingCore/IMeetingDataContainer.h"
#include "MeetingCore/IMeetingFileAction.h"
#include "MeetingCore/IMeetingMediaShareAction.h"
#include "MeetingCore/IMeetingMessageAction.h"
#include "MeetingCore/IMeetingPTZCameraControlAction.h"
#include "MeetingCore/IMeetingRecorder.h"
#include "MeetingCore/IMeetingRecorderAction.h"
#include "MeetingCore/IMeetingRollCallAction.h"
#include "MeetingCore/IMeetingRoomCharAction.h"
#include "MeetingCore/IMeetingStateAction.h"
#include "MeetingCore/IMeetingUserControlAction.h"
#include "MeetingCore/IMeetingVideoShareAction.h"
#include "MeetingCore/IMeetingVoteShareAction.h"
#include "MeetingCore/IMeetingWaterMarkAction.h"
#include "MeetingCore/IRolePermissionAction.h"
#include "MeetingCore/IRolePermissionEngine.h"
#include "MeetingCore/IStartupMeetingAction.h"
#include "MeetingCore/ITerminalInviteAction.h"
#include "MeetingCore/IUserManager.h"
#include "MeetingCore/IVirtualVideoDeviceAction.h"
#include "MeetingCore/MeetingRecords.h"
#include "avcore/IAudioDevice.h"
#include "avcore/IFileManager.h"
#include "avcore/IMediaGraber.h"
#include "avcore/IMultiAVMP.h"
#include "avcore/IMultiWhiteBoard.h"
#include "avcore/IScreenRecorder.h"
#include "avcore/IVideoDevice.h"
#include "avcore/IVideoRenderManager.h"
#include "avcore/IVncViewMP.h"

namespace mc = meetingcore;

// ---- aliases
static_assert(std::is_same_v<mc::RV_BYTE, uint8_t>);
// Plain bool would fail both halves: it is unsigned to the type traits and normally one byte wide.
// A four-byte signed type also keeps the size of any structure that holds such a flag.
static_assert(sizeof(mc::RV_BOOL) == 4 && std::is_signed_v<mc::RV_BOOL>);
static_assert(std::is_same_v<mc::RV_STRING, std::string> && std::is_same_v<mc::RV_STRINGA, std::string>);
// A set drops duplicates and iterates in sorted order: inserting "b", "a", "b" gives "a", "b".
// Code that walks one of these may depend on that order, which a hash set would not give.
static_assert(std::is_same_v<mc::RVStringHashSet, std::set<std::string>>, "ordered despite its name");

// ---- byte states
static_assert(mc::NONE == 0 && mc::WAITING == 1 && mc::DONE == 2);
// The width is asserted apart from the values, because a wider type could hold the same 0, 1 and 2
// and still shift whatever follows it in a byte layout.
static_assert(sizeof(mc::GloagValue) == 1);

// ---- permissions: the anchors other clients rely on
static_assert(mc::AUDIO == 0);
// The anchors are spread over the range so that an insertion shows up. If the enumerators number
// themselves, one more entry between 0 and 8 moves this value to 9 and pushes the later anchors
// along with it.
static_assert(mc::CONFIG_OTHERS_AUDIO == 8);
static_assert(mc::VIDEO == 10);
static_assert(mc::WHITEBOARD == 27);
static_assert(mc::CHAT == 42);
static_assert(mc::GROUP_MEETING == 54);
static_assert(mc::VIEW_PARTICIPANT == 72);
static_assert(mc::MANUAL_BROADCAST_OWN_LAYOUT == 83);
// The count is one past the last anchor: permissions 0 to 83 need a table of 84 entries.
static_assert(mc::INIT_DEF_ROLE_PERMISSION_COUNT == 84);
static_assert(mc::PS_DISABLE == 0 && mc::PS_ENABLE == 1 && mc::PS_RESTORE == 2);
// The two enumerations agree on 0 and 1 but part at 2, which means restore in the first and not
// found in the second. A value can't be carried from one to the other without handling 2.
static_assert(mc::PCR_DISABLE == 0 && mc::PCR_ENABLE == 1 && mc::PCR_NOTFIND == 2);

// ---- state masks
static_assert(mc::MS_LOCK == 1 && mc::MS_MODE == 2 && mc::MS_CHATMSGCHECK == 4 && mc::MS_SENDFILE == 8);
static_assert(mc::MS_KEEPVIDEO == 16 && mc::MS_VOICEMOTIVATION == 32 && mc::MS_H323VIDEOMODE == 64);
// The step from 128 to 512 leaves out 256, so these bits can't be regenerated by simply doubling
// from one name to the next.
static_assert(mc::MS_ROOMINVITECODE == 128 && mc::MS_ROOMLINK == 512);
static_assert(mc::MUS_PRESENTER == 1 && mc::MUS_APP_SHARE == 2 && mc::MUS_APP_SHARE_CONFIG == 4);
static_assert(mc::MUS_MEDIA_SHARE == 8 && mc::MUS_OUT_MUTE == 16 && mc::MUS_PRIVATE_TALK == 32);
static_assert(mc::MUS_AUDIO_SHARE == 64 && mc::MUS_VIDEO_SHARE == 128 && mc::MUS_MANAGER_RIGHTS == 256);
static_assert(mc::MUS_GROUP_MEETING == 512 && mc::MUS_CONTACT_INFO == 1024 && mc::MUS_AUDIO_INFO == 2048);
// Each flag is a single bit, so several changes fit in one mask: MUS_PRESENTER with MUS_OUT_MUTE
// is 1 + 16 = 17. The fourteen bits from 1 to 8192 have no gap and together make 16383. The same
// bits mean other things in the MS_ group, where 1 is MS_LOCK, so the two masks must not be mixed.
static_assert(mc::MUS_VIDEO_INFO == 4096 && mc::MUS_DATA_SHARER == 8192);
// The highest flag, 8192, would fit in two bytes, so the values alone do not force a width of
// four. A smaller underlying type would pass the checks above and fail only here.
static_assert(sizeof(mc::MeetingState) == 4 && sizeof(mc::MeetingUserState) == 4);

// ---- call states
static_assert(mc::CallUserInfo::NOTJOIN == 800 && mc::CallUserInfo::PHONEJOINED == 801);
// The codes run from 800 to 817 without a gap. A new one placed in the middle would renumber those
// after it, so it can only be added at the end without changing what a peer reads.
static_assert(mc::CallUserInfo::CALLING == 802 && mc::CallUserInfo::CALLFAIL == 803);
static_assert(mc::CallUserInfo::HANGUPING == 804 && mc::CallUserInfo::HANGUPFAIL == 805);
static_assert(mc::CallUserInfo::PCJOINED == 806 && mc::CallUserInfo::OFFLINE == 807);
static_assert(mc::CallUserInfo::COMPANYNOTENOUGH == 808 && mc::CallUserInfo::NETNOTENOUGH == 809);
static_assert(mc::CallUserInfo::REPEATCALL == 810 && mc::CallUserInfo::BALANCENOTENOUGH == 811);
static_assert(mc::CallUserInfo::NOTLICENSE == 812 && mc::CallUserInfo::NOTCONFIG == 813);
static_assert(mc::CallUserInfo::ROOMLOCK == 814 && mc::CallUserInfo::ROOMOVERFLOW == 815);
static_assert(mc::CallUserInfo::UNKNOWERR == 816 && mc::CallUserInfo::OUTTIME == 817);
// Call types start at 1, so a zeroed field matches neither of them.
static_assert(mc::CALL_TYPE_PHONE == 1 && mc::CALL_TYPE_H323 == 2);

// ---- other wire values
static_assert(mc::MEDIA_SHARE_AUDIO_ID == 240 && mc::MEDIA_SHARE_VIDEO_ID == 240 && mc::APP_SHARE_AUDIO_ID == 253);
// The roles rise from listener to chair and start at 1, which leaves 0 equal to none of the three.
static_assert(mc::CHAIR == 3 && mc::ATTENDER == 2 && mc::LISTENER == 1);
static_assert(mc::DO_NONE == 0 && mc::DO_ADD == 1 && mc::DO_MODIFY == 2 && mc::DO_REMOVE == 3);
// Only 0, 3, 4, 5 and 7 are pinned here; the values between them are not checked by this line.
static_assert(mc::ST_NONE == 0 && mc::ST_AVMP == 3 && mc::ST_VNC == 4 && mc::ST_FILE == 5 && mc::ST_WEB == 7);
static_assert(sizeof(mc::TerminalType) == 4);
static_assert(mc::IsVirtualTerminal(mc::VIRTUAL_HH) && mc::IsVirtualTerminal(mc::VIRTUAL_SHARESCREEN));
// The name prefix does not decide the answer: these two are called VIRTUAL_ as well, yet the
// function returns false for them. Its use in a static_assert also requires it to stay constexpr.
static_assert(!mc::IsVirtualTerminal(mc::VIRTUAL_RECORD) && !mc::IsVirtualTerminal(mc::VIRTUAL_H323));
// SPLIT_STYLE_NO sits in the middle of the styles, not at their end. A test such as style <
// SPLIT_STYLE_NO accepts the 49 split but leaves out the 64 split, which was given a value above
// 50.
static_assert(mc::RoomWndState::SPLIT_STYLE_49 < mc::RoomWndState::SPLIT_STYLE_NO &&
              mc::RoomWndState::SPLIT_STYLE_NO == 50 &&
              mc::RoomWndState::SPLIT_STYLE_NO < mc::RoomWndState::SPLIT_STYLE_64);
static_assert(mc::RoomWndState::SPLIT_STYLE_1_FOCUS == 1001 && mc::RoomWndState::SPLIT_STYLE_2_FOCUS == 1002);
static_assert(mc::RoomWndState::DATA_TYPE_VIDEO == 6 && mc::RoomWndState::DATA_TYPE_VIDEOPOLLING == 7);
// The stored number is one less than the number in the name, so a zeroed layout reads as V1.
static_assert(mc::MeetingLayoutInfo::V1 == 0 && mc::MeetingLayoutInfo::V3 == 2);
static_assert(mc::OperateRightsData::TRY_RIGHTS == 4 && mc::OperateRightsData::WHITEBOARD_SHARE == 6);
static_assert(mc::VideoPollingParam::VP_BROADCAST == 1 && mc::VideoPollingParam::OP_DELETE == 3);
static_assert(mc::VideoPollingState::UPDATE == 1 && mc::VideoPollingState::STOP == 2);
static_assert(mc::RecordParam::RECORDSTATE_RECORDING == 2 && mc::RecordParam::RECORDTYPE_WMA == 4);
static_assert(mc::OSDSetting::OSDFONT_BIG == 18 && mc::OSDSetting::OSDPOS_RB == 4);
static_assert(mc::VideoViewInfo::TILED == 1 && mc::VideoViewInfo::RATIOTILED == 2 && mc::VideoViewInfo::RATIO == 3);
static_assert(mc::LPE_NONE == 0 && mc::LPE_IS_LOGINING == 8 && mc::LPE_EXCEPTION == 12);
static_assert(mc::SS_WAITING_FOR_ALLOW == 4 && mc::SS_INIT_CUSTOM == 6 && mc::SE_UNKNOW == 3);
static_assert(mc::SRS_WAITING == 0 && mc::SRS_CANCEL == 3);
// One constant belongs to meetingcore and the other is global, so nothing in the language ties
// them together; this line holds both at 2.
static_assert(mc::PLAYING_RESULT_FINISH == 2 && DELAY_DETECT_FILE_END == 2);
static_assert(mc::MAT_MEETING_STATE == 0 && mc::MAT_FILE == 9 && mc::MAT_VIDEO_SHARE == 14);
// Action types fill 0 to 20, so a table indexed by type needs 21 entries. A type added after
// MAT_MEETING_RECORDER has to move the count too.
static_assert(mc::MAT_MEETING_RECORDER == 20 && mc::MEETING_ACTION_TYPE_COUNT == 21);
static_assert(MEDIA_SET_STATUS == 0 && MEDIA_GET_BALANCE == 10 && Media_Stop == 2);
// This global constant repeats the 240 that MEDIA_SHARE_AUDIO_ID and MEDIA_SHARE_VIDEO_ID are held
// to above. Changing one means changing all three.
static_assert(CHANNELTYPE_UNRELIABLE == 1 && SHARE_MEDIAID == 240);
static_assert(filemanager::FILE_OWNER_WBROOT == 4 && filemanager::FILE_OWNER_RAWROOT == 6);

// ---- layouts that outside components read
static_assert(sizeof(BITMAPINFOHEADER) == 40);
// The two offsets catch a moved or widened field that the total size might hide. Three 4-byte
// fields and two 2-byte ones put biCompression at 12 + 4 = 16, and the last 4-byte field at 36
// ends the structure at 40. A LONG of eight bytes would break this.
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16 && offsetof(BITMAPINFOHEADER, biClrImportant) == 36);
// The size holds only while the structure is packed. Its fields add up to 16 bytes before cbSize
// and 18 with it; natural 4-byte alignment would round that up to 20.
static_assert(sizeof(WAVEFORMATEX) == 18 && offsetof(WAVEFORMATEX, cbSize) == 16);
// Five 4-byte numbers and eight single bytes put the face name at 20 + 8 = 28. Its 32 characters
// then end at 60, so they must be one byte each; two-byte characters would give 92.
static_assert(sizeof(LOGFONT) == 60 && offsetof(LOGFONT, lfFaceName) == 28);
static_assert(sizeof(_GUID) == 16);
static_assert(sizeof(ScreenRecordParam2) == 72 && offsetof(ScreenRecordParam2, hCapWnd) == 16);
static_assert(offsetof(VideoCapDeviceInfo, wszDeviceIdentifier) == 16);
// The size is written with sizeof(wchar_t) because that differs by platform: the total is 1552
// bytes with two-byte characters and 3088 with four-byte ones. Both sides of an exchange therefore
// have to agree on the character width.
static_assert(sizeof(VideoCapDeviceInfo) == 16 + 3 * 256 * sizeof(wchar_t));
static_assert(sizeof(Video_Capture_Param) == 36 && sizeof(Video_Encoder_Param) == 36);
static_assert(sizeof(MULTIAV_QOSSTATE) == 24 && sizeof(VideoMaxParam) == 16);
// Trivially copyable types can be moved as raw bytes with memcpy. Adding a std::string or a
// virtual function to one of them would fail here.
static_assert(std::is_trivially_copyable_v<VideoCapDeviceInfo> && std::is_trivially_copyable_v<Video_Param>);
static_assert(std::is_trivially_copyable_v<filemanager::FileListItem> && std::is_trivially_copyable_v<WMEDIAINFO>);
static_assert(std::is_trivially_copyable_v<VNCViewConfig> && std::is_trivially_copyable_v<ScreenRecordParam2>);

// ---- interfaces
template <class T>
constexpr bool kInterface = std::is_polymorphic_v<T>&& std::is_abstract_v<T>;
// True for types outside the IUnknown family: they inherit no AddRef or Release, so their lifetime
// rests with an owner and not with a reference count.
template <class T>
constexpr bool kClientNotCounted = !std::is_base_of_v<IUnknown, T>;

// Notify interfaces with empty default bodies: an observer overrides only what it needs.
template <class... Ts>
constexpr bool kConcreteNotify = ((std::is_base_of_v<mc::INotify, Ts> && !std::is_abstract_v<Ts> &&
                                   std::has_virtual_destructor_v<Ts> && kClientNotCounted<Ts>)&&...);
// The fold joins the whole list with &&, so a failure does not say which type caused it; checking
// the types one at a time finds it. Adding a pure virtual method to any of these makes it abstract
// and fails here, since existing observers would then have to override it.
static_assert(kConcreteNotify<mc::IMeetingStateNotify, mc::IRolePermissionNotify, mc::IMeetingControlNotify,
                              mc::IMeetingUserControlNotify, mc::ILockMeetingRoomNotify, mc::IMeetingRoonCharNotify,
                              mc::IMeetingWaterMarkNotify, mc::IMeetingRollCallNotify, mc::IMeetingMessageNotify,
                              mc::IMeetingFileNotify, mc::IMeetingMediaShareNotify, mc::IMeetingAppShareNotify,
                              mc::IMeetingVoteShareNotify, mc::IMeetingAudioShareNotify, mc::IMeetingVideoShareNotify,
                              mc::IMeetingPTZCameraControlNotify, mc::IVirtualVideoDeviceNotify,
                              mc::IMeetingAVMixConfigNotify, mc::ITerminalInviteNotify, mc::IGroupMeetingNotify,
                              mc::IMeetingRecorderNotify, mc::IStartupMeetingNotify, mc::IEntranceServerNotify>);
// Checked by itself, so neither an INotify base nor the absence of IUnknown is demanded of it, as
// kConcreteNotify would do.
static_assert(!std::is_abstract_v<mc::IAVShareComponentNotify> &&
              std::has_virtual_destructor_v<mc::IAVShareComponentNotify>);

// Actions derive from IAction (a virtual destructor in the first two slots).
template <class... Ts>
constexpr bool kAction = ((std::is_base_of_v<mc::IAction, Ts> && kInterface<Ts> && std::has_virtual_destructor_v<Ts> &&
                           kClientNotCounted<Ts>)&&...);
// Unlike the notify types, these must stay abstract: giving every method of one of them a body
// would fail the check.
static_assert(kAction<mc::IMeetingStateAction, mc::IRolePermissionAction, mc::IMeetingControlAction,
                      mc::IMeetingUserControlAction, mc::ILockMeetingRoomAction, mc::IMeetingRoomCharAction,
                      mc::IMeetingWaterMarkAction, mc::IMeetingRollCallAction, mc::IMeetingMessageAction,
                      mc::IMeetingFileAction, mc::IMeetingMediaShareAction, mc::IMeetingAppShareAction,
                      mc::IMeetingVoteShareAction, mc::IMeetingAudioShareAction, mc::IMeetingVideoShareAction,
                      mc::IMeetingPTZCameraControlAction, mc::IVirtualVideoDeviceAction, mc::IMeetingAVMixConfigAction,
                      mc::ITerminalInviteAction, mc::IGroupMeetingAction, mc::IMeetingRecorderAction,
                      mc::IStartupMeetingAction, mc::IStartupStep, mc::IEntranceServerAction>);
static_assert(std::has_virtual_destructor_v<mc::IAction> && std::has_virtual_destructor_v<mc::INotify>);
// An implementer of this one must override something, because it is abstract, and it can't be
// handed over as an INotify pointer.
static_assert(!std::is_base_of_v<mc::INotify, mc::IStartupStepNotify> &&
              std::has_virtual_destructor_v<mc::IStartupStepNotify> && std::is_abstract_v<mc::IStartupStepNotify>);

// Interfaces with a virtual destructor.
template <class... Ts>
constexpr bool kVirtualDtor = ((kInterface<Ts> && std::has_virtual_destructor_v<Ts> && kClientNotCounted<Ts>)&&...);
// These share no required base. What is held is that deleting an object through the interface
// pointer runs the destructor of the derived class.
static_assert(kVirtualDtor<mc::IMeetingDataContainer, mc::IAppConfig, mc::IMeetingConfig, mc::ILocalDBInterface,
                           mc::IAVEnvComponent, mc::IAVMonitorData, mc::IAVShareComponent, mc::IFileShareComponent,
                           mc::IFileShareComponentNotify, mc::IAppShareComponent, mc::IAudioTest, mc::IAudioTestNotify,
                           mc::IUserManager, mc::IRolePermissionEngine>);

// Interfaces without one: their objects are destroyed only through their own class.
template <class... Ts>
constexpr bool kNoVirtualDtor = ((kInterface<Ts> && !std::has_virtual_destructor_v<Ts> && kClientNotCounted<Ts> &&
                                  !std::is_destructible_v<Ts>)&&...);
// Not destructible means the destructor can't be reached from outside, so deleting through one of
// these pointers does not compile. With a public non-virtual destructor it would compile and be
// undefined behaviour.
static_assert(kNoVirtualDtor<mc::ICVApplication, mc::IAppComponent, mc::IMeetingApplication, mc::ILocalAVDevice,
                             mc::IAudioDeviceChangeNotify, mc::IVideoDeviceChangeNotify,
                             mc::IDefaultVideoDeviceChangeNotify, mc::IAudioPlayVolumeChangeNotify,
                             mc::IAudioRestartCaptureNotify, mc::IMeetingLocalVideoPollingNotify, mc::IConfigChannel,
                             mc::IGetClientProperty, mc::IMeetingRecorder, mc::ICallUserManager>);
// Sinks that outside components call.
static_assert(
    kNoVirtualDtor<IVNCDataSink, IAudioDataSink, IAudioDeviceCallback, IMediaDataSink, filemanager::IFileListNotify>);
// With no virtual functions at all, this type fails kInterface and so fits neither of the lists
// above.
static_assert(!std::has_virtual_destructor_v<mc::ICheckUpdateAction> && !std::is_polymorphic_v<mc::ICheckUpdateAction>);

// The outside components are reference-counted COM interfaces.
template <class... Ts>
constexpr bool kComponent = ((std::is_base_of_v<IUnknown, Ts> && kInterface<Ts> &&
                              !std::has_virtual_destructor_v<Ts>)&&...);
// Callers reach these methods by their position in the vtable. A virtual destructor would add
// entries of its own and shift the methods declared after it, so it is ruled out; lifetime goes
// through AddRef and Release.
static_assert(kComponent<IAudioDevice, IVideoDevice, IVideoRenderManager, IVncViewMP, IMultiAVMP, IMediaGraber,
                         IAudioEncSource, IVideoEncSource, IScreenRecorder, IAudioGroup, filemanager::IFileManager,
                         filemanager::IRemoteFileConvert, multiwhiteboard::IMultiWhiteBoard,
                         multiwhiteboard::IMultiWBGraphicsHelper>);

// ---- the few behaviours of the declarations themselves

struct IgnoringObserver : mc::IMeetingStateNotify, mc::IMeetingMessageNotify, mc::IStartupMeetingNotify {};

// Creating the observer already proves that its three bases leave no pure virtual method. The
// calls then go through base pointers, as a sender would make them, and run the empty bodies. They
// leave nothing to compare, so reaching the end is the result.
TEST(NotifyDefaults, AnObserverThatOverridesNothingTakesEveryNotification) {
    IgnoringObserver observer;
    mc::IMeetingStateNotify* state = &observer;
    state->OnStartCompleted(true);
    // The temporary only binds to a value, a const reference or an rvalue reference, so changing
    // this parameter to a plain non-const reference would stop the test from compiling.
    state->OnUpdateRoomInfo(mc::MS_LOCK, mc::RoomInfo());
    state->OnUpdateRoomLayout(mc::MeetingLayoutInfo());
    state->OnUserEnter(mc::RoomUserInfoList(2));
    state->OnUserLeave(7);
    state->OnUpdateUserState(mc::MUS_PRESENTER, mc::RoomUserInfo());
    state->OnOperateRights(0, mc::OperateRightsData());
    state->OnMeetingClosed();
    state->OnSessionClosed();
    mc::IMeetingMessageNotify* message = &observer;
    message->OnSysMsg(1, "text");
    message->OnChatMsg(mc::ChatMsgInfo());
    message->OnChatCheckeResult(1, 2, TRUE);
    mc::IStartupMeetingNotify* startup = &observer;
    startup->OnStartupState(mc::SS_LOGIN_ROOM);
    startup->OnServerError(true, mc::SE_CLOSED);
    startup->OnQueryRoomList(0, mc::RoomInfoList(), true);
    SUCCEED();
}

// Deletes through mc::INotify, the root base, not through the interface that Counting derives from
// directly. That works only while the root's destructor is virtual.
TEST(NotifyDefaults, ObserversAreDestroyedThroughTheirBase) {
    struct Counting : mc::IMeetingVideoShareNotify {
        explicit Counting(int* c) : count(c) {}
        ~Counting() override { ++*count; }
        int* count;
    };
    // The counter lives outside the observer because it is read after the observer is gone.
    int destroyed = 0;
    mc::INotify* observer = new Counting(&destroyed);
    delete observer;
    EXPECT_EQ(destroyed, 1);
}

// Asking a component for an interface relies on the identifier alone, so two equal ones could
// return a pointer of the wrong type. The list is kept by hand: a new identifier is covered only
// once it is added.
TEST(ComponentIdentifiers, EveryIdentifierIsDistinct) {
    const _GUID ids[] = {CLSID_AudioDevice,
                         IID_IAudioDevice,
                         CLSID_VideoDevice,
                         IID_IVideoDevice,
                         CLSID_VideoRenderManager,
                         IID_IVideoRenderManager,
                         CLSID_VncViewMP,
                         IID_IVncViewMP,
                         CLSID_MultiAVMP,
                         IID_IMultiAVMP,
                         CLSID_MediaGraber,
                         IID_IMediaGraber,
                         IID_IAudioEncSource,
                         IID_IVideoEncSource,
                         CLSID_ScreenRecorder,
                         IID_IScreenRecorder,
                         CLSID_AudioGroup,
                         IID_IAudioGroup,
                         filemanager::CLSID_FileManager2,
                         filemanager::IID_IFileManager,
                         filemanager::IID_IRemoteFileConvert,
                         multiwhiteboard::CLSID_WMultiWhiteBoard,
                         multiwhiteboard::IID_IWMultiWhiteBoard,
                         multiwhiteboard::CLSID_MultiWBGraphicsHelper,
                         multiwhiteboard::IID_IMultiWBGraphicsHelper,
                         IID_IUnknown};
    const size_t n = sizeof(ids) / sizeof(ids[0]);
    for (size_t i = 0; i < n; ++i) {
        // A single null identifier would still differ from all the others and pass the pair check,
        // so it is tested separately.
        EXPECT_FALSE(ids[i] == GUID_NULL) << i;
        // Starting at i + 1 compares each pair once and skips an entry against itself: 26
        // identifiers make 325 comparisons. The printed numbers are positions in the list counted
        // from 0, so 3 is IID_IVideoDevice.
        for (size_t j = i + 1; j < n; ++j) EXPECT_FALSE(ids[i] == ids[j]) << i << " and " << j;
    }
}

// A mistyped digit would usually leave the identifiers distinct, so the test above would miss it.
// Here chosen fields are compared with the written form.
TEST(ComponentIdentifiers, GivenIdentifiersKeepTheirBytes) {
    // {DC26810D-D3CC-48BF-94BB-E56B7FAE58BA}
    EXPECT_EQ(IID_IAudioDevice.Data1, 0xDC26810Du);
    EXPECT_EQ(IID_IAudioDevice.Data2, 0xD3CC);
    // Data4 holds the last two groups byte by byte in written order, so index 7 is the final pair
    // of digits, BA.
    EXPECT_EQ(IID_IAudioDevice.Data4[7], 0xBA);
    // {0BD30380-54BF-4C48-849B-DD410C63C9F1}
    EXPECT_EQ(IID_IVideoRenderManager.Data3, 0x4C48);
    // Index 0 is the first byte of the fourth group, 849B, hence 0x84.
    EXPECT_EQ(IID_IVideoRenderManager.Data4[0], 0x84);
    // {AA99E59F-8D74-4DE4-922A-D355CDA7CDC8}
    EXPECT_EQ(CLSID_VncViewMP.Data1, 0xAA99E59Fu);
}
