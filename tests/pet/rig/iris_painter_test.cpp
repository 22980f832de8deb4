/*
 * Checks the painting of an eye's iris, pupil and glints by rendering small pictures and probing
 * single pixels whose colour follows from the geometry. Most tests start from a plain config, spec
 * and frame, change one or two settings, render through `renderGroup` and compare a probe with a
 * flat colour or with a blank picture. The probe coordinates rest on an eye centred at (120, 120)
 * with a radius of 100, so changing the shared canvas or the plain sizes moves the expected spots.
 * The placement, heart, hash and palette tests skip the pixels and compare returned values
 * directly.
 */
#include "pet/rig/iris_painter.h"

#include "eye_test_canvas.h"
#include "pet/core/pose.h"
#include "pet/rig/unit_hash.h"
#include "pet/settings/eye_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

using eyetest::at;
using eyetest::centre;
using eyetest::near;
using eyetest::radius;
using eyetest::renderEye;
using eyetest::sclera;

// The probes compare exact values, so these four must stay distinct from each other and from the
// sclera; `heartPink` has to equal the colour the painter gives a heart pupil.
constexpr Argb blue = 0xFF1E88E5;
constexpr Argb red = 0xFFFF0000;
constexpr Argb green = 0xFF00FF00;
constexpr Argb heartPink = 0xFFE8496A;
constexpr double pi = std::numbers::pi;

// Blue flat iris of radius 50, red pupil of radius 20, green highlights, no highlights drawn.
EyeConfig plainConfig()
{
    // The scales are fractions of the eye radius: 0.5 x 100 gives the iris its 50 px and 0.2 x 100
    // the pupil its 20 px.
    EyeConfig config;
    config.irisColor = blue;
    config.pupilColor = red;
    config.highlightColor = green;
    config.irisScale = 0.5;
    config.pupilScale = 0.2;
    return config;
}

// A flat fill without glints leaves one exact colour per region, so a test can use equality and
// then switch on just the feature it probes.
EyeStyleSpec plainSpec()
{
    EyeStyleSpec spec;
    spec.irisFill = IrisFill::flat;
    spec.highlights = 0;
    return spec;
}

// A round eye, as wide as it is high. Gaze, time, cell size and scene offset keep their defaults,
// and tests that need them set them on a copy.
IrisGroupFrame eyeFrame()
{
    return { .eyeCentre = centre, .eyeRadius = radius, .halfWidth = radius, .halfHeight = radius };
}

// Takes the painter from the caller so that what it keeps between drawings, such as swirl
// palettes, survives from one call to the next.
QImage renderGroup(IrisPainter& painter, const EyeConfig& config, const EyeStyleSpec& spec, const Pose& pose,
    IrisGroupFrame frame = eyeFrame())
{
    return renderEye([&](Canvas& canvas) { painter.paint(canvas, frame, config, spec, pose); });
}

// Uses a new painter for each picture, so nothing kept from an earlier drawing can affect the
// comparison.
QImage renderGroup(const EyeConfig& config, const EyeStyleSpec& spec, const Pose& pose, IrisGroupFrame frame = eyeFrame())
{
    IrisPainter painter;
    return renderGroup(painter, config, spec, pose, frame);
}

// Zero points up and angles grow clockwise, because y grows downwards on the canvas: a quarter
// turn gives (distance, 0). A star with a tip at the top has its first valley at pi / 5, halfway
// to the next of five tips.
QPointF polarAt(QPointF c, double angleFromUp, double distance)
{
    return c + QPointF(std::sin(angleFromUp), -std::cos(angleFromUp)) * distance;
}

// Pins exact values, negative input included, since anything scattered by the hash would move if
// they changed. The signed form stretches 0..1 to -1..1: for 0 it gives 2 x 0.17361 - 1 =
// -0.65278.
TEST(IrisPainterTest, UnitHashIsFixed)
{
    struct Case {
        std::int64_t n;
        double expected;
    };
    for (const Case c : { Case { 0, 0.17361 }, { 1, 0.87882 }, { 2, 0.94186 }, { 7, 0.43767 }, { 90, 0.55786 },
             { 13717, 0.66382 }, { -5, 0.01522 } }) {
        EXPECT_DOUBLE_EQ(unitHash(c.n), c.expected) << c.n;
        EXPECT_DOUBLE_EQ(signedHash(c.n), 2 * c.expected - 1) << c.n;
    }
    // Also holds the hash to being usable in constant expressions; a version that only works at
    // run time would not compile here.
    static_assert(unitHash(0) == 0.17361);
}

