/*
 * Checks the emotes on two levels: the emote:: functions, which turn progress, a seed and a face
 * position into numbers for each symbol, and the images EmotePart paints from the pose channels.
 * The number tests compare against values worked out from the centre and unit below, while the
 * image tests set the channels with play, paint on a Stage and look for ink or blankness. Progress
 * drives a shared fade and the seed varies counts and placement, so a test that joins both levels
 * must use one seed for both.
 */
#include "pet/rig/procedural/emote_part.h"

#include "effect_canvas.h"
#include "pet/core/emote.h"
#include "pet/rig/procedural/emote_layout.h"
#include "toolkit/timing_curve.h"
#include "tests/support/channel_sets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using effecttest::blank;
using effecttest::inkBounds;
using effecttest::Stage;

// Several tests loop over this list, and the emotes missing from it must paint nothing, so an
// emote that gains a drawing belongs here to be covered.
constexpr Emote drawnEmotes[] = {
    Emote::hearts,
    Emote::sparkles,
    Emote::tear,
    Emote::sweat,
    Emote::zzz,
    Emote::note,
    Emote::lightning,
    Emote::spiral,
    Emote::question,
    Emote::exclaim,
    Emote::confetti,
};

// Direct calls to the emote:: functions use these two values and the image tests look for pixels
// by them, so they have to agree with where Stage puts the face and how large it is.
constexpr QPointF centre(120, 130);
constexpr double unit = 30.0;

void play(Stage& stage, Emote kind, double p, double seed = 0.37)
{
    stage.pose.show(Channel::emote, static_cast<std::int32_t>(kind), p);
    stage.pose.set(Channel::emoteSeed, seed);
}

TEST(EmotePartTest, ReadsOnlyTheEmoteAndItsSeed)
{
    EXPECT_EQ(EmotePart().channels(), test::channelSetOf({ Channel::emote, Channel::emoteSeed }));
}

TEST(EmotePartTest, FadesInOverTheFirstSixthAndOutOverTheRest)
{
    struct Case {
        double p;
        double fade;
    };
    // The rise is p / 0.15, so 0.075 gives 0.5; the fall is 1 - (p - 0.15) / 0.85, so 0.575 gives
    // 1 - 0.425 / 0.85 = 0.5. Past 1 the fade stays at 0 and does not go negative.
    const Case cases[] = { { 0.0, 0.0 }, { 0.075, 0.5 }, { 0.15, 1.0 }, { 0.575, 0.5 }, { 1.0, 0.0 }, { 1.5, 0.0 } };
    for (const Case& c : cases)
        EXPECT_NEAR(emote::fade(c.p), c.fade, 1e-12) << c.p;
}

TEST(EmotePartTest, MidPlayEveryEmoteDrawsAndTheWeatherOnesDrawNothing)
{
    const EmotePart part;
    for (const Emote kind : drawnEmotes) {
        Stage stage;
        // At 0.2 the fade-in is over and the lightning is in its first strike, so each listed
        // emote has something to show; at 0.32 the bolt would be dark.
        play(stage, kind, 0.2);
        EXPECT_FALSE(blank(stage.paint(part))) << int(kind);
        EXPECT_EQ(stage.saveDrift, 0);
    }
    for (const Emote kind :
        { Emote::none, Emote::raindrops, Emote::snowflakes, Emote::sunbeam, Emote::fogbank, Emote::stars }) {
        Stage stage;
        play(stage, kind, 0.2);
        EXPECT_TRUE(blank(stage.paint(part))) << int(kind);
    }
    // A motif id beyond the list, or none, reads as no emote.
    Stage stranger;
    stranger.pose.show(Channel::emote, 99, 0.5);
    EXPECT_TRUE(blank(stranger.paint(part)));
}

TEST(EmotePartTest, ProgressZeroDrawsNothingAndATearStartsInvisible)
{
    const EmotePart part;
    for (const Emote kind : drawnEmotes) {
        Stage stage;
        play(stage, kind, 0.0);
        EXPECT_TRUE(blank(stage.paint(part))) << int(kind);
    }
    // The drop exists from the very start, so it is its zero alpha that hides it and not a missing
    // drop.
    const emote::Tear tear = emote::tear(centre, unit, 0.0, 0.37);
    EXPECT_TRUE(tear.hasDrop);
    EXPECT_DOUBLE_EQ(tear.drop.alpha, 0.0);
}

