/*
 * Tests how inbox notes are decoded, cut to length, written and put into words, and how the push
 * stream spaces its requests. The note tests are plain calls, mostly driven by tables whose rows
 * carry the expected result. The push-stream tests run a real PushStream against a loopback
 * server, with its waits shortened through PushTiming. They judge it from outside, by the requests
 * that reach the server and the signals it emits.
 */
#include "pet/cloud/note_words.h"
#include "pet/cloud/push_stream.h"
#include "pet/cloud/social_records.h"
#include "tests/support/event_loop.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace pemmo {
namespace {

using jsonread::Json;

// Wraps fields as the store returns a document. The full path in "name" is what decode hands back
// as the note's document.
Json document(const Json& fields)
{
    return { { "name", "projects/p/databases/(default)/documents/users/me/inbox/n1" }, { "fields", fields } };
}

// A string in the store's typed form. Integers use "integerValue" instead and travel as decimal
// text, as in "3" below.
Json text(const std::string& value)
{
    return { { "stringValue", value } };
}

// Every field of a received note is checked before anything acts on it.
TEST(NoteDecode, TrustsOnlyCheckedFields)
{
    // The baseline that passes every check; each case below replaces or adds one field, so a
    // failure points at that field alone.
    const Json good { { "from", text("u1") }, { "kind", text("gift") }, { "name", text("Ann") }, { "pet", text("googly") },
        { "find", text("pebble") }, { "chain", { { "integerValue", "3" } } }, { "at", { { "integerValue", "1700" } } } };
    const auto note = Note::decode(document(good));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->document, "projects/p/databases/(default)/documents/users/me/inbox/n1");
    EXPECT_EQ(note->from, "u1");
    EXPECT_EQ(note->pet, "googly");
    EXPECT_EQ(note->find, "pebble");
    EXPECT_EQ(note->chain, 3);
    EXPECT_EQ(note->at, 1700);

    // The change is laid over the good fields; check is null where the note is to be refused, as
    // there is then nothing to look at.
    struct Case {
        const char* what;
        Json change;
        bool kept;
        std::function<void(const Note&)> check;
    };
    // Two kinds of outcome: a bad kind or sender refuses the whole note, while a bad value
    // elsewhere is replaced and the note kept. So a chain of 99999999999 becomes maxChain, -4
    // becomes 0, and a blank name becomes "A friend". "No kind" here is a kind of the wrong type,
    // an integer where text belongs.
    const std::vector<Case> cases {
        { "an unknown kind", { { "kind", text("explode") } }, false, nullptr },
        { "no kind", { { "kind", { { "integerValue", "1" } } } }, false, nullptr },
        { "a sender that is no uid", { { "from", text("a/b") } }, false, nullptr },
        { "no sender", { { "from", text("") } }, false, nullptr },
        { "an unknown pet", { { "pet", text("dragon99") } }, true, [](const Note& n) { EXPECT_EQ(n.pet, ""); } },
        { "an unknown find", { { "find", text("moonRock") } }, true, [](const Note& n) { EXPECT_EQ(n.find, ""); } },
        { "a chain out of range", { { "chain", { { "integerValue", "99999999999" } } } }, true,
            [](const Note& n) { EXPECT_EQ(n.chain, notes::maxChain); } },
        { "a negative chain", { { "chain", { { "integerValue", "-4" } } } }, true, [](const Note& n) { EXPECT_EQ(n.chain, 0); } },
        { "a blank name", { { "name", text("   ") } }, true, [](const Note& n) { EXPECT_EQ(n.name, "A friend"); } },
        { "a long name", { { "name", text(std::string(100, 'x')) } }, true,
            [](const Note& n) { EXPECT_EQ(n.name, std::string(40, 'x')); } },
        { "a long move", { { "move", text(std::string(100, 'r')) } }, true,
            [](const Note& n) { EXPECT_LE(n.move.size(), 16u); } },
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one case's change does not leak into the next.
        Json fields = good;
        for (const auto& [key, value] : c.change.items())
            fields[key] = value;
        const auto decoded = Note::decode(document(fields));
        EXPECT_EQ(decoded.has_value(), c.kept) << c.what;
        if (decoded && c.check)
            c.check(*decoded);
    }
    EXPECT_FALSE(Note::decode(Json { { "fields", good } })) << "a note without a name cannot be deleted, so is not taken";
}

