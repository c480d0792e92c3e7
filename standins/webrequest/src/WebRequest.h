#pragma once
// The web request stand-in: accepts requests after Init and answers each on
// its own thread with WEB_REQUEST_NOT_AVAILABLE, in the order queued.
// Reference-counted, created with one reference; the last Release stops and
// joins the thread. Any thread may call; m_lock guards the queue and the
// state and is never held while a notify runs.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "INonDelegatingUnknown.h"
#include "MeetingCore/IWebRequest.h"

namespace webrequest {

class WebRequest final : public meetingcore::IWebRequest, public INonDelegatingUnknown {
public:
    WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** object) override { return QueryInterface(riid, object); }
    ULONG NonDelegatingAddRef() override { return AddRef(); }
    ULONG NonDelegatingRelease() override { return Release(); }

    // Starts the answering thread; 0, also when it runs already; E_FAIL
    // when the thread cannot start.
    HRESULT Init(RV_UINT32 flags) override;
    RV_UINT32 Request(const char* url, const char* body, const WBASE_NOTIFY* notify) override;
    // Drops the unanswered requests and joins the thread (not from a notify).
    void UnInit() override;

    // Components of this library alive in the process.
    static RV_INT32 LiveObjectCount();

private:
    struct Pending {
        RV_UINT32 id;
        WBASE_NOTIFY notify;
    };

    ~WebRequest();
    void Run();

    std::atomic<ULONG> m_refs{1};
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Pending> m_queue;
    bool m_running = false;
    bool m_stop = false;
    RV_UINT32 m_next_id = 1;
    std::thread m_thread;
};

}  // namespace webrequest
