/*
 * Holds a table of standard picture sizes with their frame and bit rates, and looks up, snaps and
 * limits video parameters with it. Stored parameters become capture and encoder settings in
 * BuildVideoCapEncParam, which copies them and then lets CheckVideoParam lower them to the room's
 * limits. A room's bit rate is multiplied by 1000 before it is compared with the bit/s values used
 * here. Nothing keeps state between calls, and the public functions skip a null target.
 */
#include "devices/VideoParamUtil.h"

#include <cmath>
#include <utility>

namespace meetingcore {

namespace {

// Bit rate of an encoder at 512000 bit/s and below asks for mode 2.
constexpr RV_UINT32 kHighBitRate = 512000;

// Rows must stay in ascending width, because CorrectVideoParamByWidth searches from the last row
// down and takes the first that fits. The items lie back to back, so a caller can walk the 15 of
// them from a pointer to the first.
const VideoParamItem kProfiles[VideoParamUtil::kRows][VideoParamUtil::kModes] = {
    {{352, 288, "352 * 288", MODAL_CLEAR, 10, 280000},
     {352, 288, "352 * 288", MODAL_FLUENCY, 25, 320000},
     {352, 288, "352 * 288", MODAL_EQUILIBRIUM, 15, 280000}},
    {{640, 480, "640 * 480", MODAL_CLEAR, 10, 512000},
     {640, 480, "640 * 480", MODAL_FLUENCY, 25, 480000},
     {640, 480, "640 * 480", MODAL_EQUILIBRIUM, 15, 512000}},
    {{720, 576, "720 * 576", MODAL_CLEAR, 10, 786000},
     {720, 576, "720 * 576", MODAL_FLUENCY, 25, 640000},
     {720, 576, "720 * 576", MODAL_EQUILIBRIUM, 15, 786000}},
    {{1280, 720, "1280 * 720", MODAL_CLEAR, 10, 1024000},
     {1280, 720, "1280 * 720", MODAL_FLUENCY, 25, 750000},
     {1280, 720, "1280 * 720", MODAL_EQUILIBRIUM, 15, 1024000}},
    {{1920, 1080, "1920 * 1080", MODAL_CLEAR, 10, 1536000},
     {1920, 1080, "1920 * 1080", MODAL_FLUENCY, 25, 1024000},
     {1920, 1080, "1920 * 1080", MODAL_EQUILIBRIUM, 15, 1536000}},
};

// MODAL_CLEAR and any value not listed end in the clarity profile.
VIDEO_PROFILE_TYPE ProfileOf(VideoModal modal) {
    switch (modal) {
        case MODAL_EQUILIBRIUM: return VIDEO_PROFILE_BALANCE;
        case MODAL_FLUENCY: return VIDEO_PROFILE_FLUENCY;
        case MODAL_CUSTOM: return VIDEO_PROFILE_MANUMALLY;
        default: return VIDEO_PROFILE_CLARITY;
    }
}

// Compares as unsigned, so a negative value counts as huge and is lowered too. A limit of 0 is a
// real limit and forces 0.
template <class T>
void LowerTo(T* value, RV_UINT32 limit) {
    if (limit < static_cast<RV_UINT32>(*value)) *value = static_cast<T>(limit);
}

}  // namespace

unsigned VideoParamUtil::GetDefaultParamsCount() { return kRows; }

const VideoParamItem* VideoParamUtil::GetDefaultParams() { return &kProfiles[0][0]; }

const VideoParamItem* VideoParamUtil::GetDefaultParams(unsigned index) {
    return index < kRows ? &kProfiles[index][0] : nullptr;
}

// Size and mode must match an item exactly. For example, 1280 x 720 in fluency mode starts at 25
// frames and 750000 bit/s; a room with video_framerate 20 and video_bitrate 500 turns that into 20
// and 500000. Either output may be null.
void VideoParamUtil::GetProfileVideoParam(RV_UINT32 width, RV_UINT32 height, VideoModal modal, RV_INT32* frameRate,
                                          RV_INT32* BitRate, const RoomConfig* roomConfig) {
    for (const auto& row : kProfiles) {
        for (const VideoParamItem& item : row) {
            if (static_cast<RV_UINT32>(item.nWidth) != width || static_cast<RV_UINT32>(item.nHeight) != height ||
                item.nModal != modal) {
                continue;
            }
            RV_UINT32 fps = item.nFrameRate;
            RV_UINT32 bps = item.nBitrate;
            if (roomConfig) {
                if (roomConfig->video_bitrate * 1000 < bps) bps = roomConfig->video_bitrate * 1000;
                if (roomConfig->video_framerate < fps) fps = roomConfig->video_framerate;
            }
            if (frameRate) *frameRate = static_cast<RV_INT32>(fps);
            if (BitRate) *BitRate = static_cast<RV_INT32>(bps);
            return;
        }
    }
}

unsigned VideoParamUtil::BuildParam(unsigned width, unsigned height, unsigned frameRate) {
    RV_UINT32 area = width * height;
    // The quotient is the base 3 logarithm of the area relative to 320 x 240. At 640 x 480 the
    // ratio is 4, its logarithm about 1.26 and 2 to that power about 2.4, so 15 frames need some
    // 360000 bit/s instead of 150000.
    double doublings = std::log10(area / 76800.0) / std::log10(3.0);
    return static_cast<unsigned>(frameRate * 10000.0 * std::pow(2.0, doublings));
}

void VideoParamUtil::BuildParam(unsigned width, unsigned height, unsigned frameRate, VideoParam* param) {
    if (!param) return;
    param->bitrate = static_cast<RV_INT32>(BuildParam(width, height, frameRate));
    param->framerate = static_cast<RV_INT32>(frameRate);
    param->width = static_cast<RV_INT32>(width);
    param->heigth = static_cast<RV_INT32>(height);
}

// Swaps only when the sides are the wrong way round, so a second call changes nothing and a square
// stays as it is: 640 x 480 with bVertical becomes 480 x 640.
void VideoParamUtil::ReBuildVideoParam(VideoParam* param, bool bVertical) {
    if (!param) return;
    bool swap = bVertical ? param->heigth < param->width : param->width < param->heigth;
    if (swap) std::swap(param->width, param->heigth);
}

// Takes the widest row that is no wider than the given width: 1000 becomes 720 x 576, while 500 is
// below 640 and falls back to 352 x 288. The old height plays no part.
void VideoParamUtil::CorrectVideoParamByWidth(VideoParam* param) {
    if (!param) return;
    unsigned row = 0;
    if (param->width > 352) {
        for (unsigned r = kRows - 1; r >= 1; --r) {
            if (kProfiles[r][0].nWidth <= param->width) {
                row = r;
                break;
            }
        }
    }
    param->width = kProfiles[row][0].nWidth;
    param->heigth = kProfiles[row][0].nHeight;
}

void VideoParamUtil::BuildVideoCapEncParam(BYTE index, const VideoParam& param, const ClientConfig* cfg,
                                           Video_Param* out) {
    if (!out) return;
    Video_Capture_Param& cap = out->CapParam;
    cap.nCapDevIndex = index;
    cap.nFrameRate = param.framerate;
    cap.nHeight = param.heigth;
    cap.nWidth = param.width;
    cap.nVideoInputIndex = param.video_input;
    cap.nVideoStandand = param.video_standand;
    cap.bVideoDenoise = param.is_denoise;
    cap.bVFlip = param.is_v_slip;
    cap.nVideoCsp = param.video_csp;
    Video_Encoder_Param& enc = out->EncParam;
    enc.nEncoderID = param.encoder_id;
    enc.nBitRate = param.bitrate;
    enc.nEncoderMode = param.encoder_mode;
    enc.nFrameRate = param.framerate;
    enc.nKeyFrameInterval = param.key_frame_interval;
    enc.nQuality = 100;
    enc.nVBRQuality = param.vbr_quality;
    out->Proflie = ProfileOf(param.video_modal);
    // Must come last, as it lowers the values just written; with a null cfg they stay as stored.
    CheckVideoParam(cfg, out);
}

void VideoParamUtil::CheckVideoParam(const ClientConfig* cfg, Video_Param* param) {
    if (!cfg || !param) return;
    const RoomConfig& room = cfg->default_room_config;
    Video_Capture_Param& cap = param->CapParam;
    Video_Encoder_Param& enc = param->EncParam;
    LowerTo(&cap.nWidth, room.video_width);
    LowerTo(&cap.nHeight, room.video_height);
    LowerTo(&enc.nBitRate, room.video_bitrate * 1000);
    // Capture 30, encoder 15 and key interval 30 under a room limit of 20 become 20, 10 and 20:
    // still half of the captured frames and a key frame every 2 seconds. The capture rate exceeds
    // an unsigned limit here, so it is not 0 and can be divided by.
    if (static_cast<RV_UINT32>(cap.nFrameRate) > room.video_framerate) {
        // Keep the encoder's share of the captured frames and the key
        // frames' spacing in seconds; without an encoder rate the key-frame
        // interval has no spacing to keep and stays.
        double encoderShare = static_cast<double>(enc.nFrameRate) / cap.nFrameRate;
        bool keepKeys = enc.nFrameRate != 0;
        double keySeconds = keepKeys ? static_cast<double>(enc.nKeyFrameInterval) / enc.nFrameRate : 0.0;
        cap.nFrameRate = static_cast<RV_INT32>(room.video_framerate);
        enc.nFrameRate = static_cast<int>(cap.nFrameRate * encoderShare);
        if (keepKeys) enc.nKeyFrameInterval = static_cast<int>(enc.nFrameRate * keySeconds);
    }
    // Judged on the bit rate after the cap: 786000 in a room that allows 500 is now 500000 and
    // gives mode 2. A mode that is already 1 is kept whatever the rate.
    if (enc.nEncoderMode != 1) {
        enc.nEncoderMode = static_cast<RV_UINT32>(enc.nBitRate) > kHighBitRate ? 1 : 2;
    }
}

}  // namespace meetingcore