TEST(EmotePartTest, TheSeedPicksHowManySymbolsPlay)
{
    struct Case {
        double seed;
        int hearts;
        int sparkles;
        int sweat;
    };
    // Neighbouring seeds straddle the points where a count steps up: sweat between 0.5 and 0.55,
    // hearts between 0.55 and 0.56, sparkles between 0.62 and 0.63.
    const Case cases[] = {
        { 0.5, 3, 5, 2 },
        { 0.55, 3, 5, 3 },
        { 0.56, 4, 5, 3 },
        { 0.62, 4, 5, 3 },
        { 0.63, 4, 6, 3 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emote::heartCount(c.seed), c.hearts) << c.seed;
        EXPECT_EQ(emote::sparkleCount(c.seed), c.sparkles) << c.seed;
        EXPECT_EQ(emote::sweatCount(c.seed), c.sweat) << c.seed;
    }
}

TEST(EmotePartTest, HeartsRiseGrowAndFadeFromARowAboveTheFace)
{
    const double seed = 0.3;
    const int n = emote::heartCount(seed);
    for (int i = 0; i < n; ++i) {
        const emote::Mark low = emote::heart(i, n, centre, unit, 0.3, seed);
        // Each heart runs the same cycle, shifted by i / n plus a small jitter, and the remainder
        // wraps it back to the start. With three hearts and no jitter the phases at 0.3 would be
        // 0.3, 0.633 and 0.967.
        const double phase = std::fmod(0.3 + static_cast<double>(i) / n + 0.11 * emote::jitter(seed, i), 1.0);
        EXPECT_NEAR(low.alpha, emote::fade(0.3) * (1 - phase), 1e-9);
        EXPECT_LT(low.at.y(), centre.y() - 1.6 * unit + 1e-9);
        // Later in its cycle the same heart is higher and larger.
        const emote::Mark high = emote::heart(i, n, centre, unit, 0.3 + 0.05, seed);
        // A heart whose phase passes 1 within this step has begun again at the bottom, so higher
        // and larger holds only short of the wrap.
        if (phase + 0.05 < 1) {
            EXPECT_LT(high.at.y(), low.at.y());
            EXPECT_GT(high.size, low.size);
        }
    }
    // The row is 1.1 units apart about the centre, give or take its wobble and jitter.
    const emote::Mark first = emote::heart(0, n, centre, unit, 0.3, seed);
    const emote::Mark last = emote::heart(n - 1, n, centre, unit, 0.3, seed);
    EXPECT_NEAR(last.at.x() - first.at.x(), (n - 1) * 1.1 * unit, 0.8 * unit);
}

TEST(EmotePartTest, SparklesCircleAWideOvalAroundTheFace)
{
    for (const double seed : { 0.2, 0.7 }) {
        const int n = emote::sparkleCount(seed);
        int fivePointed = 0;
        for (int i = 0; i < n; ++i) {
            const emote::Sparkle s = emote::sparkle(i, n, centre, unit, 0.5, seed);
            // Dividing by 1.6 takes out the sideways stretch and turns the oval back into a
            // circle, whose radius is 2 units give or take 0.225, or 53.25 to 66.75 here.
            const double dx = (s.mark.at.x() - centre.x()) / 1.6;
            const double dy = s.mark.at.y() - centre.y();
            const double rho = std::hypot(dx, dy);
            EXPECT_GE(rho, unit * (2.0 - 0.225) - 1e-9);
            EXPECT_LE(rho, unit * (2.0 + 0.225) + 1e-9);
            fivePointed += s.points == 5 ? 1 : 0;
        }
        EXPECT_EQ(fivePointed, 2);
    }
}

TEST(EmotePartTest, ATearWellsFallsAndSplashes)
{
    const double seed = 0.37;
    const double x = centre.x() - 0.74 * unit + 0.08 * unit * emote::jitter(seed, 1);
    const double bottom = centre.y() + 0.47 * unit;

    const emote::Tear welling = emote::tear(centre, unit, 0.3, seed);
    ASSERT_TRUE(welling.hasDrop);
    EXPECT_DOUBLE_EQ(welling.trailAlpha, 0);
    EXPECT_FALSE(welling.splashing);
    EXPECT_NEAR(welling.drop.size, unit * (0.08 + 0.16 * 0.3 / 0.45), 1e-9);

    const emote::Tear falling = emote::tear(centre, unit, 0.65, seed);
    ASSERT_TRUE(falling.hasDrop);
    EXPECT_NEAR(falling.drop.at.x(), x, 1e-9);
    // Halfway through the fall only a quarter of the 1.85 units is covered, as the distance goes
    // with the square of the time: 144.1 + 55.5 * 0.25 = 157.975.
    EXPECT_NEAR(falling.drop.at.y(), bottom + 1.85 * unit * 0.25, 1e-9);
    EXPECT_NEAR(falling.drop.stretch, 1.55, 1e-9);
    EXPECT_NEAR(falling.trailAlpha, 0.22 * 0.5, 1e-9);
    EXPECT_FALSE(falling.splashing);

    // Landed: no drop and no trail, only the splash spreading and shrinking.
    const emote::Tear landed = emote::tear(centre, unit, 0.9, seed);
    EXPECT_FALSE(landed.hasDrop);
    EXPECT_DOUBLE_EQ(landed.trailAlpha, 0);
    ASSERT_TRUE(landed.splashing);
    const emote::Tear later = emote::tear(centre, unit, 0.95, seed);
    for (std::size_t i = 0; i < landed.splash.size(); ++i) {
        // At 0.9 a third of the splash has passed and the droplets have shrunk by as much: 0.06 *
        // 30 * 2 / 3 = 1.2.
        EXPECT_NEAR(landed.splash[i].radius, 0.06 * unit * (2.0 / 3), 1e-9);
        EXPECT_LT(later.splash[i].radius, landed.splash[i].radius);
        EXPECT_GT(std::abs(later.splash[i].centre.x() - x), std::abs(landed.splash[i].centre.x() - x) - 1e-9);
        EXPECT_LE(landed.splash[i].centre.y(), bottom + 1.85 * unit + 1e-9);
    }
}

