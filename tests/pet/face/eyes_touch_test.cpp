/*
 * Checks what touching, tapping, rubbing, holding, throwing and bumping do to a pet's face. Small
 * tests feed fixed draws and points to StrokeFaces, StrokeTracker and the touch rules. The
 * EyesTouch tests send the same kinds of input through the model and read back its engine,
 * counters and speech. Time moves in two ways: wait takes milliseconds and playFor takes seconds,
 * and many checks sit just either side of a time limit, so the order and length of these steps
 * matter.
 */
#include "pet/face/eyes_touch.h"

#include "pet/face/eyes_model.h"
#include "pet/rig/capability.h"
#include "tests/support/face_fixture.h"
#include "tests/support/channel_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace pemmo {
namespace {

using G = EyeGesture;
using test::faceStartMs;

// A face without a mind that plays nothing of its own, its first frame stepped.
struct Face : test::LiveFace {
    explicit Face(std::uint64_t seed = 11)
        : LiveFace({ .seed = seed, .config = quietConfig() })
    {
        model.advance(0);
    }

    // Static because the base class needs the config before the Face itself exists.
    static EyeConfig quietConfig()
    {
        EyeConfig config;
        config.gesturesEnabled = false; // nothing spontaneous gets in the way
        return config;
    }
};

TEST(StrokeFaces, PicksByHowFarTheCuddleGot)
{
    struct Case {
        bool asleep;
        int n;
        Temperament temperament;
        bool cross;
        std::optional<EyeGesture> excluded;
        bool tired;
        double r;
        EyeGesture expected;
    };
    // The last value is the draw from 0 to 1 that chooses among the candidate faces. A sleeping
    // pet only peeks at first and then smiles or shifts in its dream. A cross pet gives a side-eye
    // at a count of 1 but is won over at 2. In the eighth row content is excluded, so even the
    // lowest draw gives happy.
    const std::array<Case, 11> cases { {
        { true, 0, Temperament::calm, false, std::nullopt, false, 0.9, G::peek },
        { true, 1, Temperament::calm, false, std::nullopt, false, 0.0, G::dreamSmile },
        { true, 1, Temperament::calm, false, std::nullopt, false, 0.99, G::sleepShift },
        { false, 1, Temperament::calm, true, std::nullopt, false, 0.7, G::sideEye }, // cross outweighs the count
        { false, 2, Temperament::calm, true, std::nullopt, false, 0.0, G::smitten }, // but not for long
        { false, 0, Temperament::proud, false, std::nullopt, false, 0.99, G::smug },
        { false, 0, Temperament::friendly, false, std::nullopt, false, 0.99, G::slowBlink },
        { false, 0, Temperament::calm, false, G::content, false, 0.0, G::happy },
        { false, 3, Temperament::calm, false, std::nullopt, true, 0.99, G::yawn },
        // Playful pets giggle more: 2.5 x 2 of 15 from 4/15 to 9/15 of the draw.
        { false, 1, Temperament::playful, false, std::nullopt, false, 0.55, G::giggle },
        { false, 1, Temperament::calm, false, std::nullopt, false, 0.55, G::slowBlink },
    } };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(StrokeFaces::pick(c.asleep, c.n, c.temperament, c.cross, c.excluded, c.tired, c.r), c.expected)
            << i;
    }
}

