#pragma once
// The server list a session keeps: ServerAddrItem comes with the server selector.
#include <vector>

#include "selector/ServerAddr.h"

typedef std::vector<ServerAddrItem> ServerAddrList;
