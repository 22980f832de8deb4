/*
 * Checks the errands on which the pet walks off its screen, stays away for a while and returns
 * with a find. sendOut scripts the random draws so that the next wander turn starts an errand,
 * runTo plays frames up to a wanted phase, and expectOnStage checks that the pet has settled back
 * into normal life. The tests then let the errand finish, break into it, or set up conditions
 * under which it must not start.
 */
#include "pet/desk/desk_pet.h"

#include "pet/face/eyes_model.h"
#include "pet/mind/finds.h"
#include "tests/support/desk_pet_fixture.h"
#include "toolkit/local_day.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

constexpr std::int64_t settledMs = 21 * 60'000;
// The draws of a wander turn that sends the pet out: the errand's chance, the interruption
// budget's roll, then the time away (4 minutes).
constexpr std::initializer_list<double> errandTurn { 0.001, 0.0, 0.0 };
// Must match the last draw of errandTurn: a draw of 0.0 for the time away gives these four
// minutes.
constexpr std::int64_t awayMs = 240'000;

// Failure traces print both enums as numbers, so their order matters when reading them: phase 2 is
// away, interruption 4 is pickUp.
enum class Phase : std::uint8_t { toEdge, walkingOff, away, walkingIn };
enum class Interruption : std::uint8_t { offReport, move, fetch, screens, pickUp };

