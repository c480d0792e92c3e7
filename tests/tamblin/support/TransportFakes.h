/*
 * Lets packet code run without the framework or real sockets: buffers live on the heap, the
 * allocator can be told to fail, and sends go to a list instead of the wire. A test hands these
 * objects to the code it exercises, then compares the recorded bytes and the count of live buffers
 * with what it expects. Buffers delete themselves on their last Release, while the allocator and
 * network ignore reference counts and belong to whoever declared them.
 */
#pragma once
// In-memory stand-ins for the framework's buffers, buffer allocator and
// network layer, for tests and fuzz harnesses of the packet code.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "IMemoryAllocator.h"
#include "IWNetwork.h"

namespace fakes {

// A heap buffer whose count of live instances is visible, so tests see leaks.
class HeapBuffer : public IWBuffer {
public:
    // A static local of an inline function is one object for the whole program, so all source
    // files including this header share the count.
    static std::atomic<int>& Live() {
        static std::atomic<int> live{0};
        return live;
    }
    // A capacity of 0 still gets one byte of storage, so GetBuffer has a real address to return;
    // m_capacity stays 0 and refuses data.
    explicit HeapBuffer(RV_UINT32 capacity) : m_data(capacity ? capacity : 1) {
        m_capacity = capacity;
        ++Live();
    }
    virtual ~HeapBuffer() { --Live(); }

    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_ref); }
    ULONG Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const int left = --m_ref;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    RV_UINT GetUserData() override { return m_user; }
    void SetUserData(RV_UINT v) override { m_user = v; }
    RV_UINT32 GetDataLen() override { return m_len; }
    // Moves only the end of the data. Bytes that a longer length brings in are whatever the
    // storage held, zero if never written.
    HRESULT SetDataLen(RV_UINT32 len) override {
        if (len > m_capacity) return E_INVALIDARG;
        m_len = len;
        return S_OK;
    }
    RV_UINT32 GetCapacity() override { return m_capacity; }
    BYTE* GetBuffer() override { return m_data.data(); }
    HRESULT WriteHead(const BYTE* p, RV_UINT32 len) override {
        if (len && !p) return E_POINTER;
        if (m_len + len > m_capacity) return E_OUTOFMEMORY;
        // Existing data moves up first, by memmove since the ranges may overlap: 5 bytes given a
        // 2-byte head shift from 0-4 to 2-6, the head fills 0-1 and the length becomes 7.
        std::memmove(m_data.data() + len, m_data.data(), m_len);
        std::memcpy(m_data.data(), p, len);
        m_len += len;
        return S_OK;
    }
    HRESULT Append(const BYTE* p, RV_UINT32 len) override {
        if (len && !p) return E_POINTER;
        if (m_len + len > m_capacity) return E_OUTOFMEMORY;
        if (len) std::memcpy(m_data.data() + m_len, p, len);
        m_len += len;
        return S_OK;
    }
    std::vector<BYTE> Bytes() const { return std::vector<BYTE>(m_data.begin(), m_data.begin() + m_len); }

private:
    // Starts at 1 for the creator, so one Release without an AddRef frees the buffer.
    std::atomic<int> m_ref{1};
    std::vector<BYTE> m_data;
    RV_UINT32 m_capacity = 0;
    RV_UINT32 m_len = 0;
    RV_UINT m_user = 0;
};

class HeapAllocator : public IMemoryAllocator {
public:
    virtual ~HeapAllocator() = default;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT AllocBuffer(RV_UINT32 capacity, IWBuffer** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // The output is already null here, so a refused caller keeps no stale pointer. With
        // failNext at 1 this call fails and the following one succeeds.
        if (failNext > 0) {
            --failNext;
            return E_OUTOFMEMORY;
        }
        *pp = new HeapBuffer(capacity);
        return S_OK;
    }
    int failNext = 0;  // the next n allocations fail
};

// The address and port are kept just as UdpSend received them; a TCP send leaves both 0.
struct SentPacket {
    RV_UINT32 sock;
    bool tcp;
    RV_UINT32 ip;
    RV_UINT16 port;
    std::vector<BYTE> bytes;
};