TEST(StrokeTracker, BackAndForthBecomesAStroke)
{
    const QSizeF box(200, 100); // needs 100 x .22 x 2.2 = 48.4 px
    const std::array<double, 5> xs { 100, 130, 100, 130, 100 };

    StrokeTracker quick;
    bool stroked = false;
    // Stops at the first success, because a further point would begin a new stroke and spoil the
    // checks for a cleared tracker.
    for (std::size_t i = 0; i < xs.size() && !stroked; ++i)
        stroked = quick.moved(QPointF(xs[i], 50), faceStartMs + static_cast<std::int64_t>(i) * 200, box);
    EXPECT_TRUE(stroked);
    EXPECT_FALSE(quick.last); // reset for the next stroke
    EXPECT_EQ(quick.length, 0);
    EXPECT_EQ(quick.reversals, 0);

    // The same rub drawn out past 2.6 s from its first point starts over.
    StrokeTracker slow;
    // The points come at 0, 1000, 2000 ms and so on. By the third, the rub has covered 60 px with
    // one turn, inside 2.6 s, and is still no stroke: a single turn is not enough. The fourth, at
    // 3000 ms, is past the limit.
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_FALSE(slow.moved(QPointF(xs[i], 50), faceStartMs + static_cast<std::int64_t>(i) * 1000, box)) << i;

    // One long sweep without turning back is not a stroke.
    StrokeTracker sweep;
    // 162 px in 450 ms is well over the 48.4 px needed, so only the missing turns hold it back.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(sweep.moved(QPointF(10 + 18 * i, 50), faceStartMs + i * 50, box));
    EXPECT_EQ(sweep.reversals, 0);

    // Tiny jitters count nothing.
    StrokeTracker jitter;
    // Steps of 0.3 px are dropped before they add to the length. Otherwise a resting, trembling
    // pointer would slowly build up a stroke.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(jitter.moved(QPointF(100 + (i % 2) * 0.3, 50), faceStartMs + i * 20, box));
    EXPECT_EQ(jitter.length, 0);
}

TEST(TouchRules, CandidatesAndBodyParts)
{
    // After a game, taps draw on as many faces as in the play stage; the two checks below show
    // that the other endings lead with faces of their own.
    EXPECT_EQ(touch::tapCandidates(TapStage::done, TapEnding::game).size(),
        touch::tapCandidates(TapStage::play, std::nullopt).size());
    EXPECT_EQ(touch::tapCandidates(TapStage::done, TapEnding::grump).front(), G::angryGlare);
    EXPECT_EQ(touch::tapCandidates(TapStage::done, std::nullopt).front(), G::glanceAway);

    std::vector<EyeGesture> out;
    // No channel set means no limit, so all 12 candidates remain. An empty set is different: it
    // describes a face that has no channels at all, which rules out gestures that need one.
    touch::playable(touch::tapCandidates(TapStage::play, std::nullopt), std::nullopt, out);
    EXPECT_EQ(out.size(), 12u);
    touch::playable(touch::tapCandidates(TapStage::play, std::nullopt), ChannelSet {}, out);
    EXPECT_TRUE(std::find(out.begin(), out.end(), G::tailFlick) == out.end()); // a face without a tail

    EXPECT_EQ(touch::bodyPartsOf(std::nullopt), BodyParts {});
    const ChannelSet limbs = test::channelSetOf({ Channel::armRight, Channel::tail });
    // The right arm and the tail set two of the three flags; the middle one stays false.
    EXPECT_EQ(touch::bodyPartsOf(limbs), (BodyParts { true, false, true }));
}

TEST(EyesTouch, DoubleTapStartsPeekabooUnlessAThirdTapComes)
{
    Face face;
    face.wait(3000);
    face.model.tapAt(0.5, 0.2);
    face.wait(200);
    face.model.tapAt(0.5, 0.2);
    // The game is only scheduled by the second tap. The 350 ms delay leaves time for a third tap
    // to show that the user is simply tapping.
    EXPECT_EQ(face.model.doubleTap().atMs(), face.model.nowMs() + 350);
    EXPECT_DOUBLE_EQ(face.model.body().breath.boopAmount(), 1);
    // 0.3 s is short of the 350 ms and the next 0.1 s passes it, so the game must start between
    // the two checks.
    face.playFor(0.3);
    EXPECT_EQ(face.model.peekaboo().rounds(), 0);
    face.playFor(0.1);
    EXPECT_EQ(face.model.peekaboo().rounds(), 3);
    EXPECT_TRUE(face.model.peekaboo().isHidden());
    EXPECT_EQ(face.model.engine().current(), G::hide);

    Face cancelled;
    cancelled.wait(3000);
    cancelled.model.tapAt(0.5, 0.2);
    cancelled.wait(200);
    cancelled.model.tapAt(0.5, 0.2);
    // 100 ms after the second tap the game is still pending, so the third tap can call it off and
    // set its time back to 0.
    cancelled.wait(100);
    cancelled.model.tapAt(0.5, 0.2); // an ordinary tap
    EXPECT_EQ(cancelled.model.doubleTap().atMs(), 0);
    // Plays well past the moment at which the game would have begun.
    cancelled.playFor(1);
    EXPECT_EQ(cancelled.model.peekaboo().rounds(), 0);
}

