#pragma once
// Which received command ids one server's event process reads into a
// payload, which it passes without payload and which it refuses, and the
// reader installed for each read id.
//
// The tables are process-wide, one per server kind. The routes are fixed at
// construction; readers are installed once at start-up (SetReader, from the
// command readers' install function) and may be read by every link's work
// thread at the same time, so the reader slots are atomic.
#include <atomic>
#include <initializer_list>
#include <memory>
#include <vector>

#include "protocol/SessionData.h"

class TiXmlElement;

namespace meetingcore {

enum class CommandHandling {
    kRefused = 0,         // dropped: nothing reaches the consumer
    kRead = 1,            // the installed reader yields the payload; none yielded = refused
    kWithoutPayload = 2,  // reaches the consumer with its id and an empty payload
};

// A reader of one received command: a payload, or an empty handle to refuse it.
typedef SessionMsgPtr (*SessionMsgReader)(TiXmlElement* cmd);

struct CommandRoute {
    RV_UINT32 id;
    CommandHandling handling;
    bool log_whole;  // the event process prints the whole command (debug level 0)
};

class SessionReaderTable {
public:
    // `server` names the table in log lines; ids not listed are refused.
    SessionReaderTable(const char* server, std::initializer_list<CommandRoute> routes);
    SessionReaderTable(const SessionReaderTable&) = delete;
    SessionReaderTable& operator=(const SessionReaderTable&) = delete;

    CommandHandling Handling(RV_UINT32 id) const;
    bool LogsWhole(RV_UINT32 id) const;
    // Installs (or replaces) the reader of an id routed kRead; false for any
    // other id or a null reader.
    bool SetReader(RV_UINT32 id, SessionMsgReader reader);
    // The installed reader of the id, or null.
    SessionMsgReader Reader(RV_UINT32 id) const;
    // Routes one command: sets data->command to id, runs the reader into
    // data->msg. True when a payload was read or the id passes without one;
    // false (with a log line) for a refused id or a read id whose reader is
    // missing or yielded nothing.
    bool Dispatch(RV_UINT32 id, TiXmlElement* cmd, SessionData* data) const;

    const char* Server() const { return m_server; }
    // Every listed route, in id order.
    std::vector<CommandRoute> Routes() const;

private:
    struct Slot {
        CommandRoute route{0, CommandHandling::kRefused, false};
        std::atomic<SessionMsgReader> reader{nullptr};
    };
    const Slot* Find(RV_UINT32 id) const;

    const char* m_server;
    std::unique_ptr<Slot[]> m_slots;  // sorted by id
    size_t m_count = 0;
};

// The tables of the three servers (entrance 1100; front 30001, 30003, 30005;
// meeting 6601-6745).
SessionReaderTable& EntranceServerReaders();
SessionReaderTable& FrontServerReaders();
SessionReaderTable& MeetingServerReaders();

}  // namespace meetingcore
