#pragma once
// Releases objects either at once on the caller's thread (ReleaseNow) or later
// on the helper's own thread. The thread starts only with Check(); before it
// the deferred forms refuse their work.
#include <functional>

#include "CommonUtil/Message.h"
#include "CommonUtil/SingleObject.h"
#include "wbaselib/WElementAllocator.h"
#include "wbaselib/WMsgQueue.h"
#include "wbaselib/WThread.h"
#include "wbaselib/unknwn.h"

namespace meetingcore {

template <class T>
struct ReleaseInfo {
    T* ptr = nullptr;
    std::function<void(T*)> release_func;
};

class PointerReleaseUtil : public commonutil::SingleObject<PointerReleaseUtil>, public WBASELIB::WThread {
public:
    enum {
        MSG_BEGIN = 0,
        MSG_RELEASE_INSTANCE = 1,
        MSG_STOP_THREAD = 2,
        MSG_END = 3,
    };
    // Kinds of release carried in w of MSG_RELEASE_INSTANCE.
    enum {
        RELEASE_POINTER = 1,
        RELEASE_COMPONENT = 2,
    };
    typedef WBASELIB::WElementAllocator<commonutil::Message> MessageAllocator;
    typedef WBASELIB::WMsgQueue<commonutil::Message> MessageQueue;
    static constexpr RV_UINT32 kPoolBlock = 100;
    static constexpr RV_UINT32 kQueueSize = 1000;

    PointerReleaseUtil();
    // Stops the thread after the releases already queued.
    ~PointerReleaseUtil() override;

    template <class I>
    static void ReleaseNow(I*& pointer) {
        if (pointer) {
            pointer->Release();
            pointer = nullptr;
        }
    }

    // Queue release(pointer) for the helper's thread; false (nothing
    // released) when the thread does not run, an argument is missing or the
    // queue refuses. Any thread.
    bool ReleaseLater(void* pointer, std::function<void(void*)> release);
    // As ReleaseLater; without a function the pointer's own Release() serves.
    bool ReleaseComoponentPointerLater(IUnknown* pointer, std::function<void(IUnknown*)> release);

    // True when the thread runs; otherwise starts it.
    bool Check();
    bool IsWork();
    // False when the pool is empty or the queue refuses (full or stopped).
    bool PushMessage(RV_UINT32 message, RV_UINT32 w, RV_UINT l);

    // Messages waiting now.
    RV_UINT32 GetWaitingCount() { return m_msgQueue.GetCount(); }

protected:
    RV_UINT32 ThreadProcEx() override;

private:
    bool OnDestroy();
    void OnReleaseInstance(WPARAM kind, LPARAM record);
    static RV_UINT WillWait();
    static void Wait();

    RV_UINT m_waitDate = 0;
    MessageAllocator m_msgAllocator{kPoolBlock};
    MessageQueue m_msgQueue{kQueueSize};
};

}  // namespace meetingcore
