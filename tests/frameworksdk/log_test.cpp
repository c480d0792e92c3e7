// The log glue against the stand-in framework core: the client log written
// from many threads, before start and after shut-down, and the named loggers
// of the log centre.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LogLevel.h"
#include "TestDirs.h"
#include "frameworksdk/CVCLogUtil.h"
#include "frameworksdk/DebugLevel.h"
#include "frameworksdk/FrameworkBootstrap.h"
#include "frameworksdk/FrameworkLog.h"

namespace {

using testdirs::TempDir;

// Each byte becomes one wide character, so only plain ASCII text keeps its meaning; a UTF-8
// sequence of two bytes would come out as two characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Cuts before the last slash, so "/a/b/core.so" gives "/a/b". Without a slash find_last_of returns
// npos and the whole text comes back unchanged.
std::string DirectoryOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// The text of a log line after its time stamp and thread.
std::string TextOf(const std::string& line) {
    size_t close = line.find("] ");
    // Cuts after the first "] ", so "[a] b" gives "b". A line without that mark gives an empty
    // string, which then fails the caller's comparison or scan.
    return close == std::string::npos ? std::string() : line.substr(close + 2);
}

// Fill takes a va_list, so this wrapper turns ordinary arguments into one and closes it again
// after the call. The message stays with the caller, who deletes it afterwards.
void FillMessage(ILogMessage* message, const char* format, ...) {
    va_list args;
    va_start(args, format);
    message->Fill(format, args);
    va_end(args);
}

class CollectingWriter : public ILogWriter {
public:
    void AppendLog(const RV_CHAR* text, RV_UINT32 length, VeRazizud::LogLevel level) override {
        // Builds the string from pointer and length, so the text needs no terminating zero, and
        // the copy stays valid after the call. The list has no lock; the test reads it only after
        // removing the writer.
        lines.emplace_back(std::string(text, length), level);
    }
    std::vector<std::pair<std::string, VeRazizud::LogLevel>> lines;
};

class FrameworkLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory has to be set before the framework starts, since the core is looked for
        // there.
        FWSetExecutableDirectoryForTest(DirectoryOf(STANDIN_CORE).c_str());
        // A failed assertion here skips the test body, but gtest still runs TearDown, which
        // therefore has to cope with a null factory.
        ASSERT_EQ(FWInitFrameWorkFromPath(FALSE, nullptr, Wide(m_logDir.Path()).c_str(), &m_factory), S_OK);
    }
    void TearDown() override {
        // The logs go first, then the factory, then the framework, because log objects run code of
        // the core and must be gone before it is unloaded. Tests that have already released some
        // of these pass through here again.
        commonutil::CVCLogUtil::Release(false);
        FWReleaseRVLogger();
        FWReleaseLogger();
        // Null when start-up failed or when a test gave the factory back itself; a second Release
        // would drop a reference nobody holds.
        if (m_factory != nullptr) m_factory->Release();
        FWReleaseFrameWork();
        FWSetExecutableDirectoryForTest(nullptr);
    }

    // The file name is the logger name given to Init plus ".log". The tests read it after
    // releasing the client log, so no line can be added while they count.
    std::vector<std::string> ClientLines() { return testdirs::ReadLines(m_logDir.File("Corvana.log")); }

    // Being a member, the directory object lives until after TearDown, so the logs are closed
    // before it is destroyed.
    TempDir m_logDir;
    IComponentFactory* m_factory = nullptr;
};

