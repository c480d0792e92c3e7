#pragma once
// The standard video profiles and the rules that turn a camera's stored
// VideoParam into the capture and encoder parameters of the video component.
#include "MeetingCore/AVParamRecords.h"
#include "MeetingCore/ClientRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "avcore/VideoDefine.h"

namespace meetingcore {

struct VideoParamItem {
    RV_INT32 nWidth;
    RV_INT32 nHeight;
    char szText[32];
    VideoModal nModal;
    RV_UINT32 nFrameRate;
    RV_UINT32 nBitrate;  // bit/s
};

// Stateless; the table is constant.
class VideoParamUtil {
public:
    static constexpr unsigned kRows = 5;
    static constexpr unsigned kModes = 3;

    static unsigned GetDefaultParamsCount();
    // Row 0, item 0 of the table (kRows rows of kModes items: clear, fluency, equilibrium).
    static const VideoParamItem* GetDefaultParams();
    // The first item of row index; null past the last row.
    static const VideoParamItem* GetDefaultParams(unsigned index);
    // Outputs untouched when no table item has that size and mode; the
    // room configuration, when given, caps both.
    static void GetProfileVideoParam(RV_UINT32 width, RV_UINT32 height, VideoModal modal, RV_INT32* frameRate,
                                     RV_INT32* BitRate, const RoomConfig* roomConfig);
    // 10000 bit/s per frame per second at 320 x 240, doubling with every
    // tripling of the area.
    static unsigned BuildParam(unsigned width, unsigned height, unsigned frameRate);
    static void BuildParam(unsigned width, unsigned height, unsigned frameRate, VideoParam* param);
    // Portrait (bVertical) or landscape.
    static void ReBuildVideoParam(VideoParam* param, bool bVertical);
    // Snaps the size to a table row chosen by the width.
    static void CorrectVideoParamByWidth(VideoParam* param);
    static void BuildVideoCapEncParam(BYTE index, const VideoParam& param, const ClientConfig* cfg, Video_Param* out);
    // Clamps to the client's default room configuration; nothing for a null argument.
    static void CheckVideoParam(const ClientConfig* cfg, Video_Param* param);
};

}  // namespace meetingcore
