/*
 * Covers the sound book from JSON text to a chosen recipe, on small inline data. Parsing takes a
 * sample index and a recipe file and either accepts both or refuses both. Picking then looks for
 * the first voice that claims the style, falls back to the default events, drops recipes that
 * cannot play and weighs the rest against a number handed in, so no randomness is involved.
 */
#include "pet/sound/sound_book.h"

#include <gtest/gtest.h>

#include <string>

namespace pemmo {
namespace {

// Counts that are fractional, zero and negative are here on purpose: 1.9 becomes 1, and -3 reads
// as no takes.
constexpr const char* index = R"({"pop": 2, "pat": 1, "kit_purr": 1.9, "none": 0, "gone": -3})";
// A plus sign joins parts that play as one recipe. The data bends the expected forms in places,
// with numbers where text belongs, and both voices claim cat_eye so that their order matters.
constexpr const char* recipes = R"({
  "events": {
    "tap": [["s:pop", 1], ["s:pat+v:boop", 3]],
    "wake": [["s:none", 1], ["v:chirp", 2]],
    "silent": [["s:none", 1], ["b:gone", 1]],
    "odd": [[12, 1]]
  },
  "gestures": {"yawn": "nap", "wave": 5},
  "quietGestures": ["snore", 7],
  "voices": {
    "kit": {"styles": ["cat_eye", "slink"], "events": {"tap": [["s:kit_purr", 1]]}},
    "late": {"styles": ["cat_eye", "boo"], "events": {"wake": [["v:hum", 1]]}}
  }
})";

// A failed parse is reported and gives an empty book, since a failed result has no value to take.
SoundBook parsed()
{
    auto book = SoundBook::parse(index, recipes);
    EXPECT_TRUE(book.isOk()) << (book.isOk() ? "" : book.failure().message);
    return book.isOk() ? book.value() : SoundBook {};
}

TEST(SoundBook, ParsesEveryPart)
{
    const SoundBook book = parsed();
    EXPECT_EQ(book.takesOf("pop"), 2);
    EXPECT_EQ(book.takesOf("kit_purr"), 1); // truncated
    EXPECT_EQ(book.takesOf("gone"), 0);
    EXPECT_EQ(book.takesOf("absent"), 0);
    const std::vector<SoundRecipe> tap { { { "s:pop" }, 1 }, { { "s:pat", "v:boop" }, 3 } };
    EXPECT_EQ(book.events.at("tap"), tap);
    // A number in place of text is taken as its text and does not make the file invalid.
    EXPECT_EQ(book.events.at("odd").front().parts, std::vector<std::string> { "12" });
    EXPECT_EQ(book.gestures.at("yawn"), "nap");
    EXPECT_EQ(book.gestures.at("wave"), "5");
    EXPECT_TRUE(book.quietGestures.contains("snore"));
    EXPECT_TRUE(book.quietGestures.contains("7"));
    ASSERT_EQ(book.voices.size(), 2u);
    EXPECT_EQ(book.voices[0].name, "kit");
    EXPECT_TRUE(book.voices[0].styles.contains("slink"));
}

TEST(SoundBook, RefusesBrokenFilesAsAWhole)
{
    struct Case {
        const char* what;
        const char* index;
        const char* recipes;
    };
    // The least that parses. Each case below departs from it in one respect, so a refusal has just
    // one possible cause.
    const char* minimal = R"({"events": {}, "gestures": {}, "quietGestures": []})";
    const Case cases[] = {
        { "bad index JSON", "{", minimal },
        { "index not an object", "[1]", minimal },
        { "takes not a number", R"({"pop": "2"})", minimal },
        { "bad recipes JSON", "{}", "{\"events\":" },
        { "no events", "{}", R"({"gestures": {}, "quietGestures": []})" },
        { "no gestures", "{}", R"({"events": {}, "quietGestures": []})" },
        { "no quiet gestures", "{}", R"({"events": {}, "gestures": {}})" },
        { "events not an object", "{}", R"({"events": [], "gestures": {}, "quietGestures": []})" },
        { "recipe not a pair", "{}", R"({"events": {"tap": [["s:pop"]]}, "gestures": {}, "quietGestures": []})" },
        { "weight not a number", "{}",
            R"({"events": {"tap": [["s:pop", "1"]]}, "gestures": {}, "quietGestures": []})" },
        { "voice without styles", "{}",
            R"({"events": {}, "gestures": {}, "quietGestures": [], "voices": {"kit": {"events": {}}}})" },
        { "voice without events", "{}",
            R"({"events": {}, "gestures": {}, "quietGestures": [], "voices": {"kit": {"styles": []}}})" },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(SoundBook::parse(c.index, c.recipes).isOk()) << c.what;
    EXPECT_TRUE(SoundBook::parse("{}", minimal).isOk()) << "voices are optional";
}

// For "wake", an r of 0 would land on the first recipe if it still counted; getting the second
// shows that unplayable recipes go before the weighing.
TEST(SoundBook, PicksByWeightAmongPlayableRecipes)
{
    const SoundBook book = parsed();
    const std::vector<std::string> pop { "s:pop" };
    const std::vector<std::string> patBoop { "s:pat", "v:boop" };
    // The weights add up to 4, so r = 0.25 lands on 1, still within the first recipe, while 0.26
    // lands on 1.04 and takes the second.
    struct Case {
        double r;
        std::vector<std::string> parts;
    };
    // Weights 1 and 3: the first quarter picks the first recipe.
    for (const Case& c : { Case { 0, pop }, Case { 0.25, pop }, Case { 0.26, patBoop }, Case { 0.999, patBoop } })
        EXPECT_EQ(book.pick("tap", "chick", c.r), c.parts) << c.r;
    // A sample without takes cannot play, so its recipe drops out.
    EXPECT_EQ(book.pick("wake", "chick", 0), std::vector<std::string> { "v:chirp" });
    // With all its recipes dropped, a known event answers just as an unknown one does.
    EXPECT_EQ(book.pick("silent", "chick", 0.5), std::nullopt);
    EXPECT_EQ(book.pick("nothing", "chick", 0.5), std::nullopt);
}

TEST(SoundBook, VoicesOverrideTheirStylesAndFallBack)
{
    const SoundBook book = parsed();
    // At 0.9 the default recipes would give the pat and boop, so this result can only come from
    // the voice.
    EXPECT_EQ(book.pick("tap", "slink", 0.9), std::vector<std::string> { "s:kit_purr" });
    // The first voice claiming the style decides; it lacks "wake", so the default plays.
    EXPECT_EQ(book.pick("wake", "cat_eye", 0.9), std::vector<std::string> { "v:chirp" });
    // Only the second voice claims this style, so here its "wake" is used.
    EXPECT_EQ(book.pick("wake", "boo", 0.9), std::vector<std::string> { "v:hum" });
    EXPECT_TRUE(book.isOwn("kit_purr"));
    // Ownership goes by name alone, a voice's name followed by an underscore; the sample need not
    // be in the index. Hence "kit" and "kitten_purr" do not qualify, though both begin with a
    // voice's name.
    EXPECT_TRUE(book.isOwn("late_x"));
    EXPECT_FALSE(book.isOwn("kit"));
    EXPECT_FALSE(book.isOwn("kitten_purr"));
    EXPECT_FALSE(book.isOwn("pop"));
}

}
}