// A pet 200 points from the left edge of its screen, settled for 21 minutes, whose next
// wander turn sends it on an errand by the left edge.
class DeskErrandsTest : public test::DeskPetFixture {
protected:
    DeskPet& sendOut()
    {
        // No errand of a run before counts.
        EXPECT_TRUE(m_prefs.store().remove(deskKey::errands));
        DeskPet& pet = startPet();
        // The plan made at the start is dropped, so that no walk of its own happens while the 21
        // minutes pass.
        pet.wander().cancelWander();
        m_timers.advance(settledMs);
        pet.roam().put(200, 300);
        // Loaded only after the settling time, so that nothing drawn in those minutes can use up
        // the script before the wander turn.
        m_random.script(errandTurn);
        pet.wander().scheduleWander();
        // Moves the clock exactly to the planned turn, however long the delay was.
        m_timers.advance(pet.wander().wanderDueMs() - m_clock.nowMs());
        EXPECT_TRUE(pet.errands().onErrand());
        return pet;
    }
    // Runs frames until the errand reaches the phase.
    void runTo(DeskPet& pet, Phase phase)
    {
        const auto reached = [&] {
            const Errands& errands = pet.errands();
            switch (phase) {
            case Phase::toEdge:
                return pet.roam().motion() == RoamMotion::travel;
            case Phase::walkingOff:
                return pet.roam().isOffStage() && pet.roam().motion() == RoamMotion::travel;
            case Phase::away:
                return errands.offScreen();
            case Phase::walkingIn:
                return !errands.offScreen() && pet.roam().x() > -50 && pet.roam().motion() == RoamMotion::travel;
            }
            return false;
        };
        for (int i = 0; i < 20'000 && !reached(); ++i) {
            if (pet.errands().offScreen())
                m_timers.advance(1000);
            else
                runFrames(16);
        }
        // The loop gives up after 20'000 rounds, so a phase that is never reached fails here
        // instead of hanging. ASSERT_TRUE leaves only this helper; the calling test runs on.
        ASSERT_TRUE(reached());
    }
    // The pet is back on a screen with nothing pending of an errand, and wanders on.
    void expectOnStage(DeskPet& pet)
    {
        // Ten seconds of frames give a walk back or a landing time to finish before the state is
        // read.
        runFrames(10'000);
        EXPECT_FALSE(pet.errands().onErrand());
        EXPECT_FALSE(pet.errands().offScreen());
        EXPECT_FALSE(pet.roam().isOffStage());
        const DeskPoint c = pet.roam().centre();
        EXPECT_TRUE(pet.roam().areaAt(c.x, c.y)) << c.x << ", " << c.y;
        // An away pet has its pace stopped, so a pet left in that state after its errand would
        // never step again.
        EXPECT_NE(pet.pace(), Pace::stopped);
        // After ten seconds the pet may be waiting for its next turn or already moving, and either
        // shows that its plans go on.
        EXPECT_TRUE(pet.wander().isWanderArmed() || pet.roam().motion() != RoamMotion::rest);
    }
};

TEST_F(DeskErrandsTest, ThePetGoesOutOfSightAndComesBackWithAFind)
{
    DeskPet& pet = sendOut();
    // -1 is the left side, the edge nearest to the pet's place at x 200.
    EXPECT_EQ(pet.errands().side(), -1);
    EXPECT_EQ(pet.roam().travel().to.x, pet.roam().moveArea().l) << "it walks to the edge of its screen";

    runTo(pet, Phase::away);
    EXPECT_EQ(pet.pace(), Pace::stopped) << "nothing steps while it is away";
    test::spinEvents(50);
    ASSERT_FALSE(hotRects().empty());
    // The right end of the rectangle is below 0, so no part of it is left on the screen to catch
    // the mouse.
    EXPECT_LT(hotRects().back().x + hotRects().back().w, 0) << "the hot rectangle went with it";
    // The log is written while the pet is still out: today's day, then a 1.
    EXPECT_TRUE(m_prefs.store().getText(deskKey::errands)->starts_with(std::to_string(localDayOf(m_clock.nowMs())) + ",1,"));

    // It stays away its four minutes, then walks back in with a find it shows.
    m_timers.advance(awayMs - 2000);
    // runTo stops within a frame of the pet going out of sight, so after 238 s it must still be
    // away; the next 2 s complete the 240.
    EXPECT_TRUE(pet.errands().offScreen());
    m_timers.advance(2000);
    EXPECT_NE(pet.pace(), Pace::stopped);
    for (int i = 0; i < 400 && pet.errands().onErrand(); ++i)
        runFrames(16);
    ASSERT_TRUE(pet.errands().shownFind());
    // The id is copied because the find is checked in several places: the recent finds, the diary,
    // the store and the glyph the pet now favours.
    const std::string find = pet.errands().shownFind()->id;
    EXPECT_EQ(pet.habits().finds.recent().back().id, find);
    EXPECT_EQ(pet.habits().diary.entries().back().text, "find:" + find);
    EXPECT_EQ(m_prefs.store().getText("deskFinds:googly")->substr(0, find.size()), find);
    EXPECT_EQ(pet.model().desk.favouriteGlyph, std::string(findById(find).emoji));
    expectOnStage(pet);

    // The log allows no second errand within three hours.
    m_timers.advance(60 * 60'000);
    pet.roam().put(200, 300);
    // The place and draws are those that sent the pet out before, so an errand would start again
    // if the log did not hold it back.
    m_random.script(errandTurn);
    pet.wander().scheduleWander();
    m_timers.advance(pet.wander().wanderDueMs() - m_clock.nowMs());
    EXPECT_FALSE(pet.errands().onErrand());
}

TEST_F(DeskErrandsTest, AnInterruptedErrandEndsWithThePetOnStage)
{
    struct Case {
        Phase phase;
        Interruption interruption;
    };
    const Case cases[] = {
        { Phase::toEdge, Interruption::offReport },
        { Phase::walkingOff, Interruption::offReport },
        { Phase::walkingIn, Interruption::offReport },
        { Phase::toEdge, Interruption::move },
        { Phase::walkingIn, Interruption::move },
        { Phase::walkingOff, Interruption::fetch },
        { Phase::away, Interruption::fetch },
        { Phase::away, Interruption::screens },
        { Phase::toEdge, Interruption::screens },
        { Phase::toEdge, Interruption::pickUp },
        { Phase::walkingOff, Interruption::pickUp },
        { Phase::walkingIn, Interruption::pickUp },
    };
    // Each round starts a new pet with the errand log cleared; otherwise the errand of the round
    // before would block the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << static_cast<int>(c.phase) << ", interruption "
                                        << static_cast<int>(c.interruption));
        DeskPet& pet = sendOut();
        runTo(pet, c.phase);
        switch (c.interruption) {
        case Interruption::offReport:
            // The notice is handled but answers false, and the errand still ends. Once the pet is
            // out of sight the same notice leaves the errand running, as the next test shows.
            EXPECT_EQ(tell(deskNotice::tab, ValueMap { { "off", true } }), MethodReply::success(false));
            break;
        case Interruption::move:
            pet.wander().moveNow("scurry");
            break;
        case Interruption::fetch:
            tell(deskNotice::fetch);
            break;
        case Interruption::screens:
            // A second screen is added on the right, away from the edge the pet uses; the new list
            // alone is enough to end the errand.
            tell(deskNotice::screens, screenListValue({ { 0, 0, 1280, 800 }, { 1280, 0, 1280, 800 } }));
            break;
        case Interruption::pickUp: {
            // Carried to the middle of the screen and put down there.
            const DeskPoint c = pet.roam().centre();
            // In this block c is the pet's centre and hides the case of the loop.
            pet.panStart(QPointF(c.x, c.y), std::nullopt);
            for (int step = 1; step <= 20; ++step) {
                m_timers.advance(16);
                // Moves the hand in 20 equal steps: from x 240, say, it goes 20 points a frame and
                // ends at exactly 640.
                pet.panUpdate(QPointF(c.x + (640 - c.x) * step / 20, c.y + (400 - c.y) * step / 20), std::nullopt);
            }
            // Held still a moment: let go, it is put down, not thrown.
            runFrames(300);
            pet.panEnd();
            EXPECT_NEAR(pet.roam().centre().x, 640, 1);
            break;
        }
        }
        // Checked before expectOnStage plays its frames, so the interruption itself must end the
        // errand, not the time that follows.
        EXPECT_FALSE(pet.errands().onErrand());
        expectOnStage(pet);
        // Its return, had it been away, never comes.
        m_timers.advance(awayMs * 3);
        // Twelve minutes is three times the time away, so a return still pending from the errand
        // would have shown its find by now.
        EXPECT_FALSE(pet.errands().shownFind());
        // Destroys the pet before the next round starts another; the reference pet must not be
        // used after this.
        m_pet.reset();
    }
}

