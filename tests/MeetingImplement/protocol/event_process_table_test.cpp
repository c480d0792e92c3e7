// The event processes of the three servers: which received command ids are
// read into a payload, which pass without one and which are refused.
#include <gtest/gtest.h>

#include <string>

#include "protocol/EntranceServerEventProcess.h"
#include "protocol/FrontServerEventProcess.h"
#include "protocol/MeetingServerEventProcess.h"
#include "protocol/SessionData.h"
#include "protocol/SessionReaderTable.h"
#include "tinyxml.h"

using namespace meetingcore;

namespace {

enum class Server { kEntrance, kFront, kMeeting };
// kPayload means Process returned true and left a message in SessionData, kWithout means it
// returned true with a null message, and kRefused means it returned false.
enum class Outcome { kPayload, kWithout, kRefused };

// A stand-in reader: the payload is the command's "Value" field, none when the field is missing.
SessionMsgPtr ReadValue(TiXmlElement* cmd) {
    // An empty pointer is how a reader says that it could read nothing. The process then has to
    // refuse the command, which ReadIdYieldingNoPayloadIsRefused checks by leaving out the field.
    TiXmlElement* field = cmd->FirstChildElement("Value");
    if (!field || !field->Attribute("val")) return SessionMsgPtr();
    return MakeSessionMsg<std::string>(std::string(field->Attribute("val")));
}

// Fills both outputs while it walks the Role children and decides on success at the end, by the
// presence of RoleEnd. On a false result the outputs may therefore already hold roles. Two roles
// with the same code give two list entries but one map key.
bool ReadRoles(TiXmlElement* cmd, RoleInfoList* roles, RolePermissionInfoMap* permissions) {
    for (TiXmlElement* role = cmd->FirstChildElement("Role"); role; role = role->NextSiblingElement("Role")) {
        RoleInfo info;
        info.code = role->Attribute("val") ? role->Attribute("val") : "";
        roles->push_back(info);
        (*permissions)[info.code] = RolePermissionInfo();
    }
    return cmd->FirstChildElement("RoleEnd") != nullptr;
}

void InstallStandInReaders() {
    for (SessionReaderTable* table : {&EntranceServerReaders(), &FrontServerReaders(), &MeetingServerReaders()}) {
        for (const CommandRoute& route : table->Routes()) {
            // SetReader returns false for a route that takes no payload, as id 2 shows in
            // ReadIdWithoutInstalledReaderIsRefused, so offering a reader to every route would
            // fail the expectation below.
            if (route.handling == CommandHandling::kRead) {
                EXPECT_TRUE(table->SetReader(route.id, &ReadValue));
            }
        }
    }
    // The role command fills a list and a map together, which does not fit the signature of
    // ReadValue, so its reader is installed through a separate static setter.
    MeetingServerEventProcess::SetRolePermissionReader(&ReadRoles);
}

// One command id sent to one server. The same id may appear again for another server with a
// different outcome: 1100 yields a payload at the entrance server and is refused at the front
// server.
struct Case {
    Server server;
    RV_UINT32 id;
    Outcome outcome;
};

// Accepted ids stand next to refused neighbours, so a range check in place of exact ids would
// show: 30001, 30003 and 30005 pass at the front server while 30000 and 30007 do not. The last row
// is 67137, whose low 16 bits are 6601, so cutting the id to 16 bits would wrongly accept it.
const Case kCases[] = {
    {Server::kEntrance, 1100, Outcome::kPayload},
    {Server::kEntrance, 1000, Outcome::kRefused},
    {Server::kEntrance, 1101, Outcome::kRefused},
    {Server::kEntrance, 30001, Outcome::kRefused},
    {Server::kFront, 30001, Outcome::kPayload},
    {Server::kFront, 30003, Outcome::kPayload},
    {Server::kFront, 30005, Outcome::kPayload},
    {Server::kFront, 30000, Outcome::kRefused},
    {Server::kFront, 30007, Outcome::kRefused},
    {Server::kFront, 30009, Outcome::kRefused},
    {Server::kFront, 6601, Outcome::kRefused},
    {Server::kFront, 1100, Outcome::kRefused},
    {Server::kMeeting, 6601, Outcome::kPayload},
    {Server::kMeeting, 6602, Outcome::kPayload},
    {Server::kMeeting, 6603, Outcome::kPayload},
    {Server::kMeeting, 6604, Outcome::kPayload},
    {Server::kMeeting, 6605, Outcome::kPayload},
    {Server::kMeeting, 6606, Outcome::kPayload},
    {Server::kMeeting, 6607, Outcome::kPayload},
    {Server::kMeeting, 6608, Outcome::kPayload},
    {Server::kMeeting, 6609, Outcome::kPayload},
    {Server::kMeeting, 6610, Outcome::kPayload},
    {Server::kMeeting, 6611, Outcome::kPayload},
    {Server::kMeeting, 6612, Outcome::kPayload},
    {Server::kMeeting, 6613, Outcome::kPayload},
    {Server::kMeeting, 6614, Outcome::kWithout},
    {Server::kMeeting, 6615, Outcome::kPayload},
    {Server::kMeeting, 6616, Outcome::kPayload},
    {Server::kMeeting, 6617, Outcome::kWithout},
    {Server::kMeeting, 6618, Outcome::kRefused},
    {Server::kMeeting, 6619, Outcome::kPayload},
    {Server::kMeeting, 6620, Outcome::kRefused},
    {Server::kMeeting, 6621, Outcome::kRefused},
    {Server::kMeeting, 6622, Outcome::kPayload},
    {Server::kMeeting, 6623, Outcome::kPayload},
    {Server::kMeeting, 6624, Outcome::kPayload},
    {Server::kMeeting, 6625, Outcome::kPayload},
    {Server::kMeeting, 6626, Outcome::kPayload},
    {Server::kMeeting, 6627, Outcome::kRefused},
    {Server::kMeeting, 6628, Outcome::kPayload},
    {Server::kMeeting, 6629, Outcome::kPayload},
    {Server::kMeeting, 6630, Outcome::kPayload},
    {Server::kMeeting, 6631, Outcome::kPayload},
    {Server::kMeeting, 6632, Outcome::kPayload},
    {Server::kMeeting, 6633, Outcome::kPayload},
    {Server::kMeeting, 6634, Outcome::kPayload},
    {Server::kMeeting, 6635, Outcome::kPayload},
    {Server::kMeeting, 6636, Outcome::kRefused},
    {Server::kMeeting, 6649, Outcome::kRefused},
    {Server::kMeeting, 6650, Outcome::kWithout},
    {Server::kMeeting, 6651, Outcome::kRefused},
    {Server::kMeeting, 6699, Outcome::kRefused},
    {Server::kMeeting, 6700, Outcome::kPayload},
    {Server::kMeeting, 6701, Outcome::kRefused},
    {Server::kMeeting, 6741, Outcome::kRefused},
    {Server::kMeeting, 6742, Outcome::kPayload},
    {Server::kMeeting, 6743, Outcome::kRefused},
    {Server::kMeeting, 6744, Outcome::kPayload},
    {Server::kMeeting, 6745, Outcome::kPayload},
    {Server::kMeeting, 6746, Outcome::kRefused},
    {Server::kMeeting, 6600, Outcome::kRefused},
    {Server::kMeeting, 6501, Outcome::kRefused},
    {Server::kMeeting, 30005, Outcome::kRefused},
    {Server::kMeeting, 6601 + 65536, Outcome::kRefused},  // not folded onto 6601
};

// Builds a new process for each call, so role lists kept by a meeting process cannot carry over
// from one case to the next.
std::unique_ptr<ISessionEventProcess> MakeProcess(Server server) {
    switch (server) {
        case Server::kEntrance: return std::make_unique<EntranceServerEventProcess>();
        case Server::kFront: return std::make_unique<FrontServerEventProcess>();
        // Leaves the switch for the return at the end, so the function returns a process on every
        // path.
        case Server::kMeeting: break;
    }
    return std::make_unique<MeetingServerEventProcess>();
}

TiXmlElement Command(RV_UINT32 id, const char* value) {
    TiXmlElement cmd("cmd");
    cmd.SetAttribute("id", std::to_string(id));
    if (value) {
        // LinkEndChild takes ownership of the node, so the elements created here are deleted
        // together with their parent.
        auto* field = new TiXmlElement("Value");
        field->SetAttribute("val", value);
        cmd.LinkEndChild(field);
        auto* role = new TiXmlElement("Role");
        role->SetAttribute("val", value);
        cmd.LinkEndChild(role);
        cmd.LinkEndChild(new TiXmlElement("RoleEnd"));
    }
    return cmd;
}

TEST(EventProcessTable, EachServerAndIdHasItsOutcome) {
    InstallStandInReaders();
    for (const Case& c : kCases) {
        auto process = MakeProcess(c.server);
        TiXmlElement cmd = Command(c.id, "v");
        SessionData data;
        // Set before the call to show that Process leaves the caller's session number alone while
        // it fills in the command and the message.
        data.session = 7;
        const bool accepted = process->Process(&cmd, &data);
        const std::string what = "server " + std::to_string(static_cast<int>(c.server)) + " id " + std::to_string(c.id);
        EXPECT_EQ(c.outcome != Outcome::kRefused, accepted) << what;
        // After a refusal the fields of data are not compared, because the outcome is already
        // settled by the return value.
        if (!accepted) continue;
        EXPECT_EQ(c.id, data.command) << what;
        EXPECT_EQ(7u, data.session) << what;
        EXPECT_EQ(c.outcome == Outcome::kPayload, data.msg != nullptr) << what;
        // Typed access to an absent message has to report false, so a handler expecting a string
        // can tell that there is none.
        if (c.outcome == Outcome::kWithout) {
            EXPECT_FALSE(TieSessionData<std::string>(data.msg, [](std::string&) {})) << what;
        }
    }
}

TEST(EventProcessTable, ReadIdYieldingNoPayloadIsRefused) {
    InstallStandInReaders();
    for (const Case& c : kCases) {
        // 6631 is read by ReadRoles and not by ReadValue; its failure is covered by
        // UnreadableRoleCommandLeavesNoCurrentPair.
        if (c.outcome != Outcome::kPayload || c.id == 6631) continue;
        auto process = MakeProcess(c.server);
        TiXmlElement cmd = Command(c.id, nullptr);
        SessionData data;
        EXPECT_FALSE(process->Process(&cmd, &data)) << c.id;
        EXPECT_EQ(nullptr, data.msg) << c.id;
    }
}

TEST(EventProcessTable, ReadIdWithoutInstalledReaderIsRefused) {
    // A local table keeps this test apart from the shared server tables, where the other tests
    // have already installed readers.
    SessionReaderTable table("Test",
                             {{1, CommandHandling::kRead, false}, {2, CommandHandling::kWithoutPayload, false}});
    TiXmlElement cmd = Command(1, "v");
    SessionData data;
    // Id 1 is a known route, but until a reader is set there is nothing to produce its payload, so
    // the dispatch is refused.
    EXPECT_FALSE(table.Dispatch(1, &cmd, &data));
    // Three reasons for SetReader to refuse: id 2 takes no payload, id 3 has no route, and a null
    // reader is not accepted for id 1. None of them stops the valid call that follows.
    EXPECT_FALSE(table.SetReader(2, &ReadValue));
    EXPECT_FALSE(table.SetReader(3, &ReadValue));
    EXPECT_FALSE(table.SetReader(1, nullptr));
    EXPECT_TRUE(table.SetReader(1, &ReadValue));
    EXPECT_TRUE(table.Dispatch(1, &cmd, &data));
    EXPECT_TRUE(table.Dispatch(2, &cmd, &data));
    // The same data was used for id 1 just before, so a null message here shows that the payload
    // of an earlier dispatch does not stay behind.
    EXPECT_EQ(nullptr, data.msg);
}

TEST(EventProcessTable, MissingIdOrArgumentIsRefused) {
    InstallStandInReaders();
    for (Server server : {Server::kEntrance, Server::kFront, Server::kMeeting}) {
        auto process = MakeProcess(server);
        TiXmlElement no_id("cmd");
        SessionData data;
        // 6601 is an id that the meeting process accepts, so there the refusal further down can
        // come only from the null SessionData.
        TiXmlElement cmd = Command(6601, "v");
        EXPECT_FALSE(process->Process(&no_id, &data));
        EXPECT_FALSE(process->Process(nullptr, &data));
        EXPECT_FALSE(process->Process(&cmd, nullptr));
    }
}

TEST(EventProcessTable, EveryRoleCommandGetsItsOwnPair) {
    InstallStandInReaders();
    MeetingServerEventProcess process;
    EXPECT_EQ(nullptr, process.Roles());
    TiXmlElement first = Command(6631, "chair");
    SessionData one;
    ASSERT_TRUE(process.Process(&first, &one));
    // These copies share ownership of the pair, so it stays alive after the process has moved on
    // to the next role command.
    RoleInfoListPtr kept_roles;
    RolePermissionInfoMapPtr kept_permissions;
    // The extra parentheses keep the comma between the template arguments from splitting the macro
    // argument in two.
    ASSERT_TRUE((TieSessionData<RoleInfoListPtr, RolePermissionInfoMapPtr>(
        one.msg, [&](RoleInfoListPtr& r, RolePermissionInfoMapPtr& p) {
            kept_roles = r;
            kept_permissions = p;
        })));
    // Compares pointers: the payload and the process refer to the same list, not to two equal
    // ones.
    EXPECT_EQ(process.Roles(), kept_roles);

    TiXmlElement second = Command(6631, "attender");
    SessionData two;
    ASSERT_TRUE(process.Process(&second, &two));
    // The second command must build a new pair. If it refilled the first one, the kept list would
    // now show attender or hold two entries.
    ASSERT_EQ(1u, kept_roles->size());
    EXPECT_EQ("chair", kept_roles->front().code);
    EXPECT_EQ(1u, kept_permissions->count("chair"));
    EXPECT_EQ(0u, kept_permissions->count("attender"));
    EXPECT_NE(kept_roles, process.Roles());
    EXPECT_EQ("attender", process.Roles()->front().code);
}

TEST(EventProcessTable, UnreadableRoleCommandLeavesNoCurrentPair) {
    InstallStandInReaders();
    MeetingServerEventProcess process;
    TiXmlElement good = Command(6631, "chair");
    SessionData one;
    ASSERT_TRUE(process.Process(&good, &one));
    // Has the id but no RoleEnd, so ReadRoles returns false.
    TiXmlElement no_end("cmd");
    no_end.SetAttribute("id", 6631);
    SessionData two;
    EXPECT_FALSE(process.Process(&no_end, &two));
    EXPECT_EQ(nullptr, two.msg);
    // The chair pair from the first command has to be gone as well: a failed read clears the
    // current roles instead of leaving outdated ones in force.
    EXPECT_EQ(nullptr, process.Roles());
    EXPECT_EQ(nullptr, process.Permissions());
}

}  // namespace
