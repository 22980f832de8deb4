/*
 * Runs Pipe against a loopback HTTP server and checks both ends of an exchange: the request the
 * server recorded and the answer handed to the callback. The connection is set through static
 * calls, so the fixture points it at its own server before each test and resets it afterwards. A
 * reply is queued before the call that will use it up, then the helpers wait until the callback
 * has run. The last test needs no server and reads BackendConnection from the environment.
 */
#include "pet/services/pipe.h"

#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using test::LoopbackServer;
using test::ScriptedReply;

constexpr auto testToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class PipeTest : public testing::Test {
protected:
    void SetUp() override
    {
        Pipe::setConnection({ m_server.baseUrl(), testToken });
    }
    void TearDown() override { Pipe::reset(); }

    // Turns the callback into a return value, with nullopt standing for a mark that got no seq.
    // The wait is checked with EXPECT because ASSERT works only in functions that return void.
    std::optional<std::int64_t> mark(const Pipe::Json& report = { { "kind", "crash" } })
    {
        bool isDone = false;
        std::optional<std::int64_t> seq;
        Pipe::mark(report, [&](std::optional<std::int64_t> answer) {
            seq = answer;
            isDone = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return isDone; }, 10000));
        return seq;
    }

    LoopbackServer m_server;
};

TEST_F(PipeTest, PostsTheReportWithTheToken)
{
    m_server.enqueue(ScriptedReply::json(R"({"seq": 41})"));
    EXPECT_EQ(mark({ { "kind", "crash" }, { "platform", "linux" }, { "fatal", false } }), 41);
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/marks");
    EXPECT_EQ(requests[0].header("authorization"), std::string("Bearer ") + testToken);
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    // Compared byte for byte, so the keys must keep the order they were given in (platform before
    // fatal) with no blanks between them.
    EXPECT_EQ(requests[0].body, R"({"kind":"crash","platform":"linux","fatal":false})");
}

TEST_F(PipeTest, RepliesWithoutASeqGiveNothing)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::optional<std::int64_t> seq;
    };
    // The byte e9 is a whole letter in Latin-1 but an unfinished sequence in UTF-8. The same body
    // is therefore readable with the charset named and gives nothing without it.
    ScriptedReply latin = ScriptedReply::json("{\"seq\": 7, \"note\": \"caf\xe9\"}");
    latin.headers = { { "Content-Type", "application/json; charset=ISO-8859-1" } };
    ScriptedReply notAscii = ScriptedReply::json("{\"seq\": 8, \"note\": \"caf\xe9\"}");
    ScriptedReply utf8 = ScriptedReply::json("{\"seq\": 9, \"note\": \"caf\xc3\xa9\"}");
    utf8.headers = { { "Content-Type", "application/json; charset=utf-8" } };
    // The 500 and 404 bodies hold a good seq, so the status alone must turn them down. 41.5 is not
    // cut to 41, and the text "41" is not converted.
    const Case cases[] = {
        { "204", ScriptedReply::json("", 204), std::nullopt },
        { "500", ScriptedReply::json(R"({"seq": 41})", 500), std::nullopt },
        { "404", ScriptedReply::json(R"({"seq": 41})", 404), std::nullopt },
        { "empty 200", ScriptedReply::json(""), std::nullopt },
        { "not JSON", ScriptedReply::json("<html>ok</html>"), std::nullopt },
        { "seq not whole", ScriptedReply::json(R"({"seq": 41.5})"), std::nullopt },
        { "seq as text", ScriptedReply::json(R"({"seq": "41"})"), std::nullopt },
        { "list", ScriptedReply::json(R"([41])"), std::nullopt },
        { "Latin-1", latin, 7 },
        { "no charset, not ASCII", notAscii, std::nullopt },
        { "UTF-8", utf8, 9 },
    };
    for (const Case& c : cases) {
        m_server.enqueue(c.reply);
        EXPECT_EQ(mark(), c.seq) << c.name;
    }
}

TEST_F(PipeTest, LogsFailedPosts)
{
    const test::LogCapture capture;
    m_server.enqueue(ScriptedReply::json("overloaded", 503));
    EXPECT_FALSE(mark());
    m_server.enqueue(ScriptedReply::json("{oops"));
    EXPECT_FALSE(mark());
    const std::vector<std::string>& lines = test::LogCapture::lines();
    // Must stop here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Pipe: POST /marks -> 503 overloaded");
    // Only the start is fixed; the rest of the line is printed if that does not match.
    EXPECT_TRUE(lines[1].starts_with("Pipe: POST /marks failed: ")) << lines[1];
    EXPECT_EQ(capture.countContaining(testToken), 0u);
}

TEST_F(PipeTest, SendsRawBytesAsTheyAre)
{
    m_server.enqueue(ScriptedReply::json(R"({"stored": true})"));
    std::optional<Pipe::Json> reply;
    bool isDone = false;
    // The length is given because the first byte is zero: read as a C string, the data would be
    // empty.
    Pipe::send("/blobs", QByteArray("\x00\xff\x10", 3), [&](std::optional<Pipe::Json> answer) {
        reply = std::move(answer);
        isDone = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return isDone; }));
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["stored"], true);
    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v1/blobs");
    EXPECT_EQ(requests[0].header("content-type"), "application/octet-stream");
    EXPECT_EQ(requests[0].body, std::string("\x00\xff\x10", 3));
}

TEST_F(PipeTest, WithoutATokenNothingIsSent)
{
    Pipe::setConnection({ m_server.baseUrl(), "" });
    // A good reply waits in the queue, so a request sent by mistake would come back with 41 and
    // fail the test.
    m_server.enqueue(ScriptedReply::json(R"({"seq": 41})"));
    EXPECT_FALSE(mark());
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST(PipeConnection, TokenComesOnlyFromTheEnvironmentAndNoBackendIsBuiltIn)
{
    // PEMMO_HOME points at a fresh, empty folder, so whatever is looked up there finds nothing.
    const QTemporaryDir home;
    const test::ScopedEnv ownHome("PEMMO_HOME", home.path().toUtf8());
    qunsetenv("PEMMO_BACKEND_TOKEN");
    qunsetenv("PEMMO_BACKEND_URL");
    BackendConnection connection = BackendConnection::configured();
    EXPECT_EQ(connection.token, "");
    EXPECT_TRUE(connection.baseUrl.isEmpty());

    // The blanks around the token must be trimmed away.
    qputenv("PEMMO_BACKEND_TOKEN", " secret ");
    qputenv("PEMMO_BACKEND_URL", "http://127.0.0.1:9/base");
    connection = BackendConnection::configured();
    EXPECT_EQ(connection.token, "secret");
    EXPECT_EQ(connection.baseUrl, QUrl("http://127.0.0.1:9/base"));

    // A well-formed URL, but its scheme leaves the base address empty.
    qputenv("PEMMO_BACKEND_URL", "file:///tmp/x");
    EXPECT_TRUE(BackendConnection::configured().baseUrl.isEmpty());
    // The environment belongs to the whole process, so the variables are cleared for the tests
    // that follow.
    qunsetenv("PEMMO_BACKEND_TOKEN");
    qunsetenv("PEMMO_BACKEND_URL");
}
}
}
