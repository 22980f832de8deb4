#include "tests/server/push_stream_client.h"
#include "tests/server/store_client.h"

namespace pemmo::test {
namespace {

// How requests are framed on the wire, on one server for all the cases.
class HttpFraming : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::signal(SIGPIPE, SIG_IGN);
        s_server = std::make_unique<PemmoServer>();
        ASSERT_TRUE(s_server->isRunning()) << s_server->errors();
        s_ann = signInOnServer(s_server->baseText(), "ann@example.test").value_or(ServerAccount {});
        ASSERT_FALSE(s_ann.uid.empty());
    }
    static void TearDownTestSuite() { s_server.reset(); }

    // A head of a PATCH of Ann's document "d", without its end or body.
    static std::string patchHead(const std::string& headers)
    {
        return "PATCH " + StoreClient::root() + "/users/" + s_ann.uid + "/devices/d HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            + "Authorization: Bearer " + s_ann.idToken + "\r\nContent-Type: application/json\r\n" + headers;
    }

    static inline std::unique_ptr<PemmoServer> s_server;
    static inline ServerAccount s_ann;
};

TEST_F(HttpFraming, OnlyAFinalChunkedFramesABody)
{
    const std::string body = R"({"fields":{}})";
    // The body as chunks, followed by a request that must not be read out of it.
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    const std::string chunked = "\r\n" + std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n"
        + "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const struct {
        const char* codings;
        const char* status;
    } cases[] = {
        { "chunked", "HTTP/1.1 200" },
        { "Chunked", "HTTP/1.1 200" },
        { "chunked, chunked", "HTTP/1.1 400" },
        { "chunked, gzip", "HTTP/1.1 400" },
        { "xchunked", "HTTP/1.1 400" },
        { "chunked,", "HTTP/1.1 200" },
        { "", "HTTP/1.1 400" },
        { "gzip, chunked", "HTTP/1.1 501" },
        { "gzip;q=1, chunked", "HTTP/1.1 501" },
    };
    for (const auto& c : cases) {
        RawConnection connection(s_server->port(), patchHead("Transfer-Encoding: " + std::string(c.codings) + "\r\n") + chunked);
        EXPECT_TRUE(connection.waitFor(c.status)) << c.codings << ": " << connection.received();
        if (std::string_view(c.status) == "HTTP/1.1 200") {
            EXPECT_TRUE(connection.waitFor("HTTP/1.1 404")) << c.codings << ": the request after the body";
            continue;
        }
        EXPECT_TRUE(connection.closedByPeer(5'000)) << c.codings << ": the connection stays open";
        EXPECT_EQ(connection.received().find("HTTP/1.1", 1), std::string::npos)
            << c.codings << ": the body was read as another request: " << connection.received();
    }
}

// A head of more fields than any client sends is refused before they are stored, however
// few bytes they take; a head of as many as browsers and proxies send is served, and so
// are pipelined requests after it.
TEST_F(HttpFraming, AHeadOfTooManyFieldsIsRefused)
{
    const auto headWith = [](int fields) {
        std::string head = "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int f = 1; f < fields; ++f)
            head += "a:" + std::to_string(f % 10) + "\r\n";
        return head + "\r\n";
    };
    const struct {
        int fields;
        const char* status;
    } cases[] = { { 2000, "HTTP/1.1 431" }, { 101, "HTTP/1.1 431" }, { 100, "HTTP/1.1 404" } };
    for (const auto& c : cases) {
        RawConnection connection(s_server->port(), headWith(c.fields) + headWith(1));
        EXPECT_TRUE(connection.waitFor(c.status)) << c.fields << " fields: " << connection.received().substr(0, 100);
        if (std::string_view(c.status) == "HTTP/1.1 404")
            EXPECT_TRUE(connection.waitFor("HTTP/1.1 404")) << "the request after it";
        else
            EXPECT_TRUE(connection.closedByPeer(5'000)) << c.fields;
    }
}

TEST_F(HttpFraming, AClientThatExpectsToContinueIsToldTo)
{
    const std::string body = R"({"fields":{"n":{"stringValue":"1"}}})";
    RawConnection connection(s_server->port(),
        patchHead("Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
    ASSERT_TRUE(connection.waitFor("HTTP/1.1 100 Continue\r\n\r\n")) << connection.received();
    ASSERT_TRUE(connection.send(body));
    EXPECT_TRUE(connection.waitFor("HTTP/1.1 200")) << connection.received();

    // A head refused as it stands is answered without a word of going on.
    RawConnection refused(s_server->port(),
        "PATCH /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n");
    EXPECT_TRUE(refused.waitFor("HTTP/1.1 404")) << refused.received();
    EXPECT_EQ(refused.received().find("100 Continue"), std::string::npos) << refused.received();
}

TEST_F(HttpFraming, HeadOfADocumentIsItsGetWithoutTheBody)
{
    StoreClient store(s_server->baseText(), s_ann.idToken);
    const std::string doc = "users/" + s_ann.uid + "/devices/h";
    ASSERT_EQ(store.patch(doc, fieldsBody({ { "platform", text("linux") } })).status, 200);
    httplib::Client client(s_server->baseText());
    const httplib::Headers signedIn { { "Authorization", "Bearer " + s_ann.idToken } };
    const auto got = client.Get(StoreClient::root() + "/" + doc, signedIn);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->status, 200);

    // Asked on one connection, HEAD then GET: a body after the first head would be read
    // as the second reply.
    const std::string ask = " " + StoreClient::root() + "/" + doc + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
        + s_ann.idToken + "\r\n\r\n";
    RawConnection connection(s_server->port(), "HEAD" + ask + "GET" + ask);
    ASSERT_TRUE(connection.waitFor("Content-Length: " + std::to_string(got->body.size()) + "\r\n\r\nHTTP/1.1 200 OK\r\n"))
        << connection.received();
    EXPECT_TRUE(connection.waitFor("\r\n\r\n" + got->body)) << connection.received();

    const auto missing = client.Head(StoreClient::root() + "/users/" + s_ann.uid + "/devices/none", signedIn);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

}
}