TEST(EmotePartTest, LightningStrikesDimsStrikesAgainAndFlickersOut)
{
    struct Case {
        double p;
        double flicker;
        double grow;
    };
    // Flicker is 0 at 0.32 and again at 0.5, so the bolt shows three times: at full strength, at
    // 0.85, and at full strength before dying away by 0.9. Growth is finished by 0.32 and stays at
    // 1.
    const Case cases[] = {
        { 0.2, 1.0, 0.64 },
        { 0.32, 0.0, 1.0 },
        { 0.4, 0.85, 1.0 },
        { 0.5, 0.0, 1.0 },
        { 0.6, 1.0, 1.0 },
        { 0.75, 0.5, 1.0 },
        { 0.9, 0.0, 1.0 },
    };
    for (const Case& c : cases) {
        const emote::Bolt bolt = emote::bolt(c.p);
        EXPECT_DOUBLE_EQ(bolt.flicker, c.flicker) << c.p;
        EXPECT_NEAR(bolt.grow, c.grow, 1e-12) << c.p;
        // At 0.4 the fade is 1 - 0.25 / 0.85, about 0.706, which times 0.85 makes a level of 0.6.
        EXPECT_NEAR(bolt.level, emote::fade(c.p) * c.flicker, 1e-12) << c.p;
    }
    // At 0.2 the spine has grown through its first four points, with two branches out.
    EXPECT_EQ(emote::keptPoints(emote::spinePointCount, 0.64), 4);
    EXPECT_TRUE(emote::branchShows(0, 0.64));
    EXPECT_TRUE(emote::branchShows(1, 0.64));
    EXPECT_FALSE(emote::branchShows(2, 0.64));
    EXPECT_EQ(emote::keptPoints(emote::spinePointCount, 1.0), 6);
    EXPECT_TRUE(emote::branchShows(2, 1.0));

    const EmotePart part;
    Stage between;
    play(between, Emote::lightning, 0.32);
    EXPECT_TRUE(blank(between.paint(part)));
    Stage early;
    play(early, Emote::lightning, 0.2);
    Stage full;
    play(full, Emote::lightning, 0.4);
    // Grown from high above the face: the later bolt reaches further down.
    EXPECT_GT(inkBounds(full.paint(part)).bottom(), inkBounds(early.paint(part)).bottom());
    EXPECT_LT(inkBounds(early.paint(part)).top(), centre.y() - 2.2 * unit);
}

TEST(EmotePartTest, TaperedRibbonsKeepTheGrownPointsAndNarrow)
{
    const QPointF line[] = { { 0, 0 }, { 0, 10 }, { 0, 20 }, { 0, 30 } };
    QPainterPath path;
    // A fifth of three segments is 0.6, so no whole segment is reached; only the first point is
    // kept, and one point makes no ribbon.
    emote::taperedRibbonInto(path, line, 0.2, 4, 0.5);
    EXPECT_TRUE(path.isEmpty());
    emote::taperedRibbonInto(path, line, 0.7, 4, 0.5);
    // Two of three segments: down to y = 20, 2 wide at the start, 1.33 at the last kept point.
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.top(), 0, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 20, 1e-9);
    EXPECT_NEAR(bounds.width(), 4, 1e-9);
    // The narrowing is spread over the whole line, not over the kept part: at y = 19 the half
    // width is about 1.37, so 1.2 lies inside and 1.9 outside. Narrowing over the kept part alone
    // would leave about 1.05 and put 1.2 outside.
    EXPECT_TRUE(path.contains(QPointF(1.2, 19)));
    EXPECT_FALSE(path.contains(QPointF(1.9, 19)));
    // Points on top of each other fall back to pointing down, so the ribbon lies across.
    const QPointF stacked[] = { { 5, 5 }, { 5, 5 } };
    // Passing the same path again also shows that a call replaces its contents, since the earlier
    // ribbon would make the bounds wider than 2.
    emote::taperedRibbonInto(path, stacked, 1.0, 2, 0);
    EXPECT_NEAR(path.boundingRect().width(), 2, 1e-9);
    EXPECT_NEAR(path.boundingRect().height(), 0, 1e-9);
}

