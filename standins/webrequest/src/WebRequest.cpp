/*
 * Queues requests and answers them one at a time on a worker thread, without using the URL or body
 * for any transfer. Init starts the worker, Request adds an entry and wakes it, and UnInit clears
 * the queue and joins it. The destructor calls UnInit too.
 */
#include "WebRequest.h"

#include <system_error>

namespace webrequest {

namespace {
std::atomic<int> g_live_objects{0};
}  // namespace

RV_INT32 WebRequest::LiveObjectCount() { return g_live_objects.load(); }

WebRequest::WebRequest() : Component(g_live_objects) {}

WebRequest::~WebRequest() { UnInit(); }

void* WebRequest::Face(REFIID riid) {
    return riid == IID_IWebRequest ? static_cast<meetingcore::IWebRequest*>(this) : nullptr;
}

HRESULT WebRequest::Init(RV_UINT32 /*flags*/) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running) return S_OK;
    m_stop = false;
    try {
        m_thread = std::thread(&WebRequest::Run, this);
    } catch (const std::system_error&) {
        return E_FAIL;
    }
    m_running = true;
    return S_OK;
}

RV_UINT32 WebRequest::Request(const char* url, const char* /*body*/, const WBASE_NOTIFY* notify) {
    if (!url || !notify) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running || m_stop) return 0;
    RV_UINT32 id = m_next_id++;
    // Zero is the refusal result, so the counter skips it on wrapping: after 4294967295 the next
    // id is 1.
    if (m_next_id == 0) m_next_id = 1;
    m_queue.push_back(Pending{id, *notify});
    m_wake.notify_one();
    return id;
}

void WebRequest::UnInit() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running) return;
        m_stop = true;
        m_queue.clear();
        m_running = false;
        // Taking the handle under the lock and joining outside it lets Run reacquire m_lock and
        // see m_stop.
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable()) thread.join();
}

void WebRequest::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        // The entry is copied and removed before unlocking, so UnInit can clear the queue during
        // the notify and the notify can itself call Request.
        Pending next = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        WBaseNotify(next.notify, next.id, meetingcore::WEB_REQUEST_NOT_AVAILABLE);
        lock.lock();
    }
}

}  // namespace webrequest
