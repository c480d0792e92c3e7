#pragma once
// The web request stand-in: accepts requests after Init and answers each on
// its own thread with WEB_REQUEST_NOT_AVAILABLE, in the order queued.
// Reference-counted, created with one reference; the last Release stops and
// joins the thread. Any thread may call; m_lock guards the queue and the
// state and is never held while a notify runs.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "MeetingCore/IWebRequest.h"
#include "standinentry/StandinComponent.h"

namespace webrequest {

class WebRequest final : public standinentry::Component<meetingcore::IWebRequest> {
public:
    WebRequest();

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

    ~WebRequest() override;
    void* Face(REFIID riid) override;
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Pending> m_queue;
    bool m_running = false;
    bool m_stop = false;
    RV_UINT32 m_next_id = 1;
    std::thread m_thread;
};

}  // namespace webrequest
