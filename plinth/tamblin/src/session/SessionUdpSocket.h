#pragma once
// The UDP socket of a connection attempt that has no shared socket: a random
// local port from 10,000 on, trying up to 200 ports in a row.
#include "wbaselib/wbasemsg.h"

struct IWNetwork;

namespace tamblin {

constexpr RV_UINT32 kUdpPortBase = 10000;
constexpr RV_UINT32 kUdpPortSpread = 10000;
constexpr RV_UINT32 kUdpPortTries = 200;

// 0 when no port of the run could be bound.
RV_UINT32 OpenSessionUdpSocket(IWNetwork* pNetwork, const WBASE_NOTIFY& notify, RV_UINT dwUserData);

}  // namespace tamblin