// Gives each factor a value other than 1, so that leaving one out shows in the result. The centre
// comes to (140, 67), the iris radius to 15 and the pupil radius to 20. The eye's aspect stretches
// only the vertical travel, the style's iris size and the iris channel leave the pupil alone, and
// the fold shrinks both radii.
TEST(IrisPainterTest, PlacementFollowsGazeSizesAndDrop)
{
    EyeConfig config = plainConfig();
    config.pupilTravel = 0.4;
    EyeStyleSpec spec = plainSpec();
    spec.eyeAspect = 1.5;
    spec.irisSize = 1.2;
    Pose pose;
    pose.set(Channel::irisScale, 0.5);
    pose.set(Channel::pupilScale, 2);
    IrisGroupFrame frame = eyeFrame();
    frame.gaze = QPointF(0.5, -1);
    frame.pupilDrop = 7;
    frame.foldShrink = 0.5;

    const IrisPlacement placed = IrisPainter::place(frame, config, spec, pose);
    EXPECT_DOUBLE_EQ(placed.centre.x(), 120 + 0.5 * 100 * 0.4);
    EXPECT_DOUBLE_EQ(placed.centre.y(), 120 - 100 * 0.4 * 1.5 + 7);
    EXPECT_DOUBLE_EQ(placed.irisRadius, 100 * 0.5 * 1.2 * 0.5 * 0.5);
    EXPECT_DOUBLE_EQ(placed.pupilRadius, 100 * 0.2 * 2 * 0.5);
    EXPECT_EQ(placed.heart, 0.0);
}

// The amount is clamped to 0..1, so 1.7 counts as 1 and -0.3 as 0. A heart iris gets no heart
// pupil whatever the amount, and a star motif does not touch the pupil.
TEST(IrisPainterTest, HeartMotifMakesAHeartPupilExceptOnHeartIrises)
{
    struct Case {
        IrisShape styleIris;
        IrisShape motif;
        double amount;
        double expected;
    };
    for (const Case c : { Case { IrisShape::circle, IrisShape::heart, 0.4, 0.4 },
             { IrisShape::star, IrisShape::heart, 1.7, 1.0 }, { IrisShape::circle, IrisShape::heart, -0.3, 0.0 },
             { IrisShape::heart, IrisShape::heart, 1.0, 0.0 }, { IrisShape::circle, IrisShape::star, 1.0, 0.0 } }) {
        EyeStyleSpec spec = plainSpec();
        spec.irisShape = c.styleIris;
        Pose pose;
        pose.show(Channel::irisMotif, static_cast<std::int32_t>(c.motif), c.amount);
        EXPECT_DOUBLE_EQ(IrisPainter::heartPupil(spec, pose), c.expected)
            << static_cast<int>(c.styleIris) << " " << static_cast<int>(c.motif) << " " << c.amount;
    }
}

// Comparing save counts catches a return that comes after a save or clip without its restore,
// which would leave later drawing clipped even though this picture looks blank.
TEST(IrisPainterTest, ZeroRadiiDrawNothingAndLeaveTheCanvasAsFound)
{
    const EyeConfig config = plainConfig();
    EyeStyleSpec spec = plainSpec();
    spec.irisShape = IrisShape::star; // would clip if anything were drawn
    const Pose pose;
    const QImage blank = renderEye([](Canvas&) {});
    for (const double r : { 0.0, -5.0 }) {
        IrisPainter painter;
        int before = 0;
        int after = 0;
        const QImage image = renderEye([&](Canvas& canvas) {
            before = canvas.saveCount();
            painter.paintIris(canvas, centre, config, spec, pose, 0, r, {});
            painter.paintPupil(canvas, centre, config, spec, r, 50, {});
            after = canvas.saveCount();
        });
        EXPECT_EQ(image, blank) << r;
        EXPECT_EQ(after, before) << r;
    }
}

