/*
 * Creates media components through the core's factory and surrounds them with test-driven devices
 * and recorders. Data enters when a test calls Push on the camera or audio device, which passes it
 * to the registered sinks on the calling thread. What comes out, frames in FrameRecorder or blocks
 * written to playback sources, is stored under a mutex and announced through a condition variable,
 * so tests wait for it instead of sleeping. Picture makes reproducible content, and Checksum lets
 * a test recognise it at the far end. MediaPeer ties the parts together for one client and has to
 * be logged in before it can exchange media through a relay.
 */
#pragma once
// Support of the media stand-in tests and benchmark: components created by
// class id through the stand-in core (loaded as the transport's tests do), a
// camera and a microphone driven by the test, and recorders of frames,
// blocks and notifications that a test waits on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "IComponentFactory.h"
#include "NotifyRecorder.h"
#include "TamblinTestEnv.h"
#include "avcore/IMultiAVMP.h"
#include "avcore/IVideoDevice.h"
#include "mediastandin/MediaStandinStats.h"
#include "wbaselib/ComRef.h"

namespace mediatest {

using WBASELIB::ComRef;

// The stand-in core for the whole test program, shared with the transport's tests.
using tamtest::Framework;

// A failed creation is recorded as a test failure but does not stop the test; the caller then gets
// an empty ComRef and must check it before use. No Release follows here, so the reference handed
// out by the factory is the one the ComRef gives up.
template <class T>
ComRef<T> Create(REFCLSID clsid, REFIID iid) {
    T* p = nullptr;
    EXPECT_EQ(S_OK, Framework::Factory()->CreateComponent(clsid, iid, nullptr, reinterpret_cast<void**>(&p)));
    return ComRef<T>(p);
}

// The result code is dropped: a null object or an unsupported interface both end in an empty
// ComRef, which the caller has to test.
template <class T>
ComRef<T> Query(IUnknown* object, REFIID iid) {
    T* p = nullptr;
    if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&p));
    return ComRef<T>(p);
}

// 32-bit FNV-1a: each byte is mixed in by XOR before the multiplication, which wraps modulo 2^32.
// The order of bytes matters, so shifted content is very likely to give another value. No data at
// all gives the start value.
inline RV_UINT32 Checksum(const BYTE* data, size_t length) {
    RV_UINT32 h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

// Waits (long enough for a loaded machine) until `done` holds under `lock`.
inline bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                      const std::function<bool()>& done, int seconds = 20) {
    // The condition is tested before the first sleep and after each wake-up, so a notification
    // sent earlier is not missed. The mutex is free during the wait and held again on return; at
    // the time-out the result is the condition's last value.
    return cv.wait_for(lock, std::chrono::seconds(seconds), done);
}

// Polls a condition that another thread makes true.
inline bool Eventually(const std::function<bool()>& done, int seconds = 20) {
    // A monotonic clock, so changing the system time neither shortens nor stretches the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Tested before any sleep, so a condition that already holds returns at once. It runs without
    // a lock here and has to do its own locking or read atomics.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Reference counting shared by the test components; they live on the stack
// or in a fixture, so the count only has to balance.
class TestRefs {
public:
    // Add and Drop return the new count, as AddRef and Release do. Reaching zero deletes nothing.
    ULONG Add() { return ++m_refs; }
    ULONG Drop() { return --m_refs; }
    ULONG Count() const { return m_refs; }

private:
    // Starts at 1 for the test's own hold. A component that took two references and gave both back
    // leaves Count at 1 again.
    std::atomic<ULONG> m_refs{1};
};

// A camera whose pictures the test pushes: each goes to every frame sink, on
// the pushing thread.
class TestCamera final : public IVideoDevice {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        // An unknown interface sets the pointer to null and leaves the count alone; only a
        // successful query adds a reference that the caller must release.
        if (riid != IID_IUnknown && riid != IID_IVideoDevice) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IVideoDevice*>(this);
        m_refs.Add();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.Add(); }
    ULONG Release() override { return m_refs.Drop(); }
    ULONG RefCount() const { return m_refs.Count(); }

    int GetCapDeviceCount() override { return 1; }
    int GetCapDeviceInfo(VideoCapDeviceInfo*, int) override { return 0; }
    void NotifyCapDeviceChange() override {}
    HRESULT SetVideoParam(Video_Param*) override { return S_OK; }
    void ShowPropertyPage(HWND) override {}
    int GetVideoInputCount() override { return 0; }
    HRESULT GetVideoInputInfo(int, RV_WCHAR*, RV_UINT32, LONG*) override { return E_FAIL; }
    void Enable(BOOL) override {}
    // The sink is kept as a plain pointer without a reference, so it has to be removed before it
    // dies. Adding the same sink twice keeps one entry, and it still gets each picture once.
    HRESULT AddFrameSink(IVideoFrameSink* sink) override {
        if (!sink) return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_sinks.insert(sink);
        return S_OK;
    }
    void RemoveFrameSink(IVideoFrameSink* sink) override {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_sinks.erase(sink);
    }

    void Push(RV_UINT32 width, RV_UINT32 height, const std::vector<BYTE>& picture) {
        // Held for the whole round of calls, so RemoveFrameSink on another thread returns only
        // when no picture is on its way to the sink. Being recursive, it lets a sink call back
        // into the camera, but the sink must not remove itself there, as the loop stands on its
        // entry.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (IVideoFrameSink* s : m_sinks) {
            s->OnVideoFrame(width, height, picture.data(), static_cast<RV_UINT32>(picture.size()));
        }
    }
    size_t SinkCount() {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        return m_sinks.size();
    }

