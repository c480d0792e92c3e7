// The file-share component over the file manager and whiteboard stand-ins,
// created by class identifier through the stand-in core; the file server is
// a listening socket on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ShareTestEnv.h"
#include "share/FileShareComponent.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

using meetingcore::FileShareComponent;

// A listening socket standing for a server; port 0 until opened.
class Listener {
public:
    Listener() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(m_fd, 4) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port = ntohs(addr.sin_port);
        }
    }
    ~Listener() {
        if (m_fd >= 0) close(m_fd);
    }
    RV_UINT16 port = 0;

private:
    int m_fd = -1;
};

// A port nothing listens on (bound, then closed).
RV_UINT16 ClosedPort() {
    Listener l;
    return l.port;
}

class FileObserver : public meetingcore::IFileShareComponentNotify {
public:
    void OnFileServerLogined(int result) override { logins.push_back(result); }
    void OnAddFile(const filemanager::FileListItem* file) override { added.push_back(file->guid); }
    void OnDelFile(const GUID& guid) override { deleted.push_back(guid); }
    void OnAddDir(const filemanager::FileListItem* file) override {
        added.push_back(file->guid);
        dir_names.push_back(file->display_name);
    }
    void OnDelDir(const GUID& guid) override { deleted.push_back(guid); }
    void OnRenameRep(const GUID&, const TCHAR* name, RV_UINT16 result) override { renames.emplace_back(name, result); }
    void OnMoveFileRep(const GUID&, const GUID&, RV_UINT16) override {}
    std::vector<int> logins;
    std::vector<GUID> added, deleted;
    std::vector<std::string> dir_names;
    std::vector<std::pair<std::string, RV_UINT16>> renames;
};

class WBObserver : public multiwhiteboard::IMultiWhiteBoardNotify {};

class FileShareTest : public avsharetest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        share = data->file_share;
        ASSERT_NE(share, nullptr);
        share->AddFileServerNotify(&observer);
        avsharetest::RoomSetup setup;
        avsharetest::WriteRoom(data, setup);
    }
    void TearDown() override {
        if (share) share->RemoveFileServerNotify(&observer);
        AppFixture::TearDown();
    }
    void WriteServer(meetingcore::ServerType type, RV_UINT16 port) {
        meetingcore::ServerParam server;
        server.type = type;
        server.app_id = 0x10007;
        server.address.push_back(meetingcore::Address("127.0.0.1:" + std::to_string(port), 0));
        data->GetMeetingConfig()->WriteServerParam(type, server);
    }
    void SetWhiteboard(bool on) {
        meetingcore::AppConfig* config = meetingcore::CVApplication::GetInstance()->GetAppConfig();
        meetingcore::ClientConfig client = *config->ReadClientConfig();
        client.default_room_config.enable_wb = on ? 1 : 0;
        config->WriteClientConfig(client);
    }
    bool LoggedIn() {
        appenv::RunUntil([&] { return !observer.logins.empty(); });
        return observer.logins == std::vector<int>{0};
    }

    const std::string folder = "/tmp/corvana-share-test/";
    Listener file_server;
    FileShareComponent* share = nullptr;
    FileObserver observer;
};

TEST_F(FileShareTest, EmptyFolderCreatesNothing) {
    WriteServer(meetingcore::ST_FILE, file_server.port);
    EXPECT_FALSE(share->LoginFileServer(""));
    EXPECT_FALSE(share->LoginFileServer(nullptr));
    EXPECT_EQ(share->GetFileManager(), nullptr);
}

TEST_F(FileShareTest, NoServerParametersFail) {
    data->GetMeetingConfig()->RemoveServerParam(meetingcore::ST_FILE);
    EXPECT_FALSE(share->LoginFileServer(folder.c_str()));
}

TEST_F(FileShareTest, LoginReportedOnceAndFoldersStored) {
    WriteServer(meetingcore::ST_FILE, file_server.port);
    ASSERT_TRUE(share->LoginFileServer(folder.c_str()));
    ASSERT_TRUE(LoggedIn());
    EXPECT_EQ(share->GetLoginState(), 0);
    // A later result, also a different one, is ignored.
    share->OnLoginResult(7, 1, 0, 0);
    appenv::Drain();
    EXPECT_EQ(observer.logins, std::vector<int>{0});
    const meetingcore::PathParam* path = data->GetMeetingConfig()->ReadPathParam();
    EXPECT_EQ(path->send_file_path, folder + "~cvf.tmp/");
    EXPECT_EQ(path->recv_file_path, folder + "~cvf.tmp/");
}

TEST_F(FileShareTest, UnreachableServerReportsItsResult) {
    WriteServer(meetingcore::ST_FILE, ClosedPort());
    ASSERT_TRUE(share->LoginFileServer(folder.c_str()));
    appenv::RunUntil([&] { return !observer.logins.empty(); });
    ASSERT_EQ(observer.logins.size(), 1u);
    EXPECT_NE(observer.logins[0], 0);
}

