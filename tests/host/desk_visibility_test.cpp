/*
 * Drives a visibility on in-memory settings, fake senses and a fake clock, and checks when the pet
 * is sent out of sight or brought back. Three things can hide it: a stored hidden flag, a stored
 * end time, and a call while hiding during calls is on. Each test changes one of these, runs a
 * check or a user action, and compares the callbacks written to one shared event list. Expected
 * events are taken out of that list before the next step, so an empty list means that no order was
 * repeated.
 */
#include "host/desk_visibility.h"

#include "host/host_settings.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_senses.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace pemmo {
namespace {

// In milliseconds, like the clock and hideUntil(). The stored hidden-until is in seconds, so a
// test that writes it directly divides by 1000.
constexpr std::int64_t startMs = 1'700'000'000'000;

// A visibility whose window and desk write down what they are told.
class DeskVisibilityTest : public testing::Test {
protected:
    // Empties the list as it hands it over, so the next comparison sees only what happened since.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    test::FakeSenses senses;
    test::FakeClock clock { startMs };
    std::vector<std::string> events;
    // Has to stay the last member: it works on the settings, senses and clock above, and its
    // callbacks write to the event list, so all of them must be built before it and destroyed
    // after it.
    DeskVisibility visibility { *settings, senses, clock,
        { [this] { events.push_back("front"); }, [this] { events.push_back("out"); },
            [this](bool shown) { events.push_back(shown ? "shown" : "hidden"); } } };
};

TEST_F(DeskVisibilityTest, APetHiddenAtTheLastQuitIsOrderedOutOnceAfterStartUp)
{
    settings->setHidden(true);
    visibility.start();
    // start() gives no order itself. The order comes once the event loop runs, hence the empty
    // list here and the events after spinEvents().
    EXPECT_TRUE(events.empty());
    test::spinEvents();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "out", "hidden" }));
    visibility.checkCall();
    visibility.apply();
    EXPECT_TRUE(events.empty());
}

TEST_F(DeskVisibilityTest, AHiddenUntilInThePastLeavesThePetShownAndIsClearedAtTheFirstCheck)
{
    // One minute before the clock's time, so it has already run out when start() looks at it.
    settings->setHiddenUntil(startMs / 1000.0 - 60);
    visibility.start();
    test::spinEvents();
    EXPECT_TRUE(events.empty());
    // Starting leaves the old time in the store; the check below is what sets it to 0.
    EXPECT_GT(settings->hiddenUntil(), 0);
    visibility.checkCall();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(settings->hiddenUntil(), 0);
    EXPECT_TRUE(visibility.isShown());
}

TEST_F(DeskVisibilityTest, HiddenForAMinuteComesBackByItselfOnOneReArmedTimer)
{
    visibility.hideUntil(startMs + 60'000);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "out", "hidden" }));
    // The 60'000 ms that are left plus about 500, so the timer fires after the end and not just
    // before it. Without a timer value_or() gives 0, which fails the comparison.
    EXPECT_NEAR(visibility.recheckInMs().value_or(0), 60'500, 50);

    // Every check re-arms the one timer for the time that is left.
    clock.advance(20'000);
    visibility.checkCall();
    EXPECT_NEAR(visibility.recheckInMs().value_or(0), 40'500, 50);
    EXPECT_TRUE(events.empty());

    // 20'000 + 40'500 is 60'500, half a second past the end, so apply() finds the time run out.
    clock.advance(40'500);
    visibility.apply();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "front", "shown" }));
    EXPECT_EQ(settings->hiddenUntil(), 0);
    EXPECT_EQ(visibility.recheckInMs(), std::nullopt);
}

TEST_F(DeskVisibilityTest, HidingUntilShownAgainWinsOverEverythingElse)
{
    // 0 stands for no end time: the hidden flag is set, and the hour that passes below brings
    // nothing back.
    visibility.hideUntil(0);
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "out", "hidden" }));
    EXPECT_TRUE(settings->hidden());
    clock.advance(3'600'000);
    visibility.checkCall();
    EXPECT_TRUE(events.empty());
    visibility.toggleHidden();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "front", "shown" }));
    EXPECT_FALSE(settings->hidden());
}