TEST(EyesTouch, PeekabooPlaysItsRoundsAndTapsRevealTheHiddenPet)
{
    Face face;
    face.model.playPeekaboo();
    ASSERT_EQ(face.model.peekaboo().rounds(), 3);
    EXPECT_EQ(face.model.peekaboo().peeksLeft(), 0); // a pet that never played has no peeks
    face.wait(500);
    // A tap on a hidden pet belongs to the game: it reveals the pet with a giggle.
    face.model.tapAt(0.5, 0.2);
    EXPECT_FALSE(face.model.peekaboo().isHidden());
    EXPECT_EQ(face.model.engine().current(), G::giggle);
    EXPECT_EQ(face.model.taps().count, 0); // never counted in the streak

    // Shown, it spends a round and hides again; unrevealed it shows itself in surprise.
    EXPECT_TRUE(face.playFor(1.2, G::hide));
    // The round is spent on hiding again, not on the reveal: three at the start, two from here.
    EXPECT_EQ(face.model.peekaboo().rounds(), 2);
    EXPECT_TRUE(face.playFor(1.6, G::wideSurprise));
    // The span adds up a shown pause, a hidden stretch and another shown pause, 4 s in all. The
    // last round ends in a happy face with no rounds left.
    EXPECT_TRUE(face.playFor(1.2 + 1.6 + 1.2, G::hide));
    EXPECT_TRUE(face.playFor(1.5, G::happy));
    EXPECT_EQ(face.model.peekaboo().rounds(), 0);
    EXPECT_FALSE(face.model.peekaboo().isHidden());

    face.model.playPeekaboo();
    face.model.playPeekaboo(); // ignored while a game runs
    // The finished game does not block a new one, and the second call neither restarts it nor adds
    // rounds.
    EXPECT_EQ(face.model.peekaboo().rounds(), 3);
}

TEST(EyesTouch, IrritatedPetIsPesteredFromTheFirstTap)
{
    Face face;
    face.model.brain().annoyedUntil = face.model.nowMs() + 20'000;
    face.model.tapAt(0.5, 0.2);
    // Taken from the same rule the model uses, so the test holds if the patience is tuned. The
    // first tap puts the count there at once instead of at 1.
    const int patience = tapstreak::tapPatience(0, 1, 0);
    EXPECT_EQ(face.model.taps().count, patience);
    const std::span<const EyeGesture> pestered = touch::tapCandidates(TapStage::pestered, std::nullopt);
    // Guards the dereference in the next check.
    ASSERT_TRUE(face.model.engine().current());
    EXPECT_TRUE(std::find(pestered.begin(), pestered.end(), *face.model.engine().current()) != pestered.end());
}

TEST(EyesTouch, TapsRunThroughTheStreak)
{
    Face face;
    // A set, so repeats of one face count once and its size tells how varied the answers were.
    std::set<EyeGesture> seen;
    for (int i = 0; i < 12; ++i) {
        // With the half second played below, taps come 0.8 s apart, close enough to stay in one
        // streak of 12.
        face.wait(300);
        face.model.engine().trigger(G::blink); // busy: only a change of stage brings a face
        face.playFor(0.5);
        face.model.tapAt(0.5, 0.2);
        if (face.model.engine().current())
            seen.insert(*face.model.engine().current());
    }
    EXPECT_EQ(face.model.taps().count, 12);
    EXPECT_GE(seen.size(), 3u);
}

