#pragma once
// Diagnostics of the network layer, written to standard error.

namespace plinthnet {

void NetLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plinthnet
