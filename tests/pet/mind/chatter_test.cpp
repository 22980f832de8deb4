/*
 * Checks what the pet says in emoji and when: how long a line stays up, which topic, landing or
 * impact line a moment leads to, and whether a reaction is spoken at all. The random draws are
 * passed in as plain numbers, so a choice can be tested right at the edge between two outcomes.
 * Lines are strings of glyphs separated by spaces, and several tests split them again with
 * glyphsOf() to count them.
 */
#include "pet/mind/chatter.h"

#include <gtest/gtest.h>

#include <array>

namespace pemmo {
namespace {

// One visible glyph made of two code points and a zero-width joiner. Written as escapes so that
// the invisible joiner can be seen here; without it the face would fall apart into two emoji.
const std::string dizzyFace = "\U0001F635\u200D\U0001F4AB";

TEST(Chatter, LineTimingAndFade)
{
    // Each glyph after the first adds 0.32 s: 3.25 + 3 × 0.32 = 4.21 for four. The three-glyph
    // saying below therefore ends at 3.89. The fade-in takes 0.15 s and the fade-out 0.45 s.
    EXPECT_DOUBLE_EQ(chatter::lineLife(1), 3.25);
    EXPECT_DOUBLE_EQ(chatter::lineLife(4), 4.21);
    EXPECT_DOUBLE_EQ(chatter::bubbleAlpha(1, 0.075), 0.5);
    EXPECT_NEAR(chatter::bubbleAlpha(4, 4.21 - 0.2), 0.2 / 0.45, 1e-12);
    EXPECT_DOUBLE_EQ(chatter::bubbleAlpha(2, 1.0), 1.0);
    EXPECT_EQ(chatter::bubbleAlpha(1, -0.01), 0.0);
    EXPECT_EQ(chatter::bubbleAlpha(1, 3.25), 0.0);

    Saying saying("🌙 ✨ 😌");
    EXPECT_EQ(saying.glyphs, (std::vector<std::string> { "🌙", "✨", "😌" }));
    saying.age = 3.88;
    EXPECT_FALSE(saying.done());
    saying.age = 3.89;
    EXPECT_TRUE(saying.done());
    // An empty phrase splits into one empty glyph, not into an empty list.
    EXPECT_EQ(chatter::glyphsOf(""), std::vector<std::string> { "" });
}

TEST(Chatter, PhrasesKeepTheirExactBytes)
{
    // The count is written out, so a topic added after the first 23 is not covered until it is
    // raised. Draws outside 0 to 1 must stay on the first or last line instead of indexing past
    // the list.
    for (int t = 0; t < 23; ++t) {
        const auto topic = static_cast<Topic>(t);
        const auto lines = chatter::linesOf(topic);
        ASSERT_FALSE(lines.empty()) << enumName(topic);
        EXPECT_EQ(chatter::phraseFor(topic, 0), lines.front());
        EXPECT_EQ(chatter::phraseFor(topic, 1), lines.back());
        EXPECT_EQ(chatter::phraseFor(topic, 7), lines.back());
        EXPECT_EQ(chatter::phraseFor(topic, -1), lines.front());
        for (const std::string_view line : lines) {
            const auto glyphs = chatter::glyphsOf(line);
            EXPECT_GE(glyphs.size(), 1u);
            EXPECT_LE(glyphs.size(), 4u) << line;
            for (const std::string& glyph : glyphs)
                EXPECT_FALSE(glyph.empty()) << line;
        }
    }
    EXPECT_EQ(chatter::phraseFor(Topic::dizzy, 0), dizzyFace);
    EXPECT_EQ(chatter::phraseFor(Topic::scroll, 0), "📱 " + dizzyFace);
    EXPECT_EQ(chatter::phraseFor(Topic::morning, 0), "\u2600\uFE0F 👋 😊");
    EXPECT_EQ(chatter::phraseFor(Topic::love, 0.7), "🤗 \u2764\uFE0F");
    EXPECT_EQ(chatter::phraseFor(Topic::thinking, 0.99), "🐱 ❓ 🐶");
    // With ten lines, the halved draw below gives 0.4995 × 10 = 4.995, so index 4, the last of the
    // first five.
    EXPECT_EQ(chatter::linesOf(Topic::leash).size(), 10u);
    // The desk passes r x 0.5, so it only reaches the five moping lines.
    EXPECT_EQ(chatter::phraseFor(Topic::leash, 0.999 * 0.5), "😤 🔗 💪");
}

TEST(Chatter, MusingFollowsTheMoment)
{
    struct Case {
        MusingFlags flags;
        double r;
        Topic topic;
    };
    // With no flags, thinking fills the first quarter, then play takes one eighth up to 0.375 and
    // tired holds the last eighth from 0.875. A draw of exactly 1 must still name a topic. Flags
    // shift these bands, so the same draw can mean something else.
    const Case cases[] = {
        { {}, 0.0, Topic::thinking },
        { {}, 0.249, Topic::thinking },
        { {}, 0.25, Topic::play },
        { {}, 0.374, Topic::play },
        { {}, 0.375, Topic::bored },
        { {}, 0.875, Topic::tired },
        { {}, 1.0, Topic::tired },
        { { .dreaming = true, .music = true }, 0.1, Topic::dream },
        { { .lowBattery = true, .music = true }, 0.45, Topic::tired },
        { { .lowBattery = true, .music = true }, 0.55, Topic::music },
        { { .cold = true, .snowy = true }, 0.42, Topic::snow },
        { { .hot = true }, 0.3, Topic::sun },
        { { .mealtime = true }, 0.3, Topic::hungry },
        { { .rainy = true }, 0.44, Topic::rain },
        { { .sunny = true }, 0.19, Topic::sun },
        { { .night = true }, 0.34, Topic::night },
        { { .morning = true }, 0.19, Topic::morning },
        { { .loving = true }, 0.86, Topic::love },
        { { .loving = true }, 0.85, Topic::proud },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatter::musing(c.flags, c.r), c.topic) << c.r << " " << enumName(c.topic);
}

TEST(Chatter, LandingKindByWeights)
{
    // Calm weights: thrill 0.4, dizzy 0.25, cross 0.1, the rest 0.
    const LandingInputs calm {};
    struct Case {
        LandingInputs inputs;
        double r;
        Landing landing;
    };
    // The draw is scaled by the sum of the weights, then the weights are taken off in turn. Calm
    // sums to 0.75: 0.6 becomes 0.45, less thrill's 0.4 leaves 0.05, which falls within dizzy's
    // 0.25. 0.99 becomes 0.7425, and 0.0925 is left for cross.
    const Case cases[] = {
        { calm, 0.0, Landing::thrill },
        { calm, 0.6, Landing::dizzy },
        { calm, 0.99, Landing::cross },
        { calm, 1.5, Landing::dizzy }, // nothing falls below 0: dizzy
        { { .recentThrows = 6, .hurt = 1, .zest = 0 }, 0.99, Landing::plead },
        { { .strength = 1, .zest = 0 }, 0.99, Landing::scared },
        { { .hardest = 1, .hurt = 1, .zest = 0 }, 0.6, Landing::sore },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatter::landingKind(c.inputs, c.r), c.landing) << c.r;
}

TEST(Chatter, LandingLines)
{
    Flight flight { .strength = 1 };
    const BodyParts body { .arms = true, .legs = true, .bottom = true };
    const std::set<std::string, std::less<>> none;
    using Draws = std::array<double, 6>;
    // The first three draws pick a glyph from each pool, the fourth and fifth decide whether the
    // second and third glyphs are said, and a low sixth turns the line round.
    EXPECT_EQ(chatter::landingLine(none, body, flight, Landing::thrill, Draws { 0, 0, 0, 0, 0, 0.5 }), "🎢 😆 ✨");
    EXPECT_EQ(chatter::landingLine(none, body, flight, Landing::thrill, Draws { 0, 0, 0, 0, 0, 0.1 }), "✨ 😆 🎢");
    EXPECT_EQ(chatter::landingLine(none, body, flight, Landing::thrill, Draws { 0, 0, 0, 0.9, 0.9, 0.5 }), "🎢");
    // Glyphs said lately give way to the others of their pool.
    const std::set<std::string, std::less<>> recent { "🎢", "🚀", "😆" };
    EXPECT_EQ(chatter::landingLine(recent, body, flight, Landing::thrill, Draws { 0, 0, 0, 0, 0.9, 0.5 }), "🤸 🥳");
    // The where glyphs follow the hardest wall and the body.
    flight.bounce(Wall::left, 0.5);
    // Both knocks are equally hard, and the later one counts as the hardest wall.
    flight.bounce(Wall::bottom, 0.5);
    EXPECT_EQ(flight.hardestWall, Wall::bottom);
    EXPECT_EQ(flight.bounces, 2);
    flight.strength = 0; // with two bounces: a second glyph only for draws below 0.6
    EXPECT_EQ(chatter::landingLine(none, body, flight, Landing::sore, Draws { 0.5, 0, 0.9, 0.9, 0.9, 0.5 }), "🍑");
    EXPECT_EQ(chatter::landingLine(none, {}, flight, Landing::sore, Draws { 0.5, 0, 0.9, 0.9, 0.9, 0.5 }), "🫠");
    EXPECT_EQ(chatter::landingLine(none, body, flight, Landing::dizzy, Draws { 0, 0, 0, 0.9, 0.9, 0.5 }),
        dizzyFace);
    // A scared line has one or two glyphs: its third pool is all empty.
    for (double d = 0; d < 1; d += 0.05) {
        // d / 2 stays below 0.6 and the fifth draw of 0 asks for a third glyph each time, so
        // anything in the third pool would show up as a line of three.
        const auto line = chatter::landingLine(none, body, flight, Landing::scared, Draws { d, d, d, d / 2, 0, d });
        const auto glyphs = chatter::glyphsOf(line);
        EXPECT_TRUE(glyphs.size() == 1 || glyphs.size() == 2) << line;
    }
}

TEST(Chatter, ImpactLines)
{
    const BodyParts armsOnly { .arms = true };
    struct Case {
        BodyParts parts;
        int hits;
        Wall wall;
        double strength;
        double r;
        std::string line;
    };
    const Case cases[] = {
        { {}, 2, Wall::bottom, 0.1, 0, "🫠 💨 😠" },
        { {}, 2, Wall::bottom, 0.99, 0, "🫠 🚑 😠" },
        { armsOnly, 3, Wall::left, 0.7, 0, "💪 🛑 😤" },
        { {}, 4, Wall::right, 0.7, 0, "🫨 😭 🙏" },
        { {}, 9, Wall::top, 0.7, 0.99, "🌟 😭 🙏" },
        { {}, 1, Wall::top, 0.9, 0.4, "💫 💥 " + dizzyFace },
        { {}, 1, Wall::top, 0.5, 0, "🤕 💨 😬" },
        { { .legs = true }, 1, Wall::bottom, 0.7, 0.99, "🦵 💥 😫" },
        { { .bottom = true }, 1, Wall::bottom, 0.95, 0, "🍑 🚑 😵" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(chatter::impactLine(c.parts, c.hits, c.wall, c.strength, c.r), c.line) << c.line;
}

TEST(Chatter, ReactionGateAndWalls)
{
    struct Gate {
        std::int64_t sinceMs;
        double strength;
        double r;
        bool speaks;
    };
    // A hard knock of 0.85 or more speaks after 4 s whatever the draw. Softer ones wait longer and
    // then speak by chance: at strength 0 the limit is 0.15, and it grows with strength, as 0.34
    // passes at 0.5.
    const Gate gates[] = {
        { 3999, 1.0, 0, false },
        { 4000, 0.85, 0.99, true },
        { 4000, 0.84, 0, false },
        { 14'999, 0.5, 0, false },
        { 16'000, 0, 0.149, true },
        { 16'000, 0, 0.15, false },
        { 16'000, 0.5, 0.34, true },
    };
    for (const Gate& g : gates)
        EXPECT_EQ(chatter::reactionSpeaks(g.sinceMs, g.strength, g.r), g.speaks) << g.sinceMs << " " << g.strength;

    // The vector points away from the wall, with y growing downwards, so (0, 1) means the top. The
    // larger part decides, and a tie such as (1, 1) goes to the top or bottom.
    EXPECT_EQ(chatter::wallOf(0, 1), Wall::top);
    EXPECT_EQ(chatter::wallOf(0, -1), Wall::bottom);
    EXPECT_EQ(chatter::wallOf(1, 0.5), Wall::left);
    EXPECT_EQ(chatter::wallOf(-1, 0.5), Wall::right);
    EXPECT_EQ(chatter::wallOf(1, 1), Wall::top);
    EXPECT_EQ(chatter::wallOf(1, -1), Wall::bottom);
}

TEST(Chatter, LinesAroundAGlyph)
{
    // A numbered or suffixed style takes the glyph of its base name; names without one fall back
    // to 👯.
    EXPECT_EQ(chatter::styleEmoji("dino"), "🦖");
    EXPECT_EQ(chatter::styleEmoji("dino12"), "🦖");
    EXPECT_EQ(chatter::styleEmoji("cat_eye"), "🐱");
    EXPECT_EQ(chatter::styleEmoji("puff3"), "\u2601\uFE0F");
    EXPECT_EQ(chatter::styleEmoji("custom:legacy"), "👯");
    EXPECT_EQ(chatter::styleEmoji(""), "👯");
    EXPECT_EQ(chatter::friendLine("chick2", 0), "👋 🐤 🥳");
    EXPECT_EQ(chatter::friendLine("nobody", 1), "🎉 👯 😆");
    EXPECT_EQ(chatter::foundLine("🐚", 0), "🐚 👉 😊");
    EXPECT_EQ(chatter::foundLine("🐚", 0.5), "🤲 🐚 😄");
    EXPECT_EQ(chatter::newsLine("🐚", true, 0.5), "🐚 ❗❗ 🥳");
    EXPECT_EQ(chatter::newsLine("🐚", false, 0.99), "😮 🐚 😄");
}

}
}