TEST_F(DeskErrandsTest, AnOffReportWhileAwayLeavesTheErrandToItsReturn)
{
    DeskPet& pet = sendOut();
    runTo(pet, Phase::away);
    // Same notice and answer as in the interrupted errands, but the pet is already out of sight,
    // so its return stays planned.
    EXPECT_EQ(tell(deskNotice::tab, ValueMap { { "off", true } }), MethodReply::success(false));
    EXPECT_TRUE(pet.errands().offScreen());
    m_timers.advance(awayMs);
    // At most 400 frames of 16 ms, 6.4 seconds, for the walk back in.
    for (int i = 0; i < 400 && pet.errands().onErrand(); ++i)
        runFrames(16);
    EXPECT_TRUE(pet.errands().shownFind());
    expectOnStage(pet);
}

TEST_F(DeskErrandsTest, NoErrandOnTheLeashOrInTheFirstTwentyMinutes)
{
    // sendOut is not used here because it expects the errand to start. The same place and draws
    // are set up by hand, leaving the short run, and later the leash, as the reason to stay.
    DeskPet& pet = startPet();
    pet.wander().cancelWander();
    pet.roam().put(200, 300);
    m_random.script(errandTurn);
    pet.wander().scheduleWander();
    m_timers.advance(pet.wander().wanderDueMs() - m_clock.nowMs());
    EXPECT_FALSE(pet.errands().onErrand()) << "a fresh run";

    pet.wander().cancelWander();
    // The pet is now settled long enough, so the short run can no longer explain a missing errand.
    m_timers.advance(settledMs);
    pet.leash().setLeash(true);
    pet.roam().put(200, 300);
    // The script is loaded again so that this turn meets the same draws as the first.
    m_random.script(errandTurn);
    pet.wander().scheduleWander();
    m_timers.advance(pet.wander().wanderDueMs() - m_clock.nowMs());
    EXPECT_FALSE(pet.errands().onErrand()) << "on the leash";
}

}
}
