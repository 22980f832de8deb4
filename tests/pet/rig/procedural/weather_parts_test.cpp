/*
 * Checks the ambient effects on two levels. The layout functions are called directly with an
 * index, a time, a strength and a size, and their positions, sizes and opacities are compared with
 * formulas or bounds. The two painting parts are run through a Stage, whose scene, frame and
 * config each test sets before painting, and the resulting images are compared or searched for
 * ink. Since the layouts follow from time and hashes of the index, the same moment must give the
 * same picture.
 */
#include "pet/rig/procedural/weather_parts.h"

#include "effect_canvas.h"
#include "pet/rig/procedural/weather_layout.h"
#include "pet/rig/unit_hash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using effecttest::blank;
using effecttest::inkBounds;
using effecttest::Stage;

// The loops below see just what is listed here, so a new effect has to be added by hand, and also
// to the two sorting functions if it belongs there.
constexpr AmbientEffect everyEffect[] = {
    AmbientEffect::none,
    AmbientEffect::zzz,
    AmbientEffect::notes,
    AmbientEffect::spoken,
    AmbientEffect::rain,
    AmbientEffect::snow,
    AmbientEffect::storm,
    AmbientEffect::fog,
    AmbientEffect::clouds,
    AmbientEffect::sunshine,
    AmbientEffect::stars,
};

// These effects depend on ambientEnergy instead of intensity, and they stay visible on a floating
// surface.
bool sleepOrSound(AmbientEffect effect)
{
    return effect == AmbientEffect::zzz || effect == AmbientEffect::notes || effect == AmbientEffect::spoken;
}

// Effects painted by the behind part. The rest belong to the front part, except `none`, which
// gives false here as well; callers have to rule it out themselves.
bool backdrop(AmbientEffect effect)
{
    return effect == AmbientEffect::fog || effect == AmbientEffect::sunshine || effect == AmbientEffect::stars;
}

// Sets the scene alone, with full ambient energy so that sleep and sound effects are visible.
// Calls to it reset the time, intensity and energy, so a test's own values for these must come
// afterwards.
void play(Stage& stage, AmbientEffect effect, double t = 4.2)
{
    stage.scene.effect = effect;
    stage.scene.time = t;
    stage.scene.intensity = 0.7;
    stage.scene.ambientEnergy = 1.0;
}

TEST(WeatherPartsTest, EachEffectDrawsBehindOrInFrontOnlyAndNoneDrawsNothing)
{
    const WeatherBehindPart behind;
    const WeatherFrontPart front;
    for (const AmbientEffect effect : everyEffect) {
        Stage stage;
        play(stage, effect);
        const bool drawn = effect != AmbientEffect::none;
        EXPECT_EQ(!blank(stage.paint(behind)), drawn && backdrop(effect)) << int(effect);
        EXPECT_EQ(stage.saveDrift, 0);
        EXPECT_EQ(!blank(stage.paint(front)), drawn && !backdrop(effect)) << int(effect);
        EXPECT_EQ(stage.saveDrift, 0);
        // Told without drawing: a part that tells it shows nothing is laid as one empty picture.
        EXPECT_EQ(stage.shows(behind), drawn && backdrop(effect)) << int(effect);
        EXPECT_EQ(stage.shows(front), drawn && !backdrop(effect)) << int(effect);
    }
}

TEST(WeatherPartsTest, FloatingSurfaceShowsNoWeatherButKeepsSleepAndSound)
{
    const WeatherBehindPart behind;
    const WeatherFrontPart front;
    for (const AmbientEffect effect : everyEffect) {
        Stage stage;
        play(stage, effect);
        // The scene is the same as for an ordinary surface, so the change in what shows comes from
        // the surface alone.
        stage.frame.surface = EyeSurface::floating;
        const bool anything = !blank(stage.paint(behind)) || !blank(stage.paint(front));
        EXPECT_EQ(anything, sleepOrSound(effect)) << int(effect);
        EXPECT_EQ(stage.shows(behind) || stage.shows(front), sleepOrSound(effect)) << int(effect);
    }
}