// Records every send; answers `sendResult`.
class RecordingNetwork : public IWNetwork {
public:
    virtual ~RecordingNetwork() = default;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    // Opening calls return 0 and event calls return null, so nothing ever arrives through this
    // network; just the two sends do work.
    RV_UINT32 TcpListen(RV_UINT32, RV_UINT16, const WBASE_NOTIFY*) override { return 0; }
    HRESULT TcpCloseListen(RV_UINT32) override { return E_NOTIMPL; }
    RV_UINT32 TcpConnect(RV_UINT32, RV_UINT16, RV_UINT32, const WBASE_NOTIFY*, RV_UINT) override { return 0; }
    HRESULT TcpSetNotify(RV_UINT32, const WBASE_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT PauseRead(RV_UINT32, BOOL) override { return E_NOTIMPL; }
    HRESULT TcpSetUserData(RV_UINT32, RV_UINT) override { return E_NOTIMPL; }
    RV_INT32 TcpSend(RV_UINT32 sock, const BYTE* p, RV_UINT32 len) override {
        std::lock_guard<std::mutex> g(m_mutex);
        sent.push_back({sock, true, 0, 0, std::vector<BYTE>(p, p + len)});
        return sendResult;
    }
    WNET_EVENT* TcpGetEvent(RV_UINT32, RV_UINT32) override { return nullptr; }
    HRESULT TcpFreeEvent(RV_UINT32, WNET_EVENT*) override { return E_NOTIMPL; }
    HRESULT TcpSetOption(RV_UINT32, RV_UINT32, const void*, RV_UINT32*) override { return E_NOTIMPL; }
    HRESULT TcpGetOption(RV_UINT32, RV_UINT32, void*, RV_UINT32*) override { return E_NOTIMPL; }
    HRESULT TcpClose(RV_UINT32) override { return E_NOTIMPL; }
    RV_UINT32 UdpOpen(RV_UINT32, RV_UINT16, BOOL, const WBASE_NOTIFY*, RV_UINT) override { return 0; }
    HRESULT UdpSetNotify(RV_UINT32, const WBASE_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    RV_INT32 UdpSend(RV_UINT32 sock, const BYTE* p, RV_UINT32 len, RV_UINT32 ip, RV_UINT16 port) override {
        std::lock_guard<std::mutex> g(m_mutex);
        sent.push_back({sock, false, ip, port, std::vector<BYTE>(p, p + len)});
        return sendResult;
    }
    WNET_EVENT* UdpGetEvent(RV_UINT32, RV_UINT32) override { return nullptr; }
    HRESULT UdpFreeEvent(RV_UINT32, WNET_EVENT*) override { return E_NOTIMPL; }
    HRESULT UdpSetOption(RV_UINT32, RV_UINT32, const void*, RV_UINT32*) override { return E_NOTIMPL; }
    HRESULT UdpGetOption(RV_UINT32, RV_UINT32, void*, RV_UINT32*) override { return E_NOTIMPL; }
    HRESULT UdpClose(RV_UINT32) override { return E_NOTIMPL; }
    HRESULT InitPacedCtr(BOOL, RV_UINT32) override { return E_NOTIMPL; }
    HRESULT StartPing(RV_UINT32, const WBASE_NOTIFY*) override { return E_NOTIMPL; }
    HRESULT GetPingResult(RV_UINT32, RV_UINT32*, RV_UINT32*, RV_UINT32*) override { return E_NOTIMPL; }
    HRESULT Reserved31() override { return E_NOTIMPL; }
    HRESULT Reserved32() override { return E_NOTIMPL; }
    HRESULT Reserved33() override { return E_NOTIMPL; }
    HRESULT GetProxySettings(WNET_PROXY*) override { return E_NOTIMPL; }

    std::vector<SentPacket> sent;
    // A send is recorded before this is returned, so a test that sets a failure here still sees
    // what was attempted.
    RV_INT32 sendResult = WNET_OK;

private:
    // Guards the appends when several threads send. Reading `sent` takes no lock, so look at it
    // once the senders are done.
    std::mutex m_mutex;
};

}  // namespace fakes
