/*
 * Feeds cursor samples to a CursorPlay and checks when it takes them for an invitation: quick
 * strokes back and forth near the pet give a wiggle from see, and a rest nearby gives a pause from
 * tick. The pet never moves, so the cases differ only in time and in the cursor's x. The other
 * tests cover the habits functions that choose an answer to an invite, find the favourite play in
 * stored counts and look up a find's glyph.
 */
#include "pet/core/moment.h"
#include "pet/desk/life/habits.h"
#include "pet/mind/pet_memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace pemmo {
namespace {

// The pet sits centred at (500, 500), 100 points across.
constexpr double centreX = 500;
constexpr double centreY = 500;
constexpr double petSize = 100;

// There is no y because wiggleAt keeps the cursor at the height of the pet's centre.
struct Sample {
    std::int64_t ms;
    double x;
};

// The index of the sample that gave a wiggle; -1 for none.
int wiggleAt(CursorPlay& play, const std::vector<Sample>& samples)
{
    // The samples after a wiggle are not fed, so the caller sees the play just as the wiggle left
    // it.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (play.see(samples[i].ms, samples[i].x, centreY, centreX, centreY, petSize) == Invite::wiggle)
            return int(i);
    }
    return -1;
}

TEST(CursorPlay, WigglesNeedThreeReversalsInTimeAndInTheZone)
{
    // The first stroke only sets the direction, so three reversals take four strokes and the
    // wiggle comes at index 4. In the last case the reversals fall at 1800, 2200 and 3400 ms: each
    // gap is a mere 400 ms, but the first reversal is 1600 ms old by the third and no longer
    // counts.
    const struct {
        const char* name;
        std::vector<Sample> samples;
        int wiggle;
    } cases[] = {
        { "four strokes", { { 1000, 500 }, { 1100, 540 }, { 1200, 500 }, { 1300, 540 }, { 1400, 500 } }, 4 },
        { "a 600 ms gap", { { 1000, 500 }, { 1100, 540 }, { 1200, 500 }, { 1800, 540 }, { 1900, 500 } }, -1 },
        { "short strokes", { { 1000, 500 }, { 1100, 510 }, { 1200, 500 }, { 1300, 510 }, { 1400, 500 } }, -1 },
        { "out of the zone", { { 1000, 800 }, { 1100, 840 }, { 1200, 800 }, { 1300, 840 }, { 1400, 800 } }, -1 },
        { "reversals forgotten",
          { { 1000, 500 }, { 1400, 540 }, { 1800, 500 }, { 2200, 540 }, { 2600, 560 }, { 3000, 580 }, { 3400, 540 } },
          -1 },
    };
    for (const auto& c : cases) {
        CursorPlay play;
        EXPECT_EQ(wiggleAt(play, c.samples), c.wiggle) << c.name;
    }
}

TEST(CursorPlay, CountStartsAgainAfterAWiggle)
{
    CursorPlay play;
    ASSERT_EQ(wiggleAt(play, { { 1000, 500 }, { 1100, 540 }, { 1200, 500 }, { 1300, 540 }, { 1400, 500 } }), 4);
    EXPECT_EQ(play.reversalCount(), 0u);
    // The direction survives, so three more strokes wiggle again.
    EXPECT_EQ(wiggleAt(play, { { 1500, 540 }, { 1600, 500 }, { 1700, 540 } }), 2);
}

TEST(CursorPlay, ShortStrokesMoveTheTurningPoint)
{
    CursorPlay play;
    wiggleAt(play, { { 1000, 500 }, { 1100, 510 }, { 1200, 500 }, { 1300, 505 } });
    EXPECT_EQ(play.reversalCount(), 0u);
    // Strokes of 10 and 5 points are too short to count, yet the turning point follows them to the
    // last sample.
    EXPECT_EQ(play.turnX(), 505);
    EXPECT_EQ(play.direction(), 1);
}

TEST(CursorPlay, PauseOnceNearThePetAfterResting)
{
    // The movement is at 1000 ms, so the pause is open from 900 to 2500 ms after it, both
    // included. The distance runs from one pet size, included, to three, excluded.
    const struct {
        double distance;
        std::int64_t tickMs;
        bool isPause;
    } cases[] = {
        { 200, 1899, false }, { 200, 1900, true }, { 200, 3500, true }, { 200, 3501, false },
        { 99, 2000, false }, { 100, 2000, true }, { 299, 2000, true }, { 300, 2000, false },
    };
    for (const auto& c : cases) {
        CursorPlay play;
        play.see(1000, centreX + c.distance, centreY, centreX, centreY, petSize);
        EXPECT_EQ(play.tick(c.tickMs, centreX, centreY, petSize) == Invite::pause, c.isPause)
            << c.distance << " " << c.tickMs;
    }
}

