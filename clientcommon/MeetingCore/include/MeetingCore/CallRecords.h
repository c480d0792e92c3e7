#pragma once
// Telephone and H.323 participants called from the meeting.
#include "MeetingCore/MeetingTypes.h"

namespace meetingcore {

enum CallType {
    CALL_TYPE_PHONE = 1,
    CALL_TYPE_H323 = 2,
};

// CallUserInfo::is_virtual_user
enum CallUserKind {
    REALUSER = 0,
    VIRTUALUSER = 1,
};

// A new entry reads as an offline virtual user that has not joined.
struct CallUserInfo {
    enum CallUserStatus {
        NOTJOIN = 800,
        PHONEJOINED = 801,
        CALLING = 802,
        CALLFAIL = 803,
        HANGUPING = 804,
        HANGUPFAIL = 805,
        PCJOINED = 806,
        OFFLINE = 807,
        COMPANYNOTENOUGH = 808,
        NETNOTENOUGH = 809,
        REPEATCALL = 810,
        BALANCENOTENOUGH = 811,
        NOTLICENSE = 812,
        NOTCONFIG = 813,
        ROOMLOCK = 814,
        ROOMOVERFLOW = 815,
        UNKNOWERR = 816,
        OUTTIME = 817,
    };

    RV_UINT32 id = 0;  // call id
    RV_STRING nickname;
    RV_BYTE sex = 2;
    RV_STRING phone_number;  // number or H.323 address called
    RV_STRING call_time;
    CallType call_type = static_cast<CallType>(0);
    RV_UINT32 roomId = 0;
    RV_UINT32 account_id = 0;
    RV_UINT32 user_id = 0;  // room user id once joined
    RV_UINT32 virtual_user_id = 0;
    RV_BYTE is_offline = 1;
    RV_BYTE is_virtual_user = VIRTUALUSER;
    RV_BYTE option = 1;
    CallUserStatus status = NOTJOIN;
};
typedef std::list<CallUserInfo> CallUserInfoList;

}  // namespace meetingcore