TEST_F(FrameworkLogTest, LinesFromFourThreadsAtOnceArriveWhole) {
    ASSERT_TRUE(commonutil::CVCLogUtil::Init(m_factory, "Corvana", VeRazizud::LOG_TO_FILE));
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    // Together with its full stop this gives 301 characters per line, long enough for mixed-up
    // writes of two threads to show in the comparison below.
    const std::string payload(300, 'x');
    // Holds the writers back until all four exist; otherwise the first could be finished before
    // the last one starts and nothing would overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) CVC_LOG_A("LogTest thread: %d line: %d %s.\n", t, i, payload.c_str());
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    commonutil::CVCLogUtil::Release(false);

    // Collects (thread, line) pairs. With 2000 lines in the file and 2000 different pairs, no line
    // can be lost or written twice.
    std::set<std::pair<int, int>> seen;
    std::vector<std::string> lines = ClientLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    for (const std::string& line : lines) {
        int t = -1;
        int i = -1;
        // %399s stores at most 399 characters plus the terminating zero, which just fits. It stops
        // at white space, so the full stop after the payload is read as part of the tail.
        char tail[400] = {};
        ASSERT_EQ(std::sscanf(TextOf(line).c_str(), "LogTest thread: %d line: %d %399s", &t, &i, tail), 3) << line;
        EXPECT_EQ(std::string(tail), payload + ".") << line;
        seen.insert({t, i});
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(FrameworkLogTest, LoggingBeforeStartAndAfterReleaseWritesNothingAndDoesNotFail) {
    // No logger exists yet, so both the narrow and the wide macro have to drop their line instead
    // of reaching for a log object.
    CVC_LOG_A("before %d.\n", 1);
    CVC_LOG_W(L"before %d.\n", 1);
    ASSERT_TRUE(commonutil::CVCLogUtil::Init(m_factory, "Corvana", VeRazizud::LOG_TO_FILE));
    // The first logger gets id 1; 0 stands for no open logger, as the check after Release shows.
    EXPECT_EQ(commonutil::CVCLogUtil::m_logger_id, 1);
    CVC_LOG_A("inside %s.\n", "the log");
    commonutil::CVCLogUtil::Release(false);
    EXPECT_EQ(commonutil::CVCLogUtil::m_logger_id, 0);
    CVC_LOG_A("after %d.\n", 2);
    // A second Release with nothing open has to be harmless; TearDown relies on this too.
    commonutil::CVCLogUtil::Release(false);
    m_factory->Release();
    // Cleared so that TearDown does not release the same reference again.
    m_factory = nullptr;
    FWReleaseFrameWork();
    CVC_LOG_A("after the framework %d.\n", 3);
    CVC_LOG_W(L"after the framework %d.\n", 3);

    std::vector<std::string> lines = ClientLines();
    // Six lines were logged, and only the one between Init and Release may be in the file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TextOf(lines[0]), "inside the log.");
}

// Lines racing the shut-down must never reach a released log object, nor
// code of the core after it was unloaded.
TEST_F(FrameworkLogTest, LinesRacingShutDownNeverTouchAReleasedLog) {
    ASSERT_TRUE(commonutil::CVCLogUtil::Init(m_factory, "Corvana", VeRazizud::LOG_TO_FILE));
    std::atomic<bool> stop{false};
    // Counts finished log calls, whether or not they wrote anything, so it keeps rising after the
    // release and shows that the threads are still logging.
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            while (!stop.load()) {
                CVC_LOG_A("racing thread %d.\n", t);
                ++written;
            }
        });
    }
    while (written.load() < 1000) std::this_thread::yield();
    commonutil::CVCLogUtil::Release(false);
    m_factory->Release();
    m_factory = nullptr;
    FWReleaseFrameWork();
    // The core has to be out of memory while the four threads still log; a late call into it would
    // then hit unmapped code and crash the test.
    EXPECT_FALSE(testdirs::IsLoaded(STANDIN_CORE));
    // Waiting for another 1000 calls from here makes sure that many of them happen after the
    // unload.
    int afterRelease = written.load();
    while (written.load() < afterRelease + 1000) std::this_thread::yield();
    stop = true;
    for (auto& thread : threads) thread.join();

    std::vector<std::string> lines = ClientLines();
    // The counter rises after a log call returns, so at least 1000 lines were complete before
    // Release began. More may have slipped in until then, hence no exact number.
    EXPECT_GE(lines.size(), 1000u);
    for (const std::string& line : lines) EXPECT_EQ(TextOf(line).rfind("racing thread ", 0), 0u) << line;
}