TEST(CursorPlay, PauseIsGivenOncePerRest)
{
    CursorPlay play;
    play.see(1000, 700, 500, centreX, centreY, petSize);
    EXPECT_EQ(play.tick(1900, centreX, centreY, petSize), Invite::pause);
    EXPECT_FALSE(play.tick(2000, centreX, centreY, petSize));
    // A still report keeps it quiet; the next movement re-arms it.
    play.see(2100, 700, 500, centreX, centreY, petSize);
    // 2100 ms after the movement and 1000 ms after the still report, a pause would be due by
    // either count; only having been given already keeps it back.
    EXPECT_FALSE(play.tick(3100, centreX, centreY, petSize));
    play.see(3200, 690, 500, centreX, centreY, petSize);
    EXPECT_EQ(play.tick(4100, centreX, centreY, petSize), Invite::pause);
}

TEST(PlayBack, WalksTheWeights)
{
    // Affectionate, energy 1, mischief 0, a pause: weights 1, 0.4, 0.5, 0.88 (sum 2.78).
    const struct {
        const char* temperament;
        Invite invite;
        // A place along the sum of the weights, taken in the order inspect, stalk, abandon,
        // settle. For the first set 0.40 * 2.78 = 1.11 lies past 1 but short of 1.4, so stalk;
        // 0.70 * 2.78 = 1.95 lies past 1.9, so settle.
        double r;
        PlayBack answer;
    } cases[] = {
        { "affectionate", Invite::pause, 0, PlayBack::inspect },
        { "affectionate", Invite::pause, 0.35, PlayBack::inspect },
        { "affectionate", Invite::pause, 0.40, PlayBack::stalk },
        { "affectionate", Invite::pause, 0.60, PlayBack::abandon },
        { "affectionate", Invite::pause, 0.70, PlayBack::settle },
        { "affectionate", Invite::pause, 0.9999, PlayBack::settle },
        // Playful wiggle: 1, 2.16, 0.5, 0.4 (sum 4.06).
        { "playful", Invite::wiggle, 0.3, PlayBack::stalk },
        { "playful", Invite::wiggle, 0.77, PlayBack::stalk },
        { "playful", Invite::wiggle, 0.80, PlayBack::abandon },
        // Unknown words change nothing: 1, 0.4, 0.5, 0.4 (sum 2.3).
        { "grumpy", Invite::pause, 0.5, PlayBack::stalk },
    };
    for (const auto& c : cases)
        EXPECT_EQ(habits::playBack(c.temperament, c.invite, 1, 0, c.r), c.answer) << c.temperament << " " << c.r;
}

TEST(FavouritePlay, ScoresTwoWeeksOfPlay)
{
    constexpr std::int64_t today = 20'000;
    // Three games only tie with 12 strokes, and cuddles win the tie; a fourth game tips it. The
    // day 13 days back still counts and the one 14 back does not, which makes two weeks with
    // today.
    const struct {
        const char* name;
        std::vector<std::pair<Moment, std::int64_t>> counts;
        std::int64_t day;
        std::optional<Play> play;
    } cases[] = {
        { "11 strokes", { { Moment::stroke, 11 } }, today, std::nullopt },
        { "12 strokes", { { Moment::stroke, 12 } }, today, Play::cuddles },
        { "tie", { { Moment::stroke, 12 }, { Moment::played, 3 } }, today, Play::cuddles },
        { "games", { { Moment::stroke, 12 }, { Moment::played, 4 } }, today - 13, Play::peekaboo },
        { "holds", { { Moment::hold, 36 } }, today, Play::cuddles },
        { "throws", { { Moment::tossed, 12 }, { Moment::tap, 35 } }, today, Play::throws },
        { "taps", { { Moment::tap, 36 } }, today, Play::pokes },
        { "too long ago", { { Moment::stroke, 40 } }, today - 14, std::nullopt },
    };
    for (const auto& c : cases) {
        PetMemory memory;
        std::vector<std::int64_t>& day = memory.days[c.day];
        // The loop below writes by index, so the day first needs a zero for each kind of moment.
        day.assign(momentCount, 0);
        for (const auto& [moment, n] : c.counts)
            day[std::size_t(moment)] = n;
        EXPECT_EQ(habits::favouritePlay(memory, today), c.play) << c.name;
    }
}

TEST(FindGlyph, ReadsTheFindTable)
{
    EXPECT_EQ(habits::findGlyph("star"), "⭐");
    // An unknown name still gets a glyph, so the caller has something to show.
    EXPECT_EQ(habits::findGlyph("noSuchFind"), "🌿");
}

}
}
