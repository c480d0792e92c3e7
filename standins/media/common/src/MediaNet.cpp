/*
 * Wraps IPv4 socket set-up, address text and thread wake-ups for poll loops. The listening and
 * connecting sockets are created non-blocking and close-on-exec, and a failed bind, listen or
 * connect closes the descriptor before returning -1. A Waker owns one eventfd: Wake adds to its
 * counter, which makes poll report it readable until Drain reads it back to zero.
 */
#include "mediastandin/MediaNet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace mediastandin {

bool ParseHostPort(const char* text, sockaddr_in* out) {
    if (!text || !out) return false;
    const char* colon = std::strrchr(text, ':');
    // Rejects an empty host or an empty port, such as ":80" or "localhost:".
    if (!colon || colon == text || colon[1] == 0) return false;
    std::string host(text, static_cast<size_t>(colon - text));
    char* end = nullptr;
    errno = 0;
    long port = std::strtol(colon + 1, &end, 10);
    if (errno || *end != 0 || port < 1 || port > 65535) return false;
    if (host == "localhost") host = "127.0.0.1";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<RV_UINT16>(port));
    // inet_pton takes only dotted IPv4, so other host names fail here without a lookup, while *out
    // is still untouched.
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) return false;
    *out = a;
    return true;
}

std::string AddressText(const sockaddr_in& address) {
    char host[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, host, sizeof(host));
    return std::string(host) + ":" + std::to_string(ntohs(address.sin_port));
}

static bool SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool PrepareStream(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return SetNonBlocking(fd);
}

int ListenLoopback(RV_UINT16 port, RV_UINT16* bound) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    // With port 0 bind lets the kernel choose; getsockname then writes the real port into a for
    // *bound.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    if (bound) *bound = ntohs(a.sin_port);
    return fd;
}

int ConnectNonBlocking(const sockaddr_in& address) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    PrepareStream(fd);
    // EINPROGRESS is the normal start of a non-blocking connect; the outcome is known later, when
    // the socket turns writable.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

Waker::Waker() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker() {
    if (m_fd >= 0) close(m_fd);
}

void Waker::Wake() {
    uint64_t one = 1;
    ssize_t n = write(m_fd, &one, sizeof(one));
    (void)n;  // a full counter already wakes the poller
}

void Waker::Drain() {
    uint64_t count = 0;
    ssize_t n = read(m_fd, &count, sizeof(count));
    (void)n;  // nothing pending is fine
}

int PollTimeoutMs(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point now) {
    if (deadline <= now) return 0;
    // With 0.4 ms left, rounding down would give a time-out of 0 and a busy loop; rounding up
    // gives 1.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace mediastandin
