/*
 * Moves audio and video parameters between their records and XML elements. Each record type has
 * one table that pairs an element name with a member pointer and a default, and two templates walk
 * it, one for each direction, so a row added to a table is both read and written. The video
 * functions handle "VideoModal" and "AutoAdjust" themselves, outside the table.
 */
#include "protocol/codec/AVParamCodec.h"

#include "protocol/codec/CodecFields.h"

namespace meetingcore {

namespace {

// One integer field of a parameter record: its element, member and default.
template <typename Record>
struct IntField {
    const char* name;
    // A pointer to member lets one loop serve every row: for "FrameRate", out->*member is
    // out->framerate.
    RV_INT32 Record::*member;
    // Used for reading alone; an absent "AudioEngine" gives 1 where the other audio fields give 0.
    RV_INT32 def;
};

// Wire order; readers and writers both walk these tables.
const IntField<AudioParam> kAudioFields[] = {
    {"CapDevId", &AudioParam::cap_dev_index, 0},
    {"PlayDevId", &AudioParam::play_dev_index, 0},
    {"CapInput", &AudioParam::cap_input, 0},
    {"CapVolume", &AudioParam::cap_volume, 0},
    {"PlayVolume", &AudioParam::play_volume, 0},
    {"CapVolumeAutoAdjust", &AudioParam::is_cap_volume_auto_adjust, 0},
    {"EncoderID", &AudioParam::encoder_id, 0},
    {"AEC", &AudioParam::aec, 0},
    {"ANS", &AudioParam::ans, 0},
    {"FEC", &AudioParam::fec, 0},
    {"AGC", &AudioParam::agc, 0},
    {"VAD", &AudioParam::vad, 0},
    {"AutoAdjust", &AudioParam::is_auto_adjust, 0},
    {"AudioEngine", &AudioParam::audio_engine, 1},
};

// "VideoModal" and "AutoAdjust" follow these.
const IntField<VideoParam> kVideoFields[] = {
    {"EncoderID", &VideoParam::encoder_id, 0},
    {"EncoderMode", &VideoParam::encoder_mode, 0},
    {"FrameRate", &VideoParam::framerate, 0},
    {"VBRQuality", &VideoParam::vbr_quality, 0},
    {"Bitrate", &VideoParam::bitrate, 0},
    {"KeyFrameInterval", &VideoParam::key_frame_interval, 0},
    {"CapDevId", &VideoParam::cap_dev_index, 0},
    {"Width", &VideoParam::width, 0},
    {"Heigth", &VideoParam::heigth, 0},
    {"VideoInput", &VideoParam::video_input, 0},
    {"VideoStandand", &VideoParam::video_standand, 0},
    {"Denoise", &VideoParam::is_denoise, 0},
    {"VSlip", &VideoParam::is_v_slip, 0},
    {"ShowSysTime", &VideoParam::is_show_sys_time, 0},
    {"ShowUserName", &VideoParam::is_show_user, 0},
    {"DefCamera", &VideoParam::is_defCamera, 0},
};

// N is deduced from the array, so the loop follows the table's length by itself.
template <typename Record, std::size_t N>
void ReadFields(TiXmlElement* e, const IntField<Record> (&fields)[N], Record* out) {
    for (const auto& field : fields) codec::ReadInt(e, field.name, &(out->*field.member), field.def);
}

template <typename Record, std::size_t N>
void WriteFields(TiXmlElement* e, const IntField<Record> (&fields)[N], const Record& in) {
    // Runs for every row, also when the value equals the row's default.
    for (const auto& field : fields) codec::AddInt(e, field.name, in.*field.member);
}

}  // namespace

void GetAudioParam(TiXmlElement* e, AudioParam* out) {
    if (out == nullptr) return;
    ReadFields(e, kAudioFields, out);
}

void SetAudioParam(TiXmlElement* e, const AudioParam& param) {
    if (e == nullptr) return;
    WriteFields(e, kAudioFields, param);
}

void GetVideoParam(TiXmlElement* e, VideoParam* out) {
    if (out == nullptr) return;
    ReadFields(e, kVideoFields, out);
    // Without this element the record counts as custom, and writing it back then gives
    // "AutoAdjust" 0.
    codec::ReadInt(e, "VideoModal", &out->video_modal, MODAL_CUSTOM);
    // Set whatever the element holds, so a value the record had before the call is lost.
    out->wnd_auto_adjust = 1;
}

void SetVideoParam(TiXmlElement* e, const VideoParam& param) {
    if (e == nullptr) return;
    WriteFields(e, kVideoFields, param);
    codec::AddInt(e, "VideoModal", param.video_modal);
    // Derived from the modal; the record's wnd_auto_adjust is not consulted, so changing that
    // member has no effect on what is written.
    codec::AddInt(e, "AutoAdjust", param.video_modal != MODAL_CUSTOM ? 1 : 0);
}

}  // namespace meetingcore