private:
    TestRefs m_refs;
    std::recursive_mutex m_lock;
    std::set<IVideoFrameSink*> m_sinks;
};

// A microphone and loudspeaker driven by the test: pushed blocks go to the
// capture sinks on the pushing thread; blocks written into playback sources
// are recorded per source.
class TestAudioDevice final : public IAudioDevice, public IAudioPlaySourceInput {
public:
    // IUnknown is reached through both base classes, so it is always answered through
    // IAudioDevice; asking twice then gives the same pointer, which COM requires for identity.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IAudioDevice) {
            *object = static_cast<IAudioDevice*>(this);
        } else if (riid == IID_IAudioPlaySourceInput) {
            *object = static_cast<IAudioPlaySourceInput*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        m_refs.Add();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.Add(); }
    ULONG Release() override { return m_refs.Drop(); }
    ULONG RefCount() const { return m_refs.Count(); }

    int GetCapDeviceCount() override { return 1; }
    HRESULT GetCapDeviceName(int, RV_WCHAR*, RV_UINT32) override { return E_FAIL; }
    int GetPlayDeviceCount() override { return 1; }
    HRESULT GetPlayDeviceName(int, RV_WCHAR*, RV_UINT32) override { return E_FAIL; }
    HRESULT StartCapture(int) override { return S_OK; }
    HRESULT StopCapture() override { return S_OK; }
    void PrepareCapture(int) override {}
    HRESULT StartPlay(int) override { return S_OK; }
    HRESULT StopPlay() override { return S_OK; }
    void PreparePlay(int) override {}
    RV_UINT32 CreatePlaySource(RV_INT32, RV_INT32) override {
        std::lock_guard<std::mutex> guard(m_lock);
        // Incremented before use, so the first id is 1 and 0 is never handed out. Indexing creates
        // the empty entry that WritePlaySource later looks for.
        m_played[++m_next_source];
        return m_next_source;
    }
    void DestroyPlaySource(RV_UINT32 id) override {
        std::lock_guard<std::mutex> guard(m_lock);
        // The recorded blocks go with the source, so a test has to read them first; later writes
        // to this id get E_HANDLE.
        m_played.erase(id);
    }
    HRESULT AddCapDataSink(IAudioDataSink* sink, RV_UINT user_data) override {
        std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
        // Adding a sink again replaces its user data instead of having it called twice.
        m_sinks[sink] = user_data;
        return S_OK;
    }
    void RemoveCapDataSink(IAudioDataSink* sink) override {
        std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
        m_sinks.erase(sink);
    }
    HRESULT AddPlayDataSink(IAudioDataSink*, RV_UINT) override { return S_OK; }
    void RemovePlayDataSink(IAudioDataSink*) override {}
    HRESULT GetCapWaveFormat(WAVEFORMATEX*) override { return E_FAIL; }
    HRESULT GetPlayWaveFormat(WAVEFORMATEX*) override { return E_FAIL; }
    HRESULT SetProperty(RV_UINT32, const void*, RV_UINT32) override { return S_OK; }
    HRESULT GetSourceEnergy(RV_INT32, RV_INT32*, RV_INT32*, RV_INT32*) override { return E_FAIL; }
    HRESULT GetPlayEnergy(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_FAIL; }
    HRESULT GetCapEnergy(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_FAIL; }
    HRESULT SetCapVolume(RV_INT32) override { return S_OK; }
    HRESULT GetCapVolume(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_FAIL; }
    HRESULT SetPlayVolume(RV_INT32) override { return S_OK; }
    HRESULT GetPlayVolume(RV_INT32*, RV_INT32*, RV_INT32*) override { return E_FAIL; }
    HRESULT SetCapMute(BOOL) override { return S_OK; }
    HRESULT GetCapMute(BOOL*) override { return E_FAIL; }
    HRESULT SetPlayMute(BOOL) override { return S_OK; }
    HRESULT GetPlayMute(BOOL*) override { return E_FAIL; }
    HRESULT SetCapInput(RV_INT32) override { return S_OK; }
    HRESULT SetPlaySoftMute(BOOL) override { return S_OK; }
    HRESULT SetAudioEngine(RV_INT32) override { return S_OK; }
    void Stop() override {}
    HRESULT PlayFileWithDelayDetect(const char*, RV_UINT32, IAudioDeviceCallback*) override { return E_NOTIMPL; }
    void StopPlayFile() override {}
    void RefreshDeviceList() override {}

    HRESULT WritePlaySource(RV_UINT32 id, const BYTE* data, RV_UINT32 length) override {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_played.find(id);
        // Looked up with find, not by index, so that a write to an unknown or destroyed source
        // fails instead of creating one.
        if (it == m_played.end()) return E_HANDLE;
        // Copies the bytes, so the caller may reuse its buffer as soon as the call returns.
        it->second.emplace_back(data, data + length);
        m_changed.notify_all();
        return S_OK;
    }

    // Hands one captured block to every capture sink.
    void Push(const std::vector<BYTE>& block) {
        // A different lock from the one for played blocks, so a sink may call WritePlaySource from
        // inside OnAudioData. As with the camera, a sink must not remove itself during the call.
        std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
        for (auto& s : m_sinks) {
            // The sink interface wants a non-const pointer, but the same block goes to the next
            // sink too, so a sink must not write to it.
            s.first->OnAudioData(const_cast<BYTE*>(block.data()), static_cast<RV_UINT32>(block.size()), s.second);
        }
    }
    size_t SinkCount() {
        std::lock_guard<std::recursive_mutex> guard(m_sink_lock);
        return m_sinks.size();
    }
    // Waits until the source holds `count` blocks and returns them.
    std::vector<std::vector<BYTE>> WaitPlayed(RV_UINT32 id, size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        // The outcome of the wait is not reported: after a time-out the list is simply shorter
        // than count, so the caller has to check its size. Pass only ids from CreatePlaySource, as
        // indexing would add an entry for any other.
        WaitUntil(lock, m_changed, [&] { return m_played[id].size() >= count; });
        // Returns a copy made under the lock, which later writes cannot change.
        return m_played[id];
    }

