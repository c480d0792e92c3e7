#pragma once
// The join sequence: front-server login, room choice and meeting-server
// login, with the steps that client parts add to it.
#include "MeetingCore/IAction.h"
#include "MeetingCore/INotify.h"
#include "MeetingCore/LoginRecords.h"
#include "MeetingCore/RoomRecords.h"
#include "MeetingCore/StartupTypes.h"

namespace meetingcore {

class IStartupMeetingNotify : public INotify {
public:
    virtual void OnConnectServer(RV_INT32 /*login_result*/) {}
    virtual void OnWillStartup(RV_INT32 /*result*/, const RoomInfo& /*info*/) {}
    virtual void OnStartupState(StartupState /*state*/) {}
    virtual void OnStartupFail(RV_INT32 /*result*/) {}
    // The join ended; fail_count steps failed.
    virtual void OnStartupComplete(RV_INT32 /*fail_count*/) {}
    // A server link failed, during the join when startup is true.
    virtual void OnServerError(bool /*startup*/, SessionError /*error*/) {}
    virtual void OnQueryRoomList(RV_INT32 /*result*/, const RoomInfoList& /*ls*/, bool /*is_last*/) {}
};

class IStartupStep;

// Told by a step that answered SRS_WAITING when it has finished.
class IStartupStepNotify {
public:
    virtual ~IStartupStepNotify() = default;
    // The join then asks the step for its Result.
    virtual void OnStepResult(IStartupStep* action) = 0;
};

// A step that a client part adds to the join.
class IStartupStep : public IAction {
public:
    virtual StepReturnState Result() = 0;
    // A step that answers SRS_WAITING reports its end later through notify.
    virtual StepReturnState OnExcute(IStartupStepNotify* notify) = 0;
    virtual StepReturnState OnCancel() = 0;
};

class IStartupMeetingAction : public IAction {
public:
    // Observers are not owned.
    virtual void AddStartupMeetingNotify(IStartupMeetingNotify* notify) = 0;
    virtual void RemoveStartupMeetingNorify(IStartupMeetingNotify* notify) = 0;
    // The number of steps; 0 (nothing added) for a null step or once the join has begun.
    virtual RV_UINT32 AddStartupStep(IStartupStep* action) = 0;
    // 1 when removed; 0 for a null step or once the join has begun.
    virtual RV_UINT32 RemoveStartupStep(IStartupStep* action) = 0;
    // An empty server or port 0 selects the default server list with port
    // 1089; false once the join has begun.
    virtual bool SetStartupServerInfo(const RV_STRING& server, const RV_UINT32 port) = 0;
    // The front server as an address link.
    virtual bool SetStartupServerInfo(const RV_STRING& link) = 0;
    virtual LPE ConnectServer(const RV_STRING& acount, const RV_STRING& password) = 0;
    // With auto_startup the join goes on to the room by itself.
    virtual LPE ConnectServer(const LoginParam& param, bool auto_startup) = 0;
    virtual LPE QueryRoomList() = 0;
    // Chooses the room to join.
    virtual LPE WillStartup(const RV_UINT32 id, const RV_STRINGA& node, RV_UINT32 room_app) = 0;
    virtual LPE Startup(const RV_STRING& room_psd) = 0;
    virtual void Cancel() = 0;
    // Ends the join sequence after success.
    virtual void Done() = 0;
};

}  // namespace meetingcore
