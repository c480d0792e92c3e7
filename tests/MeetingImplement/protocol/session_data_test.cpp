// Received-command payloads: building them and unpacking them with the
// consumer's types.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "protocol/SessionData.h"
#include "tinyxml.h"

using namespace meetingcore;

namespace {

// With one type named, the payload is a SessionMsgSingleData. Naming std::string matters: the
// literal "room" is stored as a string, and the consumer must name that same type to get it.
TEST(SessionPayload, OneValueIsASingleDataAndTiesToItsType) {
    SessionMsgPtr msg = MakeSessionMsg<std::string>("room");
    ASSERT_NE(nullptr, dynamic_cast<SessionMsgSingleData<std::string>*>(msg.get()));
    std::string seen;
    EXPECT_TRUE(TieSessionData<std::string>(msg, [&](std::string& s) { seen = s; }));
    EXPECT_EQ("room", seen);
}

TEST(SessionPayload, SeveralValuesTieInTheirOrder) {
    SessionMsgPtr msg = MakeSessionMsg<int, std::list<int>, RV_UINT32>(7, std::list<int>{1, 2}, 9u);
    int result = 0;
    size_t count = 0;
    RV_UINT32 last = 0;
    // The extra parentheses around the call keep the macro from splitting it at the commas of the
    // template argument list.
    EXPECT_TRUE((TieSessionData<int, std::list<int>, RV_UINT32>(msg, [&](int& r, std::list<int>& l, RV_UINT32& u) {
        result = r;
        count = l.size();
        last = u;
    })));
    EXPECT_EQ(7, result);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(9u, last);
}

TEST(SessionPayload, DeducedFormStoresDecayedArgumentTypes) {
    int a = 3;
    const std::string b = "x";
    SessionMsgPtr msg = MakeSessionMsg(a, b);
    // Const and reference are stripped from deduced types: a const std::string lvalue is stored as
    // std::string. If const stayed in the stored type, this cast would give null.
    EXPECT_NE(nullptr, (dynamic_cast<SessionMsgMultiData<int, std::string>*>(msg.get())));
}

// The handler gets references to the stored values, so moving one out changes the payload itself.
// A second tie still matches by type and calls the handler, but it finds the string shorter than
// the 100 characters it began with.
TEST(SessionPayload, ConsumerMayMoveValuesOut) {
    SessionMsgPtr msg = MakeSessionMsg<std::string, int>(std::string(100, 'a'), 1);
    std::string taken;
    EXPECT_TRUE((TieSessionData<std::string, int>(msg, [&](std::string& s, int&) { taken = std::move(s); })));
    EXPECT_EQ(100u, taken.size());
    EXPECT_TRUE((TieSessionData<std::string, int>(msg, [&](std::string& s, int&) { EXPECT_LT(s.size(), 100u); })));
}

// Fault: an unchecked cast let a consumer naming other types read a payload as garbage.
TEST(SessionPayload, MismatchedTypesAreRefusedWithoutCall) {
    struct Case {
        const char* what;
        SessionMsgPtr msg;
    };
    // The cases are used by index and not in a loop, because the types asked for are template
    // arguments and differ from case to case.
    const Case cases[] = {
        {"single int asked as string", MakeSessionMsg<int>(1)},
        {"pair asked as single int", MakeSessionMsg<int, int>(1, 2)},
        {"pair in other order", MakeSessionMsg<std::string, int>("a", 2)},
        {"three asked as two", MakeSessionMsg<int, std::string, int>(1, "a", 3)},
    };
    int calls = 0;
    EXPECT_FALSE(TieSessionData<std::string>(cases[0].msg, [&](std::string&) { ++calls; })) << cases[0].what;
    EXPECT_FALSE(TieSessionData<int>(cases[1].msg, [&](int&) { ++calls; })) << cases[1].what;
    EXPECT_FALSE((TieSessionData<int, std::string>(cases[2].msg, [&](int&, std::string&) { ++calls; })))
        << cases[2].what;
    // The first two types agree here, so only the number of values can cause the refusal.
    EXPECT_FALSE((TieSessionData<int, std::string>(cases[3].msg, [&](int&, std::string&) { ++calls; })))
        << cases[3].what;
    EXPECT_EQ(0, calls);
}

TEST(SessionPayload, EmptyPayloadOrEmptyHandlerIsNothingToDo) {
    int calls = 0;
    EXPECT_FALSE(TieSessionData<int>(SessionMsgPtr(), [&](int&) { ++calls; }));
    std::function<void(int&)> empty;
    // The payload type matches in this call, so the false result comes from the empty handler
    // alone.
    EXPECT_FALSE(TieSessionData<int>(MakeSessionMsg<int>(1), empty));
    EXPECT_EQ(0, calls);
}

bool WriteRoom(TiXmlElement* cmd, RV_UINT32 room, const char* node) {
    if (!node) return false;
    cmd->SetAttribute("id", 30004);
    cmd->SetAttribute("room", static_cast<int>(room));
    return true;
}

TEST(SessionPayload, WriterShapeTakesTheElementAndItsArguments) {
    // The trait is given the argument types without the leading element. Leaving out const char*
    // makes the same function fail the check.
    static_assert(IsSessionDataWriter<decltype(&WriteRoom), RV_UINT32, const char*>);
    static_assert(!IsSessionDataWriter<decltype(&WriteRoom), RV_UINT32>);
    SessionDataWriter<RV_UINT32, const char*> w = &WriteRoom;
    TiXmlElement cmd("cmd");
    EXPECT_TRUE(w(&cmd, 5, "n"));
    EXPECT_STREQ("30004", cmd.Attribute("id"));
}

}  // namespace