// Runs through the fills by number, so a fill added to the enum is covered once `irisFillCount`
// includes it. Pixels between 48 and 55 from the centre count for neither side, which leaves room
// for the soft edge and the sunburst teeth.
TEST(IrisPainterTest, EveryFillStaysInsideItsIris)
{
    const EyeConfig config = plainConfig();
    const Pose pose;
    const QImage blank = renderEye([](Canvas&) {});
    for (int f = 0; f < irisFillCount; ++f) {
        EyeStyleSpec spec = plainSpec();
        spec.irisFill = static_cast<IrisFill>(f);
        const QImage image = renderEye([&](Canvas& canvas) {
            IrisPainter painter;
            painter.paintIris(canvas, centre, config, spec, pose, 0.5, 50, {});
        });
        int changedInside = 0;
        int changedOutside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Measured from the pixel's middle, hence the half added to each coordinate.
                const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
                const bool changed = image.pixel(x, y) != blank.pixel(x, y);
                // Sunburst teeth reach 1.06 of the radius.
                changedOutside += changed && d > 50 * 1.06 + 2;
                changedInside += changed && d < 48;
            }
        }
        EXPECT_EQ(changedOutside, 0) << f;
        EXPECT_GT(changedInside, 6000) << f; // most of the 7200 pixels of the disc
    }
}

// The three probes lie at distances 0, 35 and 55: inside the pupil's 20, between pupil and iris
// edge, and beyond the iris's 50.
TEST(IrisPainterTest, FlatIrisAndPupilColours)
{
    const QImage image = renderGroup(plainConfig(), plainSpec(), Pose());
    EXPECT_EQ(at(image, 120, 120), red);
    EXPECT_EQ(at(image, 120 + 35, 120), blue);
    EXPECT_EQ(at(image, 120 + 55, 120), sclera);
}

TEST(IrisPainterTest, SwirlTurnsWithTimeAndGalaxyStaysPut)
{
    const EyeConfig config = plainConfig();
    for (const auto& [fill, moves] : { std::pair { IrisFill::swirl, true }, std::pair { IrisFill::galaxy, false } }) {
        EyeStyleSpec spec = plainSpec();
        spec.irisFill = fill;
        IrisGroupFrame later = eyeFrame();
        later.time = 1.0;
        EXPECT_EQ(renderGroup(config, spec, Pose()) != renderGroup(config, spec, Pose(), later), moves)
            << static_cast<int>(fill);
        // Two drawings at the same time must match to the pixel, so a fill may depend on the
        // frame's time but not on a clock or on random numbers.
        EXPECT_EQ(renderGroup(config, spec, Pose(), later), renderGroup(config, spec, Pose(), later));
    }
}

// Alternating the two configs is the point: a painter that remembered only the latest palette
// would build six times over these six drawings instead of twice.
TEST(IrisPainterTest, SwirlPaletteIsKeptPerColourPair)
{
    EyeConfig first = plainConfig();
    EyeConfig second = plainConfig();
    second.irisColor = 0xFF8E24AA;
    EyeStyleSpec spec = plainSpec();
    spec.irisFill = IrisFill::swirl;
    IrisPainter painter;
    // Two faces with different colours drawn frame after frame build one palette each.
    for (int frame = 0; frame < 3; ++frame) {
        renderGroup(painter, first, spec, Pose());
        renderGroup(painter, second, spec, Pose());
    }
    EXPECT_EQ(painter.swirlPalettes().builds(), 2);
    // Settings other than the two colours leave the palette alone.
    first.pupilScale = 0.4;
    first.irisScale = 0.3;
    renderGroup(painter, first, spec, Pose());
    EXPECT_EQ(painter.swirlPalettes().builds(), 2);
    // The highlight colour is half of the palette's key, so this new pair needs a third build
    // although the iris colour stays the same.
    first.highlightColor = 0xFFFFEE00;
    renderGroup(painter, first, spec, Pose());
    EXPECT_EQ(painter.swirlPalettes().builds(), 3);
}

