#include "pet/desk/habits/day_rhythm.h"

#include "pet/core/clock_slack.h"
#include "pet/desk/life/desk_keeper.h"
#include "pet/desk/life/lived_clock.h"
#include "pet/mind/diary.h"
#include "pet/mind/growth.h"
#include "tests/support/desk_pet_fixture.h"
#include "tests/support/mind_fixtures.h"
#include "toolkit/local_day.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

using DayMinutes = DayRhythm::DayMinutes;

TEST(DayRhythm, NightsTeachTheWakeAndBedMinutes)
{
    struct Case {
        const char* name;
        DayMinutes learned;
        double back;
        double left;
        std::optional<DayMinutes> want;
    };
    const Case cases[] = {
        { "a first night is taken as it is", {}, 450, 1420, DayMinutes { 450, 1420 } },
        { "each night moves a quarter of the way", { 420, 1380 }, 460, 1420, DayMinutes { 430, 1390 } },
        { "leaving at 00:30 counts as 1470 and is kept as 30", {}, 450, 30, DayMinutes { 450, 30 } },
        { "past midnight both ways", { 450, 30 }, 450, 70, DayMinutes { 450, 40 } },
        { "across midnight", { 450, 1420 }, 450, 20, DayMinutes { 450, 1430 } },
        { "an afternoon return teaches nothing", { 450, 1420 }, 800, 1420, std::nullopt },
        { "nor leaving at six in the evening", { 450, 1420 }, 450, 1080, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayRhythm::afterNight(c.learned, c.back, c.left), c.want) << c.name;
}

TEST(DayRhythm, MilestoneLines)
{
    const std::pair<std::int64_t, std::string_view> lines[] = {
        { 7, "🎉 7 \U0001F5D3\uFE0F 💕" },
        { 200, "🎉 200 \U0001F5D3\uFE0F 💕" },
        { 365, "🎂 🎉 🥰" },
        { 1095, "🎂 🎉🎉🎉 🥰" },
        { 3650, "🎂 🎉🎉🎉 🥰" },
    };
    for (const auto& [days, line] : lines)
        EXPECT_EQ(DayRhythm::milestoneLine(days), line) << days;
}

// The pet starts at noon, its mind new.
class DayRhythmTest : public test::DeskPetFixture {
protected:
    void SetUp() override
    {
        m_clock.set(test::baseMs);
        test::DeskPetFixture::SetUp();
    }

    // The pet started and done with its hello, with no plans.
    DeskPet& startQuietly()
    {
        DeskPet& pet = startPet();
        pet.wander().cancelWander();
        m_timers.advance(3000);
        for (int i = 0; i < 200 && pet.model().saying(); ++i)
            runFrames(100, 50);
        pet.wander().cancelWander();
        EXPECT_FALSE(pet.model().saying());
        return pet;
    }

    std::string saying() const
    {
        const std::optional<Saying>& said = m_pet->model().saying();
        return said ? said->text : std::string();
    }
};

TEST_F(DayRhythmTest, AWelcomeBackAfterTenDaysSulksThenForgivesATouch)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    m_clock.advance(10 * test::dayMs);
    m_random.script({ 0.5, 0.3 });
    poll(0);

    // Three days of finds, a sulk of four seconds for a pet that is neither fond nor wary.
    ASSERT_TRUE(pet.rhythm().sulk());
    EXPECT_EQ(pet.rhythm().sulk()->welcome, (Welcome { .kind = WelcomeKind::sulk, .run = true, .days = 3, .sulkMs = 4000 }));
    EXPECT_EQ(pet.rhythm().sulk()->gapMs, 10 * test::dayMs);
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::sideEye);
    EXPECT_EQ(pet.watch().look(), QPointF(0.9, 0.2)) << "it looks away";
    EXPECT_EQ(pet.watch().lookUntilMs(), m_clock.nowMs() + 4000);
    m_timers.advance(500);
    EXPECT_EQ(saying(), "🙄 😤");

    // A touch forgives at once.
    m_random.script({ 0.7 });
    pet.tapDown(QPointF(640, 400));
    pet.tapUp();
    EXPECT_FALSE(pet.rhythm().sulk());
    EXPECT_EQ(pet.watch().lookUntilMs(), 0);
    EXPECT_EQ(saying(), "🥺 🫶");

    // The overjoyed return follows and lays out three days' finds; the sulk's own end then
    // does nothing.
    m_timers.advance(1800);
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::sparkleExcited);
    m_timers.advance(4000);
    EXPECT_FALSE(pet.rhythm().sulk());
    EXPECT_TRUE(pet.errands().shownFind());
    EXPECT_EQ(pet.habits().finds.recent().size(), 3u);
    EXPECT_TRUE(saying().starts_with("🎁 ")) << saying();
    EXPECT_EQ(pet.habits().workday.welcomeDay(), localDayOf(m_clock.nowMs()));
}

TEST_F(DayRhythmTest, ASulkNotTouchedEndsInItsTime)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    m_clock.advance(5 * test::dayMs);
    m_random.script({ 0.5, 0, 0 });
    poll(0);
    ASSERT_TRUE(pet.rhythm().sulk());
    m_timers.advance(4000);
    EXPECT_FALSE(pet.rhythm().sulk());
    EXPECT_EQ(saying(), "😤 \u27A1\uFE0F 🤗");
}

TEST_F(DayRhythmTest, ShortGapsTeachTheBreakHour)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    poll(0);
    m_clock.advance(25 * 60'000);
    poll(0);
    EXPECT_EQ(pet.habits().breakHours.counts[12], 1) << "the break began at noon";
    EXPECT_EQ(m_prefs.store().getText(deskKey::breakHours), pet.habits().breakHours.encode());
}