TEST_F(FrameworkLogTest, WideLinesAreWrittenAsUtf8) {
    ASSERT_TRUE(commonutil::CVCLogUtil::Init(m_factory, "Corvana", VeRazizud::LOG_TO_FILE));
    CVC_LOG_W(L"wide %ls %d.\n", L"\u00e9\u4f1a", 5);
    commonutil::CVCLogUtil::Release(false);
    std::vector<std::string> lines = ClientLines();
    ASSERT_EQ(lines.size(), 1u);
    // U+00E9 takes two bytes in UTF-8 (C3 A9) and U+4F1A takes three (E4 BC 9A).
    EXPECT_EQ(TextOf(lines[0]), "wide \xc3\xa9\xe4\xbc\x9a 5.");
}

TEST_F(FrameworkLogTest, ClientLogFileIsPrivate) {
    ASSERT_TRUE(commonutil::CVCLogUtil::Init(m_factory, "Corvana", VeRazizud::LOG_TO_FILE));
    CVC_LOG_A("one line.\n");
    commonutil::CVCLogUtil::Release(false);
    // 0600 lets the owner read and write and gives group and others nothing.
    EXPECT_EQ(testdirs::ModeOf(m_logDir.File("Corvana.log")), 0600u);
}

TEST_F(FrameworkLogTest, ClientLogNeedsAFactory) {
    EXPECT_FALSE(commonutil::CVCLogUtil::Init(nullptr, "Corvana", 1));
    // After the refused Init there is no logger, so this line has to be dropped quietly.
    CVC_LOG_A("nothing open %d.\n", 0);
}

TEST_F(FrameworkLogTest, NamedLoggerOpensOnceAndAgainAfterRelease) {
    ASSERT_EQ(FWInitRVLogger(m_factory, "VEZiz", VeRazizud::LOG_TO_FILE), S_OK);
    ASSERT_NE(g_rv_log_mgr, nullptr);
    ASSERT_NE(g_rv_log_center, nullptr);
    ASSERT_NE(g_rv_logger_id, 0);
    EXPECT_EQ(g_rv_log_mgr->GetLoggerLevel(g_rv_logger_id), VeRazizud::LOG_LEVEL_TRACE);
    // A second start while the logger is open is refused, and the open logger stays usable, as the
    // message below shows.
    EXPECT_EQ(FWInitRVLogger(m_factory, "VEZiz", VeRazizud::LOG_TO_FILE), E_FAIL);

    ILogMessage* message = g_rv_log_mgr->NewLogMessage(g_rv_logger_id, VeRazizud::LOG_LEVEL_TRACE, __FILE__, __LINE__);
    ASSERT_NE(message, nullptr);
    FillMessage(message, "Create Tamblin Component,Version = %s.\n", "03.08.05.03");
    // Deleted before the release below, while the manager that made it still exists.
    delete message;

    // Besides closing the logger, this resets all three globals, which is what lets the next start
    // succeed.
    EXPECT_EQ(FWReleaseRVLogger(), S_OK);
    EXPECT_EQ(g_rv_log_mgr, nullptr);
    EXPECT_EQ(g_rv_log_center, nullptr);
    EXPECT_EQ(g_rv_logger_id, 0);
    EXPECT_EQ(FWInitRVLogger(m_factory, "VEZiz", VeRazizud::LOG_TO_FILE), S_OK);

    std::vector<std::string> lines = testdirs::ReadLines(m_logDir.File("VEZiz.log"));
    // Read after the second start: the earlier line is still there, so opening the log again does
    // not empty the file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(TextOf(lines[0]), "Create Tamblin Component,Version = 03.08.05.03.");
}

TEST_F(FrameworkLogTest, NamedLoggerRefusesMissingArguments) {
    EXPECT_EQ(FWInitRVLogger(nullptr, "VEZiz", 1), E_FAIL);
    EXPECT_EQ(FWInitRVLogger(m_factory, nullptr, 1), E_FAIL);
    EXPECT_EQ(g_rv_log_center, nullptr);
    // Releasing with nothing open counts as success, so TearDown can call it after any test.
    EXPECT_EQ(FWReleaseRVLogger(), S_OK);
}

