#pragma once
// Sockets of the media stand-ins: the relay's listener, the processor's
// connection, the text form of a media-server address, and the wake-up of a
// thread sleeping in poll.
#include <netinet/in.h>

#include <chrono>
#include <string>

#include "wbaselib/wintypes.h"

namespace mediastandin {

// "host:port" with a dotted IPv4 host or "localhost" and a port 1-65535.
// False for anything else (nothing is looked up).
bool ParseHostPort(const char* text, sockaddr_in* out);
std::string AddressText(const sockaddr_in& address);

// A non-blocking listening socket on 127.0.0.1:port (0 = any free port);
// -1 on failure. *bound gets the port in use.
int ListenLoopback(RV_UINT16 port, RV_UINT16* bound);
// A non-blocking socket connecting to the address; -1 when it cannot start.
int ConnectNonBlocking(const sockaddr_in& address);
// Makes an accepted socket non-blocking with TCP_NODELAY.
bool PrepareStream(int fd);

// The poll time-out in whole milliseconds from now to deadline, rounded up:
// a poll never returns before the deadline only to poll again at once. 0 once
// the deadline is reached.
int PollTimeoutMs(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point now);

// An eventfd that a poll loop watches; Wake may be called from any thread.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Wake();
    // Clears the pending wake-ups (on the polling thread).
    void Drain();

private:
    int m_fd = -1;
};

}  // namespace mediastandin
