// The web request and meeting manager stand-ins as component libraries,
// loaded by hand: creation by class identifier, the web request's answers on
// its own thread, and the live-object counts reaching zero.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppEnv.h"
#include "ComponentDll.h"
#include "MeetingCore/IMeetingManager.h"
#include "MeetingCore/IWebRequest.h"

namespace {

// Loads a component library by hand, lets its entry point fill a function table, and builds
// objects from that table by class and interface identifier. The table and the counters exported
// by name are all a test knows of the library. The web request test passes Answers as its callback
// target: answers come in on another thread, are stored under a lock, and wake the waiting test.
// Each object has to be released while its Library still stands, because the destructor unloads
// the code that the object's methods run in.
class Library {
public:
    explicit Library(const char* name)
        : m_handle(dlopen((appenv::BinaryDirectory() + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL)) {
        // A failed load or a missing entry symbol is not reported here. The table then keeps its
        // null pointers, which is why the tests assert DllCreateComponent before they create
        // anything.
        auto entry = m_handle ? reinterpret_cast<PFN_ComponentCVDll>(dlsym(m_handle, CVDLL_ENTRY_NAME)) : nullptr;
        table.dwSize = COMPONENT_DLL_SIZE;
        if (entry) entry(&table);
    }
    ~Library() {
        if (m_handle) dlclose(m_handle);
    }
    int Count(const char* symbol) {
        // A missing library or symbol gives -1, so it cannot pass for a true count of zero.
        auto count = m_handle ? reinterpret_cast<int (*)()>(dlsym(m_handle, symbol)) : nullptr;
        return count ? count() : -1;
    }
    template <class T>
    T* Create(REFCLSID clsid, REFIID iid) {
        void* out = nullptr;
        // T has to be the interface that iid names, since the untyped result is cast without a
        // check.
        if (!table.DllCreateComponent || FAILED(table.DllCreateComponent(clsid, iid, nullptr, nullptr, &out))) {
            return nullptr;
        }
        return static_cast<T*>(out);
    }

    ComponentDll table{};

private:
    void* m_handle;
};

struct Answers {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::pair<RV_UINT64, RV_UINT64>> got;
    // Taken when Answers is built, so it has to be built on the thread that sends the requests.
    std::thread::id caller = std::this_thread::get_id();
    bool other_thread = true;

    static BOOL Callback(UINT, WPARAM w, LPARAM l, RV_UINT, RV_UINT user) {
        // The user value carries the Answers address as an integer, so the Answers object must
        // outlive the last callback.
        auto* self = reinterpret_cast<Answers*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        if (std::this_thread::get_id() == self->caller) self->other_thread = false;
        self->got.emplace_back(w, static_cast<RV_UINT64>(l));
        self->arrived.notify_all();
        return TRUE;
    }
    WBASE_NOTIFY Target() {
        WBASE_NOTIFY n;
        n.nNotifyMode = WBASE_NOTIFYMODE_CALLBACK;
        n.nMsgID = 5;
        n.pCallback = &Answers::Callback;
        n.dwUserData = reinterpret_cast<RV_UINT>(this);
        return n;
    }
    void WaitFor(size_t n) {
        std::unique_lock<std::mutex> guard(lock);
        // Answers that came before the wait count too, because the size is tested under the lock
        // before sleeping.
        arrived.wait(guard, [&] { return got.size() >= n; });
    }
};

TEST(WebRequestStandin, AnswersEveryRequestNotAvailableInOrderOnItsThread) {
    Library library("libWebRequest.so");
    ASSERT_NE(library.table.DllCreateComponent, nullptr);
    auto* web = library.Create<meetingcore::IWebRequest>(CLSID_IWebRequest, IID_IWebRequest);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(library.Count("StandinWebRequestLiveObjects"), 1);
    EXPECT_EQ(library.table.DllCanUnloadNow(), S_FALSE);

    Answers answers;
    WBASE_NOTIFY notify = answers.Target();
    // Zero means the request was refused and no answer will follow; accepted requests get nonzero
    // identifiers.
    EXPECT_EQ(web->Request("http://127.0.0.1/", nullptr, &notify), 0u) << "not initialised";
    ASSERT_EQ(web->Init(0), S_OK);
    EXPECT_EQ(web->Init(0), S_OK);
    EXPECT_EQ(web->Request(nullptr, nullptr, &notify), 0u);
    EXPECT_EQ(web->Request("http://127.0.0.1/", nullptr, nullptr), 0u);
    std::vector<RV_UINT32> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(web->Request("http://127.0.0.1/x", "body", &notify));
    // The refused requests above must add nothing, so exactly five answers are expected. Once they
    // are in, the test reads the list without the lock.
    answers.WaitFor(5);
    ASSERT_EQ(answers.got.size(), 5u);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_EQ(answers.got[i].first, ids[i]) << "in the order queued";
        EXPECT_EQ(answers.got[i].second, static_cast<RV_UINT64>(meetingcore::WEB_REQUEST_NOT_AVAILABLE));
    }
    EXPECT_TRUE(answers.other_thread);
    web->UnInit();
    EXPECT_EQ(web->Request("http://127.0.0.1/", nullptr, &notify), 0u) << "stopped";
    ASSERT_EQ(web->Init(0), S_OK) << "can start again";
    web->Release();
    EXPECT_EQ(library.Count("StandinWebRequestLiveObjects"), 0);
    EXPECT_EQ(library.table.DllCanUnloadNow(), S_OK);
}

TEST(MeetingManagerStandin, CountsOrderlyShutdowns) {
    Library library("libMeetingManager.so");
    ASSERT_NE(library.table.DllCreateComponent, nullptr);
    // The interface is right but the class belongs to the other library, so creation must fail.
    EXPECT_EQ(library.Create<meetingcore::IMeetingManager>(CLSID_IWebRequest, IID_MeetingManager), nullptr);
    auto* orderly = library.Create<meetingcore::IMeetingManager>(CLSID_MeetingManager, IID_MeetingManager);
    auto* abrupt = library.Create<meetingcore::IMeetingManager>(CLSID_MeetingManager, IID_MeetingManager);
    ASSERT_NE(orderly, nullptr);
    ASSERT_NE(abrupt, nullptr);
    EXPECT_EQ(library.Count("StandinMeetingManagerLiveObjects"), 2);
    EXPECT_FALSE(orderly->ReservedOperation3());
    // Measured against a starting value: the orderly object adds one and the abrupt one adds
    // nothing.
    int before = library.Count("StandinMeetingManagerOrderlyShutdowns");
    orderly->Stop();
    orderly->UnInit();
    orderly->Release();
    abrupt->UnInit();  // not stopped first
    abrupt->Release();
    EXPECT_EQ(library.Count("StandinMeetingManagerOrderlyShutdowns"), before + 1);
    EXPECT_EQ(library.Count("StandinMeetingManagerLiveObjects"), 0);
    EXPECT_EQ(library.table.DllCanUnloadNow(), S_OK);
}

}  // namespace