TEST(NoteFields, CutsAtUtf16UnitsWithoutSplittingACharacter)
{
    // Four bytes in UTF-8 but two units in UTF-16, so a cut that counted bytes or code points
    // would give other results below.
    const std::string cat = "\xF0\x9F\x90\xB1"; // U+1F431, two UTF-16 units
    struct Case {
        std::string text;
        std::size_t units;
        std::string cut;
    };
    // With 39 letters the cat would fill units 40 and 41, so it is dropped whole and 39 units
    // remain. With 38 it ends exactly at unit 40 and stays, and only the "b" goes. The accented
    // row has three units in five bytes; a limit of 2 keeps the first two characters, which are
    // three bytes.
    const Case cases[] = {
        { std::string(45, 'a'), 40, std::string(40, 'a') },
        { std::string(39, 'a') + cat, 40, std::string(39, 'a') },
        { std::string(38, 'a') + cat + "b", 40, std::string(38, 'a') + cat },
        { "\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t" },
        { "", 40, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(notes::cutUtf16(c.text, c.units), c.cut) << c.text;
}

TEST(NoteFields, GoOutInTheStoresOrder)
{
    // Sets only what a potato carries; move and vs stay empty and must not appear among the keys.
    notes::Outgoing potato;
    potato.kind = "potato";
    potato.chain = 4;
    potato.seen = "a,b";
    const Json fields = notes::noteFields("Ann", "googly", "u1", potato, 99);
    // The keys are compared as a list, not a set, because their order is what is tested. It is not
    // alphabetical, so Json has to keep the order of insertion.
    std::vector<std::string> keys;
    for (const auto& [key, value] : fields.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "name", "pet", "from", "kind", "chain", "seen", "at" }));
    EXPECT_EQ(fields["chain"], Json({ { "integerValue", "4" } }));

    // The empty pet is still written, while chain and seen, left at their defaults here, are
    // omitted.
    notes::Outgoing answer;
    answer.kind = "rps";
    answer.move = "rock";
    answer.vs = "paper";
    keys.clear();
    const Json answerFields = notes::noteFields("Ann", "", "u1", answer, 1);
    for (const auto& [key, value] : answerFields.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "name", "pet", "from", "kind", "move", "vs", "at" }));
}

TEST(NoteWords, LinesGesturesAndMenuTexts)
{
    // A kind that has no line of its own falls back to the handshake.
    EXPECT_EQ(notes::says("heart", ""), "❤\uFE0F");
    EXPECT_EQ(notes::says("gift", "pebble"), "🎁 🪨");
    EXPECT_EQ(notes::says("popped", ""), "🥔💥");
    EXPECT_EQ(notes::says("unknown", ""), "🤝");
    // The second argument picks among the gestures of a kind: for "poke", 0.0 gives flinch and 0.5
    // gives grumpy. Passing it in keeps the choice repeatable.
    EXPECT_EQ(notes::answer("poke", 0.0), EyeGesture::flinch);
    EXPECT_EQ(notes::answer("poke", 0.5), EyeGesture::grumpy);
    EXPECT_EQ(notes::answer("boo", 0.99), EyeGesture::wideSurprise);
    EXPECT_EQ(notes::answer("tickle", 7.0), EyeGesture::bashful) << "x past 1 is clamped";
    EXPECT_EQ(notes::answer("cheer", 0.3), EyeGesture::party);
    EXPECT_EQ(notes::answer("hello", 0.3), EyeGesture::happy);

    // A gift names its find with the right article, or stays general when the find is empty. The
    // popped line leaves out the sender's name.
    const struct {
        Received entry;
        const char* line;
    } lines[] = {
        { { "gift", "Ann", "", "iceCube", 0 }, "Ann gave you an ice cube" },
        { { "gift", "Ann", "", "", 0 }, "Ann sent a gift" },
        { { "poke", "Ann", "", "", 0 }, "Ann poked you" },
        { { "popped", "Ann", "", "", 0 }, "A hot potato you held popped" },
        { { "heart", "Ann", "", "", 0 }, "Ann sent a heart" },
    };
    for (const auto& c : lines)
        EXPECT_EQ(c.entry.line(), c.line);
}

