/*
 * Checks how a visit's beats are chosen and timed, and how a friend is drawn. The beat functions
 * take their random draws as arguments, so tables of fixed numbers pin down each outcome. The
 * drawing test steps two friends that differ only in their facing through the same gesture, then
 * compares their pictures pixel by pixel.
 */
#include "pet/desk/friends/meet.h"

#include "pet/rig/capability.h"
#include "tests/pet/desk/trace_canvas.h"

#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(MeetBeats, TheNextBeat)
{
    struct Case {
        int last;
        int run;
        double progress;
        double r1;
        double r2;
        int beat;
    };
    // The first draw decides on a rest, the second picks evenly from the beats left. After beat 0
    // those are 1 to 5, so .999 x 5 gives index 4, beat 5; with no beat before, .2 x 6 gives index
    // 1, beat 1.
    const Case cases[] = {
        { 0, 2, 0, .99, 0, 6 }, // two beats in a row: always a rest
        { 6, 5, 1, 0, 0, 6 },
        { 3, 1, .5, .31, 0, 6 }, // .31 < .5 x .4 + .12
        { 3, 1, .5, .32, 0, 0 },
        { 6, 0, 1, 0, 0, 0 }, // no rest after a rest, however late
        { 0, 0, 0, .5, 0, 1 }, // the last beat is left out
        { 0, 0, 0, .5, .999, 5 },
        { 5, 1, 0, .5, .999, 4 },
        { -1, 0, 0, .5, .2, 1 }, // the first beat: all six play beats
        { -1, 0, 0, .11, .2, 6 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetBeats::pick(c.last, c.run, c.progress, c.r1, c.r2), c.beat)
            << c.last << " " << c.run << " " << c.progress << " " << c.r1 << " " << c.r2;
}

TEST(MeetBeats, LengthsVaryFromAlmostToMoreThanTheirBase)
{
    struct Case {
        int beat;
        double r;
        std::int64_t ms;
    };
    // The figures fit a base times 0.85 + 0.35 r: for beat 7, 2600 x 1.025 = 2665. The unknown
    // beats 9 and -1 get the length of beat 6.
    const Case cases[] = { { 6, 0, 5950 }, { 0, 0, 2380 }, { 4, 1, 6240 }, { 7, .5, 2665 }, { 3, .5, 2255 },
        { 9, 0, 5950 }, { -1, 0, 5950 } };
    for (const Case& c : cases)
        EXPECT_EQ(MeetBeats::lengthMs(c.beat, c.r), c.ms) << c.beat << " " << c.r;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // The three differences are summed before the comparison, so a pixel counts once when
            // they exceed 24 together. Smaller differences, such as 8 per channel, pass as equal.
            differ += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24;
        }
    }
    return differ;
}

TEST(MeetFriend, PlaysOnlyWhatItsStyleShowsAndIsDrawnMirroredFacingLeft)
{
    const EyeConfig config = EyeConfig {}.withStyle(EyeStyle::googly);
    meet::Friend right(config, 60, 60, 1, 40, 3);
    meet::Friend left(config, 60, 60, -1, 40, 3);
    EXPECT_EQ(right.gestures().feed().playable, capability::styleChannels(EyeStyle::googly));
    right.plays(EyeGesture::wave);
    left.plays(EyeGesture::wave);
    for (int i = 0; i < 20; ++i) {
        right.step(EyeMood::alert, 0.05);
        left.step(EyeMood::alert, 0.05);
    }
    EXPECT_EQ(right.gestures().current(), EyeGesture::wave);

    const QImage facingRight = tracetest::render(120, 120, [&](Canvas& canvas) { right.paint(canvas, QPointF(0, 0)); });
    const QImage facingLeft = tracetest::render(120, 120, [&](Canvas& canvas) { left.paint(canvas, QPointF(0, 0)); });
    // An empty picture would equal its own mirror image, so this makes sure there is something to
    // compare.
    EXPECT_GT(tracetest::changedPixels(facingRight), 500);
    // The friend stands in the middle of the picture, so its mirror image stays in place.
    EXPECT_LT(differingPixels(facingLeft, facingRight.mirrored(true, false)), 20);
    EXPECT_GT(differingPixels(facingLeft, facingRight), 100) << "it looks toward the pet, whichever side";

    // Its square is drawn at its centre less the origin.
    const QImage moved = tracetest::render(120, 120, [&](Canvas& canvas) { right.paint(canvas, QPointF(20, 0)); });
    // An origin 20 px to the right moves the drawing 20 px to the left, so column 0 here matches
    // column 20 there.
    EXPECT_EQ(moved.copy(0, 0, 80, 120), facingRight.copy(20, 0, 80, 120));
}

}
}
