#pragma once
// The file-server and whiteboard stand-ins' link to their server: one TCP
// connection to "host:port" (a dotted IPv4 or IPv6 literal), held until
// closed. There is no file or whiteboard server protocol here: a link that
// connects is a logged-in session.
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace filestandin {

class ServerLink {
public:
    ServerLink() = default;
    ~ServerLink() { Close(); }
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // True once connected; a text without a port or a refused connection is false.
    bool Connect(const std::string& address) {
        Close();
        const size_t colon = address.rfind(':');
        if (colon == std::string::npos || colon + 1 >= address.size()) return false;
        std::string host = address.substr(0, colon);
        if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        const std::string port = address.substr(colon + 1);
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
        int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
        freeaddrinfo(found);
        m_fd = fd;
        return m_fd >= 0;
    }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace filestandin