// The manager's reports arrive on its own thread and reach the file list on the meeting thread.
TEST_F(FileShareTest, FolderReportsKeepTheFileList) {
    WriteServer(meetingcore::ST_FILE, file_server.port);
    ASSERT_TRUE(share->LoginFileServer(folder.c_str()));
    ASSERT_TRUE(LoggedIn());
    GUID dir = GUID_NULL;
    share->AddDir(&dir, GUID_NULL, "reports");
    ASSERT_NE(dir, GUID_NULL);
    appenv::RunUntil([&] { return !observer.added.empty(); });
    ASSERT_EQ(data->meeting_file_list.size(), 1u);
    EXPECT_STREQ(data->meeting_file_list.front().display_name, "reports");

    GUID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    share->ReName(&unknown, "lost");
    share->ReName(&dir, "minutes");
    appenv::RunUntil([&] { return observer.renames.size() == 2; });
    ASSERT_EQ(observer.renames.size(), 2u);
    EXPECT_NE(observer.renames[0].second, 0);  // failed, still reported
    EXPECT_EQ(observer.renames[1].second, 0);
    EXPECT_STREQ(data->meeting_file_list.front().display_name, "minutes");

    share->DelDir(&dir);
    appenv::RunUntil([&] { return !observer.deleted.empty(); });
    EXPECT_TRUE(data->meeting_file_list.empty());
}

TEST_F(FileShareTest, RemovedObserverHearsNothing) {
    FileObserver other;
    share->AddFileServerNotify(&other);
    share->RemoveFileServerNotify(&other);
    share->OnLoginResult(0, 1, 0, 0);
    appenv::Drain();
    EXPECT_TRUE(other.logins.empty());
    EXPECT_EQ(observer.logins, std::vector<int>{0});
}

TEST_F(FileShareTest, GroupRoomBorrowsTheMainFileManager) {
    WriteServer(meetingcore::ST_FILE, file_server.port);
    ASSERT_TRUE(share->LoginFileServer(folder.c_str()));
    ASSERT_TRUE(LoggedIn());
    filemanager::IFileManager* main_manager = share->GetFileManager();
    ASSERT_NE(main_manager, nullptr);
    {
        meetingcore::MeetingDataContainer group;
        group.main_meeting_data = data;
        FileShareComponent borrowed;
        ASSERT_EQ(borrowed.Init(nullptr, &group, sharetest::DispatcherOf(data)), S_OK);
        EXPECT_TRUE(borrowed.IsFileManagerBorrowed());
        EXPECT_EQ(borrowed.GetFileManager(), main_manager);
        EXPECT_TRUE(borrowed.LoginFileServer(folder.c_str()));
        borrowed.LogoutFileServer();
        EXPECT_EQ(borrowed.GetFileManager(), nullptr);
    }
    // The main meeting's manager is still logged in and reporting.
    EXPECT_EQ(share->GetFileManager(), main_manager);
    GUID dir = GUID_NULL;
    share->AddDir(&dir, GUID_NULL, "after");
    appenv::RunUntil([&] { return !observer.added.empty(); });
    EXPECT_EQ(observer.dir_names, std::vector<std::string>{"after"});
}

TEST_F(FileShareTest, WhiteboardNeedsTheClientSwitch) {
    WriteServer(meetingcore::ST_FILE, file_server.port);
    WriteServer(meetingcore::ST_WB, file_server.port);
    ASSERT_TRUE(share->LoginFileServer(folder.c_str()));
    WBObserver wb;
    SetWhiteboard(false);
    EXPECT_FALSE(share->LoginWBServer(folder.c_str(), &wb));
    EXPECT_EQ(share->GetMultiWB(), nullptr);
    EXPECT_FALSE(share->LoginWBServer(folder.c_str(), nullptr));
    SetWhiteboard(true);
    ASSERT_TRUE(share->LoginWBServer(folder.c_str(), &wb));
    EXPECT_NE(share->GetMultiWB(), nullptr);
    EXPECT_NE(share->GetMultiWBHelper(), nullptr);
    EXPECT_EQ(data->GetMeetingConfig()->ReadPathParam()->wb_temp_path, folder + "~cvwb.tmp/");
    EXPECT_EQ(share->InitRemoteFileConvertComponent(), S_OK);
    share->LogoutWBServer();
    EXPECT_EQ(share->GetMultiWB(), nullptr);
    EXPECT_EQ(share->GetMultiWBHelper(), nullptr);
}

TEST_F(FileShareTest, WhiteboardWithoutAddressFails) {
    WriteServer(meetingcore::ST_FILE, file_server.port);
    data->GetMeetingConfig()->RemoveServerParam(meetingcore::ST_WB);
    ASSERT_TRUE(share->LoginFileServer(folder.c_str()));
    SetWhiteboard(true);
    WBObserver wb;
    EXPECT_FALSE(share->LoginWBServer(folder.c_str(), &wb));
}

}  // namespace
