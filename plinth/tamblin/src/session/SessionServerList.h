#pragma once
// The server list a session keeps: ServerAddrItem comes with the server selector.
#include <vector>

#include "tamblin/SessionDefine.h"

struct ServerAddrItem {
    SESSIONSRVADDRITEM addr;
};
typedef std::vector<ServerAddrItem> ServerAddrList;
