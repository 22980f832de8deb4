#include "toolkit/http_request.h"

#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"

#include <QObject>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace pemmo {
namespace {

using test::LoopbackServer;
using test::ScriptedReply;

// Sends and waits for the outcome.
std::optional<Result<HttpReply>> exchange(HttpRequest request)
{
    std::optional<Result<HttpReply>> outcome;
    sendHttp(std::move(request), nullptr, [&](Result<HttpReply> reply) { outcome.emplace(std::move(reply)); });
    test::waitUntil([&] { return outcome.has_value(); }, 10000);
    return outcome;
}

HttpRequest getOf(const LoopbackServer& server, HttpLimits limits = {})
{
    HttpRequest request;
    request.url = server.baseUrl().resolved(QUrl("/path"));
    request.limits = limits;
    return request;
}

TEST(HttpRequest, DeliversStatusTypeAndBodyOfEveryStatus)
{
    struct Case {
        int status;
        std::string body;
    };
    for (const Case& c : { Case { 200, R"({"a":1})" }, Case { 404, "missing" }, Case { 500, "" }, Case { 204, "" } }) {
        LoopbackServer server;
        server.enqueue(ScriptedReply::json(c.body, c.status));
        const auto outcome = exchange(getOf(server));
        ASSERT_TRUE(outcome && outcome->isOk()) << c.status;
        EXPECT_EQ(outcome->value().status, c.status);
        EXPECT_EQ(outcome->value().body.toStdString(), c.body);
        if (c.status != 204) {
            EXPECT_EQ(outcome->value().contentType, "application/json");
        }
    }
}

TEST(HttpRequest, SendsMethodHeadersAndBody)
{
    LoopbackServer server;
    server.enqueue(ScriptedReply::json("{}"));
    HttpRequest request = getOf(server);
    request.method = "POST";
    request.headers = { { "authorization", "Bearer abc" }, { "content-type", "application/octet-stream" } };
    request.body = QByteArray("\x01\x02", 2);
    ASSERT_TRUE(exchange(request).value().isOk());
    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].header("authorization"), "Bearer abc");
    EXPECT_EQ(received[0].body, std::string("\x01\x02", 2));
}

TEST(HttpRequest, EachPhaseHasItsTimeLimit)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        HttpLimits limits;
        bool isOk;
    };
    ScriptedReply silentHead;
    silentHead.neverFinishHead = true;
    ScriptedReply silentBody = ScriptedReply::json("{\"a\":1}");
    silentBody.neverFinishBody = true;
    ScriptedReply slowHead = ScriptedReply::json("{}");
    slowHead.headDelayMs = 600;
    ScriptedReply slowBody = ScriptedReply::json("{}");
    slowBody.bodyDelayMs = 600;
    const Case cases[] = {
        { "head never comes", silentHead, { 0, 300, 0 }, false },
        { "body never comes", silentBody, { 0, 5000, 300 }, false },
        // Once the request is out, the connect limit no longer applies.
        { "slow head within its limit", slowHead, { 200, 5000, 0 }, true },
        { "slow head past its limit", slowHead, { 0, 300, 0 }, false },
        // The body's limit starts with the head, so a slow body does not eat the head's time.
        { "slow body within its limit", slowBody, { 0, 400, 3000 }, true },
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.enqueue(c.reply);
        const auto outcome = exchange(getOf(server, c.limits));
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->isOk(), c.isOk) << c.name << (outcome->isOk() ? "" : " " + outcome->failure().code + " " + outcome->failure().message);
        if (!c.isOk && !outcome->isOk()) {
            EXPECT_EQ(outcome->failure().code, "timeout") << c.name;
        }
    }
}

TEST(HttpRequest, FailuresBecomeValues)
{
    // A port that was free a moment ago: nobody listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 freePort = probe.serverPort();
    probe.close();

    HttpRequest refused;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(freePort));
    auto outcome = exchange(refused);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "refused");

    HttpRequest notHttp;
    notHttp.url = QUrl("file:///etc/passwd");
    outcome = exchange(notHttp);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "badUrl");

    LoopbackServer server;
    server.enqueue(ScriptedReply::json(std::string(5000, 'x')));
    HttpLimits small;
    small.maxBodyBytes = 1000;
    outcome = exchange(getOf(server, small));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "tooLarge");

    // A body without end, as fast as it is taken, stops at the limit too.
    ScriptedReply endless;
    endless.body = std::string(64 * 1024, 'x');
    endless.endlessBody = true;
    // Not a type the server compresses: compressed, one letter over and over keeps its
    // compressor busy for seconds before the first byte goes out.
    endless.headers = { { "Content-Type", "application/octet-stream" } };
    server.enqueue(endless);
    outcome = exchange(getOf(server, small));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->failure().code, "tooLarge");

    // A redirect is given as the reply when asked so, never followed.
    ScriptedReply moved;
    moved.status = 302;
    moved.headers = { { "Location", "http://192.0.2.1/" } };
    server.enqueue(moved);
    HttpRequest answered = getOf(server, small);
    answered.redirects = Redirects::answer;
    outcome = exchange(answered);
    ASSERT_TRUE(outcome && outcome->isOk());
    EXPECT_EQ((*outcome)->status, 302);
}

TEST(HttpRequest, GoneContextDropsTheExchange)
{
    LoopbackServer server;
    ScriptedReply slow = ScriptedReply::json("{}");
    slow.headDelayMs = 200;
    server.enqueue(slow);
    auto context = std::make_unique<QObject>();
    bool isCalled = false;
    sendHttp(getOf(server), context.get(), [&](Result<HttpReply>) { isCalled = true; });
    context.reset();
    test::spinEvents(500);
    EXPECT_FALSE(isCalled);
}

}
}
