#pragma once
// Helpers of the component tests: the stand-in framework core loaded from
// the binary directory, its services, loopback addresses and free ports.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IComponentFactory.h"
#include "IWNetwork.h"
#include "StandinLibraries.h"
#include "frameworksdk/FrameworkBootstrap.h"
#include "tamblin/ITamblin2.h"
#include "wbaselib/ComRef.h"

namespace tamtest {

using WBASELIB::ComRef;

inline RV_UINT32 Loopback() { return htonl(INADDR_LOOPBACK); }

// The directory of this test executable, where the build puts the libraries.
using standinlibs::BinaryDirectory;

// The old name of WBASELIB::ComRef, kept only for tests outside the
// transport's folders that still use it; new code uses ComRef.
template <class T>
class Ref : public WBASELIB::ComRef<T> {
public:
    using WBASELIB::ComRef<T>::ComRef;
    T* get() const { return this->Get(); }
    T** out() { return this->Put(); }
    void** vout() { return this->PutVoid(); }
};

// The stand-in core for the whole test program, with a component factory
// that finds libTamblin.so beside the executable.
class Framework : public ::testing::Environment {
public:
    static IComponentFactory* Factory() { return s_factory; }
    void SetUp() override {
        ASSERT_EQ(S_OK, FWInitFrameWorkFromPath(TRUE, nullptr, nullptr, &s_factory));
        ASSERT_NE(nullptr, s_factory);
    }
    void TearDown() override {
        if (s_factory) s_factory->Release();
        s_factory = nullptr;
        FWReleaseFrameWork();
    }

private:
    static inline IComponentFactory* s_factory = nullptr;
};

inline IWNetwork* QueryNetwork() {
    IWNetwork* net = nullptr;
    Framework::Factory()->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&net));
    return net;
}

// A transport component created by class id through the core.
inline ITamblin2* CreateTamblin() {
    ITamblin2* p = nullptr;
    HRESULT hr =
        Framework::Factory()->CreateComponent(CLSID_Tamblin2, IID_ITamblin2, nullptr, reinterpret_cast<void**>(&p));
    EXPECT_EQ(S_OK, hr);
    return p;
}

// The already loaded libTamblin.so (the core's copy), or null.
inline void* LoadedTamblin() { return dlopen((BinaryDirectory() + "/libTamblin.so").c_str(), RTLD_NOW | RTLD_NOLOAD); }

// A port that nothing on 127.0.0.1 uses for either TCP or UDP right now.
// Each test process starts from a random point so neighbours do not collide.
inline RV_UINT16 FreePort() {
    static RV_UINT32 next = 20000 + static_cast<RV_UINT32>(getpid() * 7919u % 30000u);
    for (int tries = 0; tries < 2000; ++tries) {
        RV_UINT16 port = static_cast<RV_UINT16>(next);
        next = next >= 59999 ? 20000 : next + 1;
        bool free = true;
        for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
            int fd = socket(AF_INET, type, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = Loopback();
            if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) free = false;
            close(fd);
        }
        if (free) return port;
    }
    return 0;
}

// A plain UDP socket on 127.0.0.1 for playing a peer.
class UdpPeer {
public:
    explicit UdpPeer(RV_UINT16 port = 0) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = Loopback();
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        timeval tv{0, 100 * 1000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~UdpPeer() { close(m_fd); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    RV_UINT16 Port() const { return m_port; }

    void SendTo(const std::vector<BYTE>& data, RV_UINT16 port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = Loopback();
        sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }

    // One datagram within ms (empty when none came); its source port in *from.
    std::vector<BYTE> Receive(int ms, RV_UINT16* from = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::vector<BYTE> buf(2048);
        while (std::chrono::steady_clock::now() < end) {
            sockaddr_in a{};
            socklen_t len = sizeof(a);
            ssize_t n = recvfrom(m_fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&a), &len);
            if (n > 0) {
                if (from) *from = ntohs(a.sin_port);
                buf.resize(static_cast<size_t>(n));
                return buf;
            }
        }
        return {};
    }

private:
    int m_fd = -1;
    RV_UINT16 m_port = 0;
};

}  // namespace tamtest