TEST_F(DeskVisibilityTest, CallsHideThePetOnlyWhileHidingDuringCallsIsOn)
{
    struct Step {
        const char* name;
        bool call;
        bool hideInCalls;
        std::vector<std::string> events;
    };
    // The steps build on each other and must stay in this order. The second expects no events only
    // because the first has already sent the pet out.
    const Step steps[] = {
        { "a call begins", true, true, { "out", "hidden" } },
        { "still in the call", true, true, {} },
        { "hiding during calls switched off", true, false, { "front", "shown" } },
        { "switched on again", true, true, { "out", "hidden" } },
        { "the call ends", false, true, { "front", "shown" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        senses.call = step.call;
        settings->setHideInCalls(step.hideInCalls);
        visibility.checkCall();
        EXPECT_EQ(takeEvents(), step.events);
        // Being in a call is reported apart from hiding: in the third step the pet is shown and
        // the call still counts.
        EXPECT_EQ(visibility.isInCall(), step.call);
    }
}

TEST_F(DeskVisibilityTest, ShowPetDuringACallClearsTheHidesButWaitsForTheCallToEnd)
{
    visibility.toggleHidden();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "out", "hidden" }));
    senses.call = true;
    // The pet is already out, so the call adds no event. The test never sets hiding during calls
    // and relies on it being on by default; otherwise the next toggle would show the pet at once.
    visibility.checkCall();
    EXPECT_TRUE(visibility.isHiddenByUser());

    // The user's own hide makes this toggle mean "show". It clears the flag, but the call alone
    // still keeps the pet away.
    visibility.toggleHidden();
    EXPECT_FALSE(settings->hidden());
    EXPECT_FALSE(visibility.isHiddenByUser());
    EXPECT_TRUE(events.empty());

    senses.call = false;
    visibility.checkCall();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "front", "shown" }));
}

TEST_F(DeskVisibilityTest, ToggleCountsAHiddenUntilAsHidden)
{
    visibility.hideUntil(startMs + 60'000);
    takeEvents();
    // The hidden flag is false here, so the toggle has to look at the end time too. Showing the
    // pet resets that time to 0 and leaves no timer armed.
    visibility.toggleHidden();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "front", "shown" }));
    EXPECT_EQ(settings->hiddenUntil(), 0);
    EXPECT_FALSE(settings->hidden());
    EXPECT_EQ(visibility.recheckInMs(), std::nullopt);
}


// Asking for the pet (the status menu's "Fetch", or starting the program again) brings
// back a pet the user hid: the user wants to see it. One hidden for a call stays out of
// the call's way.
TEST_F(DeskVisibilityTest, AFetchShowsAPetTheUserHidButNotOneHiddenForACall)
{
    struct Case {
        const char* name;
        std::function<void()> hide;
        std::vector<std::string> events;
    };
    // The call must come last, because it stays on after its case and would keep the pet out in
    // any case that followed.
    const Case cases[] = {
        { "shown", [] { }, {} },
        { "hidden", [this] { visibility.hideUntil(0); }, { "front", "shown" } },
        { "hidden for an hour", [this] { visibility.hideUntil(clock.nowMs() + 3'600'000); }, { "front", "shown" } },
        { "hidden for a call", [this] {
             settings->setHideInCalls(true);
             senses.call = true;
             visibility.checkCall();
         },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hide();
        // Drops the events of the hiding itself, which leaves those of fetch() to compare.
        takeEvents();
        visibility.fetch();
        EXPECT_EQ(takeEvents(), c.events);
        EXPECT_FALSE(visibility.isHiddenByUser());
    }
    senses.call = false;
    visibility.checkCall();
    EXPECT_EQ(takeEvents(), (std::vector<std::string> { "front", "shown" }));
}

}
}
