/*
 * Pins down how the settings record turns into stored values and back, and what happens to stored
 * values that cannot be used. The first tests work on plain value maps: toPrefs writes, fromPrefs
 * reads with a fallback for each field, chosenIn works out which settings the user picked, and
 * normalise returns the record along with the entries that need rewriting. The store tests then
 * run load and save over a real preferences file and count its commits. One fixed time serves them
 * all, so recorded choice times can be compared exactly.
 */
#include "pet/settings/eye_config.h"

#include "pet/host_link/config_store.h"
#include "pet/host_link/widget_bridge.h"
#include "pet/style/eye_style_specs.h"
#include "tests/support/event_loop.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_engine_prefs.h"
#include "tests/support/wal_commits.h"
#include "toolkit/clock.h"
#include "toolkit/engine_prefs.h"
#include "toolkit/prefs_store.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pemmo {
namespace {

// Doubles as the time handed to the code and the time expected in a fresh choice mark; a mark of 0
// means a choice of unknown age.
constexpr std::int64_t now = 1'700'000'000'000;

// Stands still, so a time stamped during load equals the constant above however long the test
// takes.
class FixedClock final : public Clock {
public:
    std::int64_t nowMs() const override { return now; }
    std::int64_t monotonicMs() const override { return 0; }
};

// A record straight from its field initialisers. Its colours are googly's although its style is
// marmalade4, which is why first-start tests compare with withStyle(defaults.style) and not with
// this.
const EyeConfig defaults {};

TEST(EyeConfigTest, DefaultsAreTheGooglyPaletteOnItsBackground)
{
    const EyePalette& googly = styleSpec(EyeStyle::googly).palette;
    EXPECT_EQ(defaults.sclera(), googly.sclera);
    EXPECT_EQ(defaults.iris(), googly.iris);
    EXPECT_EQ(defaults.pupil(), googly.pupil);
    EXPECT_EQ(defaults.background(), googly.background);
    EXPECT_EQ(defaults.faceColor, googly.background);
    EXPECT_EQ(defaults.lidColor, googly.lid);
    EXPECT_EQ(defaults.highlightColor, googly.highlight);
    EXPECT_EQ(defaults.rimColor, googly.rim);
    EXPECT_EQ(defaults.style, EyeStyle::marmalade4);
    EXPECT_EQ(defaults.personality, EyePersonality::chill);
    EXPECT_EQ(defaults.audioReading, AudioReading::automatic);
    EXPECT_TRUE(defaults.chosen.empty());
    // The iris 45% toward black: 0x1E, 0x88, 0xE5 scaled by 0.55, rounded down.
    EXPECT_EQ(defaults.irisDark(), 0xFF104A7Du);
}

TEST(EyeConfigTest, StoredFormHasSixtyEightEntriesInOrder)
{
    const ValueMap prefs = defaults.toPrefs();
    ASSERT_EQ(prefs.size(), 68u);
    // Positions matter here: the two bookkeeping entries close the list, after the settings
    // themselves.
    EXPECT_EQ(prefs.begin()->first, "scleraColor");
    EXPECT_EQ((prefs.end() - 3)->first, "outfit");
    EXPECT_EQ((prefs.end() - 2)->first, "chosen");
    EXPECT_EQ((prefs.end() - 1)->first, "defaultsSeen");

    struct Case {
        std::string_view key;
        Value stored;
    };
    // Samples each stored form: colours as 64-bit integers, so opaque white is 4294967295 and not
    // -1, switches as booleans, and named options as text ids.
    const Case cases[] = {
        { "scleraColor", std::int64_t { 0xFFFFFFFF } },
        { "rimColor", std::int64_t { 0x26000000 } },
        { "irisScale", 0.5 },
        { "backgroundMode", std::int64_t { 0 } },
        { "eyeScale", 1.0 },
        { "wallpaperCharacter", true },
        { "reactToWeather", false },
        { "soundTimes", "" },
        { "audioReading", "auto" },
        { "style", "marmalade4" },
        { "personality", "chill" },
        { "leashAnchor", "right" },
        { "widgetAway", "note" },
        { "focusUntilMs", std::int64_t { 0 } },
        { "chosen", "{}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefs[c.key], c.stored) << c.key;

    // The defaults the values were saved under, for the 23 choice keys in their order.
    const auto seen = nlohmann::ordered_json::parse(*prefs["defaultsSeen"].asText());
    ASSERT_EQ(seen.size(), 23u);
    // Walks both lists in step. This works because ordered_json keeps the order of the text, where
    // the plain json type would sort the keys.
    std::size_t i = 0;
    for (const auto& [key, value] : seen.items())
        EXPECT_EQ(key, EyeConfig::choiceKeys()[i++]);
    EXPECT_EQ(seen["sounds"], true);
    EXPECT_EQ(seen["audioReading"], "auto");
    // A whole-valued double such as 1.0 must keep its decimal form in the JSON, or it would come
    // back as an integer.
    EXPECT_TRUE(seen["eyeScale"].is_number_float());
    EXPECT_TRUE(seen["topBar"].is_number_integer());
}

TEST(EyeConfigTest, ChosenIn)
{
    struct Case {
        std::string name;
        ValueMap prefs;
        std::map<std::string, std::int64_t> chosen;
    };
    // Names only two keys on purpose, so that a case can store a setting the seen defaults say
    // nothing about.
    const std::string seenSoundsTrue = R"({"sounds":true,"eyeScale":1.0})";
    // Three sources are tried in turn: a recorded time, then the seen defaults, then today's
    // defaults. In the second case topBar's 2.9 becomes 2, tiltEnabled goes because its time is
    // text, and eyeSpacing goes because it is no choice key. Storing sounds as false gives 42 with
    // a recorded time, the current time against seen defaults of true, and 0 when no defaults were
    // seen.
    const Case cases[] = {
        { "nothing stored", {}, {} },
        { "recorded choices kept, other keys dropped",
            { { "chosen", R"({"sounds":5,"eyeSpacing":7,"tiltEnabled":"x","topBar":2.9})" } },
            { { "sounds", 5 }, { "topBar", 2 } } },
        { "unreadable record", { { "chosen", "not json" } }, {} },
        { "record that is not text", { { "chosen", 12 } }, {} },
        // Before the bookkeeping: differing from today's default counts, from the start of time.
        { "no defaults seen, differs", { { "sounds", false }, { "eyeSpacing", 3.0 } }, { { "sounds", 0 } } },
        { "no defaults seen, same by value", { { "eyeScale", 1 }, { "topBar", 0.0 } }, {} },
        { "no defaults seen, wrong type", { { "personality", 3 } }, { { "personality", 0 } } },
        // With the defaults the user was shown: differing from those is a choice made now.
        { "differs from seen", { { "sounds", false }, { "defaultsSeen", seenSoundsTrue } }, { { "sounds", now } } },
        { "equals seen", { { "sounds", true }, { "defaultsSeen", seenSoundsTrue } }, {} },
        { "seen lacks the key", { { "gravityGain", 0.3 }, { "defaultsSeen", seenSoundsTrue } }, {} },
        { "unreadable seen falls back to today's defaults",
            { { "gravityGain", 0.3 }, { "defaultsSeen", "[1,2" } }, { { "gravityGain", 0 } } },
        { "a recorded time wins",
            { { "sounds", false }, { "chosen", R"({"sounds":42})" }, { "defaultsSeen", seenSoundsTrue } },
            { { "sounds", 42 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EyeConfig::chosenIn(c.prefs, now), c.chosen) << c.name;
}

// Each field falls back alone: a bad value costs that setting its stored value and leaves the rest
// of the record as read.
TEST(EyeConfigTest, FromPrefsReadsTypesAndFallsBackOnBadValues)
{
    struct Case {
        std::string name;
        ValueMap prefs;
        // A predicate and not an expected record, so a case states only the fields it is about;
        // the choice marks that come along need no mention.
        std::function<bool(const EyeConfig&)> holds;
    };
    // Neither compares as an ordinary number: NaN fails every range comparison, so a check written
    // as "below the least or above the most" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Numbers convert between integer and double, but text and booleans do not stand in for them
    // or for each other. A colour of 4.9e9 exceeds 32 bits and is still kept whole; only the
    // getter cuts it, as 0x1FF00FF00 gives 0xFF00FF00. A style has three ways to be wrong: a
    // retired id maps to its successor, an unknown id becomes googly, and a value that is not text
    // becomes the default, marmalade4.
    const Case cases[] = {
        { "int for a double", { { "eyeScale", 2 } }, [](const EyeConfig& c) { return c.eyeScale == 2.0; } },
        { "double colour past 32 bits is truncated", { { "scleraColor", 4.9e9 } },
            [](const EyeConfig& c) { return c.scleraColor == 4'900'000'000; } },
        { "colour getter takes the low 32 bits", { { "scleraColor", std::int64_t { 0x1FF00FF00 } } },
            [](const EyeConfig& c) { return c.sclera() == 0xFF00FF00u; } },
        { "double for an int is truncated", { { "backgroundMode", 2.7 } },
            [](const EyeConfig& c) { return c.backgroundMode == 2; } },
        { "double too big for an int", { { "focusUntilMs", 1e300 } },
            [](const EyeConfig& c) { return c.focusUntilMs == 0; } },
        { "not a number", { { "eyeSpacing", nan } }, [](const EyeConfig& c) { return c.eyeSpacing == 1.25; } },
        { "infinite", { { "weatherLat", inf } }, [](const EyeConfig& c) { return c.weatherLat == 0.0; } },
        // Out of a setting's span reads as its default: no face too large or too small to see.
        { "huge face", { { "widgetEyeScale", 1e308 } }, [](const EyeConfig& c) { return c.widgetEyeScale == 1.0; } },
        { "vanishing face", { { "widgetEyeScale", 5e-324 } }, [](const EyeConfig& c) { return c.widgetEyeScale == 1.0; } },
        { "largest face", { { "widgetEyeScale", 2 } }, [](const EyeConfig& c) { return c.widgetEyeScale == 2.0; } },
        { "a speck of a face", { { "widgetEyeScale", 0.1 } }, [](const EyeConfig& c) { return c.widgetEyeScale == 1.0; } },
        { "eyes on one spot", { { "widgetEyeSpacing", 0.01 } }, [](const EyeConfig& c) { return c.widgetEyeSpacing == 1.25; } },
        { "eyes a screen apart", { { "widgetEyeSpacing", 1e308 } }, [](const EyeConfig& c) { return c.widgetEyeSpacing == 1.25; } },
        { "face off its surface", { { "widgetOffsetY", -3.0 } }, [](const EyeConfig& c) { return c.widgetOffsetY == 0.0; } },
        { "pupils past the eyes", { { "pupilScale", 1e9 } }, [](const EyeConfig& c) { return c.pupilScale == 0.26; } },
        { "no such latitude", { { "weatherLat", 91 } }, [](const EyeConfig& c) { return c.weatherLat == 0.0; } },
        { "asleep before 1970", { { "focusUntilMs", -5 } }, [](const EyeConfig& c) { return c.focusUntilMs == 0; } },
        { "colour beyond 32 bits", { { "irisColor", std::int64_t { 0x7FFFFFFFFFFF } } },
            [](const EyeConfig& c) { return c.irisColor == 0x7FFFFFFFFFFF; } },
        { "text for a double", { { "eyeSpacing", "wide" } }, [](const EyeConfig& c) { return c.eyeSpacing == 1.25; } },
        { "int for a bool", { { "paused", 1 } }, [](const EyeConfig& c) { return !c.paused; } },
        { "bool for a text", { { "outfit", true } }, [](const EyeConfig& c) { return c.outfit.empty(); } },
        { "texts", { { "outfit", "pirate" }, { "weatherPlace", "Oslo" } },
            [](const EyeConfig& c) { return c.outfit == "pirate" && c.weatherPlace == "Oslo"; } },
        { "retired style id", { { "style", "chick5" } }, [](const EyeConfig& c) { return c.style == EyeStyle::chick3; } },
        { "retired cat id", { { "style", "marmalade3" } },
            [](const EyeConfig& c) { return c.style == EyeStyle::marmalade4; } },
        { "unknown style id", { { "style", "unicorn" } }, [](const EyeConfig& c) { return c.style == EyeStyle::googly; } },
        { "style that is not text", { { "style", 7 } },
            [](const EyeConfig& c) { return c.style == EyeStyle::marmalade4; } },
        { "personality as a number", { { "personality", 3 } },
            [](const EyeConfig& c) { return c.personality == EyePersonality::chill && c.chosen.contains("personality"); } },
        { "personality by name", { { "personality", "jittery" } },
            [](const EyeConfig& c) { return c.personality == EyePersonality::jittery; } },
        { "unknown personality", { { "personality", "grumpy" } },
            [](const EyeConfig& c) { return c.personality == EyePersonality::chill; } },
        { "audio reading by name", { { "audioReading", "spoken" } },
            [](const EyeConfig& c) { return c.audioReading == AudioReading::spoken; } },
        { "unknown audio reading", { { "audioReading", "loud" } },
            [](const EyeConfig& c) { return c.audioReading == AudioReading::automatic; } },
        // An unchosen choice key takes today's default whatever is stored.
        { "unchosen choice key", { { "sounds", false }, { "defaultsSeen", R"({"sounds":false})" } },
            [](const EyeConfig& c) { return c.sounds && !c.chosen.contains("sounds"); } },
        { "chosen choice key", { { "sounds", false }, { "defaultsSeen", R"({"sounds":true})" } },
            [](const EyeConfig& c) { return !c.sounds && c.chosen.at("sounds") == now; } },
        { "old store without bookkeeping", { { "sounds", false }, { "eyeSpacing", 2.0 } },
            [](const EyeConfig& c) { return !c.sounds && c.chosen.at("sounds") == 0 && c.eyeSpacing == 2.0; } },
    };
    // The same map decides both value and mark. A personality stored as 3 reads as chill, yet it
    // still counts as chosen, because the stored value differs from the default.
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds(EyeConfig::fromPrefs(c.prefs, now))) << c.name;
}

TEST(EyeConfigTest, PrefsRoundTrip)
{
    // Sets fields of every stored kind away from their defaults: colour, double, text, switch,
    // named option and time.
    EyeConfig changed;
    changed.scleraColor = 0xFF112233;
    changed.pupilScale = 0.31;
    changed.backgroundImage = "/pictures/sea.png";
    changed.eyeScale = 1.4;
    changed.sounds = false;
    changed.tiltEnabled = false;
    changed.audioReading = AudioReading::music;
    changed.personality = EyePersonality::stoic;
    changed.style = EyeStyle::animeShoujo;
    changed.focusUntilMs = now + 60'000;
    changed.outfit = "pirate";
    // Every choice key changed above needs a mark here; one left out would be marked on reading
    // and the records would differ. The times vary, with 0 among them, to show that each is kept
    // as it is.
    changed.chosen = { { "eyeScale", now }, { "sounds", 12 }, { "tiltEnabled", 0 }, { "audioReading", now },
        { "personality", now } };
    // Read at a later time than any recorded: if a mark were renewed on reading, it would show as
    // now + 5.
    EXPECT_EQ(EyeConfig::fromPrefs(changed.toPrefs(), now + 5), changed);
    EXPECT_EQ(EyeConfig::fromPrefs(defaults.toPrefs(), now), defaults);
    EXPECT_NE(changed, defaults);

    // A choice key changed without a mark differs from the default it was saved under,
    // so it reads as chosen now.
    EyeConfig unmarked;
    unmarked.sounds = false;
    const EyeConfig read = EyeConfig::fromPrefs(unmarked.toPrefs(), now);
    EXPECT_FALSE(read.sounds);
    EXPECT_EQ(read.chosen.at("sounds"), now);
}

TEST(EyeConfigTest, NormaliseWritesOnlyWhatChanged)
{
    // Begins from a map that needs no rewriting, so whatever comes back in writes is due to the
    // three entries replaced below.
    ValueMap stored = defaults.toPrefs();
    stored.set("style", "chick5");
    stored.set("eyeSpacing", "wide");
    // The value is right and only its type is off, as the setting is stored as an integer; that
    // alone is reason to rewrite it.
    stored.set("backgroundMode", 1.0);
    const NormalisedConfig result = EyeConfig::normalise(stored, now);
    EXPECT_EQ(result.config.style, EyeStyle::chick3);
    EXPECT_EQ(result.config.eyeSpacing, 1.25);
    EXPECT_EQ(result.writes, (ValueMap { { "backgroundMode", std::int64_t { 1 } }, { "eyeSpacing", 1.25 }, { "style", "chick3" } }));

    // Normalising settled values must come to rest here, or each start would write to disk again.
    EXPECT_TRUE(EyeConfig::normalise(defaults.toPrefs(), now).writes.isEmpty());
    // A first start takes the default style's palette and stores it.
    EXPECT_EQ(EyeConfig::normalise({}, now).writes, defaults.withStyle(defaults.style).toPrefs());
    // Guards the check above: if both palettes had the same iris, it could not tell the adopted
    // palette from the plain defaults.
    EXPECT_NE(defaults.withStyle(defaults.style).irisColor, defaults.irisColor);
}

TEST(EyeConfigTest, WithStyle)
{
    EyeConfig config;
    config.style = EyeStyle::googly;
    // A background that belongs to no palette in use here, so it is clear below whether it was
    // replaced or kept.
    config.backgroundColor = 0xFF445566;
    config.rimChosen = true;
    config.pupilScale = 0.3;

    const EyeConfig adopted = config.withStyle(EyeStyle::minimal);
    const EyePalette& minimal = styleSpec(EyeStyle::minimal).palette;
    EXPECT_EQ(adopted.style, EyeStyle::minimal);
    EXPECT_EQ(adopted.backgroundColor, minimal.background);
    EXPECT_EQ(adopted.faceColor, minimal.background); // the palette's face is 0
    EXPECT_EQ(adopted.scleraColor, minimal.sclera);
    EXPECT_EQ(adopted.rimColor, minimal.rim);
    // The mark for a rim colour of the user's own goes, since the new palette has just overwritten
    // that colour.
    EXPECT_FALSE(adopted.rimChosen);
    // Only colours come with a style here; proportions stay, and swapping those per style is done
    // in the controller through StyleTuning.
    EXPECT_EQ(adopted.pupilScale, 0.3);

    config.backgroundLocked = true;
    const EyeConfig locked = config.withStyle(EyeStyle::minimal);
    EXPECT_EQ(locked.backgroundColor, 0xFF445566);
    // The face takes the background in effect, which is now the locked one and not the palette's,
    // while the iris below still changes.
    EXPECT_EQ(locked.faceColor, 0xFF445566);
    EXPECT_EQ(locked.irisColor, minimal.iris);

    const EyeConfig kept = config.withStyle(EyeStyle::minimal, AdoptPalette::no);
    // Comparing whole records catches any other field that a bare style change might touch.
    EyeConfig onlyStyle = config;
    onlyStyle.style = EyeStyle::minimal;
    EXPECT_EQ(kept, onlyStyle);

    // A style whose look is its palette brings it even when asked not to.
    ASSERT_TRUE(styleSpec(EyeStyle::inked).forcesPalette);
    // Asserting the flag first keeps this honest: were the style to stop forcing its palette, the
    // assertion would say so, and not a puzzling colour mismatch.
    EXPECT_EQ(config.withStyle(EyeStyle::inked, AdoptPalette::no).irisColor, styleSpec(EyeStyle::inked).palette.iris);
    // A palette with its own face colour uses it.
    const EyeConfig critter = defaults.withStyle(EyeStyle::tangerine);
    EXPECT_EQ(critter.faceColor, styleSpec(EyeStyle::tangerine).palette.face);
}

TEST(EyeConfigTest, SoundsNow)
{
    EyeConfig config;
    // A fixed day and hour, so the answer does not hang on when the test runs; between the two
    // checks only the switch changes.
    const QDateTime monday(QDate(2026, 12, 14), QTime(10, 0));
    EXPECT_TRUE(config.soundsNow(monday));
    config.sounds = false;
    EXPECT_FALSE(config.soundsNow(monday));
}

// Loading and saving through the settings store over a real preferences file.
class EyeConfigStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefs.isReady());
    }

    // Dereferences the shared store pointer, so it may be used only while a store is open. The
    // last test, which resets the store, therefore stays away from it.
    static PrefsStore& prefs() { return *EnginePrefs::store(); }

    // Turns the callback into a return value by spinning the event loop until it has run. If it
    // never does, the expectation fails and a default record comes back, so the test goes on
    // without reading an empty optional.
    EyeConfig load()
    {
        std::optional<EyeConfig> loaded;
        EyeConfig::load(m_clock, [&](const EyeConfig& config) { loaded = config; });
        EXPECT_TRUE(test::waitUntil([&] { return loaded.has_value(); }));
        return loaded.value_or(EyeConfig {});
    }

    // Returns only after the completion callback, so a caller may look at the store straight away.
    void save(const EyeConfig& config)
    {
        bool saved = false;
        config.save([&] { saved = true; });
        EXPECT_TRUE(test::waitUntil([&] { return saved; }));
    }

    // The framework builds a new fixture for each test, so each one starts with a store of its
    // own.
    test::TempEnginePrefs m_prefs;
    FixedClock m_clock;
};

TEST_F(EyeConfigStoreTest, FreshStoreLoadsTheDefaultPetInItsPaletteAndWritesEveryEntry)
{
    const EyeConfig firstStart = defaults.withStyle(defaults.style);
    // Taken before loading, because loading is itself what writes on a first start.
    const int commitsBefore = test::walCommits(prefs().path());
    EXPECT_EQ(load(), firstStart);
    // One transaction for every entry, not one (and one sync to disk) each.
    EXPECT_EQ(test::walCommits(prefs().path()), commitsBefore + 1);
    EXPECT_EQ(prefs().getInt("irisColor"), firstStart.irisColor);
    // Counts the settings together with the two bookkeeping entries, the same number that toPrefs
    // yields.
    EXPECT_EQ(prefs().keys().size(), 68u);
    EXPECT_EQ(prefs().getText("chosen"), "{}");
    EXPECT_EQ(prefs().getText("style"), "marmalade4");
    EXPECT_EQ(prefs().getInt("scleraColor"), 0xFFFFFFFF);
    EXPECT_EQ(prefs().getDouble("eyeSpacing"), 1.25);
    EXPECT_EQ(prefs().getBool("sounds"), true);
}

TEST_F(EyeConfigStoreTest, LoadNormalisesAndWritesBack)
{
    // Seven entries, as an earlier store might hold them: a retired id, numbers of the wrong kind,
    // text for a number, and two that are fine. There is no defaultsSeen among them, which decides
    // the choice times below.
    prefs().put("style", std::string("chick5"));
    prefs().put("eyeScale", std::int64_t { 2 });
    prefs().put("sounds", false);
    prefs().put("eyeSpacing", 1.5);
    prefs().put("personality", std::int64_t { 3 });
    prefs().put("scleraColor", 4.9e9);
    prefs().put("blinkMinSeconds", std::string("soon"));

    const EyeConfig config = load();
    EXPECT_EQ(config.style, EyeStyle::chick3);
    EXPECT_EQ(config.eyeScale, 2.0);
    EXPECT_FALSE(config.sounds);
    EXPECT_EQ(config.eyeSpacing, 1.5);
    EXPECT_EQ(config.personality, EyePersonality::chill);
    EXPECT_EQ(config.scleraColor, 4'900'000'000);
    EXPECT_EQ(config.blinkMinSeconds, 2.0);
    // With no seen defaults stored, a choice key that differs from today's default counts as
    // chosen from time 0. That includes personality and blinkMinSeconds, whose stored values could
    // not be used.
    for (const char* key : { "eyeScale", "sounds", "personality", "blinkMinSeconds" })
        EXPECT_EQ(config.chosen.at(key), 0) << key;

    EXPECT_EQ(prefs().getText("style"), "chick3");
    // Compares the typed value, not just the number: the integer 2 must have been replaced by the
    // double 2.0, and the double colour by an integer.
    EXPECT_EQ(prefs().get("eyeScale"), PrefValue { 2.0 });
    EXPECT_EQ(prefs().get("scleraColor"), PrefValue { std::int64_t { 4'900'000'000 } });
    EXPECT_EQ(prefs().getText("personality"), "chill");
    EXPECT_EQ(prefs().get("blinkMinSeconds"), PrefValue { 2.0 });
    EXPECT_EQ(prefs().keys().size(), 68u);

    // What was written reads back as the same record, and writes nothing more.
    EXPECT_EQ(load(), config);
}

// A stored size out of range hid the pet for good; now it reads as the default, said
// once, and the default is stored in its place.
TEST_F(EyeConfigStoreTest, ASettingOutOfRangeReadsAsItsDefaultAndIsSaidOnce)
{
    prefs().put("widgetEyeScale", 1e308);
    prefs().put("widgetEyeSpacing", 1e308);
    // Must be in place before the first load, since that is when the message is logged.
    const test::LogCapture log;
    const EyeConfig config = load();
    EXPECT_EQ(config.widgetEyeScale, 1.0);
    EXPECT_EQ(config.widgetEyeSpacing, 1.25);
    // Two settings are out of range, yet one message covers them both.
    EXPECT_EQ(log.countContaining("out of range"), 1u);
    EXPECT_EQ(prefs().getDouble("widgetEyeScale"), 1.0);
    EXPECT_EQ(load(), config);
    // The first load stored the defaults over the bad values, so the second finds nothing to
    // report.
    EXPECT_EQ(log.countContaining("out of range"), 1u);
}

TEST_F(EyeConfigStoreTest, SaveThenLoadRoundTrips)
{
    EyeConfig config = defaults.withStyle(EyeStyle::galaxy);
    config.eyeScale = 1.3;
    // Differs from the clock's time, so a mark renewed by saving or loading would not match.
    config.chosen = { { "eyeScale", now - 10 } };
    config.soundTimes = "31:480-1200";
    config.weatherLat = 59.91;
    const int commitsBefore = test::walCommits(prefs().path());
    save(config);
    // As on a first start, all entries go in a single transaction.
    EXPECT_EQ(test::walCommits(prefs().path()), commitsBefore + 1);
    EXPECT_EQ(prefs().keys().size(), 68u);
    EXPECT_EQ(load(), config);
}

TEST_F(EyeConfigStoreTest, LoadWithoutAStoreAnswersDefaultsAndWritesNothing)
{
    // Takes the store away before loading; the callback must still come, with the record a first
    // start would give.
    EnginePrefs::reset();
    EXPECT_EQ(load(), defaults.withStyle(defaults.style));
}

}
}
