/*
 * Runs deferred releases on a thread of its own, fed by a message queue. A caller's pointer and
 * release function are packed into a heap record whose address travels in a pooled message; the
 * thread unpacks it, performs the release, deletes the record and returns the message to the pool.
 * Check must have started the thread before work is accepted. Shutdown queues a stop message
 * behind the waiting releases, so those are performed first.
 */
#include "util/PointerReleaseUtil.h"

#include <atomic>
#include <memory>
#include <new>

#include "frameworksdk/CVCLogUtil.h"
#include "wbaselib/WSemaphore.h"
#include "wbaselib/WTime.h"

namespace meetingcore {

namespace {
constexpr int kStopPushTries = 5000;

unsigned long ThreadNumber(RV_UINT id) { return static_cast<unsigned long>(id); }
}  // namespace

PointerReleaseUtil::PointerReleaseUtil() { m_msgQueue.SetAllocator(&m_msgAllocator); }

PointerReleaseUtil::~PointerReleaseUtil() {
    // The thread is ended first so that it does not compete with the loop below for messages.
    OnDestroy();
    // Whatever the stopped queue still holds goes back to the pool with its record.
    while (commonutil::Message* msg = m_msgQueue.TakeHead()) {
        if (msg->message == MSG_RELEASE_INSTANCE) {
            if (msg->w == RELEASE_POINTER) {
                // The cast must match the type the record was created with, which w tells. Only
                // the record is deleted; its release function is not called here.
                delete reinterpret_cast<ReleaseInfo<void>*>(msg->l);
            } else if (msg->w == RELEASE_COMPONENT) {
                delete reinterpret_cast<ReleaseInfo<IUnknown>*>(msg->l);
            }
        }
        m_msgAllocator.Free(msg);
    }
}

bool PointerReleaseUtil::ReleaseLater(void* pointer, std::function<void(void*)> release) {
    if (!IsWork() || IsStopRequested()) {
        CVC_LOG_A("PointerReleaseUtil::ReleaseLater thread did not start.\n");
        return false;
    }
    if (!pointer || !release) {
        CVC_LOG_A("PointerReleaseUtil::ReleaseLater instance %p, release %d invalid.\n", pointer, release ? 1 : 0);
        return false;
    }
    auto* record = new (std::nothrow) ReleaseInfo<void>();
    if (!record) {
        CVC_LOG_A("PointerReleaseUtil::ReleaseLater can not alloc ram.\n");
        return false;
    }
    record->ptr = pointer;
    record->release_func = std::move(release);
    CVC_LOG_A("PointerReleaseUtil::ReleaseLater instance %p.\n", pointer);
    // A successful push hands the record to the thread, so it must not be touched afterwards. On
    // failure it is deleted here and the pointer still belongs to the caller.
    if (!PushMessage(MSG_RELEASE_INSTANCE, RELEASE_POINTER, reinterpret_cast<RV_UINT>(record))) {
        delete record;
        return false;
    }
    return true;
}

bool PointerReleaseUtil::ReleaseComoponentPointerLater(IUnknown* pointer, std::function<void(IUnknown*)> release) {
    if (!IsWork() || IsStopRequested()) {
        CVC_LOG_A("PointerReleaseUtil::ReleaseComoponentPointerLater thread did not start.\n");
        return false;
    }
    // Unlike in ReleaseLater, an empty function is accepted, because OnReleaseInstance then falls
    // back to the object's own Release.
    if (!pointer) {
        CVC_LOG_A("PointerReleaseUtil::ReleaseComoponentPointerLater instance invalid.\n");
        return false;
    }
    auto* record = new (std::nothrow) ReleaseInfo<IUnknown>();
    if (!record) {
        CVC_LOG_A("PointerReleaseUtil::ReleaseComoponentPointerLater can not alloc ram.\n");
        return false;
    }
    record->ptr = pointer;
    record->release_func = std::move(release);
    CVC_LOG_A("PointerReleaseUtil::ReleaseComoponentPointerLater instance %p.\n", static_cast<void*>(pointer));
    if (!PushMessage(MSG_RELEASE_INSTANCE, RELEASE_COMPONENT, reinterpret_cast<RV_UINT>(record))) {
        delete record;
        return false;
    }
    return true;
}

bool PointerReleaseUtil::Check() {
    if (IsWork()) return true;
    return StartThread(TRUE, nullptr) != FALSE;
}

bool PointerReleaseUtil::IsWork() { return IsStarted() != FALSE; }

bool PointerReleaseUtil::PushMessage(RV_UINT32 message, RV_UINT32 w, RV_UINT l) {
    commonutil::Message* msg = m_msgAllocator.Alloc();
    if (!msg) return false;
    msg->message = message;
    msg->w = w;
    msg->l = static_cast<LPARAM>(l);
    msg->userdata = 0;
    if (!m_msgQueue.PushMsg(msg)) {
        // A refused message goes back to the pool, or each refusal would use up one of its
        // elements. Whatever l refers to stays with the caller.
        m_msgAllocator.Free(msg);
        return false;
    }
    return true;
}

RV_UINT32 PointerReleaseUtil::ThreadProcEx() {
    CVC_LOG_A("PointerReleaseUtil::ThreadProcEx thread(%lu) started.\n", ThreadNumber(GetThreadID()));
    for (;;) {
        commonutil::Message* msg = m_msgQueue.PopMsg(WBASELIB::WAIT_INFINITE);
        if (!msg) {
            // Waking without a message ends the thread only if the queue has been stopped;
            // otherwise it waits again.
            if (m_msgQueue.IsStop()) break;
            continue;
        }
        // The id is copied because the message can be reused by another sender once it is freed,
        // before the stop test below.
        const RV_UINT32 id = msg->message;
        // The stop message passes through here as well: its w is 0, which matches neither kind, so
        // the number in its l is never taken for a record.
        OnReleaseInstance(msg->w, msg->l);
        m_msgAllocator.Free(msg);
        if (id == MSG_STOP_THREAD) break;
    }
    CVC_LOG_A("PointerReleaseUtil::ThreadProcEx thread(%lu) exited.\n", ThreadNumber(GetThreadID()));
    return 0;
}

void PointerReleaseUtil::OnReleaseInstance(WPARAM kind, LPARAM record) {
    CVC_LOG_A("PointerReleaseUtil::OnReleaseInstance start type:%d, data:%p, thread(%lu).\n", static_cast<int>(kind),
              reinterpret_cast<void*>(record), ThreadNumber(GetThreadID()));
    if (kind == RELEASE_POINTER) {
        // The unique_ptr deletes the record on leaving the branch, after the release function has
        // run, so the function and what it captured live through the call.
        std::unique_ptr<ReleaseInfo<void>> info(reinterpret_cast<ReleaseInfo<void>*>(record));
        if (info && info->ptr) {
            CVC_LOG_A("PointerReleaseUtil::OnReleaseInstance Unknown Pointer(%p).\n", info->ptr);
            if (info->release_func) info->release_func(info->ptr);
        }
    } else if (kind == RELEASE_COMPONENT) {
        std::unique_ptr<ReleaseInfo<IUnknown>> info(reinterpret_cast<ReleaseInfo<IUnknown>*>(record));
        if (info && info->ptr) {
            CVC_LOG_A("PointerReleaseUtil::OnReleaseInstance Com Pointer(%p) use func(%d).\n",
                      static_cast<void*>(info->ptr), info->release_func ? 1 : 0);
            if (info->release_func) {
                info->release_func(info->ptr);
            } else {
                info->ptr->Release();
            }
        }
    }
    CVC_LOG_A("PointerReleaseUtil::OnReleaseInstance exit type:%d, data:%p, thread(%lu) .\n", static_cast<int>(kind),
              reinterpret_cast<void*>(record), ThreadNumber(GetThreadID()));
}

RV_UINT PointerReleaseUtil::WillWait() {
    static std::atomic<RV_UINT> counter{1};
    CVC_LOG_A("%s()\n", "WillWait");
    return counter++;
}

void PointerReleaseUtil::Wait() { CVC_LOG_A("%s()\n", "Wait"); }

bool PointerReleaseUtil::OnDestroy() {
    CVC_LOG_A("%s()\n", "OnDestroy");
    if (!IsWork() || IsStopRequested()) return true;
    CVC_LOG_A("PointerReleaseUtil::OnDestroy Ready stop thread .\n");
    // A full queue drains while we wait; should it never make room, the queue
    // is stopped so that the thread still ends (what is left is dropped).
    const RV_UINT wait_number = WillWait();
    int tries = 0;
    while (!PushMessage(MSG_STOP_THREAD, 0, wait_number)) {
        // With the limit at 5000, the first 5000 refusals are each followed by a sleep, and the
        // 5001st stops the queue instead.
        if (++tries > kStopPushTries) {
            m_msgQueue.SetStop();
            break;
        }
        WBASELIB::Sleep(1);
    }
    // The stop request follows the stop message, and from then on both deferred release methods
    // refuse new work.
    SetStop();
    Wait();
    // The thread works through the queue up to the stop message, then ends.
    StopThread();
    return true;
}

}  // namespace meetingcore
