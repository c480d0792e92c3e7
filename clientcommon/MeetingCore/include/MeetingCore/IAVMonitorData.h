/*
 * Supplies plain records of monitoring figures and the two abstract interfaces that lead to them.
 * A caller obtains the monitor from the environment component, starts collection through either
 * interface, then polls the getters, which hand back pointers to records. Capture restarts are the
 * exception to polling: they reach the caller through registered observers.
 */
#pragma once
// Audio/video monitoring: declared only; the application component offers
// none, so callers test for null.
#include "MeetingCore/DeviceNotify.h"

namespace meetingcore {

struct Aci {
    RV_STRING duid, gid, sid, mID;
    RV_INT32 mt = 0, srs = 0, srr = 0;
};
struct Vei {
    RV_STRING duid, gid, sid, mID;
    RV_INT32 mt = 0, frmr = 0, br = 0, vw = 0, vh = 0;
};
struct Sqos {
    RV_STRING duid, gid, sid, mID;
    RV_INT32 mt = 0, pktlr = 0, rtt = 0, jitter = 0;
};
struct Rqos {
    RV_STRING duid, suid, gid, sid, mID;
    RV_INT32 mt = 0, frmr = 0, br = 0, pktlr = 0, rtt = 0, jitter = 0;
};
struct Acrst {
    RV_STRING duid, gid, sid, mID;
    RV_INT32 mt = 0;
};
struct Vcrst {
    RV_STRING duid, gid, sid, mID;
    RV_INT32 mt = 0;
};
// A record that was never filled reads the same as one measured at zero, because every field
// defaults to 0.
struct Nbr {
    float usb = 0, tsb = 0, totsb = 0, urb = 0, trb = 0, totrb = 0;
};

class IAVMonitorData {
public:
    virtual ~IAVMonitorData() = default;
    virtual void StartMonitorData() = 0;
    virtual void StopMonitorData() = 0;
    virtual Aci* GetMonitorAci() = 0;
    virtual Vei* GetMonitorVei(const RV_STRING& id) = 0;
    virtual Sqos* GetMonitorSqos(RV_INT32 type, const RV_STRING& id) = 0;
    // Needs a source besides the type and id, and its record is the one that carries suid next to
    // duid.
    virtual Rqos* GetMonitorRqos(const RV_STRING& src, RV_INT32 type, const RV_STRING& id) = 0;
    virtual Acrst* GetMonitorAcrst() = 0;
    virtual Vcrst* GetMonitorVcrst() = 0;
    virtual Nbr* GetMonitorNbr() = 0;
    virtual RV_INT32 GetNetCardtype() = 0;
    virtual void AddAudioRestartCaptureNotify(IAudioRestartCaptureNotify* notify) = 0;
    virtual void RemoveAudioRestartCaptureNotify(IAudioRestartCaptureNotify* notify) = 0;
    virtual void RemoveAllAudioRestartCaptureNotify() = 0;
};

class IAVEnvComponent {
public:
    virtual ~IAVEnvComponent() = default;
    virtual IAVMonitorData* GetAVMonitorData() = 0;
    virtual void StartMonitorData() = 0;
    virtual void StopMonitorData() = 0;
};

}  // namespace meetingcore