TEST(EmotePartTest, DropPointsUpFromItsRoundBottom)
{
    QPainterPath drop;
    dropPathInto(drop, QPointF(10, 20), 2);
    const QRectF bounds = drop.boundingRect();
    EXPECT_NEAR(bounds.top(), 20 - 4.2, 1e-6);
    EXPECT_NEAR(bounds.bottom(), 20 + 0.3 + 2, 1e-2);
    EXPECT_NEAR(bounds.left(), 8, 1e-2);
    EXPECT_NEAR(bounds.right(), 12, 1e-2);
    EXPECT_TRUE(drop.contains(QPointF(10, 21)));
}

TEST(EmotePartTest, QuestionAndExclamationMarksPopPastFullSizeAndSettle)
{
    EXPECT_DOUBLE_EQ(emote::markPop(0.0), 0.0);
    EXPECT_GT(emote::markPop(0.15), 1.0);
    // The pop takes the first 0.22 of the play, so 0.11 is halfway and must equal the easing at
    // 0.5. The easing overshoots, hence a value above 1 at 0.15.
    EXPECT_NEAR(emote::markPop(0.11), easeOutBack(0.5), 1e-12);
    EXPECT_DOUBLE_EQ(emote::markPop(0.22), 1.0);
    EXPECT_DOUBLE_EQ(emote::markPop(0.8), 1.0);

    const EmotePart part;
    for (const Emote kind : { Emote::question, Emote::exclaim }) {
        Stage stage;
        stage.config.highlightColor = 0xFF00C853;
        play(stage, kind, 0.3);
        const QImage image = stage.paint(part);
        // The seed has to be the default one of play, or the mark would be looked for in the wrong
        // place.
        const QPointF q = emote::markCentre(centre, unit, 0.37);
        // Above and right of the face, in the highlight colour: the dot below the centre.
        const QRgb dot = image.pixel(static_cast<int>(q.x()), static_cast<int>(q.y() + 0.42 * unit));
        // The fade at 0.3 is about 0.82, or 210 of 255, so the dot has to be clearly visible but
        // not opaque.
        EXPECT_GT(qAlpha(dot), 150) << int(kind);
        EXPECT_GT(qGreen(dot), qRed(dot));
        const QRect bounds = inkBounds(image);
        EXPECT_GT(bounds.left(), centre.x());
        EXPECT_LT(bounds.bottom(), centre.y());
    }
}

TEST(EmotePartTest, ConfettiFallsAndSkipsPiecesAtTheEndsOfTheirFall)
{
    for (int i = 0; i < emote::confettiCount; ++i) {
        const emote::Mark piece = emote::confetti(i, centre, unit, 0.4);
        EXPECT_GE(piece.at.y(), centre.y() - 2.2 * unit - 1e-9);
        EXPECT_LE(piece.at.y(), centre.y() + 2.4 * unit + 1e-9);
        EXPECT_LE(std::abs(piece.at.x() - centre.x()), 2.6 * unit + 1e-9);
        EXPECT_GE(piece.turn, 0);
        EXPECT_LT(piece.turn, 2 * std::numbers::pi);
        EXPECT_LE(piece.alpha, 0.95);
    }
    // Piece 0 starts its fall at progress 0: not yet shown.
    EXPECT_DOUBLE_EQ(emote::confetti(0, centre, unit, 0.0).alpha, 0.0);
}

TEST(EmotePartTest, OnePlayLooksTheSameEveryTimeAndTheSeedVariesIt)
{
    const EmotePart part;
    for (const Emote kind : drawnEmotes) {
        Stage stage;
        play(stage, kind, 0.42, 0.81);
        const QImage first = stage.paint(part);
        EXPECT_EQ(stage.paint(part), first) << int(kind);
        if (kind == Emote::confetti || kind == Emote::lightning)
            continue; // confetti ignores the seed; lightning is between strikes at 0.42
        play(stage, kind, 0.42, 0.12);
        EXPECT_NE(stage.paint(part), first) << int(kind);
    }
}

TEST(EmotePartTest, NonFiniteChannelsDrawNothing)
{
    const EmotePart part;
    for (const Emote kind : drawnEmotes) {
        Stage stage;
        // Comparisons with NaN are false, so a plain range check can let it through; neither it
        // nor the infinite seed may end up as ink.
        play(stage, kind, std::nan(""), INFINITY);
        EXPECT_TRUE(blank(stage.paint(part))) << int(kind);
    }
}

}
}
