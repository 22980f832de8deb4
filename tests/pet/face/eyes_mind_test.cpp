/*
 * Runs EyesModel together with the temper record and memory of its pet, to check wishes, festivals
 * and remembered moments. A test describes a Temper and hands it to start(), which stores it
 * before the model is built on that pet's mind. From there until() moves the fake clock and the
 * model in step until something happens, and remembered() reads how often a moment was noted that
 * day. The order is fixed: the model exists only after start().
 */
#include "pet/face/eyes_model.h"

#include "pet/core/moment.h"
#include "pet/mind/temper.h"
#include "pet/mind/temper_file.h"
#include "pet/mind/temper_store.h"
#include "pet/rig/capability.h"
#include "tests/support/fake_clock.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/prefs_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace pemmo {
namespace {

using G = EyeGesture;

constexpr std::int64_t startMs = 1'780'000'000'000; // a Tuesday, 10:00 UTC
constexpr std::int64_t hourMs = 3'600'000;

// A face linked to the mind of its pet, on one fake clock for both, with the temper
// record the test writes before the face first looks at it.
class FaceWithMind : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temper.isReady());
    }

    // m_temper is declared after the model and so destroyed before it; dropping the model here
    // keeps it from outliving the temper file.
    void TearDown() override { model.reset(); }

    // Writes the temper record, then makes a face with the pet's mind.
    void start(const Temper& temper)
    {
        // The record has to carry the identity of the default style, the one the new model shows,
        // and the same id selects the mind below.
        const std::string petId = TemperStore::identity(styleId(EyeConfig {}.style));
        ValueMap record = temper.toMap();
        record.set("petId", Value(petId));
        ASSERT_TRUE(m_temper.file().write(record));
        model = std::make_unique<EyesModel>(EyesModelSources { .clock = [this] { return clock.nowMs(); },
            .seed = 9,
            .styleChannels = &capability::styleChannels,
            .mind = &TemperStore::forPet(petId) });
        model->size = QSizeF(240, 240);
        // A frame of no length lets the model take on its pet before the test goes on; the size
        // must be set first, as a model without area ignores frames.
        model->advance(0);
    }

    // Frames of dt until the condition holds or the time runs out; whether it held.
    template<typename Done>
    bool until(double seconds, Done done, double dt = 0.1)
    {
        for (double t = 0; t < seconds; t += dt) {
            // The clock moves before the model, so the frame sees the new time. The condition is
            // tested only after a frame, so at least one passes.
            clock.advance(static_cast<std::int64_t>(std::llround(dt * 1000)));
            model->advance(dt);
            if (done())
                return true;
        }
        return false;
    }

    std::size_t remembered(Moment moment) const
    {
        const PetMemory& memory = model->mind()->memory();
        // Counts are kept per local day, so moments noted before midnight would drop out of the
        // result after it.
        return static_cast<std::size_t>(memory.count(moment, PetMemory::localDay(clock.nowMs())));
    }

    // Pins the local day to UTC, so the counts don't depend on the machine's zone.
    test::TimeZoneGuard zone { "UTC" };
    test::FakeClock clock { startMs };
    std::unique_ptr<EyesModel> model;

private:
    test::TempTemperFile m_temper { clock };
};

TEST_F(FaceWithMind, AttentionWishIsGrantedByATap)
{
    Temper lonely;
    lonely.bornMs = startMs - 40 * 24 * hourMs;
    // Two hours without a touch is what should make the pet ask for attention.
    lonely.atMs = startMs - 2 * hourMs;
    lonely.touchedMs = startMs - 2 * hourMs;
    start(lonely);
    ASSERT_TRUE(until(600, [&] { return model->asking(); }));
    EXPECT_EQ(model->wish().want(), Want::attention);
    EXPECT_TRUE(model->wish().isOpen());
    EXPECT_EQ(remembered(Moment::asked), 1u);

    model->tapAt(0.5, 0.2);
    EXPECT_FALSE(model->wish().want());
    EXPECT_FALSE(model->wish().isOpen());
    EXPECT_EQ(model->engine().current(), G::happy);
    EXPECT_EQ(remembered(Moment::wishGranted), 1u);
    EXPECT_EQ(remembered(Moment::askIgnored), 0u);
}

TEST_F(FaceWithMind, QuietWishIsGrantedByLeavingThePetAlone)
{
    Temper settled;
    settled.bornMs = startMs - 40 * 24 * hourMs;
    settled.atMs = startMs;
    start(settled);
    // The hour is set on the surroundings directly, so night doesn't depend on the fake clock.
    model->ambient.hour = 22;
    ASSERT_TRUE(model->ambient.isNight());
    ASSERT_TRUE(until(600, [&] { return model->wish().isOpen(); }));
    ASSERT_EQ(model->wish().askedWant(), Want::quiet);
    const std::int64_t askedAt = model->wish().askedAtMs();
    ASSERT_TRUE(until(300, [&] { return !model->wish().isOpen(); }));
    // The wish is granted after 120 s of peace. With frames of 100 ms, the bounds leave room for
    // it to be noticed up to 199 ms late.
    EXPECT_GT(model->nowMs() - askedAt, 119'999);
    EXPECT_LT(model->nowMs() - askedAt, 120'200);
    EXPECT_EQ(remembered(Moment::wishGranted), 1u);
    EXPECT_FALSE(model->wish().want());
}

TEST_F(FaceWithMind, FestivalOfThePetsOwnDays)
{
    Temper born;
    // No leap day falls in between, so 365 days back is the same calendar date a year earlier.
    born.bornMs = startMs - 365 * 24 * hourMs;
    start(born);
    EXPECT_EQ(model->festival(), Festival::birthday);
    // Whole minutes since the epoch: 1780000000000 / 60000 gives 29666666, which fits an int.
    EXPECT_EQ(model->festivalWatch().minute(), static_cast<int>(clock.nowMs() / 60'000));
}

TEST_F(FaceWithMind, TouchesAreRemembered)
{
    start(Temper {});
    struct Case {
        const char* what;
        void (*act)(EyesModel&);
        Moment moment;
        std::size_t count;
    };
    const std::array<Case, 5> cases { {
        { "tap", [](EyesModel& m) { m.tapAt(0.5, 0.2); }, Moment::tap, 1 },
        { "light toss", [](EyesModel& m) { m.onFling(0.3); }, Moment::tossed, 0 },
        { "toss", [](EyesModel& m) { m.onFling(0.5); }, Moment::tossed, 1 },
        { "throw", [](EyesModel& m) { m.onFling(0.8); }, Moment::thrown, 1 },
        { "picked up", [](EyesModel& m) { m.onHeld(true); }, Moment::hold, 1 },
    } };
    for (const Case& c : cases) {
        // The cases share one pet and its counts add up, so each looks at the difference its own
        // touch makes.
        const std::size_t before = remembered(c.moment);
        clock.advance(10'000);
        c.act(*model);
        EXPECT_EQ(remembered(c.moment) - before, c.count) << c.what;
    }
}

TEST_F(FaceWithMind, MeetingIsRememberedOnce)
{
    start(Temper {});
    model->desk.nextMeetingMs = clock.nowMs() + 4 * 60'000;
    ASSERT_TRUE(until(30, [&] { return model->calendarSeen().meetingGreetedMs != 0; }));
    EXPECT_EQ(remembered(Moment::meeting), 1u);
    // The condition is never true, so this simply plays 10 s in which a second greeting could
    // occur.
    until(10, [] { return false; });
    EXPECT_EQ(remembered(Moment::meeting), 1u);
}

}
}
