// Whole-desk scenarios on the fake clock that cross the desk's parts: each checks what
// the user sees next.

#include "pet/desk/desk_pet.h"

#include "pet/desk/desk_view.h"
#include "pet/face/eyes_model.h"
#include "pet/mind/bubbles.h"
#include "tests/support/desk_pet_fixture.h"
#include "tests/support/scoped_env.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

namespace pemmo {
namespace {

// The longest a resting pet waits before its next decision, with room to spare.
constexpr std::int64_t wanderWithinMs = 10 * 60'000;

class DeskGlue : public test::DeskPetFixture {
protected:
    // Frames of a quarter second until `done` holds, at most `limitMs` of fake time.
    bool runUntil(const std::function<bool()>& done, std::int64_t limitMs)
    {
        for (std::int64_t t = 0; t < limitMs; t += 250) {
            if (done())
                return true;
            runFrames(250, 250);
        }
        return done();
    }
    // Steps when the pet's pacer would, for `forMs` of fake time.
    void stepAsPaced(std::int64_t forMs)
    {
        const std::int64_t endMs = m_clock.nowMs() + forMs;
        for (;;) {
            const std::int64_t waitMs = (std::max<std::int64_t>(m_pet->nextStepUs() - m_clock.monotonicUs(), 1000) + 999) / 1000;
            if (m_clock.nowMs() + waitMs > endMs) {
                m_timers.advance(endMs - m_clock.nowMs());
                return;
            }
            m_timers.advance(waitMs);
            m_pet->step();
        }
    }
    bool setsOff() { return m_pet->roam().motion() != RoamMotion::rest; }
    // A mouse event on the view, as the window system sends it.
    static void mouse(QWidget& view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    // Pixels of the painted desk that are not clear, within `area` (window points).
    int drawnWithin(const QRect& area) const
    {
        const QImage image = painted();
        int drawn = 0;
        for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y) {
            for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        return drawn;
    }
};

// The ways a pet is under way when its size changes: a trip, a hop, a sequence, a scripted
// move, an approach to the cursor and a reel-in on the leash. A resize puts it down where
// it is, ending the trip without its rest; the pet must still go on with its life.
TEST_F(DeskGlue, APetResizedWhileUnderWayWandersAgain)
{
    enum class From : std::uint8_t { slider, menu };
    struct Case {
        const char* name;
        std::function<void(DeskPet&)> setOff;
        From from = From::slider;
    };
    const Case cases[] {
        { "trip", [](DeskPet& pet) { pet.wander().wanderTrip(); } },
        { "hop", [](DeskPet& pet) { pet.wander().hopInPlace(); } },
        { "sequence", [](DeskPet& pet) { pet.wander().startSequence(Seq::pace); } },
        { "move", [](DeskPet& pet) { pet.wander().startMove(Move::scurry); } },
        { "approach", [](DeskPet& pet) { pet.wander().goNear(Route::line, 1100, 600, 1.5); } },
        // The menu's size items resize the pet directly.
        { "trip, resized from the menu", [](DeskPet& pet) { pet.wander().wanderTrip(); }, From::menu },
        // Last, as the leash stays on: a new leash's peg lies beyond its reach, and the pet
        // is reeled in.
        { "reel-in", [](DeskPet& pet) { pet.leash().setLeash(true); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pet.reset();
        DeskPet& pet = startPet();
        pet.wander().cancelWander();
        c.setOff(pet);
        ASSERT_TRUE(runUntil([&] { return setsOff(); }, 2000));
        runFrames(100);
        // Each case starts at the size the one before stored.
        const double size = pet.stage().size() + 10;
        if (c.from == From::slider)
            tell(deskNotice::slider, SliderMove { "slider", size }.toValue());
        else
            pet.resize(size);
        ASSERT_EQ(pet.stage().size(), size);
        ASSERT_EQ(pet.roam().motion(), RoamMotion::rest) << "the resize puts the pet down";
        EXPECT_TRUE(pet.wander().isWanderArmed());
        EXPECT_TRUE(runUntil([&] { return setsOff(); }, wanderWithinMs)) << "the pet never set off again";
    }
}

// A sleeping pet dreams in a cloud over its head. A tap on the cloud pops it: the puffs
// burst and fade, the pet wakes with the pop's reaction, and the desk under the cloud
// lets clicks through again. The tap is not a tap on the pet.
TEST_F(DeskGlue, ATapOnTheDreamBubblePopsIt)
{
    DeskPet& pet = startPet();
    pet.roam().put(600, 400);
    pet.wander().cancelWander();
    DeskView view;
    view.resize(1280, 800);
    view.showPet(&pet);
    const auto tappable = [&] { return pet.model().bubbles().dream() && pet.model().bubbles().dream()->tappable(); };
    // A dream brings a cloud more often than not; the pet dreams until one comes.
    for (int dream = 0; dream < 10 && !tappable(); ++dream) {
        pet.model().dreamNow();
        runUntil(tappable, 5000);
    }
    ASSERT_TRUE(tappable());
    runFrames(250, 250);

    // The desk takes clicks over the cloud: the hot rectangle reaches above the pet, and
    // presses there land on the cloud.
    test::spinEvents(20);
    ASSERT_FALSE(hotRects().empty());
    const DeskRect hot = hotRects().back();
    ASSERT_LT(hot.y, pet.roam().y());
    QRect cloudArea;
    for (int y = static_cast<int>(hot.y); y < pet.roam().y(); ++y) {
        for (int x = static_cast<int>(hot.x); x < hot.x + hot.w; ++x) {
            if (pet.popsDreamBubble(QPointF(x, y)))
                cloudArea |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(cloudArea.isEmpty()) << "no point of the hot rectangle lands on the cloud";
    const QPoint onCloud = cloudArea.center();
    const DreamBubble cloud = *pet.model().bubbles().dream();

    QTest::mouseClick(&view, Qt::LeftButton, {}, onCloud);
    ASSERT_TRUE(pet.model().bubbles().dream());
    EXPECT_TRUE(pet.model().bubbles().dream()->poppedAt) << "the tap went to the pet, not the bubble";
    const std::set<EyeGesture> wakings { bubbles::dreamPopReaction(cloud.kind, 0, 0),
        bubbles::dreamPopReaction(cloud.kind, 0, 0.99), bubbles::dreamPopReaction(cloud.kind, 1, 0),
        bubbles::dreamPopReaction(cloud.kind, 1, 0.99) };
    ASSERT_TRUE(pet.model().engine().current());
    EXPECT_TRUE(wakings.contains(*pet.model().engine().current()));

    // The puffs show as they burst, and then nothing is left of the cloud.
    runFrames(100);
    EXPECT_GT(drawnWithin(cloudArea), 0) << "the pop's puffs were not drawn";
    runFrames(600);
    EXPECT_FALSE(pet.model().bubbles().dream());
    EXPECT_EQ(drawnWithin(cloudArea), 0);
    test::spinEvents(20);
    EXPECT_EQ(hotRects().back(), (DeskRect { pet.roam().x(), pet.roam().y(), pet.stage().size(), pet.stage().size() }));
}

// The style changes (the room window, a sync) while the user carries the pet: the new pet
// shows where the old one was at that moment, and the rest of the drag, meant for the old
// pet, leaves it alone.
TEST_F(DeskGlue, AStyleChangeWhileCarriedLeavesTheNewPetWhereTheOldOneWas)
{
    startPet();
    std::unique_ptr<DeskPet> old = std::move(m_pet);
    old->wander().cancelWander();
    DeskView view;
    view.resize(1280, 800);
    view.showPet(old.get());
    const QPoint grab(static_cast<int>(old->roam().x()) + 37, static_cast<int>(old->roam().y()) + 37);
    mouse(view, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step) {
        m_timers.advance(16);
        mouse(view, QEvent::MouseMove, grab + QPoint(10 * step, 5 * step), Qt::LeftButton);
    }
    ASSERT_TRUE(old->touch().isHeld());
    const DeskPoint carriedTo { old->roam().x(), old->roam().y() };
    ASSERT_NE(carriedTo.x, grab.x() - 37);

    // The new style's pet comes up while the old one is in the hand.
    old.reset();
    DeskPet& pet = startPet(EyeStyle::cartoon);
    view.showPet(&pet);
    EXPECT_EQ(pet.roam().x(), carriedTo.x);
    EXPECT_EQ(pet.roam().y(), carriedTo.y);
    for (int step = 11; step <= 20; ++step) {
        m_timers.advance(16);
        mouse(view, QEvent::MouseMove, grab + QPoint(10 * step, 5 * step), Qt::LeftButton);
    }
    mouse(view, QEvent::MouseButtonRelease, grab + QPoint(200, 100), Qt::NoButton);
    EXPECT_FALSE(pet.touch().isHeld());
    EXPECT_EQ(pet.roam().x(), carriedTo.x) << "the new pet jumped to the hand";
    EXPECT_EQ(pet.roam().y(), carriedTo.y);
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    EXPECT_TRUE(runUntil([&] { return setsOff(); }, wanderWithinMs)) << "the pet never set off";
}

// The screens change under a leashed pet: the peg moves to the new first screen, the pet is
// brought back within its leash there, the rope is drawn, and the pet goes on wandering.
TEST_F(DeskGlue, AScreenChangeWhileLeashedBringsThePetBackToItsPeg)
{
    DeskPet& pet = startPet();
    pet.leash().setLeash(true);
    runFrames(5000);
    ASSERT_TRUE(pet.roam().isLeashed());

    // The first screen is now the one on the right; the old one lies left of it. The host
    // puts its window on the new first screen.
    tell(deskNotice::screens, screenListValue({ { 1280, 0, 1024, 768 }, { 0, 0, 1280, 800 } }));
    pet.setViewSize(QSizeF(1024, 768));
    const DeskPoint peg = *pet.roam().leash().peg;
    EXPECT_GE(peg.x, 1280);
    EXPECT_LE(peg.x, 1280 + 1024);
    EXPECT_TRUE(runUntil([&] {
        test::spinEvents(1);
        return !pet.roam().leash().reeling && pet.roam().motion() == RoamMotion::rest;
    }, 30'000));
    const DeskPoint c = pet.roam().centre();
    EXPECT_LE(std::hypot(c.x - peg.x, c.y - peg.y), pet.roam().leash().length + 1) << "beyond its leash";
    EXPECT_EQ(pet.roam().areaAt(c.x, c.y), 0) << "the pet is on its peg's screen";
    EXPECT_EQ(pet.stage().stage(), 0) << "the window follows the pet";
    EXPECT_TRUE(pet.wander().isWanderArmed() || setsOff());
    EXPECT_GT(drawnWithin(QRect(0, 0, 1024, 768)), 0) << "nothing drawn on the stage";
}


// A sleeping pet wakes when its breathing is due to move its drawing by a point, not
// before: stepped whenever its pacer asks, at least half of the steps it expected a change
// for paint something again. Its waits are long, and the drawing's speed is read over
// them, not over a motion step.
TEST_F(DeskGlue, ASleepingPetWakesWhenItsDrawingMoves)
{
    m_clock.set(QDateTime(QDate(2024, 3, 14), QTime(23, 40), Qt::UTC).toMSecsSinceEpoch());
    DeskPet& pet = startPet(EyeStyle::marmalade4);
    pet.wander().cancelWander();
    poll(0);
    runFrames(10 * 60'000, 1000);
    poll(600);
    ASSERT_TRUE(runUntil([&] { return pet.pace() == Pace::asleep; }, 60'000)) << "the pet never slept";
    runFrames(5000, 250);

    bool painted = false;
    QObject::connect(&pet, &DeskPet::repaintNeeded, [&] { painted = true; });
    // Steps after the longest wait come because nothing was due, and steps when the face's
    // own life was due (a gesture's end, a fidget) for what it does; the others were
    // expected from the drawing's motion.
    const std::int64_t longestUs = desk_pace::longestUs(Pace::asleep, desk_pace::defaultRefreshHz);
    int steps = 0;
    int expected = 0;
    int painting = 0;
    while (steps < 100 && pet.pace() == Pace::asleep) {
        const std::int64_t waitUs = std::max<std::int64_t>(pet.nextStepUs() - m_clock.monotonicUs(), 1000);
        const double faceDueUs = pet.model().dueInS() * 1e6;
        m_timers.advance((waitUs + 999) / 1000);
        painted = false;
        pet.step();
        ++steps;
        if (waitUs < longestUs && static_cast<double>(waitUs) < faceDueUs - 1000) {
            ++expected;
            painting += painted ? 1 : 0;
        }
    }
    ASSERT_EQ(steps, 100) << "the pet woke up";
    EXPECT_GE(painting * 2, expected) << "only " << painting << " of " << expected << " steps painted anything";

    // A dream cloud over it, once it has faded in, is weighed as the pet is: it steps the
    // pet no faster than its cap, and those steps paint what moved.
    const auto cloudShows = [&] { return pet.model().bubbles().dream() && pet.model().bubbles().dream()->alpha() == 1; };
    for (int dream = 0; dream < 10 && !cloudShows(); ++dream) {
        pet.model().dreamNow();
        runUntil(cloudShows, 5000);
    }
    ASSERT_TRUE(cloudShows());
    // An emote (the sleeper's Z's) steps the pet at its own pace: the cloud is weighed once
    // none plays.
    ASSERT_TRUE(runUntil([&] { return pet.model().drive().pose.motif(Channel::emote) == Pose::noMotif; }, 5000));
    ASSERT_TRUE(cloudShows());
    const std::int64_t fastestUs = desk_pace::periodUs(Pace::asleep, desk_pace::defaultRefreshHz);
    int cloudSteps = 0;
    int cloudPainting = 0;
    for (; cloudSteps < 40 && pet.model().bubbles().dream(); ++cloudSteps) {
        const std::int64_t waitUs = std::max<std::int64_t>(pet.nextStepUs() - m_clock.monotonicUs(), 1000);
        EXPECT_GE(waitUs, fastestUs - 1000);
        m_timers.advance((waitUs + 999) / 1000);
        painted = false;
        pet.step();
        cloudPainting += painted ? 1 : 0;
    }
    EXPECT_GE(cloudPainting * 2, cloudSteps) << "the cloud stepped the pet for nothing";
}

// A still pet is stepped no later than its face's next blink, glance, gesture or fidget is
// due, and between them it may sleep longer than a blink's shortest gap would allow a
// timer that knew nothing of them. (What it sees coming, the end of an eye's motion, and an
// eye's drift, too small to show, are left to its look ahead.)
TEST_F(DeskGlue, AStillPetIsSteppedWhenItsFaceIsDueToChange)
{
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    runFrames(2000);
    ASSERT_TRUE(runUntil([&] { return pet.pace() == Pace::awake; }, 30'000)) << "the pet never stood still";
    const std::int64_t periodUs = desk_pace::periodUs(Pace::awake, desk_pace::defaultRefreshHz);
    int steps = 0;
    while (steps < 300 && pet.pace() == Pace::awake) {
        const double dueS = pet.model().dueInS(std::numeric_limits<double>::infinity());
        const std::int64_t waitUs = pet.nextStepUs() - m_clock.monotonicUs();
        EXPECT_LE(waitUs, std::max(periodUs, static_cast<std::int64_t>(std::llround(dueS * 1e6))))
            << "stepped after its face's change was due";
        m_timers.advance((std::max<std::int64_t>(waitUs, 1000) + 999) / 1000);
        pet.step();
        ++steps;
    }
    EXPECT_GE(steps, 100) << "the pet did not stay still";
}

// A still pet sleeps between its steps while nothing is due. A tap in such a wait is
// answered at the pet's next frame, and the gesture it brings is shown while it plays: the
// time before the tap is lived first, so the gesture is not already played out (a blink is
// over in a fifth of a second) by the step that shows it.
TEST_F(DeskGlue, ATapIsAnsweredAtTheNextFrame)
{
    // Kept out of its naps: the taps are on an awake pet.
    const test::ScopedEnv awake("PEMMO_AWAKE", "1");
    m_clock.set(QDateTime(QDate(2024, 3, 14), QTime(15, 30), Qt::UTC).toMSecsSinceEpoch());
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    poll(0);
    runFrames(3000);
    std::optional<EyeGesture> tapped;
    int paintsWhilePlaying = 0;
    QObject::connect(&pet, &DeskPet::repaintNeeded, [&] {
        paintsWhilePlaying += tapped && pet.model().engine().current() == tapped ? 1 : 0;
    });
    const std::int64_t periodUs = desk_pace::periodUs(Pace::awake, desk_pace::defaultRefreshHz);
    for (int tap = 0; tap < 12; ++tap) {
        SCOPED_TRACE(tap);
        // Taps fall at every moment of the pet's waits.
        stepAsPaced(2000 + 137 * tap);
        ASSERT_EQ(pet.pace(), Pace::awake);
        const QPointF onPet(pet.roam().x() + pet.stage().size() / 2 - pet.stage().window().x,
            pet.roam().y() + pet.stage().size() / 2 - pet.stage().window().y);
        const std::int64_t tapUs = m_clock.monotonicUs();
        pet.tapDown(onPet);
        pet.tapUp();
        tapped = pet.model().engine().current();
        ASSERT_TRUE(tapped);
        EXPECT_LE(pet.nextStepUs() - tapUs, periodUs) << "the tap waits for the pacer";
        paintsWhilePlaying = 0;
        stepAsPaced(1000);
        EXPECT_GT(paintsWhilePlaying, 0) << enumName(*tapped) << " was never shown";
        tapped.reset();
    }
}

// The user leaves late in the evening: the pet dozes off before midnight, sleeps through
// it, and when the user is back after midnight it wakes, stays awake and goes about its day.
TEST_F(DeskGlue, APetDozingOverMidnightWakesWhenTheUserIsBack)
{
    // 23:40 UTC.
    m_clock.set(QDateTime(QDate(2024, 3, 14), QTime(23, 40), Qt::UTC).toMSecsSinceEpoch());
    DeskPet& pet = startPet();
    poll(0);
    runFrames(1000, 100);

    // Ten minutes without input at 23:50: a nap.
    runFrames(10 * 60'000 - 1000, 1000);
    poll(600);
    EXPECT_TRUE(pet.model().desk.dozing);
    EXPECT_TRUE(runUntil([&] { return pet.pace() == Pace::asleep; }, 60'000)) << "the dozing pet never slept";

    // Past midnight, still nothing from the user: asleep still.
    runFrames(30 * 60'000, 1000);
    poll(40 * 60);
    EXPECT_TRUE(pet.model().desk.dozing);
    EXPECT_EQ(pet.pace(), Pace::asleep);

    // 00:25: the user is back.
    runFrames(5 * 60'000, 1000);
    poll(0);
    EXPECT_FALSE(pet.model().desk.dozing);
    EXPECT_TRUE(runUntil([&] { return pet.pace() != Pace::asleep; }, 60'000)) << "the pet slept on";
    const std::int64_t woke = m_clock.nowMs();
    EXPECT_TRUE(runUntil([&] { return setsOff(); }, wanderWithinMs)) << "the pet never set off";
    EXPECT_NE(pet.model().mood(), EyeMood::asleep);
    // And it stays awake while the user is there.
    poll(0);
    EXPECT_FALSE(pet.model().desk.dozing);
    EXPECT_LT(m_clock.nowMs() - woke, wanderWithinMs);
}

}
}