// Recomputes which strokes are sparks with the palette's own rule, so the factor 43 and the limit
// 0.88 must change in both places together. Stroke 0 hashes to 0.17361 and is therefore an iris
// hue.
TEST(IrisPainterTest, SwirlPaletteMixesIrisHuesWithHighlightSparks)
{
    const SwirlPalette palette = SwirlPalette::of(blue, green);
    int sparks = 0;
    for (int i = 0; i < SwirlPalette::strokeCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_GE(palette.widths[k], 0.05);
        EXPECT_LT(palette.widths[k], 0.105);
        const bool spark = unitHash(43 * i) > 0.88;
        sparks += spark;
        if (spark)
            EXPECT_EQ(palette.colours[k], withOpacity(green, 0.95)) << i;
        else
            EXPECT_NE(palette.colours[k] & 0xFFFFFF, 0x00FF00u) << i;
    }
    // Without a minimum number of sparks the branch above could pass without ever being taken.
    EXPECT_GT(sparks, 10);
}

// Each shape gets one point it must cover and one it must leave bare, as offsets from the eye's
// centre. The bare points stay within the iris radius of 50, so they show iris blue and not
// sclera.
TEST(IrisPainterTest, PupilShapes)
{
    // Pupil radius 20 about the eye centre, iris radius 50.
    struct Case {
        PupilShape shape;
        QPointF inside;
        QPointF outside;
    };
    // The flower's two probes are both 25 px from the centre, so only the angle tells them apart:
    // (25, 0) hits a petal and about (23.1, 9.6), an eighth of pi further round, falls in the gap.
    const double d = 25 * std::cos(pi / 8);
    const double e = 25 * std::sin(pi / 8);
    // The cross has diagonal arms, so (19, 19) is covered while (19, 0) lies between two of them.
    // The square's half side is 18, which takes in (16, 16) and leaves out (20, 0).
    for (const Case c : {
             Case { PupilShape::circle, { 0, 17 }, { 0, 23 } },
             { PupilShape::slit, { 0, 44 }, { 9, 0 } }, // 95 tall, 14 wide
             { PupilShape::square, { 16, 16 }, { 20, 0 } }, // side 36
             { PupilShape::star, { 0, -20 }, polarAt({}, pi / 5, 16) - QPointF(0, 0) }, // valley at 36 degrees
             { PupilShape::heart, { 0, 8 }, { 0, -19 } }, // between the lobes
             { PupilShape::flower, { 25, 0 }, { d, e } }, // a petal, and the gap between two
             { PupilShape::cross, { 19, 19 }, { 19, 0 } },
             { PupilShape::ring, { 0, 3 }, { 10, 0 } }, // the dot, and between dot and ring
         }) {
        EyeStyleSpec spec = plainSpec();
        spec.pupilShape = c.shape;
        const QImage image = renderGroup(plainConfig(), spec, Pose());
        const QPointF in = centre + c.inside;
        const QPointF out = centre + c.outside;
        EXPECT_EQ(at(image, in.x(), in.y()), red) << static_cast<int>(c.shape);
        EXPECT_EQ(at(image, out.x(), out.y()), blue) << static_cast<int>(c.shape);
    }
}

// The ring's line runs along the pupil radius of 20 and has ended by 26; the dot and the gap
// inside it are probed with the other shapes.
TEST(IrisPainterTest, RingPupilHasItsRing)
{
    EyeStyleSpec spec = plainSpec();
    spec.pupilShape = PupilShape::ring;
    const QImage image = renderGroup(plainConfig(), spec, Pose());
    EXPECT_EQ(at(image, 120 + 20, 120), red);
    EXPECT_EQ(at(image, 120 + 26, 120), blue);
}

// The setting is a share of the iris radius: 0.2 x 50 gives a 10 px line from 40 to 50. The probes
// at 38 and 53 sit just off its two edges.
TEST(IrisPainterTest, IrisRingSitsInsideTheIrisEdge)
{
    EyeStyleSpec spec = plainSpec();
    spec.irisRing = 0.2; // radius 45, width 10
    const QImage image = renderGroup(plainConfig(), spec, Pose());
    const Argb ring = at(image, 120 + 45, 120);
    // The ring is a darkened tone, so its channels are summed and not matched exactly: blue adds
    // up to 30 + 136 + 229 = 395, and the ring must stay under 245.
    EXPECT_LT(redOf(ring) + greenOf(ring) + blueOf(ring), redOf(blue) + greenOf(blue) + blueOf(blue) - 150);
    EXPECT_EQ(at(image, 120 + 38, 120), blue);
    EXPECT_EQ(at(image, 120 + 53, 120), sclera);
}