TEST(WeatherPartsTest, TheSameMomentGivesTheSamePicture)
{
    const WeatherBehindPart behind;
    const WeatherFrontPart front;
    for (const AmbientEffect effect : everyEffect) {
        // `none` paints nothing at any time, so it could not pass the last check, which wants two
        // different pictures.
        if (effect == AmbientEffect::none || effect == AmbientEffect::sunshine)
            continue;
        // The cast gives both branches one type, so the reference binds to the part itself and no
        // copy is made.
        const PartRenderer& part = backdrop(effect) ? static_cast<const PartRenderer&>(behind) : front;
        Stage stage;
        play(stage, effect, 12.3);
        const QImage first = stage.paint(part);
        EXPECT_EQ(stage.paint(part), first) << int(effect);
        // And every one of them moves.
        stage.scene.time = 13.1;
        EXPECT_NE(stage.paint(part), first) << int(effect);
    }
}

TEST(WeatherPartsTest, RainCountsFollowTheStrengthAndStormsPourFully)
{
    struct Case {
        bool storm;
        double k;
        int back;
        int front;
    };
    // The back counts fit 10 + 46k and the front ones 0.45 of that, rounded: k = 0.5 gives 33
    // behind and 14.85, so 15, in front. The storm row has k = 0 yet the counts of full rain.
    const Case cases[] = {
        { false, 0.0, 10, 5 }, // round(4.5) is 5: halves go away from zero
        { false, 1.0, 56, 25 },
        { false, 0.5, 33, 15 },
        { true, 0.0, 56, 25 },
    };
    for (const Case& c : cases) {
        const double s = weather::rainStrength(c.storm, c.k);
        EXPECT_EQ(weather::rainLayer(false, 0, s).count, c.back);
        EXPECT_EQ(weather::rainLayer(true, 0, s).count, c.front);
    }
}

TEST(WeatherPartsTest, RainDropsSlantWithTheWindAndWrapBelowTheCanvas)
{
    const QSizeF size(200, 100);
    const weather::RainLayer back = weather::rainLayer(false, 0, 1.0);
    // No wind at t = 0; back drop 3 lies where its hashes put it, 13 x 1.3 long.
    EXPECT_DOUBLE_EQ(back.wind, 0);
    EXPECT_DOUBLE_EQ(back.length, 13 * 1.3);
    const QLineF drop = weather::rainDrop(back, 3, 0, 1.0, size);
    EXPECT_NEAR(drop.x1(), unitHash(97 * 3 + 1) * 260 - 30, 1e-9);
    EXPECT_NEAR(drop.y1(), unitHash(97 * 3 + 2) * 100 - 30, 1e-9);
    // Drops lean left as they fall, by 0.22 of their length: 16.9 down and about 3.7 across.
    EXPECT_NEAR(drop.dx(), -0.22 * back.length, 1e-9);
    EXPECT_NEAR(drop.dy(), back.length, 1e-9);
    for (int j = 0; j < back.count; ++j) {
        // After 1000 seconds the drops have wrapped many times. The top stays from 30 above the
        // canvas to 30 below it, and as a drop is 16.9 long, it is out of sight at both ends when
        // it jumps back.
        const QLineF later = weather::rainDrop(back, j, 1000.0, 1.0, size);
        EXPECT_GE(later.y1(), -30);
        EXPECT_LT(later.y1(), 130);
    }
    const weather::RainLayer windy = weather::rainLayer(true, 5.0, 1.0);
    // Two slow sines weighted 0.6 and 0.4 keep the wind within 16 either way. At t = 5 they add up
    // to about 0.685, a wind of about 11.
    EXPECT_NEAR(windy.wind, 16 * (0.6 * std::sin(0.23 * 5) + 0.4 * std::sin(0.07 * 5)), 1e-12);
}

