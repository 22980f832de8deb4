/*
 * Plays one long list of requests against a running server and checks the status of each, which
 * pins down who may read and write which documents. Three signed-in users, a caller without a
 * token and one with a forged token take turns. The steps share one store and build on each other,
 * so their order is part of the test. At the end the documents are read back to show that refused
 * writes left no trace. The whole runs once for each database backend.
 */
#include "tests/server/store_client.h"

namespace pemmo::test {
namespace {

using nlohmann::json;

// The last two are not accounts: nobody sends an empty token, and forged sends one stitched
// together from two real ones.
enum class Who { alice, bob, carol, nobody, forged };

struct Step {
    Who who;
    const char* method;
    std::string path;
    json body;
    // The exact status matters, as it tells the reasons apart: 401 for no valid identity, 403 for
    // a rule that refuses, 400 for a malformed value, 404 for nothing there and 409 for an id
    // already taken.
    int status;
};

class AccessRules : public ServerTest { };

// Each rule allowed and refused, in an order where later steps see the earlier writes.
TEST_P(AccessRules, AllowAndRefuseAsTheRulesSay)
{
    const ServerAccount alice = signIn("alice@example.test");
    const ServerAccount bob = signIn("bob@example.test");
    const ServerAccount carol = signIn("carol@example.test");
    const std::string a = alice.uid, b = bob.uid, c = carol.uid;
    // An empty uid would turn paths such as users/<uid>/inbox into other paths, and the steps
    // would then fail for the wrong reason.
    ASSERT_FALSE(a.empty() || b.empty() || c.empty());

    const auto note = [](const std::string& from, const std::string& kind) {
        // The integer travels as a string inside integerValue. The step that puts a bare
        // UINT64_MAX there, more than a signed 64-bit integer holds, expects 400.
        return fieldsBody({ { "from", text(from) }, { "kind", text(kind) }, { "at", { { "integerValue", "5" } } } });
    };
    const auto code = [](const std::string& uid) { return fieldsBody({ { "uid", text(uid) }, { "name", text("N") } }); };
    const json device = fieldsBody({ { "platform", text("linux") } });

    // Bob's write of Alice into his friends is what later lets her wave into his inbox while
    // Carol's is refused, so it has to come before the inbox steps. Likewise Alice's code AAAAAA
    // must exist before Bob's try at the same id can answer 409. An empty body is a null json and
    // is sent as no text at all.
    const std::vector<Step> steps {
        // users/<u>/** only by u
        { Who::alice, "PATCH", "users/" + a + "/devices/d1", device, 200 },
        { Who::alice, "GET", "users/" + a + "/devices/d1", {}, 200 },
        { Who::alice, "GET", "users/" + a + "/devices", {}, 200 },
        { Who::bob, "GET", "users/" + a + "/devices/d1", {}, 403 },
        { Who::bob, "GET", "users/" + a + "/devices", {}, 403 },
        { Who::bob, "PATCH", "users/" + a + "/devices/d1", device, 403 },
        { Who::bob, "DELETE", "users/" + a + "/devices/d1", {}, 403 },
        { Who::bob, "PATCH", "users/" + b + "/friends/" + a, fieldsBody({ { "name", text("Alice") } }), 200 },
        // the inbox: a hello from anyone, other notes only from a friend, always from oneself
        { Who::carol, "POST", "users/" + b + "/inbox", note(c, "hello"), 200 },
        { Who::carol, "POST", "users/" + b + "/inbox", note(c, "wave"), 403 },
        { Who::carol, "POST", "users/" + b + "/inbox",
            fieldsBody({ { "from", text(c) }, { "kind", text("hello") }, { "at", { { "integerValue", UINT64_MAX } } } }), 400 },
        { Who::alice, "POST", "users/" + b + "/inbox", note(a, "wave"), 200 },
        { Who::alice, "POST", "users/" + b + "/inbox", note(c, "hello"), 403 },
        { Who::alice, "POST", "users/" + b + "/inbox", fieldsBody({ { "kind", text("hello") } }), 403 },
        { Who::carol, "GET", "users/" + b + "/inbox", {}, 403 },
        { Who::bob, "GET", "users/" + b + "/inbox", {}, 200 },
        // codes: read by anyone signed in, made with one's own uid, changed by the owner
        { Who::alice, "POST", "codes?documentId=AAAAAA", code(a), 200 },
        { Who::bob, "POST", "codes?documentId=BBBBBB", code(a), 403 },
        { Who::bob, "POST", "codes?documentId=AAAAAA", code(b), 409 },
        { Who::bob, "GET", "codes/AAAAAA", {}, 200 },
        { Who::bob, "GET", "codes/ZZZZZZ", {}, 404 },
        { Who::bob, "PATCH", "codes/AAAAAA", code(b), 403 },
        { Who::alice, "PATCH", "codes/AAAAAA", code(a), 200 },
        { Who::alice, "PATCH", "codes/AAAAAA", code(b), 403 },
        { Who::alice, "DELETE", "codes/AAAAAA", {}, 403 },
        { Who::bob, "GET", "codes", {}, 403 },
        // profiles: read by anyone signed in, written by their owner
        { Who::alice, "PATCH", "profiles/" + a, fieldsBody({ { "name", text("Alice") } }), 200 },
        { Who::bob, "GET", "profiles/" + a, {}, 200 },
        { Who::bob, "PATCH", "profiles/" + a, fieldsBody({ { "name", text("Mallory") } }), 403 },
        { Who::bob, "DELETE", "profiles/" + a, {}, 403 },
        { Who::bob, "GET", "profiles", {}, 403 },
        // nothing else, and nothing at all without a valid identity token
        { Who::alice, "PATCH", "elsewhere/x", device, 403 },
        { Who::alice, "GET", "users", {}, 403 },
        { Who::nobody, "GET", "users/" + a + "/devices/d1", {}, 401 },
        { Who::nobody, "GET", "profiles/" + a, {}, 401 },
        { Who::forged, "GET", "users/" + a + "/devices/d1", {}, 401 },
    };

    // Alice's token with its payload swapped for Bob's: the signature no longer holds.
    const auto dot1 = alice.idToken.find('.');
    const auto dot2 = alice.idToken.find('.', dot1 + 1);
    const auto bobDot1 = bob.idToken.find('.');
    // Each piece keeps the dot in front of it: from a.b.c and x.y.z this makes a.y.c. The header
    // and signature are Alice's and the payload is Bob's, so a server that read the payload
    // without checking the signature would take the caller for Bob.
    const std::string forged = alice.idToken.substr(0, dot1) + bob.idToken.substr(bobDot1, bob.idToken.find('.', bobDot1 + 1) - bobDot1)
        + alice.idToken.substr(dot2);

    for (const auto& step : steps) {
        const std::string token = step.who == Who::alice ? alice.idToken
            : step.who == Who::bob                       ? bob.idToken
            : step.who == Who::carol                     ? carol.idToken
            : step.who == Who::forged                    ? forged
                                                         : std::string();
        // A client carries one token, so each step gets a new one; what lasts from step to step is
        // in the server.
        StoreClient store(m_server->baseText(), token);
        const auto reply = store.send(step.method, StoreClient::root() + "/" + step.path,
            step.body.is_null() ? std::string() : step.body.dump());
        // EXPECT rather than ASSERT lets the remaining steps run, but a write that wrongly fails
        // here can make later steps fail too.
        EXPECT_EQ(reply.status, step.status) << step.method << " " << step.path << ": " << reply.body.dump();
        if (reply.status >= 400) {
            EXPECT_EQ(reply.body["error"]["code"], reply.status) << "error shape of " << step.path;
        }
    }

    // Refused writes changed nothing.
    StoreClient asAlice = client(alice);
    // Bob's try at renaming this profile must not show.
    EXPECT_EQ(asAlice.get("profiles/" + a).body["fields"]["name"]["stringValue"], "Alice");
    // Both Bob's change and Alice's own try to hand the code over to Bob were refused, so the uid
    // is still hers.
    EXPECT_EQ(asAlice.get("codes/AAAAAA").body["fields"]["uid"]["stringValue"], a);
    EXPECT_EQ(asAlice.get("codes/BBBBBB").status, 404);
    // Of the six notes posted to Bob's inbox two were taken, Carol's hello and Alice's wave.
    EXPECT_EQ(client(bob).get("users/" + b + "/inbox").body["documents"].size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Backends, AccessRules, testing::Values(Backend::sqlite, Backend::postgres), backendName);

}
}