TEST(IrisPainterTest, IrisOutlineFollowsStyleAndMotif)
{
    // A point in a star's valley, inside the circle of the same radius.
    const QPointF valley = polarAt(centre, pi / 5, 44);
    struct Case {
        IrisShape style;
        IrisShape motif;
        double amount;
        bool irisAtValley;
    };
    // The valley point is 44 px from the centre, at about (145.9, 84.4): blue there means a round
    // outline, sclera a star. A motif with an amount of 0 or below leaves the style's own outline
    // in place.
    for (const Case c : { Case { IrisShape::circle, IrisShape::circle, 0.0, true },
             { IrisShape::circle, IrisShape::star, 1.0, false }, { IrisShape::circle, IrisShape::star, 0.0, true },
             { IrisShape::star, IrisShape::circle, 0.0, false }, { IrisShape::star, IrisShape::circle, -1.0, false },
             // A heart growing in the pupil rounds the iris off into a circle.
             { IrisShape::star, IrisShape::heart, 1.0, true } }) {
        EyeStyleSpec spec = plainSpec();
        spec.irisShape = c.style;
        Pose pose;
        pose.show(Channel::irisMotif, static_cast<std::int32_t>(c.motif), c.amount);
        const QImage image = renderGroup(plainConfig(), spec, pose);
        EXPECT_EQ(at(image, valley.x(), valley.y()) == blue, c.irisAtValley)
            << static_cast<int>(c.style) << " " << static_cast<int>(c.motif) << " " << c.amount;
    }
}

// The lobe probe is about 21.3 px from the centre, just outside the plain pupil's radius of 20.
// That matters in the second case, where heart and pupil are both red and the middle probe alone
// could not tell them apart.
TEST(IrisPainterTest, HeartPupilReplacesThePupil)
{
    struct Case {
        Argb iris;
        Argb expectedHeart;
    };
    // On an iris of the heart's own pink the heart takes the pupil colour instead.
    for (const Case c : { Case { blue, heartPink }, { heartPink, red } }) {
        EyeConfig config = plainConfig();
        config.irisColor = c.iris;
        Pose pose;
        pose.show(Channel::irisMotif, static_cast<std::int32_t>(IrisShape::heart), 1.0);
        const QImage image = renderGroup(config, plainSpec(), pose);
        // Heart of size max(0.66 x 50, 0.42 x 100) = 42.
        EXPECT_EQ(at(image, 120, 125), c.expectedHeart);
        EXPECT_EQ(at(image, 120 - 14, 104), c.expectedHeart); // a lobe
        EXPECT_TRUE(near(at(image, 120, 97), c.iris, 12)); // above the notch
    }
}

// Highlights appear in a fixed order, so a count of 2 shows the first two spots and leaves the
// others as in the blank picture. Counts outside 0..4 act as the nearest end: 5 draws four and -1
// draws none. The spots lie between 31 and 46 px from the centre, on plain iris.
TEST(IrisPainterTest, HighlightCountsFromOneToFour)
{
    const EyeConfig config = plainConfig();
    // Main glint, second glint, lower arc on the iris, star on the iris; the pupil is 20.
    const std::array<QPointF, 4> spots { QPointF(120 - 30, 120 - 34), QPointF(120 + 34, 120 + 30),
        QPointF(120 + 5, 120 + 31), QPointF(120 + 27.5, 120 - 25) };
    EyeStyleSpec none = plainSpec();
    const QImage blank = renderGroup(config, none, Pose());
    struct Case {
        int highlights;
        int shown;
    };
    for (const Case c : { Case { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 4 }, { -1, 0 } }) {
        EyeStyleSpec spec = plainSpec();
        spec.highlights = c.highlights;
        const QImage image = renderGroup(config, spec, Pose());
        for (int k = 0; k < 4; ++k) {
            const QPointF p = spots[static_cast<std::size_t>(k)];
            EXPECT_EQ(at(image, p.x(), p.y()) != at(blank, p.x(), p.y()), k < c.shown)
                << c.highlights << " highlight " << k;
        }
    }
}