TEST(EyesTouch, RubbingTheFaceCuddles)
{
    Face face;
    // Turns of 60 px every 100 ms. The whole rub is 300 px in half a second, yet it counts as one
    // cuddle.
    const std::array<double, 6> xs { 80, 140, 80, 140, 80, 140 };
    for (double x : xs) {
        face.wait(100);
        face.model.onTouch(QPointF(x, 120));
    }
    EXPECT_EQ(face.model.cuddles().strokes(), 1);
    ASSERT_TRUE(face.model.cuddles().lastFace());
    EXPECT_EQ(face.model.engine().current(), face.model.cuddles().lastFace());
    EXPECT_EQ(face.model.cuddles().lastMs(), face.model.nowMs());
    // Letting go also clears the tracker, so the next touch does not continue a half-finished rub.
    face.model.onTouchRelease();
    EXPECT_TRUE(face.model.touch().isReleased());
    EXPECT_FALSE(face.model.touch().stroke().last);

    // A stroke soon after, while the face still plays, is let be.
    face.wait(500);
    face.model.cuddle();
    EXPECT_EQ(face.model.cuddles().strokes(), 1);
    // A fresh one starts the count again.
    face.wait(4000);
    face.playFor(3);
    face.model.cuddle();
    EXPECT_EQ(face.model.cuddles().strokes(), 1);

    Face off;
    off.model.config.touchEnabled = false;
    off.model.onTouch(QPointF(80, 120));
    // With touch switched off, not even the point is remembered.
    EXPECT_FALSE(off.model.touch().point());
}

TEST(EyesTouch, HoldingWakesAndSurprises)
{
    Face face;
    // Being picked up keeps the pet awake until a time ahead of now, besides setting the held flag
    // that release clears again.
    face.model.onHeld(true);
    EXPECT_TRUE(face.model.brain().held);
    EXPECT_GT(face.model.brain().awakeUntil, face.model.nowMs());
    EXPECT_EQ(face.model.engine().current(), G::wideSurprise);
    face.model.onHeld(false);
    EXPECT_FALSE(face.model.brain().held);
}

