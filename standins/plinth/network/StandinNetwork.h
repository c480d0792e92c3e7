#pragma once
// Entry of the stand-in network layer, called by the stand-in core's factory.
#include "IWNetwork.h"

// A new network layer with its own I/O thread, holding one reference for the
// caller. The last Release stops and joins the thread and closes every socket.
IWNetwork* CreateStandinNetwork();

// Live-object counts of the whole process, so tests can assert that nothing
// leaks: network layer objects, sockets (open or still flushing), and events
// not yet given back.
RV_INT32 StandinNetworkLiveObjects();
RV_INT32 StandinNetworkLiveSockets();
RV_INT32 StandinNetworkLiveEvents();