TEST(WeatherPartsTest, StormsFlashWhiteForASplitSecondEverySevenSeconds)
{
    struct Case {
        double t;
        double flash;
    };
    // The flash falls in a straight line from 0.3 to 0 over the first 0.18 seconds of each 7
    // second cycle. So 14.09 is 0.09 into the third cycle, half way down at 0.15.
    const Case cases[] = { { 0.0, 0.3 }, { 0.09, 0.15 }, { 0.18, 0.0 }, { 3.0, 0.0 }, { 7.0, 0.3 }, { 14.09, 0.15 } };
    for (const Case& c : cases)
        EXPECT_NEAR(weather::stormFlash(c.t), c.flash, 1e-9) << c.t;

    const WeatherFrontPart front;
    // Time 7.0 is the very start of a flash, where 0.3 x 255 gives an alpha of about 77; time 3.0
    // falls in the dark stretch between two.
    Stage flashing;
        play(flashing, AmbientEffect::storm, 7.0);
    Stage dark;
        play(dark, AmbientEffect::storm, 3.0);
    // A corner far from any drop is lit only by the flash.
    EXPECT_NEAR(qAlpha(flashing.paint(front).pixel(0, 239)), 77, 2);
    EXPECT_EQ(qAlpha(dark.paint(front).pixel(0, 239)), 0);
}

TEST(WeatherPartsTest, SnowCountsAndNearerFlakesAreLargerAndBrighter)
{
    EXPECT_EQ(weather::snowFlakeCount(1.0), 54);
    EXPECT_EQ(weather::snowFlakeCount(0.0), 10);
    for (int i = 0; i < 20; ++i) {
        const weather::Dot flake = weather::snowFlake(i, 2.0, 1.0, QSizeF(100, 100));
        // Depth drives both size and opacity, which is what makes near flakes larger and brighter.
        // If both hashes are 0.5, depth is 0.725, the radius 2 x 0.725 = 1.45 and the alpha
        // 0.7125.
        const double depth = 0.45 + 0.55 * unitHash(137 * i);
        EXPECT_NEAR(flake.radius, (1 + 2 * unitHash(127 * i)) * depth, 1e-12);
        EXPECT_NEAR(flake.alpha, 0.35 + 0.5 * depth, 1e-12);
        // Flakes wrap 10 units beyond the top and bottom edges, more than the largest radius of 3,
        // so the jump is not seen.
        EXPECT_GE(flake.centre.y(), -10);
        EXPECT_LT(flake.centre.y(), 110);
    }
}

TEST(WeatherPartsTest, StarsKeepTheirSizeOnEveryFace)
{
    for (int i = 0; i < weather::starCount; ++i) {
        const weather::Dot star = weather::star(i, 0.0, QSizeF(300, 200));
        EXPECT_DOUBLE_EQ(star.radius, 1.6);
        EXPECT_NEAR(star.centre.x(), unitHash(83 * i) * 300, 1e-9);
        EXPECT_NEAR(star.centre.y(), unitHash(89 * i) * 200, 1e-9);
        // The twinkle moves between 35 and 100 percent of 0.7, and 0.35 x 0.7 is 0.245, so a star
        // dims but does not go out.
        EXPECT_GE(star.alpha, 0.245 - 1e-12);
        EXPECT_LE(star.alpha, 0.7 + 1e-12);
    }
    const WeatherBehindPart behind;
    Stage small;
        play(small, AmbientEffect::stars);
    // Both stages play the same effect at the same time and differ just in the face's unit, so
    // equal pictures show that the unit plays no part.
    small.frame.unit = 8;
    Stage large;
        play(large, AmbientEffect::stars);
    large.frame.unit = 60;
    EXPECT_EQ(small.paint(behind), large.paint(behind));
}