TEST(EyesTouch, ThrowsAndLandings)
{
    struct Case {
        double strength;
        EyeGesture face;
        bool speaks;
    };
    const std::array<Case, 3> cases { {
        { 0.3, G::wideSurprise, false }, // a light toss is neither remembered nor spoken about
        { 0.7, G::scream, false }, // a throw speaks only by chance: this seed stays quiet
        { 0.9, G::scream, true }, // a hard throw always has its say
    } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        // The seed decides whether the 0.7 throw speaks, so another seed could change the second
        // case.
        Face face(3);
        face.wait(10'000);
        face.model.onFling(c.strength);
        EXPECT_EQ(face.model.engine().current(), c.face);
        ASSERT_TRUE(face.model.throws().flight());
        // Whether the throw will have its say is settled here, at the start of the flight; the
        // words themselves are checked after the landing.
        EXPECT_EQ(face.model.throws().flight()->reacted, c.speaks);
        EXPECT_EQ(face.model.throws().throwTimes().size(), 1u);

        // In the air, a wall hit counts a bounce; the line waits for the landing.
        face.model.desk.moving = true;
        face.wait(500);
        // The direction points away from the surface that was hit, so x = 1 means the left wall.
        face.model.onImpact(0.3, 1, 0);
        EXPECT_EQ(face.model.throws().flight()->bounces, 1);
        EXPECT_EQ(face.model.throws().flight()->hardestWall, Wall::left);
        face.playFor(1);
        EXPECT_TRUE(face.model.throws().flight());
        face.model.desk.moving = false;
        // Standing still for 0.3 s is not yet a landing, but 0.4 s is. The delay keeps a brief
        // stop from ending the flight.
        face.playFor(0.3);
        EXPECT_TRUE(face.model.throws().flight());
        face.playFor(0.1);
        EXPECT_FALSE(face.model.throws().flight());
        EXPECT_EQ(face.model.saying().has_value(), c.speaks);
        // The words used are remembered only when something was said.
        EXPECT_EQ(face.model.throws().recentLandingWords().size(), c.speaks ? 1u : 0u);
    }
}

TEST(EyesTouch, HitsOnTheGroundStartNoFlight)
{
    Face face;
    face.wait(10'000);
    // No throw came before, so there is no flight to add a bounce to and the hit is answered by
    // itself. At 0.9 it makes the pet dizzy; the 0.5 hit further down only makes it flinch.
    face.model.onImpact(0.9, 0, -1);
    EXPECT_FALSE(face.model.throws().flight());
    EXPECT_EQ(face.model.engine().current(), G::dizzySpiral);
    ASSERT_TRUE(face.model.saying()); // a hard hit speaks at once
    EXPECT_EQ(face.model.speech().lastLineMs(), face.model.nowMs());
    face.wait(100);
    face.model.onImpact(0.9, 0, -1); // within 1.2 s of the last: not counted
    EXPECT_EQ(face.model.throws().impactTimes().size(), 2u);
    // Long enough for both earlier hits to drop off the list, which leaves just the new one.
    face.wait(20'000);
    face.model.onImpact(0.5, 0, -1);
    EXPECT_EQ(face.model.throws().impactTimes().size(), 1u); // older hits forgotten
    EXPECT_EQ(face.model.engine().current(), G::flinch);
}

TEST(EyesTouch, PoppingTheSnotBubbleWakesThePet)
{
    Face face;
    face.model.ambient.quiet = true; // Do Not Disturb: the pet sleeps
    ASSERT_TRUE(face.until(1200, [&] { return face.model.bubbles().snot().has_value(); }, 0.5));
    // Gives the pet a sleep time in the future, so that the 0 checked after the pop proves that
    // popping ended it.
    face.model.dreamNow(); // and dreams on for a while
    ASSERT_GT(face.model.sleepUntilMs(), face.model.nowMs());

    // The height decides what is touched: 0.2 misses the bubble and 0.6 hits it.
    face.model.tapAt(0.5, 0.2); // above the nose: an ordinary tap
    EXPECT_FALSE(face.model.bubbles().snot()->poppedAt);
    face.model.tapAt(0.5, 0.6);
    EXPECT_TRUE(face.model.bubbles().snot()->poppedAt);
    EXPECT_EQ(face.model.sleepUntilMs(), 0);
    const std::set<EyeGesture> snotFaces { G::bashful, G::cheeky, G::content, G::grumpy, G::sideEye, G::bored };
    ASSERT_TRUE(face.model.engine().current());
    EXPECT_TRUE(snotFaces.contains(*face.model.engine().current()));
    // A second pop must leave the popped bubble as it is.
    face.model.popSnot(); // popped once only
    EXPECT_TRUE(face.model.bubbles().snot()->poppedAt);
}

TEST(EyesTouch, PoppingTheDreamCloudOnceItCanBeTapped)
{
    Face face;
    face.model.dreamNow();
    ASSERT_TRUE(face.until(10, [&] { return face.model.bubbles().dream().has_value(); }));
    // A copy, because its kind is still needed after the pop to work out which waking faces are
    // allowed.
    const DreamBubble cloud = *face.model.bubbles().dream();
    ASSERT_FALSE(cloud.tappable());
    // The cloud exists before it can be tapped, so an early pop must do nothing: neither burst it
    // nor wake the pet.
    face.model.popDreamBubble(); // not yet tappable
    EXPECT_FALSE(face.model.bubbles().dream()->poppedAt);

    ASSERT_TRUE(face.until(5, [&] { return face.model.bubbles().dream()->tappable(); }));
    face.model.popDreamBubble();
    EXPECT_TRUE(face.model.bubbles().dream()->poppedAt);
    EXPECT_EQ(face.model.sleepUntilMs(), 0);
    // The waking face is drawn by chance. The draws 0 and 0.99 give the faces from the two ends of
    // the choice, and either is accepted.
    const std::set<EyeGesture> wakings { bubbles::dreamPopReaction(cloud.kind, 0, 0),
        bubbles::dreamPopReaction(cloud.kind, 0, 0.99) };
    ASSERT_TRUE(face.model.engine().current());
    EXPECT_TRUE(wakings.contains(*face.model.engine().current()));
}

}
}
