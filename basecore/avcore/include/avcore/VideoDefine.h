#pragma once
// Video definitions shared with the outside video components: camera
// records, capture and encoder parameters, and the raw frame callback.
#include "wbaselib/wintypes.h"

constexpr int VIDEO_DEVICE_TEXT_CAPACITY = 256;
// The most camera records one enumeration returns.
constexpr int MAX_VIDEO_CAP_DEVICE_INFO = 64;

// One camera as the video component enumerates it; texts are wide and
// NUL-terminated within their arrays.
struct VideoCapDeviceInfo {
    RV_INT32 nDeviceID = 0;
    void* pPlugin = nullptr;
    RV_WCHAR wszDeviceIdentifier[VIDEO_DEVICE_TEXT_CAPACITY] = {};
    RV_WCHAR wszDeviceName[VIDEO_DEVICE_TEXT_CAPACITY] = {};
    RV_WCHAR wszDeviceDescription[VIDEO_DEVICE_TEXT_CAPACITY] = {};
};

enum VIDEO_PROFILE_TYPE {
    VIDEO_PROFILE_MANUMALLY = 0,
    VIDEO_PROFILE_FLUENCY = 1,
    VIDEO_PROFILE_BALANCE = 2,
    VIDEO_PROFILE_CLARITY = 3,
};

struct Video_Capture_Param {
    RV_INT32 nCapDevIndex = 0;
    RV_INT32 nWidth = 0;
    RV_INT32 nHeight = 0;
    RV_INT32 nFrameRate = 0;
    RV_INT32 nVideoInputIndex = 0;
    RV_INT32 nVideoStandand = 0;
    BOOL bVideoDenoise = 0;
    BOOL bVFlip = 0;
    RV_INT32 nVideoCsp = 0;
};

struct Video_Encoder_Param {
    RV_INT32 nEncoderID = 0;
    RV_INT32 nEncoderMode = 0;
    RV_INT32 nFrameRate = 0;
    RV_INT32 nVBRQuality = 0;
    RV_INT32 nQuality = 0;
    RV_INT32 nBitRate = 0;
    RV_INT32 nKeyFrameInterval = 0;
    RV_INT32 nSliceMaxSize = 0;
    RV_INT32 nEncoderProfile = 0;
};

struct Video_Param {
    VIDEO_PROFILE_TYPE Proflie = VIDEO_PROFILE_MANUMALLY;
    Video_Capture_Param CapParam;
    Video_Encoder_Param EncParam;
};

// A renderer hands each decoded picture (I420) to the client through this,
// on the renderer's thread; object is the user pointer given with the
// callback, header->biWidth and biHeight give the size. The data is valid
// only during the call.
typedef LONG (*VideoRawDataCallBack)(LPVOID object, BITMAPINFOHEADER* header, PBYTE data, RV_UINT32 length);