TEST_F(FrameworkLogTest, AttachedWriterReceivesTheLoggersLinesUntilRemoved) {
    ASSERT_EQ(FWInitRVLogger(m_factory, "VEZiz", VeRazizud::LOG_TO_FILE), S_OK);
    // Lives on the stack, so it has to be removed before the test ends; the logger itself is
    // released later, in TearDown.
    CollectingWriter writer;
    ASSERT_EQ(FWAddLogWriter(m_factory, "VEZiz", &writer), S_OK);
    ILogMessage* message = g_rv_log_mgr->NewLogMessage(g_rv_logger_id, VeRazizud::LOG_LEVEL_TRACE, __FILE__, __LINE__);
    FillMessage(message, "first %d", 1);
    delete message;
    // Below the logger's level: dropped.
    message = g_rv_log_mgr->NewLogMessage(g_rv_logger_id, VeRazizud::LOG_LEVEL_INFO, __FILE__, __LINE__);
    FillMessage(message, "too low %d", 0);
    delete message;
    ASSERT_EQ(FWRemoveLogWriter(m_factory, "VEZiz", &writer), S_OK);
    // An error passes the logger's level, so if this line is missing from the writer, only the
    // removal can be the reason.
    message = g_rv_log_mgr->NewLogMessage(g_rv_logger_id, VeRazizud::LOG_LEVEL_ERROR, __FILE__, __LINE__);
    FillMessage(message, "after %d", 2);
    delete message;

    ASSERT_EQ(writer.lines.size(), 1u);
    // The writer gets the bare message, without the time stamp and thread that stand before it in
    // the file.
    EXPECT_EQ(writer.lines[0].first, "first 1");
    EXPECT_EQ(writer.lines[0].second, VeRazizud::LOG_LEVEL_TRACE);
    EXPECT_EQ(FWAddLogWriter(nullptr, "VEZiz", &writer), E_FAIL);
    EXPECT_EQ(FWRemoveLogWriter(m_factory, nullptr, &writer), E_FAIL);
}

TEST_F(FrameworkLogTest, LibraryLogOpensOnce) {
    EXPECT_EQ(FWInitExLogger(nullptr, L"x", 3, 1, nullptr), E_FAIL);
    EXPECT_EQ(FWInitExLogger(m_factory, nullptr, 3, 1, nullptr), E_FAIL);
    ASSERT_EQ(FWInitLogger(m_factory, L"Library", 3, VeRazizud::LOG_TO_FILE), S_OK);
    IWLog* first = g_pFrameLog;
    ASSERT_NE(first, nullptr);
    // Unlike the named logger, a second start succeeds here and keeps the log that is already
    // open, so the pointer stays the same.
    EXPECT_EQ(FWInitLogger(m_factory, L"Library", 3, VeRazizud::LOG_TO_FILE), S_OK);
    EXPECT_EQ(g_pFrameLog, first);
    EXPECT_EQ(FWReleaseLogger(), S_OK);
    EXPECT_EQ(g_pFrameLog, nullptr);
    EXPECT_EQ(FWReleaseExLogger(nullptr), S_OK);
}

TEST_F(FrameworkLogTest, EncryptedLibraryLogIsRefusedByTheStandIn) {
    // A marker that is not null and is not dereferenced: it shows that a refused call really sets
    // the result to null.
    IWLog* log = reinterpret_cast<IWLog*>(0x1);
    EXPECT_EQ(FWInitExLogger2(m_factory, L"Library", 3, 1, TRUE, &log), E_NOTIMPL);
    EXPECT_EQ(log, nullptr);
    ASSERT_EQ(FWInitExLogger2(m_factory, L"Library", 3, 1, FALSE, &log), S_OK);
    FWReleaseExLogger(log);
}

TEST(DebugLevel, IsAlwaysThree) {
    // The path makes no difference, whether null or a directory, and no framework has to be
    // started for the call.
    EXPECT_EQ(commonutil::GetDebugLevel(nullptr), 3u);
    EXPECT_EQ(commonutil::GetDebugLevel("/tmp/somewhere"), 3u);
}

}  // namespace
