#pragma once
// What a server link hands to the meeting thread for each session event, the
// payload family that received commands are parsed into, how a consumer
// unpacks a payload, and the shape of a command writer.
//
// Ownership: a reader creates the payload on the link's work thread; once the
// SessionData is posted only the meeting thread touches it. The SessionData
// itself is deleted by the link right after the handler returns; a consumer
// that needs the payload later keeps a copy of the SessionMsgPtr.
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "wbaselib/rvtypes.h"

class TiXmlElement;

namespace meetingcore {

// Polymorphic base of every payload.
class SessionMsg {
public:
    SessionMsg() = default;
    virtual ~SessionMsg() = default;
    SessionMsg(const SessionMsg&) = delete;
    SessionMsg& operator=(const SessionMsg&) = delete;
};

typedef std::shared_ptr<SessionMsg> SessionMsgPtr;

// A reader that yields one value.
template <class T>
class SessionMsgSingleData : public SessionMsg {
public:
    SessionMsgSingleData() = default;
    template <class U>
    explicit SessionMsgSingleData(U&& value) : data(std::forward<U>(value)) {}

    T data;
};

// A reader that yields two or more values, in the order the reader lists them.
template <class... Ts>
class SessionMsgMultiData : public SessionMsg {
public:
    static_assert(sizeof...(Ts) >= 2, "one value is a SessionMsgSingleData");
    SessionMsgMultiData() = default;
    template <class... Us>
    explicit SessionMsgMultiData(Us&&... values) : data(std::forward<Us>(values)...) {}

    std::tuple<Ts...> data;
};

// One delivered session event.
struct SessionData {
    RV_UINT32 session = 0;  // transport session id of the event
    RV_UINT32 command = 0;  // command id; 0 for events without data
    SessionMsgPtr msg;      // empty for events without data and commands accepted without payload
};

// The consumer's handler of a link: the session event type and the delivered
// data, called on the meeting thread. The data is deleted after it returns.
typedef std::function<void(int, SessionData*)> SessionEventHandler;

// A new payload: MakeSessionMsg<int, RoomInfo>(result, info) names the stored
// types (the form readers use, so the types are the ones their consumers
// name); MakeSessionMsg(a, b) stores the decayed argument types. One type
// gives a SessionMsgSingleData, two or more a SessionMsgMultiData.
template <class... Ts, class... Args>
SessionMsgPtr MakeSessionMsg(Args&&... args) {
    static_assert(sizeof...(Args) >= 1, "a payload holds at least one value");
    if constexpr (sizeof...(Ts) == 0) {
        return MakeSessionMsg<std::decay_t<Args>...>(std::forward<Args>(args)...);
    } else if constexpr (sizeof...(Ts) == 1) {
        return std::make_shared<SessionMsgSingleData<Ts...>>(std::forward<Args>(args)...);
    } else {
        static_assert(sizeof...(Ts) == sizeof...(Args), "one argument per stored type");
        return std::make_shared<SessionMsgMultiData<Ts...>>(std::forward<Args>(args)...);
    }
}

namespace session_data_detail {
template <class T>
struct NonDeduced {
    typedef T type;
};
// Logs a payload whose stored types differ from the ones asked for.
void ReportTypeMismatch(const char* asked);
}  // namespace session_data_detail

// Unpacks a payload for a consumer: calls fn with a reference to each stored
// value in order and returns true. False, without calling fn, when the payload
// or fn is empty, or when the payload does not hold exactly Ts... (one type:
// SessionMsgSingleData<T>; two or more: SessionMsgMultiData<Ts...>). fn may
// move values out. Call as TieSessionData<int, RoomInfo>(msg, [&](int& r, RoomInfo& i) {...}).
template <class... Ts>
bool TieSessionData(const SessionMsgPtr& payload,
                    const typename session_data_detail::NonDeduced<std::function<void(Ts&...)>>::type& fn) {
    static_assert(sizeof...(Ts) >= 1, "name the stored types");
    if (!payload || !fn) return false;
    if constexpr (sizeof...(Ts) == 1) {
        auto* single = dynamic_cast<SessionMsgSingleData<Ts...>*>(payload.get());
        if (!single) {
            session_data_detail::ReportTypeMismatch(typeid(SessionMsgSingleData<Ts...>).name());
            return false;
        }
        fn(single->data);
    } else {
        auto* multi = dynamic_cast<SessionMsgMultiData<Ts...>*>(payload.get());
        if (!multi) {
            session_data_detail::ReportTypeMismatch(typeid(SessionMsgMultiData<Ts...>).name());
            return false;
        }
        std::apply(fn, multi->data);
    }
    return true;
}

// A command writer: a plain function or bound member that fills the empty
// element "cmd" (its id, version and fields) from its arguments and returns
// false when there is nothing to send, e.g.
//   bool UserLogin(TiXmlElement* cmd, RV_UINT32 session, const LoginParam* param);
// ServerMsgProcessor::SendSessionData(writer, args...) runs it on the caller's
// thread and sends the element.
template <class... Args>
using SessionDataWriter = bool (*)(TiXmlElement* cmd, Args... args);

template <class Writer, class... Args>
constexpr bool IsSessionDataWriter = std::is_invocable_r_v<bool, Writer, TiXmlElement*, Args...>;

}  // namespace meetingcore
