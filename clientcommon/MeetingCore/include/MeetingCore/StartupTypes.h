#pragma once
// Results and states of the join sequence and the entrance server.
namespace meetingcore {

// The immediate result of a join operation.
enum LoginParamError {
    LPE_NONE = 0,  // started
    LPE_SERVER_ADDRESS_EMPTY = 1,
    LPE_SERVER_ADDRESS_ERROR = 2,
    LPE_ACCOUNT_EMPTY = 3,
    LPE_ACCOUNT_PASSWORD_EMPTY = 4,
    LPE_ROOM_INFO_EMPTY = 5,
    LPE_USER_NOT_LOGIN = 6,
    LPE_ROOM_NOT_ALLOC = 7,
    LPE_IS_LOGINING = 8,
    LPE_ACCOUNT_NOT_SUPPORT = 9,
    LPE_LOGIN_MEETING_FAIL = 10,
    LPE_LOGIN_MEETING_PARAM_ERROR = 11,
    LPE_EXCEPTION = 12,
};
typedef LoginParamError LPE;

enum StartupState {
    SS_CONNECT_SERVER = 0,
    SS_VERIFY_ACCOUNT = 1,
    SS_VERIFY_ROOM = 2,
    SS_LOGIN_ROOM = 3,
    SS_WAITING_FOR_ALLOW = 4,
    SS_INIT_COMPONENT = 5,
    SS_INIT_CUSTOM = 6,
};

enum SessionError {
    SE_NONE = 0,
    SE_CREATE_FAIL = 1,
    SE_CLOSED = 2,
    SE_UNKNOW = 3,
};

enum StepReturnState {
    SRS_WAITING = 0,
    SRS_SUCCESS = 1,
    SRS_FAIL = 2,
    SRS_CANCEL = 3,
};

}  // namespace meetingcore
