/*
 * Drives the settings controller against a temporary preferences store and a fake clock, following
 * a change from update or applyStyle through the changed signal to the delayed write. The fixture
 * waits for the asynchronous init before a test body runs, so the tests start from a loaded
 * record. Two things are watched: the count of notices, raised at once, and the stored value,
 * which turns up only after the event loop has spun. The per-style proportions are then checked on
 * their own, by feeding StyleTuning raw stored text.
 */
#include "pet/settings/eye_config_controller.h"

#include "pet/mind/temper_store.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_engine_prefs.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

class EyeConfigControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefs.isReady());
        TemperStore::resetForTests();
        connect();
        bool ready = false;
        m_controller.init([&] { ready = true; });
        ASSERT_TRUE(test::waitUntil([&] { return ready; }));
        // Connecting came before init, so loading may already have raised notices; they are
        // dropped here to let a test count only its own.
        m_notices = 0;
    }
    void TearDown() override { TemperStore::resetForTests(); }

    void connect()
    {
        QObject::connect(&m_controller, &EyeConfigController::changed, [this] { ++m_notices; });
    }

    std::optional<double> storedScale() const { return m_prefs.store().getDouble("eyeScale"); }

    // Members are destroyed in reverse order, so the store and the clock, declared first, outlive
    // the controller that uses them.
    test::TempEnginePrefs m_prefs;
    test::FakeClock m_clock { 1'700'000'000'000 };
    EyeConfigController m_controller { m_clock };
    int m_notices = 0;
};

TEST_F(EyeConfigControllerTest, ABurstOfChangesIsWrittenOnceAfterTheLast)
{
    EyeConfig next = m_controller.config();
    next.eyeScale = 1.5;
    m_controller.update(next);
    // Shorter than the write delay, so the first change is still waiting when the second one
    // arrives.
    test::spinEvents(100);
    next.eyeScale = 1.75;
    QElapsedTimer sinceLast;
    // Started before the update, so the time read below is never less than what the controller's
    // timer has seen.
    sinceLast.start();
    m_controller.update(next);
    EXPECT_EQ(m_notices, 2);

    // Timers never fire early, so nothing is written within 220 ms of the last change.
    test::spinEvents(150);
    // On a slow machine the spin may overrun the delay, and then the write may rightly be done;
    // the dirty check therefore holds only inside the window.
    if (sinceLast.elapsed() < EyeConfigController::writeDelayMs) {
        EXPECT_TRUE(m_controller.isDirty());
    }
    ASSERT_TRUE(test::waitUntil([&] { return storedScale() == 1.75; }));
    EXPECT_FALSE(m_controller.isDirty());
}

TEST_F(EyeConfigControllerTest, AnEqualRecordNeitherNotifiesNorWrites)
{
    m_controller.update(m_controller.config());
    EXPECT_EQ(m_notices, 0);
    EXPECT_FALSE(m_controller.isDirty());
}

TEST_F(EyeConfigControllerTest, OnlyChoiceKeysAreStamped)
{
    EyeConfig next = m_controller.config();
    next.sounds = !next.sounds;
    // Both fields change in one update, so only the kind of key can explain why one gets a time
    // and the other none.
    next.eyeSpacing += 0.1;
    m_controller.update(next);
    const auto& chosen = m_controller.config().chosen;
    ASSERT_TRUE(chosen.contains("sounds"));
    EXPECT_EQ(chosen.at("sounds"), m_clock.nowMs());
    EXPECT_FALSE(chosen.contains("eyeSpacing"));

    // No setting differs here, yet the flag alone is enough to empty the recorded choices.
    m_controller.update(m_controller.config(), ForgetChoices::yes);
    EXPECT_TRUE(m_controller.config().chosen.empty());
}

TEST_F(EyeConfigControllerTest, EachStyleGetsBackItsOwnProportions)
{
    const EyeStyle first = m_controller.config().style;
    // Picks a style other than the loaded one, whatever that is, so that applyStyle really
    // switches.
    const EyeStyle second = first == EyeStyle::googly ? EyeStyle::marmalade4 : EyeStyle::googly;

    EyeConfig tuned = m_controller.config();
    // Off the default of 0.26, so a value lost on the way back would show.
    tuned.pupilScale = 0.3;
    m_controller.update(tuned);

    m_controller.applyStyle(second);
    // The second style was never tuned, so its proportions are the defaults and the 0.3 must not
    // carry over.
    const EyeConfig defaults;
    EXPECT_EQ(m_controller.config().style, second);
    EXPECT_EQ(m_controller.config().pupilScale, defaults.pupilScale);
    EXPECT_EQ(m_controller.config().irisScale, defaults.irisScale);
    EXPECT_EQ(m_controller.config().pupilTravel, defaults.pupilTravel);
    EXPECT_EQ(m_controller.config().mouthSize, defaults.mouthSize);
    EXPECT_EQ(m_controller.config().blushAmount, defaults.blushAmount);

    m_controller.applyStyle(first);
    EXPECT_EQ(m_controller.config().pupilScale, 0.3);

    // The tuning outlives the controller: a fresh one reads it back.
    StyleTuning reread;
    reread.load(&m_prefs.store());
    EXPECT_EQ(reread.byStyle().at(std::string(styleId(first))).at("pupilScale"), 0.3);
}

// A tuning that is no object of objects reads as none; a bad entry or value, as a
// synced one may be, loses only itself.
TEST(StyleTuning, ABadStoredEntryLosesOnlyItself)
{
    test::TempEnginePrefs prefs;
    ASSERT_TRUE(prefs.isReady());
    struct Case {
        const char* stored;
        std::map<std::string, std::size_t> valuesByStyle;
    };
    // In the last case the text, the 1e308 and the -2 are each dropped, leaving pupilScale as the
    // single value. In the third, the style holding a plain 3 vanishes altogether instead of
    // staying as an empty entry.
    const Case cases[] = {
        { "not json", {} },
        { "[1, 2]", {} },
        { R"({"googly": 3, "marmalade4": {"pupilScale": 0.4}})", { { "marmalade4", 1 } } },
        { R"({"googly": {"pupilScale": 0.4, "irisScale": "big", "mouthSize": 1e308, "blushAmount": -2}})", { { "googly", 1 } } },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(prefs.store().put("eye_style_tuning", PrefValue(std::string(c.stored))));
        StyleTuning tuning;
        tuning.load(&prefs.store());
        std::map<std::string, std::size_t> valuesByStyle;
        for (const auto& [style, values] : tuning.byStyle())
            valuesByStyle[style] = values.size();
        EXPECT_EQ(valuesByStyle, c.valuesByStyle) << c.stored;
    }
    // What is restored of a style is within range.
    StyleTuning tuning;
    // The store still holds the text of the last case, whose oversized mouthSize must give way to
    // the default.
    tuning.load(&prefs.store());
    EXPECT_EQ(tuning.restore(EyeConfig {}, EyeStyle::googly).pupilScale, 0.4);
    EXPECT_EQ(tuning.restore(EyeConfig {}, EyeStyle::googly).mouthSize, EyeConfig {}.mouthSize);
}

}
}
