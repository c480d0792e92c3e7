// The program corvana-test-server as a person runs it: it prints the demo
// room's number and password and its media relay, and a client joins the
// demo room through it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "JoinTestEnv.h"

using jointest::JoinEnv;

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new appenv::QtApplication);

// The program on its own port; what it printed up to its demo-room line.
class DemoProgram {
public:
    bool Start(RV_UINT16 port) {
        const std::string program = tamtest::BinaryDirectory() + "/corvana-test-server";
        int out[2];
        if (pipe(out) != 0) return false;
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl(program.c_str(), program.c_str(), "--port", std::to_string(port).c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buffer[256];
        while (printed.find("demo room") == std::string::npos || printed.back() != '\n') {
            ssize_t n = read(out[0], buffer, sizeof(buffer));
            if (n <= 0) break;
            printed.append(buffer, static_cast<size_t>(n));
        }
        // Kept open: the program prints again when it stops.
        m_out = out[0];
        return printed.find("demo room") != std::string::npos;
    }
    // SIGTERM; the exit status (-1 when it did not exit by itself).
    int Stop() {
        if (m_pid <= 0) return -1;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        close(m_out);
        m_out = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~DemoProgram() { Stop(); }

    std::string printed;

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

TEST(DemoProgram, PrintsTheDemoRoomAndLetsAClientJoinIt) {
    const RV_UINT16 port = tamtest::FreePort();
    DemoProgram program;
    ASSERT_TRUE(program.Start(port)) << program.printed;
    EXPECT_NE(std::string::npos, program.printed.find("demo room 100200, password 1234, media relay 127.0.0.1:"))
        << program.printed;

    JoinEnv env;
    ASSERT_TRUE(env.Start());
    ASSERT_TRUE(env.main.action->SetStartupServerInfo("127.0.0.1", port));
    ASSERT_EQ(meetingcore::LPE_NONE, env.main.JoinRoom("dora"));
    ASSERT_TRUE(appenv::RunUntil([&] {
        return env.main.log.Has("complete:0") || env.main.log.Has("fail:8457") || env.main.log.Has("error:1:1");
    })) << env.main.log.Joined();
    EXPECT_EQ("state:1 state:2 state:3 state:5 complete:0", env.main.log.Joined());
    // The media server of the room is the relay the program printed.
    const meetingcore::ServerParam* media = env.main.Config()->ReadServerParam(meetingcore::ST_AVMP);
    ASSERT_NE(nullptr, media);
    ASSERT_FALSE(media->address.empty());
    EXPECT_NE(std::string::npos, program.printed.find("media relay " + media->address.front().address + "\n"))
        << media->address.front().address;
    env.main.action->Cancel();
    env.Stop();
    EXPECT_EQ(0, program.Stop());
}

}  // namespace