private:
    TestRefs m_refs;
    // Guards m_played and m_next_source; the sinks have m_sink_lock.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<RV_UINT32, std::vector<std::vector<BYTE>>> m_played;
    RV_UINT32 m_next_source = 0;
    std::recursive_mutex m_sink_lock;
    std::map<IAudioDataSink*, RV_UINT> m_sinks;
};

// Records the pictures a render's raw-data callback is given.
class FrameRecorder {
public:
    // Called on the render's thread. All fields change together under the lock, and only the
    // checksum of the data is kept, so the buffer is not needed after the return.
    static LONG Callback(LPVOID object, BITMAPINFOHEADER* header, PBYTE data, RV_UINT32 length) {
        auto* self = static_cast<FrameRecorder*>(object);
        std::lock_guard<std::mutex> guard(self->m_lock);
        ++self->m_count;
        self->m_width = header->biWidth;
        self->m_height = header->biHeight;
        self->m_length = length;
        self->m_checksum = Checksum(data, length);
        self->m_changed.notify_all();
        return 0;
    }
    // The count runs from the recorder's creation and is never reset, so a later wait has to name
    // the total, not the number of new frames.
    bool WaitCount(RV_UINT64 count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return WaitUntil(lock, m_changed, [&] { return m_count >= count; });
    }
    // Waits for a picture with this checksum.
    bool WaitChecksum(RV_UINT32 checksum) {
        // Only the latest picture is remembered. A test that sends several must wait for each one
        // before the next, or the one it looks for may already be overwritten.
        std::unique_lock<std::mutex> lock(m_lock);
        // The test on m_count keeps the initial checksum of 0 from matching before any picture
        // came.
        return WaitUntil(lock, m_changed, [&] { return m_count > 0 && m_checksum == checksum; });
    }
    RV_UINT64 Count() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }
    LONG Width() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_width;
    }
    LONG Height() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_height;
    }
    RV_UINT32 Length() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_length;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    RV_UINT64 m_count = 0;
    LONG m_width = 0, m_height = 0;
    RV_UINT32 m_length = 0, m_checksum = 0;
};