TEST(WeatherPartsTest, FogAndCloudsDriftAndWrapAcrossTheCanvas)
{
    const QSizeF size(200, 100);
    for (int i = 0; i < weather::fogBankCount; ++i) {
        // The late times make the banks pass the edge again and again. Their position must stay
        // within a quarter of the width outside either side, here from -50 up to 250.
        for (const double t : { 0.0, 50.0, 5000.0 }) {
            const weather::FogBank bank = weather::fogBank(i, t, 1.0, size);
            EXPECT_GE(bank.oval.x(), -0.25 * 200);
            EXPECT_LT(bank.oval.x(), 1.25 * 200);
            EXPECT_GT(bank.width, 0.45 * 200 - 1e-9);
            EXPECT_LE(bank.height, 0.066 * 100 + 1e-9);
            EXPECT_LE(bank.alpha, 0.12 + 1e-12);
        }
    }
    // Even banks drift right, odd ones left.
    EXPECT_GT(weather::fogBank(0, 1, 0, size).oval.x(), weather::fogBank(0, 0, 0, size).oval.x());
    // These compare t = 0 with t = 1, so the direction shows only as long as no bank wraps within
    // that second; a changed speed or hash could upset this.
    EXPECT_LT(weather::fogBank(1, 1, 0, size).oval.x(), weather::fogBank(1, 0, 0, size).oval.x());
    EXPECT_NEAR(weather::fogWashTop(1.0), 0.045, 1e-12);
    EXPECT_NEAR(weather::fogWashBottom(0.0), 0.05, 1e-12);

    for (int h = 0; h < weather::cloudCount; ++h) {
        const weather::Cloud cloud = weather::cloud(h, 30.0, 0.5, size);
        EXPECT_GE(cloud.x, -0.2 * 200);
        EXPECT_LT(cloud.x, 1.2 * 200);
        EXPECT_GT(weather::cloud(h, 31.0, 0.5, size).x, cloud.x);
        // Every puff sits on the base, sinking at most a fifth of its radius below it.
        for (int j = 0; j < weather::cloudPuffCount; ++j) {
            const weather::Puff puff = weather::cloudPuff(cloud, h, j, 30.0);
            // Downward is positive, so the puff's lowest point is its centre plus its radius. This
            // bound lets it reach 0.18 of the radius below the base, or 1.8 for a radius of 10.
            EXPECT_LE(puff.centre.y() + 0.82 * puff.radius, cloud.base + 1e-9);
            EXPECT_GT(puff.radius, 0);
        }
    }
}

TEST(WeatherPartsTest, ZsRiseTowardTheWiderSide)
{
    struct Case {
        double faceX;
        bool right;
    };
    // The canvas is 240 wide, so a face at 160 has more room on its left and one at 60 on its
    // right. A face exactly in the middle, at 120, sends the Zs right.
    const Case cases[] = { { 160, false }, { 120, true }, { 60, true } };
    for (const Case& c : cases) {
        for (int i = 0; i < weather::zCount; ++i) {
            const weather::Glyph z = weather::sleepZ(i, 1.0, 1.0, QPointF(c.faceX, 100), 20, 240);
            EXPECT_EQ(z.at.x() > c.faceX, c.right) << c.faceX;
            EXPECT_LT(z.at.y(), 100);
        }
    }
    // A third of a cycle apart: Z 1 at t is Z 0 a third of 1/0.3 s later.
    const weather::Glyph later = weather::sleepZ(0, 1.0 + 1 / 0.9, 1.0, QPointF(60, 100), 20, 240);
    // At 0.3 cycles a second a whole cycle takes about 3.33 seconds, so a third of one is 1 / 0.9,
    // about 1.11 seconds.
    const weather::Glyph next = weather::sleepZ(1, 1.0, 1.0, QPointF(60, 100), 20, 240);
    EXPECT_NEAR(later.at.y(), next.at.y(), 1e-9);
    EXPECT_NEAR(later.size, next.size, 1e-9);
}

TEST(WeatherPartsTest, SoundGlyphsRiseAroundTheFace)
{
    for (int i = 0; i < weather::soundGlyphCount; ++i) {
        for (const double t : { 0.0, 3.0, 77.0 }) {
            // With the face at the origin and a unit of 10, the bounds read directly in units: up
            // to 2.1 above, 1.3 below and 2.5 to either side, with sizes from 0.34 to 0.46.
            const weather::Glyph g = weather::soundGlyph(i, t, 1.0, QPointF(0, 0), 10);
            EXPECT_GT(g.at.y(), -21 - 1e-9);
            EXPECT_LE(g.at.y(), 13 + 1e-9);
            EXPECT_LE(std::abs(g.at.x()), 25 + 1e-9);
            EXPECT_GE(g.size, 3.4 - 1e-9);
            EXPECT_LE(g.size, 4.6 + 1e-9);
            EXPECT_GE(g.alpha, 0);
        }
    }
}

