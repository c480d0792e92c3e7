/*
 * Describes what the meeting window shows: shared items, their views, and the areas and layouts
 * that hold them. A DataInfo is a plain value that identifies one item; MSBlockData adds the view
 * information and the widget for it. Areas collect DataInfo values, and a LayoutInfo holds the
 * areas of one screen by number. The free functions at the end test, compare and reset DataInfo by
 * its type.
 */
#pragma once
// The share-block and layout records of the meeting window's data areas.
#include <list>
#include <map>
#include <memory>
#include <string>

#include "MeetingCore/LayoutRecords.h"
#include "wbaselib/wintypes.h"

class MSBlockView;

struct MSBlockViewToolInfo {
    enum ToolType { WHITEBOARD = 0, VNC_HOST = 1, VNC_VIEW = 2, MEDIASHARE = 3, VIDEO = 4 };
    // Virtual, so that derived tool records can be held and destroyed through this base.
    virtual ~MSBlockViewToolInfo() = default;
    ToolType type = WHITEBOARD;
    LPARAM reserve = 0;
    std::string name;
};

struct MSBlockViewInfo {
    virtual ~MSBlockViewInfo() = default;
    bool fullScreen = false;
    // Shared, not copied: copies of a view record point to the same tool record.
    std::shared_ptr<MSBlockViewToolInfo> toolInfo;
};

struct MSBlockData {
    // Selects the valid member of DataInfo::detail, so type and detail must be changed together.
    enum Type {
        DATASHARE_TABBAR = 0,
        WHITEBOARD = 1,
        MEDIASHARE = 2,
        APPSHARE = 3,
        VIDEOSHARE = 4,
        VIDEOPOLLING = 5,
        UNKNOW = 6,
    };
    enum ParentType { NULL_PARANT = 0, TABBAR_CONTROL = 1, TILE_CONTROL = 2 };

    // One shared item; the union holds the details of its type.
    struct DataInfo {
        struct UIContainer {
            VeRazizud::RV_UINT32 id;
            VeRazizud::RV_UINT32 reserve;
        };
        struct WhiteBoard {
            bool hasBgImage;
            int type;
            VeRazizud::RV_UINT32 id;
        };
        struct MediaShare {
            BYTE audio;
            BYTE video;
            // Makes a share valid without a user.
            bool isLocal;
            bool isPlay;
        };
        struct AppShare {
            // Comparison looks only at whether this is zero.
            BYTE type;
            BYTE audio;
            BYTE desktop;
            BYTE shareMode;
            HWND shareWnd;
            VeRazizud::RV_UINT32 processID;
        };
        struct VideoShare {
            BYTE channel;
        };
        struct VideoPolling {
            BYTE type;
            BYTE channel;
            BYTE screen;
            // Zero marks the polling as invalid.
            BYTE id;
            VeRazizud::RV_UINT32 nextUser;
            VeRazizud::RV_UINT32 interval;
        };

        // Value-initializes the union, which starts it at zero; left out, a new record would hold
        // indeterminate details.
        DataInfo() : detail() {}

        bool absPosition = false;
        bool isShared = true;
        // A new record counts as invalid until its type and identifying fields are set.
        Type type = UNKNOW;
        ParentType parent = TABBAR_CONTROL;
        VeRazizud::RV_UINT32 pos = 0xFFFFFFFF;
        VeRazizud::RV_UINT32 user = 0;
        VeRazizud::RV_UINT32 rightsIndex = 0;
        // The members share storage, so writing one overwrites the others. They are all trivial
        // types, which keeps the record copyable without special code.
        union Detail {
            UIContainer uiContainer;
            WhiteBoard whiteBoard;
            MediaShare mediaShare;
            AppShare appShare;
            VideoShare videoShare;
            VideoPolling videoPolling;
        } detail;
        // Outside the union because a string has its own constructor and destructor.
        std::string source;
    };

    struct ViewInfo {
        virtual ~ViewInfo() = default;
        DataInfo dataInfo;
        // Must be set for IsInvalidBlockData to accept the block.
        std::shared_ptr<MSBlockViewInfo> viewInfo;
    };

    ViewInfo info;
    // Whoever destroys the widget must also clear this pointer, as the validity test checks only
    // for null.
    MSBlockView* ui = nullptr;  // not owned
};

typedef std::list<MSBlockData::DataInfo> MSBDataInfoList;

struct MSBDataInfoArea {
    // A separate copy, not a link into blockList: a change to the one does not reach the other.
    MSBlockData::DataInfo activeBlock;
    MSBDataInfoList blockList;
};
// Area 1 is the tab area, area 2 the split area.
typedef std::map<BYTE, MSBDataInfoArea> MSBDataInfoAreaMap;

// The values are identifiers, not tile counts: ML_VIDEO_4 is 8 and ML_VIDEO_64 is 16.
enum MeetingLayout {
    ML_NONE = 0,
    ML_DATA = 1,
    ML_DATA_VIDEO = 2,
    ML_DATA_VIDEO_POP = 3,
    ML_VIDEO_AUTO = 4,
    ML_VIDEO_1 = 5,
    ML_VIDEO_2 = 6,
    ML_VIDEO_PINP = 7,
    ML_VIDEO_4 = 8,
    ML_VIDEO_6 = 9,
    ML_VIDEO_9 = 10,
    ML_VIDEO_12 = 11,
    ML_VIDEO_16 = 12,
    ML_VIDEO_25 = 13,
    ML_VIDEO_36 = 14,
    ML_VIDEO_49 = 15,
    ML_VIDEO_64 = 16,
    ML_VIDEO_FOCUS_1 = 17,
    ML_VIDEO_FOCUS_2 = 18,
};

// The layout of one screen as the window shows it.
struct LayoutInfo {
    bool enable = false;
    bool fullScreen = false;
    VeRazizud::RV_UINT32 screenID = 0;
    VeRazizud::RV_UINT32 shareViewID = 0;
    RECT areaRect = {0, 0, 0, 0};
    MeetingLayout layout = ML_NONE;
    // Held by value, so copying a layout copies its areas and their item lists too.
    MSBDataInfoAreaMap areaDatas;
    meetingcore::RoomWndState state;
};

struct MeetingWndState {
    bool isNewRoomWndState = true;
    VeRazizud::RV_UINT32 activeWhiteBoatd = 0;
    meetingcore::MeetingLayoutInfo layoutInfo;
};

bool IsInvalidBlockDataInfo(const MSBlockData::DataInfo& info);
bool IsInvalidBlockData(const MSBlockData* block);
// Compares identity, not every field; see each type's case for the fields that count.
bool EqualBlockDataInfo(const MSBlockData::DataInfo& a, const MSBlockData::DataInfo& b);
// This form clears the details; the one with a source copies them between records of one type.
void ResetBlockDataInfo(MSBlockData::DataInfo* info);
void ResetBlockDataInfo(MSBlockData::DataInfo* info, const MSBlockData::DataInfo& from);