// One meeting client's media: a processor and its remote render manager
// created through the core, the test's audio device, logged in to a relay.
struct MediaPeer {
    // The processor is given the audio device and the render manager by plain pointer, so both
    // have to exist before Init. If creation failed, Create has already recorded it and Init is
    // skipped.
    explicit MediaPeer(RV_UINT32 user_id) : user(user_id) {
        avmp = Create<IMultiAVMP>(CLSID_MultiAVMP, IID_IMultiAVMP);
        render = Create<IVideoRenderManager>(CLSID_VideoRenderManager, IID_IVideoRenderManager);
        input = Query<IVideoRenderInput>(render.Get(), IID_IVideoRenderInput);
        stats = Query<IMediaStandinStats>(avmp.Get(), IID_IMediaStandinStats);
        if (avmp) {
            EXPECT_EQ(S_OK, avmp->Init(&audio, render.Get(), nullptr));
        }
    }
    ~MediaPeer() {
        // Logs out while the audio device, the render manager and the recorder still exist, then
        // releases the processor before the render manager that it was given.
        if (avmp) avmp->Logout();
        stats.Reset();
        avmp.Reset();
        input.Reset();
        render.Reset();
    }
    // Not copyable, because Init and Login hand out pointers into this very object.
    MediaPeer(const MediaPeer&) = delete;
    MediaPeer& operator=(const MediaPeer&) = delete;

    // Logs in to the relay at 127.0.0.1:port and waits for the outcome.
    bool Login(RV_UINT16 port, const GUID& room) {
        std::string address = "127.0.0.1:" + std::to_string(port);
        WBASE_NOTIFY target = notify.Target();
        if (avmp->Login(&room, user, 7, 20, address.c_str(), &target, 0) != S_OK) return false;
        // S_OK from Login only means that the attempt has begun; the outcome arrives as a
        // notification, with 1 for success. The first recorded value is the one read, so a peer is
        // meant to log in once.
        return notify.WaitCount(1) && notify.Values()[0] == 1;
    }
    MediaStandinStats Stats() {
        MediaStandinStats s;
        // Requires that the constructor obtained the statistics interface; there is no check for
        // an empty reference.
        stats->GetStats(&s);
        return s;
    }

    RV_UINT32 user;
    // Stands before the ComRefs, so even without the explicit resets in the destructor it would
    // outlive the components that use it.
    TestAudioDevice audio;
    // Not connected by the constructor; a test that wants pictures sent has to hand it over
    // itself.
    TestCamera camera;
    notifytest::NotifyRecorder notify{1004};  // the media processor's notifications
    ComRef<IMultiAVMP> avmp;
    ComRef<IVideoRenderManager> render;
    ComRef<IVideoRenderInput> input;
    ComRef<IMediaStandinStats> stats;
};

// A room's media-server GUID.
constexpr GUID kRoom = {0x5A1E0001, 0x0002, 0x0003, {1, 2, 3, 4, 5, 6, 7, 8}};

// An I420 picture whose bytes depend on seed.
inline std::vector<BYTE> Picture(RV_UINT32 width, RV_UINT32 height, RV_UINT32 seed) {
    // I420 has a full brightness plane and two quarter-size colour planes: 4 x 2 gives 8 + 2 + 2 =
    // 12 bytes. Use even sizes, as the division rounds down.
    std::vector<BYTE> p(width * height * 3 / 2);
    // With seed 1 the bytes begin 17, 48, 79. The product with 31 repeats every 256 bytes, so i >>
    // 9 adds 1 for every 512 bytes and makes byte 512 an 18; displaced blocks then show. Seeds
    // that differ by 256 give the same picture.
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<BYTE>((i * 31 + seed * 17 + (i >> 9)) & 0xFF);
    return p;
}

}  // namespace mediatest