TEST(PushStream, WaitsGrowAfterFailuresAndStartOverAfterAnOpenStream)
{
    // Starts from the default first wait and feeds each result back in. Six failures double it up
    // to 80'000; the next doubling would be 160'000 and is held at 120'000.
    std::vector<std::int64_t> waits { PushTiming {}.firstWaitMs };
    for (int i = 0; i < 6; ++i)
        waits.push_back(nextPushWaitMs(waits.back(), false));
    EXPECT_EQ(waits, (std::vector<std::int64_t> { 5'000, 10'000, 20'000, 40'000, 80'000, 120'000, 120'000 }));
    EXPECT_EQ(nextPushWaitMs(120'000, true), 5'000);
}

// A backend that answers with another status and a body without end: the stream is not
// read, and is asked again after the wait, long before the head's time limit would end it.
TEST(PushStream, AReplyThatIsNoStreamIsNotRead)
{
    // The body is repeated without end, so the reply never finishes by itself and the client has
    // to let go of it.
    test::ScriptedReply refusal;
    refusal.status = 503;
    refusal.endlessBody = true;
    refusal.body = std::string(64 * 1024, 'x');
    refusal.headers = { { "Content-Type", "application/octet-stream" } };
    test::LoopbackServer server;
    server.setFallback(refusal);
    // The head limit of ten minutes is far beyond the 15 s allowed below, so a second request
    // cannot be owed to that limit.
    const PushTiming timing { .firstWaitMs = 200, .longestWaitMs = 3'200, .headLimitMs = 600'000 };
    PushStream stream(server.baseUrl(), [](const PushStream::TokenDone& done) { done(std::string("token")); }, timing);
    bool isOpened = false;
    QObject::connect(&stream, &PushStream::opened, [&isOpened] { isOpened = true; });
    stream.start();
    EXPECT_TRUE(test::waitUntil([&] { return server.requestCount() >= 2; }, 15'000));
    stream.stop();
    EXPECT_FALSE(isOpened);
}

// A backend that streams inbox lines without end, as fast as they are taken: each stream
// is read a piece at a time up to a minute's allowance, then dropped, and asked again
// after waits that grow as after failures. The waits are what it checks, so it takes their
// sum, shortened to 1.4 s.
TEST(PushStream, AStreamThatBringsMoreThanAPetCouldUseIsDroppedAndAskedAgainLater)
{
    using Clock = std::chrono::steady_clock;
    // Guards arrivals, which the server's script fills while the test polls it.
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    test::ScriptedReply flood;
    // One round of the body is 1'000 lines of 13 bytes, 13'000 bytes in all, and it is repeated
    // for as long as the client reads.
    flood.endlessBody = true;
    for (int i = 0; i < 1'000; ++i)
        flood.body += "event: inbox\n";
    // Not a type the server compresses.
    flood.headers = { { "Content-Type", "application/octet-stream" } };
    test::LoopbackServer server;
    server.setScript([&](const test::ReceivedRequest&) {
        const std::lock_guard lock(mutex);
        arrivals.push_back(Clock::now());
        return flood;
    });
    // Returns a copy made under the lock, so the caller can look at it while more requests arrive.
    const auto arrived = [&] {
        const std::lock_guard lock(mutex);
        return arrivals;
    };

    const PushTiming timing { .firstWaitMs = 200, .longestWaitMs = 3'200 };
    PushStream stream(server.baseUrl(), [](const PushStream::TokenDone& done) { done(std::string("token")); }, timing);
    int news = 0;
    QObject::connect(&stream, &PushStream::inboxNews, [&news] { ++news; });
    stream.start();
    // Four requests have three waits between them, 200 + 400 + 800 ms.
    ASSERT_TRUE(test::waitUntil([&] { return arrived().size() >= 4; }, 15'000));
    stream.stop();

    // The last gap is the one to measure: it is about 800 ms if the waits kept growing, but about
    // 200 ms if opening the stream had reset them. The bound of 700 leaves room for a timer that
    // fires at 760.
    const std::vector<Clock::time_point> at = arrived();
    // 200, 400 and 800 ms: a stream dropped for its flood does not start the waits over
    // (a coarse timer may fire a twentieth early).
    EXPECT_GE(at[3] - at[2], std::chrono::milliseconds(700));
    // Four streams with at most eight signals each make 32. One signal for each line would exceed
    // that within a single round of the body.
    EXPECT_LE(news, 4 * 8) << "each read asks about the inbox once, and a stream is read a few times";
}

}
}
