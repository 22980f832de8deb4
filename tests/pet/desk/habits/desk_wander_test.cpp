/*
 * Checks how a desk pet moves of its own accord: how likely it is to do something, which legs a
 * sequence takes, how its head flourishes run, and when a wander starts, waits or turns aside. The
 * first tests call the functions on a hand-built Roam with scripted draws, so exact points can be
 * expected. The later ones start a whole pet through the fixture and drive its clock, timers and
 * frames, telling it of the cursor by notices. The roam is the state they share: a decision shows
 * in its motion, travel or plan, and put sets the pet back between tries.
 */
#include "pet/desk/habits/desk_wander.h"

#include "pet/core/eye_drive.h"
#include "pet/mind/temper.h"
#include "tests/support/desk_pet_fixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace pemmo {
namespace {

// The rows fit wake = (energy - 0.25) / 0.75, held at 0 below that, so energy 0.625 gives 0.375 /
// 0.75 = 0.5. They also fit a base chance, 0.11 for a sequence and 0.2 for a move, times (1 + 2 *
// wake) * (1 + spark). The last row meets the ceilings: 0.11 * 3 * 2 would be 0.66 and stops at
// 0.6, and 0.2 * 3 * 2 would be 1.2 and stops at 0.75.
TEST(DeskWander, ChancesFollowEnergyAndSpark)
{
    struct Case {
        double energy;
        double spark;
        double wake;
        double sequence;
        double move;
    };
    const Case cases[] = {
        { 0.25, 0, 0, 0.11, 0.2 },
        { 0.1, 0, 0, 0.11, 0.2 },
        { 0.25, 0.5, 0, 0.165, 0.3 },
        { 0.625, 0, 0.5, 0.22, 0.4 },
        { 1, 0, 1, 0.33, 0.6 },
        { 1, 1, 1, 0.6, 0.75 },
    };
    for (const Case& c : cases) {
        const Temper temper { .energy = c.energy, .spark = c.spark };
        EXPECT_DOUBLE_EQ(DeskWander::wakeOf(temper), c.wake) << c.energy;
        EXPECT_NEAR(DeskWander::seqChanceFor(temper), c.sequence, 1e-12) << c.energy << ", " << c.spark;
        EXPECT_NEAR(DeskWander::moveChanceFor(temper), c.move, 1e-12) << c.energy << ", " << c.spark;
    }
}

// One screen of 1000 x 600 and a pet of 100: it may stand from (0, 0) to (900, 500).
Roam roamAt(double x, double y, double screenW = 1000)
{
    // A fixed seed keeps whatever the roam draws for itself the same from run to run.
    Roam roam(Random(5));
    roam.room.size = 100;
    roam.room.deskW = screenW;
    roam.room.deskH = 600;
    roam.room.areas = { DeskRect { 0, 0, screenW, 600 } };
    roam.put(x, y);
    return roam;
}

TEST(SequenceLegs, FitTheMoveArea)
{
    using Legs = std::vector<RoamLeg>;
    struct Case {
        const char* name;
        Seq seq;
        double x;
        double y;
        double screenW;
        std::optional<DeskPoint> home;
        Legs want;
    };
    // Points are the pet's top left corner, so on the wide screen the middle is x 450. A screen of
    // 179 leaves 179 - 100 = 79 points to walk, one short of the 80 a pace needs. A home outside
    // the area is pulled in: x 950 becomes 900, while its y of 20 stays.
    const Case cases[] = {
        { "a pace walks toward the middle and back, twice", Seq::pace, 100, 300, 1000, {},
            { { 420, 300, Route::line }, { 100, 300, Route::line }, { 420, 300, Route::line }, { 100, 300, Route::line } } },
        { "no pace in less than 0.8 sizes", Seq::pace, 0, 300, 179, {}, {} },
        { "a peek creeps to the nearer edge", Seq::peek, 300, 200, 1000, {}, { { 0, 200, Route::creep } } },
        { "the middle counts as right", Seq::peek, 450, 200, 1000, {}, { { 900, 200, Route::creep } } },
        { "a sulk creeps to the far corner below", Seq::sulk, 300, 200, 1000, {}, { { 900, 500, Route::creep } } },
        { "a settle creeps down, then drops", Seq::settle, 300, 100, 1000, {},
            { { 300, 175, Route::creep }, { 300, 500, Route::drop } } },
        { "a nap without a home goes down the nearer edge", Seq::nap, 700, 100, 1000, {},
            { { 900, 250, Route::creep }, { 900, 500, Route::drop } } },
        { "a nap goes home", Seq::nap, 700, 100, 1000, DeskPoint { 950, 20 }, { { 900, 20, Route::creep } } },
        { "a pet narrower than its room has no legs", Seq::settle, 0, 100, 90, {}, {} },
    };
    for (const Case& c : cases) {
        // A fresh roam and generator per row keep one row's draws from shifting the next row's
        // result.
        Roam roam = roamAt(c.x, c.y, c.screenW);
        test::ScriptedRandom random;
        EXPECT_EQ(sequenceLegs(c.seq, roam, 100, random, c.home), c.want) << c.name;
    }
}

TEST(SequenceLegs, HopsRunToTheEdgeAndPouncesCreepFirst)
{
    // Five hops asked for; the fifth would not leave the edge.
    Roam roam = roamAt(600, 300);
    test::ScriptedRandom random;
    // The first draw, 0.9, asks for the five hops. Each later one shifts its hop's height by (draw
    // - 0.5) * 50: 0.5 leaves 300, 1 gives 325, 0 brings it back to 300, and 0.5 leaves it there.
    random.script({ 0.9, 0.5, 1, 0, 0.5 });
    const std::vector<RoamLeg> hops = sequenceLegs(Seq::hopAcross, roam, 100, random, std::nullopt);
    EXPECT_EQ(hops,
        (std::vector<RoamLeg> { { 450, 300, Route::hop }, { 300, 325, Route::hop }, { 150, 300, Route::hop },
            { 0, 300, Route::hop } }));
    EXPECT_EQ(random.draws(), 5) << "the count, then one draw per hop taken";

    // A screen of 120 leaves 20 points beside the pet, too few for a hop.
    Roam atEdge = roamAt(0, 300, 120);
    EXPECT_TRUE(sequenceLegs(Seq::hopAcross, atEdge, 100, random, std::nullopt).empty());

    // Working out the hops has not moved the roam, so both pounce points are measured from (600,
    // 300). The landing spot is left open; what must hold is that the creep covers 0.55 of the way
    // to it on both axes.
    const std::vector<RoamLeg> pounce = sequenceLegs(Seq::pounce, roam, 100, random, std::nullopt);
    ASSERT_EQ(pounce.size(), 2u);
    EXPECT_EQ(pounce[0].route, Route::creep);
    EXPECT_EQ(pounce[1].route, Route::pounce);
    EXPECT_NEAR(pounce[0].x, 600 + 0.55 * (pounce[1].x - 600), 1e-9);
    EXPECT_NEAR(pounce[0].y, 300 + 0.55 * (pounce[1].y - 300), 1e-9);
}

TEST(Flourishes, TurnTheHeadAndEndOnce)
{
    constexpr double pi = std::numbers::pi;
    EyeDrive drive;
    Flourishes flourishes;
    flourishes.startWiggle();
    // The wiggle sways three times in 0.7 s and fades evenly. At 0.175 s, sin(6 * pi * 0.25) is -1
    // and the fade is 1 - 0.25 = 0.75, so the rotation is -0.165.
    flourishes.step(0.175, drive);
    EXPECT_NEAR(drive.rotation(), -0.22 * 0.75, 1e-12) << "a quarter in, the sway is at its lowest";
    flourishes.startSpin();
    flourishes.startFlip();
    // Cleared so that the rotation checked next holds nothing of the frame before.
    drive.pose.clear();
    // The wiggle's clock runs on to 0.575 s while the other two start from zero. The spin is
    // halfway after 0.4 s, so it takes 0.8 s, and it adds half a turn, pi, to the wiggle's angle.
    // The flip takes 1.15 s and eases as p * p * (3 - 2 * p) with p = 0.4 / 1.15.
    flourishes.step(0.4, drive);
    EXPECT_NEAR(flourishes.spin(), 0.5, 1e-12);
    EXPECT_NEAR(drive.rotation(), std::sin(6 * pi * (0.175 + 0.4) / 0.7) * 0.22 * (1 - 0.575 / 0.7) + pi, 1e-9);
    EXPECT_NEAR(flourishes.flipDegrees(), 360 * (0.4 / 1.15) * (0.4 / 1.15) * (3 - 0.8 / 1.15), 1e-9);

    // The frame that passes the end writes nothing, and every clock is idle after it.
    drive.pose.clear();
    // One more second takes the clocks to 1.575, 1.4 and 1.4 s, past their ends at 0.7, 0.8 and
    // 1.15 s. An idle wiggle or spin reads -1, but the flip is given in degrees and reads 0.
    flourishes.step(1, drive);
    EXPECT_EQ(drive.rotation(), 0);
    EXPECT_EQ(flourishes.wiggle(), -1);
    EXPECT_EQ(flourishes.spin(), -1);
    EXPECT_EQ(flourishes.flipDegrees(), 0);
}

using DeskWanderTest = test::DeskPetFixture;

TEST_F(DeskWanderTest, AStayTimeHoldsTheDecisionsAndABusyPetOnlyRearms)
{
    DeskPet& pet = startPet();
    DeskWander& wander = pet.wander();
    const DeskPoint at { pet.roam().x(), pet.roam().y() };
    // Counted after the start, whose own draws do not matter here. Neither arming the timer nor
    // skipping a decision may change this number.
    const int draws = m_random.draws();

    // Sixty seconds to stay: the timer fires then, and a decision before only re-arms it.
    wander.stayUntil(m_clock.nowMs() + 60'000);
    wander.scheduleWander();
    EXPECT_EQ(wander.wanderDueMs(), m_clock.nowMs() + 60'000);

    // In a call nothing starts; the timer keeps re-arming after the roam's pause.
    pet.model().ambient.inCall = true;
    m_timers.advance(60'000);
    EXPECT_TRUE(wander.isWanderArmed());
    // A due time still ahead proves a new arming, since the old one has just run out.
    EXPECT_GT(wander.wanderDueMs(), m_clock.nowMs());
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
    EXPECT_EQ((DeskPoint { pet.roam().x(), pet.roam().y() }), at);
    EXPECT_EQ(m_random.draws(), draws) << "a skipped decision draws nothing";
}

TEST_F(DeskWanderTest, ThePetSetsOffByItself)
{
    DeskPet& pet = startPet();
    const DeskPoint at { pet.roam().x(), pet.roam().y() };
    bool setOff = false;
    // 600 rounds of 100 ms make up the minute.
    for (int i = 0; i < 600 && !setOff; ++i) {
        runFrames(100, 50);
        // The position is compared as well as the motion, so a trip that began and ended inside
        // one round still counts.
        setOff = pet.roam().motion() != RoamMotion::rest || pet.roam().x() != at.x || pet.roam().y() != at.y;
    }
    EXPECT_TRUE(setOff) << "the pet stayed put for a minute";
}

// A wander does not end under the cursor where it rests over another window, nor does a
// sequence: a click the user meant for that window would land on the pet.
TEST_F(DeskWanderTest, AWanderDoesNotEndUnderTheRestingCursor)
{
    DeskPet& pet = startPet();
    DeskWander& wander = pet.wander();
    const DeskPoint cursor { 1100, 650 };
    tell(deskNotice::mouse, cursor.toValue());
    const double size = pet.stage().size();
    const auto covers = [&](DeskPoint at) {
        // The edges count as covered, so a spot that just touches the cursor fails too.
        return cursor.x >= at.x && cursor.x <= at.x + size && cursor.y >= at.y && cursor.y <= at.y + size;
    };
    int trips = 0;
    for (int i = 0; i < 300; ++i) {
        pet.roam().put(0, 0);
        wander.wanderTrip();
        // A round without a trip is allowed; the count after the loop keeps a pet that hardly
        // moves from passing.
        if (pet.roam().motion() == RoamMotion::travel) {
            ++trips;
            EXPECT_FALSE(covers(pet.roam().travel().to)) << "trip " << i;
        }
    }
    EXPECT_GT(trips, 250) << "the pet still wanders";

    // A sulk creeps to the far corner below, where the cursor rests: the pet stays.
    pet.roam().put(100, 100);
    const DeskRect area = pet.roam().room.areas.front();
    // At the far corner the pet's top left point lies one size in from the right and bottom edges,
    // so half a size in is the middle of the spot it would take.
    tell(deskNotice::mouse, DeskPoint { area.x + area.w - size / 2, area.y + area.h - size / 2 }.toValue());
    EXPECT_FALSE(wander.startSequence(Seq::sulk));
    // This also relies on put having ended the last trip of the loop above.
    EXPECT_EQ(pet.roam().motion(), RoamMotion::rest);
}

// A trip under way whose end the cursor then comes to makes for a spot clear of it; the
// cursor passing elsewhere leaves the trip as it was.
TEST_F(DeskWanderTest, ATripUnderWayTurnsAsideFromTheCursorAtItsEnd)
{
    DeskPet& pet = startPet();
    DeskWander& wander = pet.wander();
    const double size = pet.stage().size();
    const auto covers = [size](DeskPoint at, DeskPoint cursor) {
        return cursor.x >= at.x && cursor.x <= at.x + size && cursor.y >= at.y && cursor.y <= at.y + size;
    };
    int trips = 0;
    for (int tries = 0; tries < 200 && trips < 20; ++tries) {
        pet.roam().put(0, 0);
        wander.wanderTrip();
        // Short trips are passed over. With end.x + end.y at 2 * size or more, one of the two is
        // at least size, so a cursor in the middle of the end spot is 1.5 sizes out on that axis
        // and does not also lie on the pet at (0, 0).
        const DeskPoint end = pet.roam().travel().to;
        if (pet.roam().motion() != RoamMotion::travel || end.x + end.y < 2 * size)
            continue;
        ++trips;
        SCOPED_TRACE(trips);
        // Three sizes below the end's top is clear of both the end spot and the pet in its corner.
        tell(deskNotice::mouse, DeskPoint { 0, end.y + 3 * size }.toValue());
        ASSERT_EQ(pet.roam().travel().to, end) << "the cursor is elsewhere";

        const DeskPoint cursor { end.x + size / 2, end.y + size / 2 };
        tell(deskNotice::mouse, cursor.toValue());
        // The pet may take a new end or stop; either way the place where it will stand is what
        // counts.
        if (pet.roam().motion() == RoamMotion::travel)
            EXPECT_FALSE(covers(pet.roam().travel().to, cursor)) << "the trip ends under the cursor";
        else
            EXPECT_FALSE(covers({ pet.roam().x(), pet.roam().y() }, cursor)) << "the pet stopped under the cursor";
    }
    EXPECT_EQ(trips, 20) << "the pet still wanders";
}

TEST_F(DeskWanderTest, MovesFromTheMenu)
{
    DeskPet& pet = startPet();
    DeskWander& wander = pet.wander();
    // In a call the pet starts nothing of its own between the moves.
    pet.model().ambient.inCall = true;
    for (const char* key : { "scurry", "twirl", "wobble", "scoot", "tiptoe" }) {
        wander.moveNow(key);
        ASSERT_TRUE(pet.roam().plan()) << key;
        // Twenty seconds let the move finish, so the next key meets a pet without a plan.
        runFrames(20'000, 50);
        EXPECT_FALSE(pet.roam().plan()) << key << " did not end";
    }
    // The newest comes first and four are kept, so scurry, the first of the five, has dropped out.
    EXPECT_EQ(wander.recentMoves(), (std::vector<Move> { Move::tiptoe, Move::scoot, Move::wobble, Move::twirl }));

    // A key that names no move puzzles the pet; it then only waits for its next turn.
    wander.moveNow("backflip");
    EXPECT_FALSE(pet.roam().plan());
    EXPECT_EQ(pet.model().engine().current(), EyeGesture::confused);
    EXPECT_TRUE(wander.isWanderArmed());
}

// The menu greys the moves that have no room where the pet stands, and they are exactly
// those that would do nothing when picked: near the top there is no wall to climb.
TEST_F(DeskWanderTest, AMoveKnowsBeforeItIsPickedWhetherItHasRoom)
{
    DeskPet& pet = startPet();
    DeskWander& wander = pet.wander();
    pet.model().ambient.inCall = true;
    const RoamBox area = pet.roam().moveArea();
    const double middle = (area.l + area.r) / 2;
    for (const double y : { area.t, (area.t + area.b) / 2, area.b }) {
        for (const MoveSpec& move : moveCatalogue) {
            // This must also clear the plan of the move before, or a refused move would look as if
            // it had started.
            pet.roam().put(middle, y);
            // Asked before the pick, because a move that starts changes the roam the answer
            // depends on.
            const bool fits = wander.canStart(move.move);
            wander.moveNow(std::string(move.key));
            EXPECT_EQ(pet.roam().plan().has_value(), fits) << move.key << " at " << y;
        }
    }
    pet.roam().put(middle, area.t);
    EXPECT_FALSE(wander.canStart(Move::wallClimb));
    pet.roam().put(middle, area.b);
    EXPECT_TRUE(wander.canStart(Move::wallClimb));
}

TEST_F(DeskWanderTest, SequencesByTemper)
{
    DeskPet& pet = startPet();
    DeskWander& wander = pet.wander();
    pet.roam().pace.style = MotionStyle::walk;
    const int draws = m_random.draws();
    // At this low energy the answer is fixed without a draw, even with mischief at 1.
    EXPECT_EQ(wander.pickSequence(Temper { .energy = 0.47, .mischief = 1 }), Seq::settle);
    EXPECT_EQ(m_random.draws(), draws);
    // Both picks share temper and style and read on through this one script, so the draws alone
    // turn a pace into a hopAcross.
    m_random.script({ 0.49, 0.5, 0.3 });
    EXPECT_EQ(wander.pickSequence(Temper { .energy = 1, .mischief = 0.7 }), Seq::pace);
    EXPECT_EQ(wander.pickSequence(Temper { .energy = 1, .mischief = 0.7 }), Seq::hopAcross);
    m_random.script({ 0.5 });
    pet.roam().pace.style = MotionStyle::glide;
    EXPECT_EQ(wander.pickSequence(Temper { .energy = 1 }), Seq::pounce);
}

}
}
