/*
 * Runs whole social clients against a real server, and against a scripted store where replies must
 * fail or carry bad data. Each test creates its devices, signs them in, acts through one of them
 * and polls with waitUntil, because replies and pushed notes arrive later. The scripted fixture
 * extends the server fixture: sign-in still works, while the store and backend addresses given to
 * the device lead to loopback servers. Results are read from the client's state, its preferences
 * and the requests that the store received.
 */
#include "tests/pet/cloud/social_device.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

namespace pemmo::test {
namespace {

using jsonread::Json;

// GoogleTest builds a new fixture object for each test, so each one gets its own server and no
// account or note carries over.
class FriendsOnAServer : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, and the server's own error output
    // tells why it did not start.
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()) << m_server.errors(); }

    // Waits for the push stream as well as the sign-in, because the tests rely on it to bring
    // notes. A nullopt result means that no error was reported.
    static void signIn(SocialDevice& device)
    {
        ASSERT_EQ(device.signIn(), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return device.social().isStreamOpen(); }, 10'000)) << "the push stream opens";
    }

    PemmoServer m_server;
};

// Two people, one server: a code, a request accepted, notes that arrive by the push
// stream alone (the 900 s check never runs here), circles in step, and the server's
// and the client's guards.
TEST_F(FriendsOnAServer, TwoPeopleBefriendSendNotesAndKeepTheirCircleInStep)
{
    SocialDevice ann(m_server, "ann@example.test");
    SocialDevice bo(m_server, "bo@example.test");
    // The style travels with each note as the sender's pet; "cartoon" is looked for again on Ann's
    // side.
    ann.styleId() = "googly";
    bo.styleId() = "cartoon";
    signIn(ann);
    signIn(bo);
    const std::string annUid = ann.uid();
    const std::string boUid = bo.uid();

    // Dropping the first character leaves five, which is refused with a message. The full code is
    // then given in lower case with a space in front, to show that neither matters.
    const std::string code = ann.myCode();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(bo.run([&](auto done) { bo.social().add(code.substr(1), done); }), "A friend code is six characters long.");
    EXPECT_EQ(bo.run([&](auto done) { bo.social().add(" " + QString::fromStdString(code).toLower().toStdString(), done); }),
        std::nullopt);
    // Bo has Ann in his list at once, but she stays marked as pending until her own hello comes
    // back.
    EXPECT_TRUE(bo.social().pending().contains(annUid));
    EXPECT_TRUE(bo.friendNamed(annUid));

    ASSERT_TRUE(waitUntil([&] { return !ann.social().asking().empty(); }, 10'000)) << "Bo's hello wakes Ann's stream";
    const Note request = ann.social().asking().front();
    EXPECT_EQ(request.from, boUid);
    EXPECT_EQ(request.pet, "cartoon");
    // Accepting does three things that are checked in turn: it adds Bo to Ann's friends, takes his
    // request off her list, and sends the hello that clears his pending mark.
    EXPECT_EQ(ann.run([&](auto done) { ann.social().accept(request, done); }), std::nullopt);
    EXPECT_TRUE(ann.friendNamed(boUid));
    EXPECT_TRUE(ann.social().asking().empty());
    ASSERT_TRUE(waitUntil([&] { return bo.social().pending().empty(); }, 10'000)) << "Ann's hello back clears the pending mark";

    const Friend annAsFriend = *bo.friendNamed(annUid);
    // The second heart comes too soon after the first and is turned down with a message. The gift
    // right after it still goes out, so the wait for a heart does not hold back a gift.
    EXPECT_EQ(bo.run([&](auto done) { bo.social().send(annAsFriend, "heart", std::nullopt, done); }), std::nullopt);
    EXPECT_EQ(bo.run([&](auto done) { bo.social().send(annAsFriend, "heart", std::nullopt, done); }),
        "Sent \u2014 give it a minute.");
    EXPECT_EQ(bo.run([&](auto done) { bo.social().give(annAsFriend, "pebble", done); }), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return ann.shown.size() >= 2; }, 10'000)) << "the note and the gift arrive by push";
    // Collected into a set, since the heart and the gift may arrive in either order.
    std::set<std::string> kinds;
    for (const auto& shown : ann.shown) {
        kinds.insert(shown.kind);
        EXPECT_EQ(shown.pet, "cartoon");
    }
    EXPECT_EQ(kinds, (std::set<std::string> { "heart", "gift" }));
    // The exact comparison also shows that Bo's earlier hello left no line among the recent notes.
    std::set<std::string> lines;
    for (const Received& received : ann.social().recent())
        lines.insert(received.line());
    EXPECT_EQ(lines, (std::set<std::string> { "bo sent a heart", "bo gave you a pebble" }));

    // A note that claims another sender is refused by the server.
    std::optional<Result<Json>> forged;
    // Bo is signed in, yet the fields name Ann as the sender. Writing straight to the store goes
    // round the client's send, so that the server's own rule is what answers. Bo is already Ann's
    // friend, so being a stranger cannot be the reason for the 403.
    const Json fields = notes::noteFields("Ann", "", annUid, { "heart" }, 1);
    bo.cloud().store("POST", "users/" + annUid + "/inbox", Json { { "fields", fields } },
        [&](Result<Json> reply) { forged = std::move(reply); });
    ASSERT_TRUE(waitUntil([&] { return forged.has_value(); }));
    ASSERT_FALSE(forged->isOk());
    EXPECT_EQ(StoreError::of(forged->failure())->status, 403);

    // The circle set on one of Ann's computers is the one her other computer keeps.
    Circle circle = ann.social().circle().withLevel(boUid, "rarely");
    // withLevel returned a changed copy, so the nickname can be added before setCircle takes both
    // changes at once.
    circle.names[boUid] = "Bobo";
    ann.social().setCircle(circle);
    // The same address signs in to the same account, so this device stands for Ann's second
    // computer and starts without the circle.
    SocialDevice annElsewhere(m_server, "ann@example.test");
    signIn(annElsewhere);
    // The stamp shows when the circle has come over; only then are its contents compared. The
    // nickname "Bobo" must win over the name passed to shown.
    ASSERT_TRUE(waitUntil([&] { return annElsewhere.social().circle().at == ann.social().circle().at; }, 10'000));
    EXPECT_EQ(annElsewhere.social().circle(), ann.social().circle());
    EXPECT_EQ(annElsewhere.social().levelOf(boUid), "rarely");
    EXPECT_EQ(annElsewhere.social().shown(boUid, "Bo"), "Bobo");
}

// A stranger's flood of hellos: the server keeps two, and the program one request of them.
TEST_F(FriendsOnAServer, AFloodOfHellosFromOneStrangerLeavesOneRequest)
{
    SocialDevice ann(m_server, "ann@example.test");
    SocialDevice cy(m_server, "cy@example.test");
    signIn(ann);
    signIn(cy);
    // The five writes are started without waiting for one another, so replies are counted
    // separately from successes. Waiting for all five replies, refused ones included, makes the
    // count of written notes final.
    int answered = 0;
    int written = 0;
    for (int i = 0; i < 5; ++i) {
        cy.cloud().store("POST", "users/" + ann.uid() + "/inbox",
            Json { { "fields", notes::noteFields("Cy", "", cy.uid(), { "hello" }, 100 + i) } }, [&](Result<Json> reply) {
                ++answered;
                if (reply)
                    ++written;
            });
    }
    ASSERT_TRUE(waitUntil([&] { return answered == 5; }));
    EXPECT_EQ(written, 2) << "a stranger has at most two notes waiting";
    // Asks for a check directly, so that the result does not depend on when the stream brings the
    // news.
    ann.check();
    ASSERT_EQ(ann.social().asking().size(), 1u);
    EXPECT_EQ(ann.social().asking().front().from, cy.uid());
    // Reads Ann's inbox from the server, not from the client's memory. A failed or late read
    // counts as 0, which is not the size waited for, so the outer wait simply tries again.
    const auto inboxSize = [&] {
        std::optional<Result<Json>> inbox;
        ann.cloud().store("GET", "users/" + ann.uid() + "/inbox", std::nullopt, [&](Result<Json> reply) { inbox = std::move(reply); });
        return waitUntil([&] { return inbox.has_value(); }) && *inbox ? cloudfields::documents(**inbox).size() : 0u;
    };
    // Of the two hellos kept by the server one is deleted, and the other stays while its request
    // is unanswered. The size is polled because the delete may still be under way after the check.
    EXPECT_TRUE(waitUntil([&] { return inboxSize() == 1; }, 5'000)) << "the further hello is deleted";
}

// Signing out, or switching account, leaves none of the account's social state behind.
TEST_F(FriendsOnAServer, SigningOutForgetsTheAccountsSocialState)
{
    SocialDevice bo(m_server, "bo@example.test");
    signIn(bo);
    // The state is written straight into the preferences, which avoids needing a second person and
    // a game.
    bo.prefs().put("friends.pending", std::vector<std::string> { "someone" });
    bo.prefs().put("friends.recent", std::string(R"([{"kind":"heart","name":"Ann","pet":"","at":5,"find":""}])"));
    bo.prefs().put("rps.waiting", std::string(R"([{"from":"u9","name":"Ann","pet":"","move":"rock","at":)")
            + std::to_string(SystemClock::instance().nowMs()) + "}]");
    bo.prefs().put("rps.tally", std::string(R"({"u9":[1,0,0]})"));
    // Loads the written preferences into memory. The assertions that follow make sure there is
    // something to forget, or the empty lists after the sign-out would prove nothing.
    bo.social().init();
    ASSERT_FALSE(bo.social().pending().empty());
    ASSERT_FALSE(bo.social().recent().empty());
    ASSERT_FALSE(bo.social().rpsWaiting().empty());

    // Both copies have to go: the lists in memory, and the stored keys, from which another init
    // would bring the lists back.
    bo.cloud().signOut();
    EXPECT_TRUE(bo.social().pending().empty());
    EXPECT_TRUE(bo.social().recent().empty());
    EXPECT_TRUE(bo.social().rpsWaiting().empty());
    EXPECT_TRUE(bo.social().list().empty());
    EXPECT_FALSE(bo.social().isListening());
    for (const char* key : { "friends.pending", "friends.recent", "rps.waiting", "friends.circle" })
        EXPECT_FALSE(bo.prefs().contains(key)) << key;
    EXPECT_TRUE(bo.prefs().contains("rps.tally")) << "the game tallies stay";
}

// The store answers from a script here, to show what the client does with what it cannot trust.
class FriendsAgainstAScript : public FriendsOnAServer {
protected:
    // The server has to be up first, as the base class checks. The fallback then answers "not
    // found" to requests made before a test sets its script, and keeps doing so in a test that
    // sets none.
    void SetUp() override
    {
        FriendsOnAServer::SetUp();
        m_store.setFallback(ScriptedReply::json("{}", 404));
    }

    // Builds one inbox document as text, ready to be joined into a list. The id is the last part
    // of the name, and deletes are recognised by it later.
    static std::string note(const std::string& uid, const std::string& id, const Json& fields)
    {
        return Json { { "name", "projects/pemmo-test/databases/(default)/documents/users/" + uid + "/inbox/" + id },
            { "fields", fields } }
            .dump();
    }

    LoopbackServer m_store;
    LoopbackServer m_backend;
};

TEST_F(FriendsAgainstAScript, AFailedBefriendClearsItsPendingMark)
{
    SocialDevice bo(m_server, "bo@example.test", m_store.baseUrl(), m_backend.baseUrl());
    // The code lookup succeeds and only the write of the friend record fails, so adding breaks off
    // halfway. A failed lookup would end it before there was a friend to write.
    m_store.setScript([](const ReceivedRequest& request) {
        if (request.method == "GET" && request.path.ends_with("/codes/ABCDEF"))
            return ScriptedReply::json(R"({"name":"x/codes/ABCDEF","fields":{"uid":{"stringValue":"u-ann"},"name":{"stringValue":"Ann"}}})");
        if (request.method == "PATCH" && request.path.find("/friends/u-ann") != std::string::npos)
            return ScriptedReply::json(R"({"error":{"message":"down"}})", 500);
        return ScriptedReply::json("{}", 404);
    });
    ASSERT_EQ(bo.signIn(), std::nullopt);
    // The message joins what was attempted with the reason drawn from the status 500.
    EXPECT_EQ(bo.run([&](auto done) { bo.social().add("ABCDEF", done); }),
        "Could not add them. The cloud server had a problem. Try again later.");
    // The mark must be gone from memory and from the preferences alike; a missing key counts as an
    // empty list.
    EXPECT_TRUE(bo.social().pending().empty());
    EXPECT_FALSE(bo.prefs().getTextList("friends.pending").value_or(std::vector<std::string> {}).size() > 0);
}

// A note whose delete fails comes back at the next check; it is acted on once. A note
// with fields that cannot be trusted is deleted unshown.
TEST_F(FriendsAgainstAScript, ActsOnEachNoteOnceAndNeverOnAnUntrustedOne)
{
    SocialDevice bo(m_server, "bo@example.test", m_store.baseUrl(), m_backend.baseUrl());
    ASSERT_EQ(bo.signIn(), std::nullopt);
    const std::string uid = bo.uid();
    const auto text = [](const std::string& value) { return Json { { "stringValue", value } }; };
    // Lists the sender as a friend, so the first two notes come from someone Bo knows.
    const std::string friends = R"({"documents":[{"name":"x/users/)" + uid + R"(/friends/u-ann","fields":{"name":{"stringValue":"Ann"}}}]})";
    // n1 and n2 are proper notes, a heart and the answer to a game. n3 has an unknown kind and n4
    // an empty sender, so both fail decoding.
    const std::string inbox = "{\"documents\":["
        + note(uid, "n1", { { "from", text("u-ann") }, { "kind", text("heart") }, { "name", text("Ann") }, { "at", { { "integerValue", "1" } } } })
        + "," + note(uid, "n2", { { "from", text("u-ann") }, { "kind", text("rps") }, { "move", text("rock") }, { "vs", text("paper") },
                                    { "name", text("Ann") }, { "at", { { "integerValue", "2" } } } })
        + "," + note(uid, "n3", { { "from", text("u-ann") }, { "kind", text("explode") }, { "at", { { "integerValue", "3" } } } })
        + "," + note(uid, "n4", { { "from", text("") }, { "kind", text("heart") }, { "at", { { "integerValue", "4" } } } }) + "]}";
    // Captures by copy, so the script keeps its own texts to answer from.
    m_store.setScript([=](const ReceivedRequest& request) {
        if (request.method == "GET" && request.path.ends_with("/friends"))
            return ScriptedReply::json(friends);
        if (request.method == "GET" && request.path.ends_with("/inbox"))
            return ScriptedReply::json(inbox);
        // Since no delete succeeds, each read of the inbox returns the same four notes.
        if (request.method == "DELETE")
            return ScriptedReply::json(R"({"error":{"message":"busy"}})", 503);
        return ScriptedReply::json("{}", 404);
    });
    int games = 0;
    bo.social().hooks().rpsPlayed = [&](int) { ++games; };
    bo.social().refresh();
    ASSERT_TRUE(waitUntil([&] { return !bo.shown.empty(); }));
    // Two more checks meet the same notes again. The counts below stay at one only if the client
    // remembers which notes it has acted on.
    bo.check();
    bo.check();
    ASSERT_EQ(bo.shown.size(), 1u) << "the heart is shown once";
    EXPECT_EQ(bo.shown.front().kind, "heart");
    EXPECT_EQ(games, 1) << "the answer is counted once";
    // Ann's rock loses to the paper it answers, so the one game counts for Bo: 1 to 0.
    EXPECT_EQ(bo.social().tallyLine("u-ann"), "1\u20130");
    // Collects the ids for which a delete was attempted, whatever the reply. A set, because a note
    // that comes back may be deleted more than once.
    const auto deleted = [&] {
        std::set<std::string> ids;
        for (const auto& request : m_store.requests()) {
            if (request.method == "DELETE")
                ids.insert(request.path.substr(request.path.rfind('/') + 1));
        }
        return ids;
    };
    const std::set<std::string> all { "n1", "n2", "n3", "n4" };
    EXPECT_TRUE(waitUntil([&] { return deleted() == all; })) << "untrusted notes are deleted too";
}

// A check asked for while one runs (after a note was deleted, say) reads the inbox once
// more when the running one ends, and only then says it is done.
TEST_F(FriendsAgainstAScript, ACheckAskedForWhileOneRunsReadsTheInboxAgain)
{
    SocialDevice bo(m_server, "bo@example.test", m_store.baseUrl(), m_backend.baseUrl());
    // Counts from the requests the store received, so reads that end in 404, as they all do here,
    // are counted too.
    const auto inboxReads = [&] {
        const auto requests = m_store.requests();
        return std::count_if(requests.begin(), requests.end(),
            [](const auto& request) { return request.method == "GET" && request.path.ends_with("/inbox"); });
    };
    ASSERT_EQ(bo.signIn(), std::nullopt);
    // The sign-in reads the inbox once its friends and circle are in, which may come late
    // on a busy machine: once that read has begun, a check asked for ends after it, and
    // then no check runs.
    ASSERT_TRUE(waitUntil([&] { return inboxReads() >= 1; }, 10000));
    bool settled = false;
    bo.social().check([&] { settled = true; });
    ASSERT_TRUE(waitUntil([&] { return settled; }, 10000));
    // Taken only once nothing is running, so the difference at the end belongs to the three checks
    // below.
    const auto before = inboxReads();
    std::vector<int> done;
    // The first call starts a read. The other two follow before the event loop can deliver its
    // reply, so they find it running and share one further read: 2 in all, where a read for each
    // call would make 3.
    bo.social().check([&] { done.push_back(1); });
    bo.social().check([&] { done.push_back(2); });
    bo.social().check([&] { done.push_back(3); });
    ASSERT_TRUE(waitUntil([&] { return done.size() == 3; }));
    EXPECT_EQ(done, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(inboxReads() - before, 2) << "the two asked for meanwhile share one more read";
}

}
}
