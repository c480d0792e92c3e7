#include "protocol/codec/AVParamCodec.h"

#include "protocol/codec/CodecFields.h"

namespace meetingcore {

using codec::AddInt;
using codec::ReadInt;

void GetAudioParam(TiXmlElement* e, AudioParam* out) {
    if (out == nullptr) return;
    ReadInt(e, "CapDevId", &out->cap_dev_index, 0);
    ReadInt(e, "PlayDevId", &out->play_dev_index, 0);
    ReadInt(e, "CapInput", &out->cap_input, 0);
    ReadInt(e, "CapVolume", &out->cap_volume, 0);
    ReadInt(e, "PlayVolume", &out->play_volume, 0);
    ReadInt(e, "CapVolumeAutoAdjust", &out->is_cap_volume_auto_adjust, 0);
    ReadInt(e, "EncoderID", &out->encoder_id, 0);
    ReadInt(e, "AEC", &out->aec, 0);
    ReadInt(e, "ANS", &out->ans, 0);
    ReadInt(e, "FEC", &out->fec, 0);
    ReadInt(e, "AGC", &out->agc, 0);
    ReadInt(e, "VAD", &out->vad, 0);
    ReadInt(e, "AutoAdjust", &out->is_auto_adjust, 0);
    ReadInt(e, "AudioEngine", &out->audio_engine, 1);
}

void SetAudioParam(TiXmlElement* e, const AudioParam& param) {
    if (e == nullptr) return;
    AddInt(e, "CapDevId", param.cap_dev_index);
    AddInt(e, "PlayDevId", param.play_dev_index);
    AddInt(e, "CapInput", param.cap_input);
    AddInt(e, "CapVolume", param.cap_volume);
    AddInt(e, "PlayVolume", param.play_volume);
    AddInt(e, "CapVolumeAutoAdjust", param.is_cap_volume_auto_adjust);
    AddInt(e, "EncoderID", param.encoder_id);
    AddInt(e, "AEC", param.aec);
    AddInt(e, "ANS", param.ans);
    AddInt(e, "FEC", param.fec);
    AddInt(e, "AGC", param.agc);
    AddInt(e, "VAD", param.vad);
    AddInt(e, "AutoAdjust", param.is_auto_adjust);
    AddInt(e, "AudioEngine", param.audio_engine);
}

void GetVideoParam(TiXmlElement* e, VideoParam* out) {
    if (out == nullptr) return;
    ReadInt(e, "EncoderID", &out->encoder_id, 0);
    ReadInt(e, "EncoderMode", &out->encoder_mode, 0);
    ReadInt(e, "FrameRate", &out->framerate, 0);
    ReadInt(e, "VBRQuality", &out->vbr_quality, 0);
    ReadInt(e, "Bitrate", &out->bitrate, 0);
    ReadInt(e, "KeyFrameInterval", &out->key_frame_interval, 0);
    ReadInt(e, "CapDevId", &out->cap_dev_index, 0);
    ReadInt(e, "Width", &out->width, 0);
    ReadInt(e, "Heigth", &out->heigth, 0);
    ReadInt(e, "VideoInput", &out->video_input, 0);
    ReadInt(e, "VideoStandand", &out->video_standand, 0);
    ReadInt(e, "Denoise", &out->is_denoise, 0);
    ReadInt(e, "VSlip", &out->is_v_slip, 0);
    ReadInt(e, "ShowSysTime", &out->is_show_sys_time, 0);
    ReadInt(e, "ShowUserName", &out->is_show_user, 0);
    ReadInt(e, "DefCamera", &out->is_defCamera, 0);
    ReadInt(e, "VideoModal", &out->video_modal, MODAL_CUSTOM);
    out->wnd_auto_adjust = 1;
}

void SetVideoParam(TiXmlElement* e, const VideoParam& param) {
    if (e == nullptr) return;
    AddInt(e, "EncoderID", param.encoder_id);
    AddInt(e, "EncoderMode", param.encoder_mode);
    AddInt(e, "FrameRate", param.framerate);
    AddInt(e, "VBRQuality", param.vbr_quality);
    AddInt(e, "Bitrate", param.bitrate);
    AddInt(e, "KeyFrameInterval", param.key_frame_interval);
    AddInt(e, "CapDevId", param.cap_dev_index);
    AddInt(e, "Width", param.width);
    AddInt(e, "Heigth", param.heigth);
    AddInt(e, "VideoInput", param.video_input);
    AddInt(e, "VideoStandand", param.video_standand);
    AddInt(e, "Denoise", param.is_denoise);
    AddInt(e, "VSlip", param.is_v_slip);
    AddInt(e, "ShowSysTime", param.is_show_sys_time);
    AddInt(e, "ShowUserName", param.is_show_user);
    AddInt(e, "DefCamera", param.is_defCamera);
    AddInt(e, "VideoModal", param.video_modal);
    AddInt(e, "AutoAdjust", param.video_modal != MODAL_CUSTOM ? 1 : 0);
}

}  // namespace meetingcore