TEST(IrisPainterTest, GlintsSlideWithTheSceneOffset)
{
    EyeStyleSpec spec = plainSpec();
    spec.highlights = 1;
    IrisGroupFrame frame = eyeFrame();
    frame.sceneOffset = QPointF(0.4, 0); // the main glint moves 0.5 x 0.4 x 100 = 20 px right
    const QImage still = renderGroup(plainConfig(), spec, Pose());
    const QImage moved = renderGroup(plainConfig(), spec, Pose(), frame);
    // Both the old and the new spot lie on flat iris blue, so the glint has the same background
    // before and after; the small tolerance allows for blending at its edges.
    EXPECT_TRUE(near(at(moved, 90 + 20, 86), at(still, 90, 86), 6));
    EXPECT_NE(at(moved, 90, 86), at(still, 90, 86));
}

// With a cell of 10 the loops cover cell centres from 75 to 165, the span of the iris.
TEST(IrisPainterTest, PixelModeDrawsOnlyFlatIrisCirclePupilAndMainGlintInCells)
{
    EyeStyleSpec spec = plainSpec();
    IrisGroupFrame frame = eyeFrame();
    frame.cell = 10;
    const QImage image = renderGroup(plainConfig(), spec, Pose(), frame);
    // Cells of the 50 px iris: a cell is iris blue exactly when its centre is within 50.
    for (int row = 7; row <= 16; ++row) {
        for (int col = 7; col <= 16; ++col) {
            const double cx = (col + 0.5) * 10;
            const double cy = (row + 0.5) * 10;
            const double dIris = std::hypot(cx - 120, cy - 120);
            const double dPupil = dIris;
            // Centres almost exactly on the edge are left out so that rounding cannot decide the
            // result: (85, 85) is 49.5 px away and skipped, while (75, 105) at 47.4 must be blue
            // and (75, 95) at 51.5 must not.
            if (dPupil <= 25 || std::abs(dIris - 50) < 1)
                continue; // pupil cells, and cells on the edge
            EXPECT_EQ(at(image, cx, cy) == blue, dIris <= 50) << col << "," << row;
        }
    }

    // The main glint (radius 0.42 x 20 about (90, 86)) is cells of the plain highlight colour.
    spec.highlights = 1;
    const QImage glint = renderGroup(plainConfig(), spec, Pose(), frame);
    // The cell centre (95, 85) is about 5.1 px from the glint's centre, within its radius of 8.4.
    EXPECT_EQ(at(glint, 95, 85), green);
    EXPECT_EQ(at(glint, 95, 95), blue); // centre (95, 95) is 10.3 from the glint's

    // A square pupil snaps to the grid in pixel mode: its edge moves from 102 to 100.
    spec.pupilShape = PupilShape::square;
    spec.highlights = 0;
    // The same pixel is probed with and without cells: x = 101 lies outside the smooth square,
    // which starts at 120 - 18 = 102, but inside the snapped one.
    EXPECT_EQ(at(renderGroup(plainConfig(), spec, Pose(), frame), 101, 120), red);
    EXPECT_EQ(at(renderGroup(plainConfig(), spec, Pose()), 101, 120), blue);

    // Other fills stay smooth: a radial iris reaches past a cell it only partly covers.
    spec.irisFill = IrisFill::radial;
    const QImage smooth = renderGroup(plainConfig(), spec, Pose(), frame);
    EXPECT_NE(at(smooth, 120 + 48, 120 + 10), sclera); // in a cell whose centre (165, 135) is out
}

// A check for a radius of zero or less does not catch these: NaN compares false with any number
// and infinity is greater than zero. The frame is rebuilt between the cases so that each has a
// single bad value.
TEST(IrisPainterTest, NonFiniteGeometryDrawsNothing)
{
    const QImage blank = renderEye([](Canvas&) {});
    IrisGroupFrame frame = eyeFrame();
    frame.gaze = QPointF(std::nan(""), 0);
    EXPECT_EQ(renderGroup(plainConfig(), plainSpec(), Pose(), frame), blank);
    frame = eyeFrame();
    frame.eyeRadius = std::numeric_limits<double>::infinity();
    EXPECT_EQ(renderGroup(plainConfig(), plainSpec(), Pose(), frame), blank);
}

}
}
