#pragma once
// The audio frame header of version 1 and the translations of its
// enumerations and codec identifiers.
#include "wbaselib/wintypes.h"

namespace meetingcore {

// The 6-byte header in front of each version-1 audio frame; bit 0 is the
// lowest bit of byte 0. bExtlen bytes of extension follow it.
struct __attribute__((packed)) AudioFrameHeaderV1 {
    RV_UINT64 bCodecID : 4;
    RV_UINT64 bVer : 2;
    RV_UINT64 bSamplerate : 2;  // sample-rate enumeration
    RV_UINT64 bChn : 1;         // channel enumeration
    RV_UINT64 bPower : 7;
    RV_UINT64 bTimeStamp : 27;
    RV_UINT64 bDuaration : 2;  // pack-time enumeration
    RV_UINT64 bExtlen : 3;
};

constexpr unsigned AUDIO_FRAME_HEADER_V1_SIZE = 6;
static_assert(sizeof(AudioFrameHeaderV1) == AUDIO_FRAME_HEADER_V1_SIZE, "six header bytes");

// Pack time in ms: 10, 20, 40, 60; 40 for an unknown enumeration.
unsigned AudioEnum2PackTime(unsigned en);
unsigned AudioPackTime2Enum(unsigned ms);
// 8000, 16000, 44100, 48000 Hz; 16000 for an unknown enumeration.
unsigned AudioEnum2Samplerate(unsigned en);
unsigned AudioSamplerate2Enum(unsigned hz);
unsigned AudioEnum2ChannelNum(unsigned en);
unsigned AudioChannelNum2Enum(unsigned n);
// Version-0 identifiers 0-15 onto version 1 (1, 2, 3, 15 the catch-all).
unsigned AudioCodecV02V1(unsigned id);
// The version-0 identifier of a version-1 frame of len bytes, chosen by the
// payload's bit rate. A frame shorter than its header wraps to a huge rate.
unsigned AudioCodecV12V0(const AudioFrameHeaderV1* header, unsigned len);

}  // namespace meetingcore
