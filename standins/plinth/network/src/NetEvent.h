#pragma once
// Event records of the network layer: one allocation holds the record and
// its data, so an event lives on its own, independent of its socket.
#include "IWNetwork.h"

namespace plinthnet {

// A record with room for dwLen data bytes (pData null when dwLen is 0),
// every address field 0. Counted in the live-event count until freed.
WNET_EVENT* NewNetEvent(RV_INT32 nType, RV_UINT32 sock, const void* pData, RV_UINT32 dwLen);

// Frees a record made by NewNetEvent; FALSE (and nothing freed) for a null
// pointer or one that is not a live record of this layer.
BOOL FreeNetEvent(WNET_EVENT* pEvent);

RV_INT32 LiveNetEvents();

}  // namespace plinthnet