TEST(WeatherPartsTest, LowEnergyHidesSleepAndSoundWhateverTheIntensity)
{
    const WeatherFrontPart front;
    for (const AmbientEffect effect : { AmbientEffect::zzz, AmbientEffect::notes, AmbientEffect::spoken }) {
        Stage stage;
        play(stage, effect);
        // The cut-off lies between 0.01 and 0.02. Painting and shows() have to agree on both sides
        // of it, otherwise a visible part would be treated as an empty picture or the reverse.
        stage.scene.ambientEnergy = 0.01;
        EXPECT_TRUE(blank(stage.paint(front))) << int(effect);
        EXPECT_FALSE(stage.shows(front)) << int(effect);
        stage.scene.ambientEnergy = 0.02;
        EXPECT_FALSE(blank(stage.paint(front))) << int(effect);
        EXPECT_TRUE(stage.shows(front)) << int(effect);
        stage.scene.ambientEnergy = 1.0;
        stage.scene.intensity = 0.0;
        // Painted with the intensity at 0 and then at 1; a picture that changed would mean these
        // effects still follow the weather's strength.
        const QImage quiet = stage.paint(front);
        stage.scene.intensity = 1.0;
        EXPECT_EQ(stage.paint(front), quiet) << int(effect);
    }
}

TEST(WeatherPartsTest, NotesAndBubblesTakeTheHighlightInk)
{
    const WeatherFrontPart front;
    for (const AmbientEffect effect : { AmbientEffect::notes, AmbientEffect::spoken }) {
        Stage stage;
        play(stage, effect);
        stage.config.highlightColor = 0x00FF0000; // its own alpha is ignored
        const QImage image = stage.paint(front);
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Transparent pixels are skipped because they carry no ink. Half-covered ones must
                // be pure red too, so no second colour may be mixed in at the edges.
                if (qAlpha(p) > 0) {
                    EXPECT_EQ(qGreen(p), 0);
                    EXPECT_EQ(qBlue(p), 0);
                    ++red;
                }
            }
        }
        EXPECT_GT(red, 20) << int(effect);
        // Around the face: from 1.3 units below the centre to 2.1 above, within 2.5 across.
        const QRect bounds = inkBounds(image);
        // The face centre is at 120 and the unit is 30, so the ink must stay between 30 and 210.
        // The extra 15 makes room for the glyph itself, at most 0.46 x 30 = 13.8 in size.
        EXPECT_GE(bounds.left(), 120 - 2.5 * 30 - 15);
        EXPECT_LE(bounds.right(), 120 + 2.5 * 30 + 15);
    }
}

TEST(WeatherPartsTest, SunshineGlowsFromTheTopLeft)
{
    const WeatherBehindPart behind;
    Stage stage;
        play(stage, AmbientEffect::sunshine);
    const QImage image = stage.paint(behind);
    // This point is 15 percent across and 5 percent down the 240 pixel canvas; an opacity of 0.26
    // there gives 0.26 x 255, about 66.
    const QRgb near = image.pixel(36, 12);
    const QRgb far = image.pixel(239, 239);
    EXPECT_NEAR(qAlpha(near), 66, 3); // 0.26 at the centre
    EXPECT_LT(qAlpha(far), qAlpha(near));
    // Warm: more red than blue.
    EXPECT_GT(qRed(near), qBlue(near));
}

TEST(WeatherPartsTest, NonFiniteSceneNumbersDrawTheDefaults)
{
    const WeatherFrontPart front;
    const WeatherBehindPart behind;
    for (const AmbientEffect effect : everyEffect) {
        Stage stage;
        play(stage, effect);
        stage.scene.time = std::nan("");
        // Infinity has to become 0 as well, not the full strength a clamp would give. The clean
        // stage therefore uses 0 for the time, the intensity and the energy.
        stage.scene.intensity = INFINITY;
        stage.scene.ambientEnergy = std::nan("");
        Stage clean;
        play(clean, effect, 0.0);
        clean.scene.intensity = 0.0;
        clean.scene.ambientEnergy = 0.0;
        // At time 0 a storm is at the start of its flash, so for that effect both stages must show
        // it; sleep and sound effects have no energy and stay blank in both.
        EXPECT_EQ(stage.paint(front), clean.paint(front)) << int(effect);
        EXPECT_EQ(stage.paint(behind), clean.paint(behind)) << int(effect);
    }
}

}
}
