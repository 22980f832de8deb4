/*
 * Checks the path of an error through the crash log: an entry goes to the host over a method
 * channel, and a report goes to the server if the host's setting allows it. A fake host and a
 * loopback server stand at the two ends and record what arrives. The log and the connection are
 * static state, so the fixture resets them around each test. Sending is asynchronous, so the tests
 * wait for a callback or an arrival before they count anything.
 */
#include "pet/app/crash_log.h"

#include "pet/app/guarded_application.h"
#include "pet/host_link/host_protocol.h"
#include "pet/host_link/native_bridge.h"
#include "pet/services/pipe.h"
#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <stdexcept>

namespace pemmo {
namespace {

using test::LoopbackServer;
using test::ScriptedReply;

// A host that keeps the crash log's entries and answers the crash report setting.
class CrashHost {
public:
    CrashHost()
        : m_native(hostChannel::native, m_link.host())
    {
        NativeBridge::install(m_link.engine());
        m_native.setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            if (call.method == nativeCall::diagnostics)
                responder.success(allowsReports);
            else if (call.method == nativeCall::appVersion)
                responder.success(std::string("1.4+77"));
            else if (call.method == nativeCall::crashLogAppend) {
                entries.push_back(call.arguments["entry"].textOr("?"));
                // In the death test the entries vanish with the child process, so stderr is the
                // one place where the parent can see them.
                if (echoesEntries)
                    std::fprintf(stderr, "host kept: %s\n", entries.back().c_str());
                responder.success();
            } else
                responder.notImplemented();
        });
    }
    ~CrashHost() { NativeBridge::reset(); }

    bool allowsReports = true;
    bool echoesEntries = false;
    std::vector<std::string> entries;

private:
    // Must stay declared before m_native, whose constructor takes the host end of this link.
    LinkedMessengers m_link;
    MethodChannel m_native;
};

class CrashLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        CrashLog::reset();
        Pipe::setConnection({ m_server.baseUrl(), "token" });
        m_server.setScript([](const test::ReceivedRequest&) { return ScriptedReply::json(R"({"seq": 1})"); });
    }
    void TearDown() override
    {
        Pipe::reset();
        CrashLog::reset();
    }

    // Returns once the log has called back, whether or not anything was sent, so a request count
    // read afterwards is final for this error.
    void report(const std::string& error, bool fatal = false)
    {
        bool isSettled = false;
        CrashLog::macReport(CrashSource::view, error, "#0 here\n#1 there", fatal, [&] { isSettled = true; });
        ASSERT_TRUE(test::waitUntil([&] { return isSettled; }));
    }

    std::vector<nlohmann::ordered_json> sentReports() const
    {
        std::vector<nlohmann::ordered_json> reports;
        for (const auto& request : m_server.requests())
            reports.push_back(nlohmann::ordered_json::parse(request.body));
        return reports;
    }

    CrashHost m_host;
    LoopbackServer m_server;
};

TEST_F(CrashLogTest, ReportsEachErrorOnceAndTenAtMost)
{
    report("bad index", true);
    report("bad index");
    auto reports = sentReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].dump(), R"({"kind":"crash","platform":"linux","build":"1.4+77","where":"view",)"
                                 R"("fatal":true,"message":"bad index","stack":"#0 here\n#1 there"})");

    // With "bad index" these make eleven different errors. "error 10" is the tenth and the last
    // one sent; "error 11" goes over the limit.
    for (int i = 2; i <= 11; ++i)
        report("error " + std::to_string(i));
    reports = sentReports();
    ASSERT_EQ(reports.size(), CrashLog::maxReports);
    EXPECT_EQ(reports.back()["message"], "error 10");
}

TEST_F(CrashLogTest, ConsentIsAskedAfterTheErrorIsCounted)
{
    m_host.allowsReports = false;
    report("early error");
    EXPECT_EQ(m_server.requestCount(), 0u);

    m_host.allowsReports = true;
    // The refused error was already counted as seen, so allowing reports later does not send it;
    // only a new message gets through.
    report("early error");
    EXPECT_EQ(m_server.requestCount(), 0u);
    report("later error");
    ASSERT_EQ(m_server.requestCount(), 1u);
    EXPECT_EQ(sentReports()[0]["message"], "later error");
}

TEST_F(CrashLogTest, TwoReportsInFlightSendOne)
{
    int settled = 0;
    // The second call comes before the event loop has run, so the error must be marked as seen at
    // the call and not when the reply arrives. Both callbacks still have to fire.
    CrashLog::macReport(CrashSource::runtime, "twice", "", true, [&] { ++settled; });
    CrashLog::macReport(CrashSource::runtime, "twice", "", true, [&] { ++settled; });
    ASSERT_TRUE(test::waitUntil([&] { return settled == 2; }));
    EXPECT_EQ(m_server.requestCount(), 1u);
}

TEST_F(CrashLogTest, EscapedExceptionsReachTheLogAndThePreviousHook)
{
    std::vector<std::string> seenBefore;
    const auto restore = GuardedApplication::setEscapeHook(
        [&](const std::string& error, const std::string&) { seenBefore.push_back(error); });
    // Installed after the test's own hook, because the log passes errors on to the hook it finds
    // in place.
    CrashLog::install();

    // An escaped exception turns into false, as if the event had not been handled, while a normal
    // result passes through unchanged.
    EXPECT_FALSE(dispatchGuarded([]() -> bool { throw std::runtime_error("handler broke"); }));
    EXPECT_TRUE(dispatchGuarded([] { return true; }));
    // The host entry and the server report travel separately, so both must have arrived before
    // either is read.
    ASSERT_TRUE(test::waitUntil([&] { return !m_host.entries.empty() && m_server.requestCount() == 1; }));

    EXPECT_EQ(seenBefore, std::vector<std::string> { "handler broke" });
    const std::string& entry = m_host.entries[0];
    EXPECT_TRUE(entry.starts_with("[runtime] ")) << entry;
    EXPECT_NE(entry.find(" \u00b7 view\nhandler broke"), std::string::npos) << entry;
    // Measured as a QString, in UTF-16 units, because the UTF-8 bytes of the middle dot would
    // count as two.
    EXPECT_LE(QString::fromStdString(entry).size(), 700);
    const auto reports = sentReports();
    EXPECT_EQ(reports[0]["where"], "view");
    EXPECT_EQ(reports[0]["fatal"], false);
}

TEST(CrashLogDeath, AnUncaughtExceptionLeavesItsEntryBeforeTheEnd)
{
    // This style runs the test binary anew for the child instead of only forking, so the child
    // does not inherit a process with threads already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto dieUncaught = [] {
        CrashHost host;
        host.allowsReports = false;
        host.echoesEntries = true;
        GuardedApplication::setEscapeHook({});
        CrashLog::install();
        // Leaves a noexcept function, so nothing can catch it.
        [&]() noexcept { (void)host.entries.at(5); }();
    };
    // The character class matches the time stamp, and the last line must hold "range" from the
    // out_of_range message that at(5) throws on a vector with fewer than six entries.
    EXPECT_DEATH(dieUncaught(), "host kept: \\[runtime\\] [-0-9: ]+ \u00b7 runtime\n[^\n]*range");
}

}
}
