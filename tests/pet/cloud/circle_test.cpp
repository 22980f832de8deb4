/*
 * Checks how a Circle is written to text, read back and changed, and when a NoteGate lets a note
 * through. Decoding yields a usable Circle for every text tried, with defaults in place of what it
 * cannot use. Times are plain numbers given by the tests, so hours pass without waiting.
 */
#include "pet/cloud/circle.h"
#include "pet/cloud/note_gate.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(Circle, EncodesInItsKeyOrderAndReadsBackTheSame)
{
    // Each key of the expected text is given a value, so one that either direction loses fails a
    // check.
    Circle circle;
    circle.level = "rarely";
    circle.levelAt = 5;
    circle.levels = { { "u2", "off" } };
    circle.groups = { { "g1", "Pals", { "u1", "u2" } } };
    circle.dial = { "u1" };
    circle.dialOff = { "u3" };
    circle.names = { { "u1", " Bun " } };
    circle.at = 9;
    EXPECT_EQ(circle.encode(),
        R"({"level":"rarely","levelAt":5,"levels":{"u2":"off"},"groups":[{"id":"g1","name":"Pals","members":["u1","u2"]}],)"
        R"("dial":["u1"],"dialOff":["u3"],"names":{"u1":" Bun "},"at":9})");
    EXPECT_EQ(Circle::decode(circle.encode()), circle);
}

TEST(Circle, ReadsDamagedOrOddTextsAsTheirDefaults)
{
    struct Case {
        std::optional<std::string> text;
        std::function<void(const Circle&)> check;
    };
    // The first level row shows that even "sometimes", a level the gate knows, reads as "anytime"
    // when levelAt is 0. Seven dial entries are cut to five, and a name of spaces alone is dropped
    // while " Bo " keeps its spaces.
    const Case cases[] = {
        { std::nullopt, [](const Circle& c) { EXPECT_EQ(c, Circle()); } },
        { "", [](const Circle& c) { EXPECT_EQ(c, Circle()); } },
        { "[1,2]", [](const Circle& c) { EXPECT_EQ(c, Circle()); } },
        { "{not json", [](const Circle& c) { EXPECT_EQ(c, Circle()); } },
        { R"({"level":"sometimes","levelAt":0})", [](const Circle& c) { EXPECT_EQ(c.level, "anytime"); } },
        { R"({"level":"loud","levelAt":3})", [](const Circle& c) { EXPECT_EQ(c.level, "anytime"); } },
        { R"({"levels":{"a":"rarely","b":"loud","c":4}})",
            [](const Circle& c) { EXPECT_EQ(c.levels, (std::map<std::string, std::string> { { "a", "rarely" } })); } },
        { R"({"dial":["1","2","3","4","5","6","7"]})", [](const Circle& c) { EXPECT_EQ(c.dial.size(), 5u); } },
        { R"({"names":{"a":"   ","b":" Bo "}})",
            [](const Circle& c) { EXPECT_EQ(c.names, (std::map<std::string, std::string> { { "b", " Bo " } })); } },
        { R"({"groups":[{"members":["x"]}]})", [](const Circle& c) {
             // A fatal failure leaves only this lambda, before groups[0] is touched.
             ASSERT_EQ(c.groups.size(), 1u);
             EXPECT_EQ(c.groups[0].id, "null");
             EXPECT_EQ(c.groups[0].members, std::vector<std::string> { "x" });
         } },
    };
    for (const Case& c : cases)
        c.check(Circle::decode(c.text));
}

TEST(Circle, StampsLevelsAndChoices)
{
    Circle circle;
    circle.at = 1000;
    // 500 lies before the stamp of 1000, so the result is one past it; 2000 is later and is taken
    // as it is.
    EXPECT_EQ(circle.stamped(500).at, 1001) << "a stamp never goes back";
    EXPECT_EQ(circle.stamped(2000).at, 2000);
    const Circle withOff = circle.withLevel("u1", "off");
    EXPECT_EQ(withOff.levels.at("u1"), "off");
    EXPECT_TRUE(withOff.withLevel("u1", std::nullopt).levels.empty());
    const Circle chosen = circle.chooseLevel("rarely", 77);
    EXPECT_EQ(chosen.level, "rarely");
    EXPECT_EQ(chosen.levelAt, 77);
}

constexpr std::int64_t minute = 60'000;

TEST(NoteGate, LetsSixAnHourThroughAndEachFriendTheirShare)
{
    NoteGate gate;
    // Each note goes to another friend, so only the shared limit can refuse. By minute 61 the note
    // of minute 0 is over an hour old and leaves room.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(gate.allow("friend" + std::to_string(i), "heart", "anytime", i * minute));
    EXPECT_FALSE(gate.allow("friend6", "heart", "anytime", 6 * minute)) << "the seventh in an hour";
    EXPECT_TRUE(gate.allow("friend6", "heart", "anytime", 61 * minute));

    NoteGate rarely;
    EXPECT_TRUE(rarely.allow("ann", "wave", "rarely", 0));
    EXPECT_FALSE(rarely.allow("ann", "wave", "rarely", 30 * minute));
    EXPECT_TRUE(rarely.allow("bo", "wave", "rarely", 30 * minute));
}

TEST(NoteGate, SpacesTeasesByLevelAndRefusesEverythingAtOff)
{
    struct Case {
        const char* level;
        std::int64_t afterMinutes;
        bool allowed;
    };
    const Case cases[] = {
        { "rarely", 180, false },
        { "rarely", 241, true },
        { "sometimes", 59, false },
        { "sometimes", 61, true },
        { "anytime", 9, false },
        { "anytime", 11, true },
        { "off", 500, false },
    };
    for (const Case& c : cases) {
        // A new gate for each row keeps earlier pokes out of the count; the poke at 0 starts the
        // wait being measured.
        NoteGate gate;
        const bool first = gate.allow("ann", "poke", c.level, 0);
        EXPECT_EQ(first, std::string(c.level) != "off") << c.level;
        EXPECT_EQ(gate.allow("ann", "poke", c.level, c.afterMinutes * minute), c.allowed) << c.level << " " << c.afterMinutes;
    }
}

}
}
