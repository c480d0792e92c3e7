// Guarded calls into the media session answer 1 and call nothing when there
// is no session: neither an empty holder nor a holder whose session is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "share/AVShareUtil.h"

namespace {

using meetingcore::AVMPCall;
using meetingcore::AVShareUtil;
using meetingcore::AVShareUtilPtr;

// One table pairs the name of each guarded call with a function that runs it on a given holder,
// and two tests run the whole table, once on a null pointer and once on a holder whose session was
// released. The expected 1 is the value of S_FALSE, which the SUCCEEDED macro counts as success,
// so a caller has to compare with S_OK to learn whether the session was reached.
struct Call {
    const char* name;
    std::function<HRESULT(AVShareUtilPtr)> run;
};

// The arguments are arbitrary, as no session receives them. A guarded call added here is covered
// by both tests.
std::vector<Call> Calls() {
    // Both structures are captured by value, since these locals are gone when the functions run.
    // The GetQosState entry is mutable because it passes a writable pointer to its own copy.
    VideoMaxParam max;
    MULTIAV_QOSSTATE qos;
    return {
        {"AddSource", [](AVShareUtilPtr u) { return AVMPCall::AddSource(u, 1, 0, nullptr); }},
        {"AddSource2", [](AVShareUtilPtr u) { return AVMPCall::AddSource2(u, 2, 0, nullptr, CHANNELTYPE_UNRELIABLE); }},
        {"RemoveSource", [](AVShareUtilPtr u) { return AVMPCall::RemoveSource(u, 1, 0); }},
        {"RemoveAllSource", [](AVShareUtilPtr u) { return AVMPCall::RemoveAllSource(u); }},
        {"EnableWinSizeAdaptive", [](AVShareUtilPtr u) { return AVMPCall::EnableWinSizeAdaptive(u, 2, 0, 1); }},
        {"SetVideoSourceMaxParam", [max](AVShareUtilPtr u) { return AVMPCall::SetVideoSourceMaxParam(u, 0, &max); }},
        {"EnableSend", [](AVShareUtilPtr u) { return AVMPCall::EnableSend(u, 2, 0, 1); }},
        {"StartRecvMedia", [](AVShareUtilPtr u) { return AVMPCall::StartRecvMedia(u, 7, 2, 0, 5); }},
        {"StartRecvMedia2",
         [](AVShareUtilPtr u) { return AVMPCall::StartRecvMedia2(u, 7, 1, 0, 5, CHANNELTYPE_UNRELIABLE); }},
        {"StopRecvMedia", [](AVShareUtilPtr u) { return AVMPCall::StopRecvMedia(u, 7, 2, 0); }},
        {"PauseRecvMedia", [](AVShareUtilPtr u) { return AVMPCall::PauseRecvMedia(u, 7, 2, 0, 1); }},
        {"SetDataSink", [](AVShareUtilPtr u) { return AVMPCall::SetDataSink(u, 7, 240, 1, 0, nullptr); }},
        {"GetQosState", [qos](AVShareUtilPtr u) mutable { return AVMPCall::GetQosState(u, &qos); }},
        {"EnableReuseUdpPort", [](AVShareUtilPtr u) { return AVMPCall::EnableReuseUdpPort(u, 1); }},
    };
}

// The pointer itself is null, so the guard has to test it before asking for the session.
TEST(AVMPCallWithoutSession, EveryCallAnswersOneOnAnEmptyHolder) {
    AVShareUtilPtr empty;
    EXPECT_FALSE(AVMPCall::IsValid(empty));
    for (const Call& c : Calls()) EXPECT_EQ(1, c.run(empty)) << c.name;
}

TEST(AVMPCallWithoutSession, EveryCallAnswersOneOnAHolderWithoutSession) {
    // What the recorder still holds after the component let the session go.
    auto holder = std::make_shared<AVShareUtil>();
    // No session was ever set here, so Release must also cope with having nothing to let go.
    // Afterwards the pointer is valid but the session is null, which takes the guard's second
    // check.
    holder->Release();
    EXPECT_EQ(holder->GetMultiAVMP(), nullptr);
    EXPECT_FALSE(AVMPCall::IsValid(holder));
    for (const Call& c : Calls()) EXPECT_EQ(1, c.run(holder)) << c.name;
}

TEST(AVMPCallWithoutSession, LoginWithoutSessionIsRefused) {
    AVShareUtil holder;
    WBASE_NOTIFY notify;
    // Login reports refusal as false, unlike the guarded calls with their 1. Logout returns
    // nothing to check; it has to come back normally without a session.
    EXPECT_FALSE(holder.Login(nullptr, &notify));
    holder.Logout();
}

}  // namespace