TEST_F(DayRhythmTest, MilestonesCelebrateTheHighestReachedOnce)
{
    // The pet is the chosen one from now, as the settings make it in the program.
    TemperStore::activate(TemperStore::identity("googly"));
    DeskPet& pet = startQuietly();
    m_clock.advance(420 * test::dayMs);
    pet.rhythm().milestone();
    EXPECT_EQ(pet.habits().milestones, (std::vector<std::int64_t> { 7, 30, 100, 200, 365 }));
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::party);
    m_timers.advance(1400);
    EXPECT_EQ(saying(), "🎂 🎉 🥰");
    EXPECT_EQ(m_prefs.store().getText("deskMilestones:googly"), "7,30,100,200,365");
    EXPECT_NE(m_prefs.store().getText("deskDiary:googly").value_or("").find("milestone:365|"), std::string::npos);

    // Once the party is over, a later check celebrates only what is new.
    for (int i = 0; i < 400 && (!pet.model().engine().isIdle() || pet.model().saying()); ++i)
        runFrames(50, 50);
    pet.wander().cancelWander();
    pet.rhythm().milestone();
    EXPECT_EQ(pet.habits().milestones.size(), 5u);
    m_clock.advance(680 * test::dayMs);
    pet.rhythm().milestone();
    EXPECT_EQ(pet.habits().milestones, (std::vector<std::int64_t> { 7, 30, 100, 200, 365, 730, 1095 }));
    m_timers.advance(1400);
    EXPECT_EQ(saying(), "🎂 🎉🎉🎉 🥰");
}

// The computer's clock set wrong for a while, then right again.
struct WrongClock {
    const char* name;
    std::int64_t wrongByMs = 0;
    // The pet was started again under the wrong clock, which it cannot tell from a long
    // absence: the milestones it then marks are taken back once the clock is right.
    bool restarted = false;
    std::vector<std::int64_t> markedWhileWrong;
};

class WrongClockTest : public DayRhythmTest, public testing::WithParamInterface<WrongClock> { };

// Whatever the wall clock says, no milestone is marked beyond the age the pet has lived;
// once the clock has held steady, what it stamped ahead of it is taken back: the finds,
// the diary, the revisit time, the workday and the pet's own age.
TEST_P(WrongClockTest, MarksNothingThePetHasNotLivedAndTakesBackWhatItStampedAhead)
{
    const WrongClock& wrong = GetParam();
    TemperStore::activate(TemperStore::identity("googly"));
    DeskPet* pet = &startQuietly();
    pet->rhythm().milestone();
    TemperStore::instance().flush();
    m_clock.advance(60'000);
    m_clock.setWrongBy(wrong.wrongByMs);
    if (wrong.restarted)
        pet = &startQuietly();
    // The pet found something while the clock was wrong.

    // What the pet stamps while the clock is wrong: a find, with its diary line.
    const std::int64_t wrongNow = m_clock.nowMs();
    tell(deskNotice::fromPanel, PanelMessage { "huntFind", ValueMap { { "find", "acorn" } } }.toValue());
    TemperStore::instance().flush();
    pet->rhythm().milestone();
    const KeptHabits& habits = pet->habits();
    EXPECT_EQ(habits.milestones, wrong.markedWhileWrong);

    // The clock is right again, and stays so.
    m_clock.setWrongBy(0);
    for (std::int64_t polled = 0; polled <= LivedClock::steadyMs; polled += 60'000) {
        m_clock.advance(60'000);
        TemperStore::instance().flush();
        pet->rhythm().milestone();
    }
    const std::int64_t now = m_clock.nowMs();
    EXPECT_EQ(TemperStore::instance().ageDays(now), 0);
    EXPECT_TRUE(habits.milestones.empty());
    const bool takenBack = wrong.wrongByMs > clockSlackMs;
    const auto stamped = [&](std::int64_t ms) { return takenBack ? ms <= now : ms == wrongNow; };
    ASSERT_FALSE(habits.finds.recent().empty());
    EXPECT_TRUE(stamped(habits.finds.recent().back().ms));
    EXPECT_TRUE(stamped(habits.finds.tally().back().firstMs));
    for (const DiaryEntry& entry : habits.diary.entries()) {
        EXPECT_EQ(entry.text.find("milestone:"), std::string::npos) << entry.text;
        EXPECT_TRUE(stamped(entry.ms)) << entry.text;
    }
    const std::string petKey = TemperStore::identity("googly");
    EXPECT_EQ(m_prefs.store().getText(deskKey::milestones + (":" + petKey)).value_or(""), "");
    EXPECT_EQ(m_prefs.store().getText(deskKey::diary + (":" + petKey)), habits.diary.encode());
}

std::vector<std::int64_t> marksUpTo(std::int64_t days)
{
    return growth::milestonesUpTo(days);
}

INSTANTIATE_TEST_SUITE_P(ClockOffsets, WrongClockTest,
    testing::Values(WrongClock { "an hour ahead", test::hourMs }, WrongClock { "forty days ahead", 40 * test::dayMs },
        WrongClock { "ten years ahead", 3650 * test::dayMs },
        WrongClock { "ten years ahead from a start", 3650 * test::dayMs, true, marksUpTo(3650) },
        WrongClock { "an hour behind", -test::hourMs }, WrongClock { "a year behind", -365 * test::dayMs }),
    [](const testing::TestParamInfo<WrongClock>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}
}
