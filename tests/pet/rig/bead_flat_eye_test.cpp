/*
 * Tests simple eyes at two levels. The first tests call the geometry and motif functions directly
 * and compare lists of points and numbers; the later ones set up a Face, paint eye parts into a
 * picture and probe its pixels. A painted test sets the spec and config first, then the pose
 * channels, then paints, so a change made between two paints shows up only in the second picture.
 * Probes sit a few pixels inside or outside an expected edge, which keeps blended edge pixels out
 * of the exact colour checks.
 */
#include "pet/rig/bead_eye.h"
#include "pet/rig/face_ink.h"
#include "pet/rig/eye_motif.h"
#include "pet/rig/flat_eye.h"

#include "face_test_context.h"
#include "pet/core/eye_drive.h"
#include "pet/core/mood_profile.h"
#include "pet/gestures/gesture_engine.h"
#include "toolkit/enum_names.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/standard_rigs.h"
#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/temp_engine_prefs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using facetest::at;
using facetest::backdrop;
using facetest::countUnlike;
using facetest::Face;

constexpr Argb red = 0xFFFF0000;
constexpr Argb white = 0xFFFFFFFF;

// Mean of the listed points, not of the area they enclose. The divisor is fixed, so the result is
// right only for outlines of twelve points, that is 24 numbers stored as x, y pairs.
QPointF centroid(const FlatPoints& p)
{
    double x = 0;
    double y = 0;
    for (std::size_t i = 0; i < p.size(); i += 2) {
        x += p[i];
        y += p[i + 1];
    }
    return { x / 12, y / 12 };
}

// Spread of the x values at the even indexes. The first x seeds both ends, so the list must not be
// empty.
double widthOf(const FlatPoints& p)
{
    double lo = p[0];
    double hi = p[0];
    for (std::size_t i = 0; i < p.size(); i += 2) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    return hi - lo;
}

// A red bead without rim or glints; the left eye sits at (80, 120) with radius 30.
void plainBead(Face& face)
{
    // Tests that need glints or another pupil colour set them after calling this, because it
    // overwrites both.
    face.spec.eyeKind = EyeKind::bead;
    face.spec.outlineWidth = 0;
    face.spec.highlights = 0;
    face.config.pupilColor = red;
    face.config.highlightColor = white;
}

// Leaves room for slight blending, unlike a comparison with the exact colour. Alpha is not looked
// at.
bool isRed(Argb p)
{
    return redOf(p) > 240 && greenOf(p) < 15 && blueOf(p) < 15;
}

TEST(EyeMotifLookTest, StrongerMotifPicksTheFigure)
{
    struct Case {
        double eye;
        int eyeId;
        double iris;
        int irisId;
        IrisShape shape;
        double amount;
    };
    // The stronger side wins with its own figure and amount, and the amount stops at 1, as 1.4
    // does. A side that names no figure can still win: iris 0.7 with id 0 beats heart 0.2, and the
    // result is a circle at amount 0 instead of falling back to the heart.
    for (const Case c : {
             Case { 0, -1, 0, -1, IrisShape::circle, 0 },
             { 0.6, 1, 0.2, 4, IrisShape::heart, 0.6 },
             { 1.4, 2, 0, -1, IrisShape::star, 1 },
             { 0.3, 1, 0.5, 3, IrisShape::flower, 0.5 },
             { 0.5, 0, 0.5, 2, IrisShape::circle, 0 }, // a tie goes to the eye motif, which names none
             { 0.2, 1, 0.7, 0, IrisShape::circle, 0 },
         }) {
        Pose pose;
        pose.set(Channel::eyeMotif, c.eye);
        pose.setMotif(Channel::eyeMotif, c.eyeId);
        pose.set(Channel::irisMotif, c.iris);
        pose.setMotif(Channel::irisMotif, c.irisId);
        EXPECT_EQ(eyeMotifLook(pose), (EyeMotifLook { c.shape, c.amount })) << c.eye << " " << c.iris;
    }
    EXPECT_EQ(motifInk(IrisShape::heart), heartInk);
    EXPECT_EQ(motifInk(IrisShape::star), starInk);
    // A slit is a figure without an ink of its own, so callers must handle the empty result.
    EXPECT_EQ(motifInk(IrisShape::slit), std::nullopt);
}

TEST(FlatPupilTest, FormsAndTheAcornTaper)
{
    struct Case {
        FlatPupil pupil;
        double halfWidth, halfHeight, inward, down;
    };
    for (const Case c : { Case { FlatPupil::dot, 10.5, 13.4, 40, 7 }, { FlatPupil::circle, 37, 37, 25, 6 },
             { FlatPupil::cat, 14.2, 53.3, 25, 2 }, { FlatPupil::acorn, 34.5, 72, 12, 6 } }) {
        EXPECT_EQ(flatPupilForm(c.pupil), (FlatPupilForm { c.halfWidth, c.halfHeight, c.inward, c.down }));
        // The acorn is left out because its points are a reshaped ellipse, checked one by one
        // below.
        if (c.pupil != FlatPupil::acorn) {
            EXPECT_EQ(flatPupilPoints(c.pupil), flatEllipse(c.halfWidth, c.halfHeight));
        }
    }
    const FlatPoints acorn = flatPupilPoints(FlatPupil::acorn);
    // Top, right side and bottom of the ellipse: narrower below, 11 lower.
    EXPECT_DOUBLE_EQ(acorn[0], 0);
    // The points start at the top and go round by the right, with the side at point 3 (index 6)
    // and the bottom at point 6 (index 12). The drop of 11 applies to all three: -72 + 11 = -61 at
    // the top, 0 + 11 = 11 at the side, 72 + 11 = 83 at the bottom.
    EXPECT_DOUBLE_EQ(acorn[1], -61);
    EXPECT_DOUBLE_EQ(acorn[6], 34.5);
    EXPECT_DOUBLE_EQ(acorn[7], 11);
    EXPECT_DOUBLE_EQ(acorn[13], 83);
    const FlatPoints plain = flatEllipse(34.5, 72);
    // Point 1 lies in the upper half and is widened by 8 percent; point 5 lies in the lower half
    // and is narrowed by as much. The side point between them keeps the full 34.5.
    EXPECT_DOUBLE_EQ(acorn[2], plain[2] * 1.08);
    EXPECT_DOUBLE_EQ(acorn[10], plain[10] * 0.92);
}

TEST(FlatTurnTest, StillWithoutTurnAndSlidesThePupil)
{
    const FlatPoints points = flatEllipse(10, 12);
    FlatTurn turn { .pivot = QPointF(3, 4), .unit = 2 };
    // Exact equality: with no turn set, the points must come back without even a rounding error,
    // whatever the pivot and unit are.
    EXPECT_EQ(flatTurn(points, false, turn), points);
    EXPECT_EQ(flatTurn(points, true, turn), points);
    // No strength: no turn, but the pupil still slides toward the gaze.
    turn = { .a = 0.3, .b = 0, .pivot = QPointF(3, 4), .unit = 2, .strength = 0, .direction = QPointF(1, -0.5) };
    EXPECT_EQ(flatTurn(points, false, turn), points);
    const FlatPoints slid = flatTurn(points, true, turn);
    for (std::size_t i = 0; i < points.size(); i += 2) {
        // The slide is 30 units across and 38 down at full gaze, times the unit and the direction:
        // 30 x 2 x 1 = 60 and 38 x 2 x -0.5 = -38. The outline, passed with false, gets none of
        // it.
        EXPECT_NEAR(slid[i], points[i] + 60, 1e-9);
        EXPECT_NEAR(slid[i + 1], points[i + 1] - 38, 1e-9);
    }
}

TEST(FlatTurnTest, TurningForeshortensTheSideItTurnsToward)
{
    // Two equal discs either side of the pivot; turning right shifts both right and makes
    // the right one the smaller.
    const FlatPoints left = flatPlace(flatEllipse(10, 10), -50, 0, 0, 1, 1);
    const FlatPoints right = flatPlace(flatEllipse(10, 10), 50, 0, 0, 1, 1);
    const FlatTurn turn { .a = 0.3, .b = 0, .pivot = QPointF(0, 0), .unit = 1, .strength = 1 };
    const FlatPoints l = flatTurn(left, false, turn);
    const FlatPoints r = flatTurn(right, false, turn);
    EXPECT_GT(centroid(l).x(), -50);
    EXPECT_LT(widthOf(r), widthOf(l));
    // With b at 0 the turn is purely sideways, so nothing may drift up or down.
    EXPECT_NEAR(centroid(l).y(), 0, 1e-9);
}

TEST(FlatEyePointsTest, PupilRestsAtItsOffsetAndTurnsTowardTheGaze)
{
    const QPointF centre(80, 120);
    const QPointF middle(120, 120);
    const double size = 41; // half a pixel per design unit
    for (const bool left : { true, false }) {
        // Inward means toward the middle between the eyes: to the right for the left eye, to the
        // left for the right one. A pupil offset has to be multiplied by this sign, but a gaze
        // shift must not be, since both eyes look the same way.
        const double side = left ? 1 : -1;
        const QPointF eye = left ? centre : QPointF(160, 120);
        FlatEyeState state;
        const FlatEyePoints still = flatEyePoints(state, left, FlatPupil::circle, eye, middle, 1, size);
        // Works out the lids separately with the same inputs, so the outline can be compared
        // exactly and the lid values can be used for the pupil's height below.
        const BentLids lids = bentLids(state, -0.34 * side, eye.x(), eye.y(), side, 0.5, 0.5);
        EXPECT_EQ(still.outline, lids.points);
        const QPointF rest = centroid(still.pupil);
        // 25 units inward at half a pixel each is 12.5 px, so the left pupil rests at x = 92.5 and
        // the right one at 147.5.
        EXPECT_NEAR(rest.x(), eye.x() + side * 25 * 0.5, 1e-9);
        // The pupil's offset of 6 units down is reduced by 52 units times the upper lid's band and
        // vertical scale, so a change to the lids moves the resting pupil too.
        EXPECT_NEAR(rest.y(), eye.y() + 0.5 * (6 - 52 * lids.upperBand * lids.verticalScale), 1e-9);

        state.turnX = 1;
        const FlatEyePoints turned = flatEyePoints(state, left, FlatPupil::circle, eye, middle, 1, size);
        // Must move by more than 7.5 px to the right for both eyes, without the side sign.
        EXPECT_GT(centroid(turned.pupil).x() - rest.x(), 15 * 0.5) << left;
        EXPECT_GT(centroid(turned.outline).x(), centroid(still.outline).x()) << left;

        // Crossed at full weight: the eye stays, the pupil still slides.
        state.turnAmount = 1;
        const FlatEyePoints crossed = flatEyePoints(state, left, FlatPupil::circle, eye, middle, 1, size);
        EXPECT_EQ(crossed.outline, still.outline);
        // The slide alone is 30 units, here 15 px: the left pupil goes from 92.5 to 107.5.
        EXPECT_NEAR(centroid(crossed.pupil).x(), rest.x() + 30 * 0.5, 1e-9);
    }
}

TEST(FlatEyePointsTest, PupilScalesWithItsFactorAndChannel)
{
    FlatEyeState state;
    // Captures the state by reference, so a channel changed between calls takes effect in the next
    // one. The factor and the pupilScale channel multiply, hence the ratios to one base width.
    const auto width = [&](double factor) {
        return widthOf(flatEyePoints(state, true, FlatPupil::dot, QPointF(80, 120), QPointF(120, 120), factor, 82).pupil);
    };
    const double base = width(1);
    EXPECT_NEAR(width(2), 2 * base, 1e-6);
    state.pupilScale = 0.5;
    EXPECT_NEAR(width(1), 0.5 * base, 1e-6);
}

TEST(BeadEyeTest, OpenBeadFillsTheEyeAndFollowsTheGaze)
{
    Face face;
    plainBead(face);
    QImage image = face.paint(BeadEyePart(true));
    EXPECT_EQ(face.depthAfter, 1);
    EXPECT_TRUE(isRed(at(image, 80, 120)));
    // The probes bracket the radius of 30: 28 px above the centre is still bead, while 34 px above
    // and 33 px to the right are already backdrop.
    EXPECT_TRUE(isRed(at(image, 80, 92)));
    EXPECT_EQ(at(image, 80, 86), backdrop);
    EXPECT_EQ(at(image, 113, 120), backdrop);

    // Full gaze right: 30 x 0.42 x 0.65 x 1.8 = 14.7 px.
    face.pose.set(Channel::gazeX, 1);
    face.pose.set(Channel::gazeWeight, 1);
    image = face.paint(BeadEyePart(true));
    EXPECT_TRUE(isRed(at(image, 80 + 14.7 + 28, 120)));
    // x = 62.7 was covered by the resting bead, which spans 50 to 110, so this shows that the bead
    // moved and did not just stretch.
    EXPECT_EQ(at(image, 80 + 14.7 - 32, 120), backdrop);
}

TEST(BeadEyeTest, ClosedBeadSinksToACreaseWithoutGlints)
{
    Face face;
    plainBead(face);
    // Glints are switched back on so that their absence in the closed eye means something.
    face.spec.highlights = 2;
    face.pose.set(Channel::eyeCloseLeft, 1);
    const QImage image = face.paint(BeadEyePart(true));
    // A sliver 0.055 x 30 high, sunk 0.84 x 30 below the centre and bent down at the middle,
    // drawn over as a crease of the marks' ink at least 0.16 units (6.4 px) wide.
    const Argb ink = face_ink::marksOf(face.config, face.spec);
    // y grows downward, so the lowest row is the greatest y. Both extremes start at the far end
    // and are replaced by the first inked pixel; the count then ensures that there was one. Only
    // pixels of the exact ink colour are counted, which leaves out the blended edges.
    int inked = 0;
    int lowest = 0;
    int highest = 240;
    for (int y = 80; y < 180; ++y) {
        for (int x = 40; x < 120; ++x) {
            if (at(image, x, y) == ink) {
                ++inked;
                lowest = std::max(lowest, y);
                highest = std::min(highest, y);
            }
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_GE(highest, 136);
    EXPECT_LE(lowest, 163);
    // No glints: nothing above the crease.
    EXPECT_EQ(countUnlike(image, backdrop, QRect(40, 80, 80, 52)), 0);
}

TEST(BeadEyeTest, CaretSqueezesTheBeadAboutTheEyeCentre)
{
    Face face;
    plainBead(face);
    // Anything painted in the lid colour now equals bare ground, so the outer probes test the
    // bead's own extent.
    face.config.lidColor = backdrop;
    face.pose.set(Channel::eyeCaretLeft, 0.5);
    const QImage image = face.paint(BeadEyePart(true));
    EXPECT_EQ(face.depthAfter, 1);
    // 0.8 of the width (24) and 0.5 of the height (15), at full opacity.
    EXPECT_EQ(at(image, 80 - 21, 120), red);
    EXPECT_EQ(at(image, 80 - 27, 120), backdrop);
    EXPECT_EQ(at(image, 80, 120 - 13), red);
    EXPECT_EQ(at(image, 80, 120 - 17), backdrop);
}

TEST(BeadEyeTest, HeartMotifIsFullSizeAndPinkWithARim)
{
    Face face;
    plainBead(face);
    // Set to black so that the rim can be told from the pink of the heart.
    face.config.pupilColor = 0xFF000000;
    // A small pupil channel which the heart has to ignore; the last check would fail if it shrank
    // the figure.
    face.pose.set(Channel::pupilScale, 0.4);
    face.pose.show(Channel::eyeMotif, 1, 1.0);
    const QImage image = face.paint(BeadEyePart(true));
    EXPECT_EQ(at(image, 80, 125), heartInk);
    // The plain pupil colour rims the heart outside the pink.
    int dark = 0;
    for (int y = 70; y < 170; ++y) {
        for (int x = 30; x < 130; ++x) {
            const Argb p = at(image, x, y);
            dark += redOf(p) < 8 && greenOf(p) < 8 && blueOf(p) < 8 ? 1 : 0;
        }
    }
    // A band about 0.13 w = 3.9 px wide around a heart some 230 px round.
    EXPECT_GT(dark, 500);
    // Full size despite the small pupil channel: the heart reaches past 0.8 r.
    EXPECT_NE(at(image, 80 - 28, 110), backdrop);
}

TEST(BeadEyeTest, PixelCellsAreWholeAndUnclipped)
{
    Face face;
    plainBead(face);
    // The bead's width of 60 px over 12 cells gives 5 px each.
    face.spec.pixels = 12; // cells of 5 px at radius 30
    face.spec.highlights = 1;
    const QImage image = face.paint(BeadEyePart(true));
    int whites = 0;
    for (int y = 80; y < 160; ++y) {
        for (int x = 40; x < 120; ++x) {
            // Cells overlap their neighbours by half a pixel, so only their inner pixels are exact.
            if (x % 5 == 0 || x % 5 == 4 || y % 5 == 0 || y % 5 == 4)
                continue;
            const Argb p = at(image, x, y);
            ASSERT_TRUE(p == backdrop || p == red || p == white) << x << " " << y;
            // Compares each inner pixel with the middle one of its cell: (41, 83) is held against
            // (42, 82). One odd pixel means a cell was cut or shaded.
            ASSERT_EQ(p, at(image, x - x % 5 + 2, y - y % 5 + 2)) << x << " " << y;
            whites += p == white ? 1 : 0;
        }
    }
    EXPECT_GT(whites, 0);
    // Skipping remainders 0 and 4 leaves 3 x 3 inner pixels per cell, so whole white cells add up
    // to a multiple of 9.
    EXPECT_EQ(whites % 9, 0);
}

// Beads grown wide in surprise or soft wonder stay two, however close they are set: the
// middle between them shows no bead at any moment of either gesture, where once the two
// ran into one goggle. A bead set larger than that room keeps its own size.
TEST(BeadEyeTest, WideEyedBeadsStayApart)
{
    // Accepts much darker reds than isRed does, so dim traces of a bead count too. The bounds are
    // inclusive because QRect's right and bottom name the last column and row inside.
    const auto redIn = [](const QImage& image, QRect area) {
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const Argb p = at(image, x, y);
                red += redOf(p) > 60 && greenOf(p) < 30 ? 1 : 0;
            }
        }
        return red;
    };
    const QRect middle(119, 80, 3, 80);
    Face face;
    plainBead(face);
    const int rest = redIn(face.paint(BeadEyePart(true), BeadEyePart(false)), QRect(0, 0, 240, 240));
    ASSERT_EQ(redIn(face.paint(BeadEyePart(true), BeadEyePart(false)), middle), 0);
    for (const EyeGesture gesture : { EyeGesture::wideSurprise, EyeGesture::dilateBreath }) {
        int widest = 0;
        for (int step = 0; step <= 20; ++step) {
            // A new engine and drive for each step make every moment independent of the ones
            // before. The gesture is placed by seek first, then advance with zero time writes it
            // into the drive's pose, which is copied to the face.
            GestureEngine engine(1);
            EyeDrive drive;
            drive.reset(0.0);
            engine.seek(gesture, step / 20.0);
            engine.advance(drive, MoodProfile::of(EyeMood::alert), 0.0);
            face.pose.copyFrom(drive.pose);
            const QImage image = face.paint(BeadEyePart(true), BeadEyePart(false));
            EXPECT_EQ(redIn(image, middle), 0) << enumName(gesture) << " at " << step / 20.0;
            widest = std::max(widest, redIn(image, QRect(0, 0, 240, 240)));
        }
        // Guards the check above: a gesture that left the beads at rest size would keep the middle
        // clear without testing anything.
        EXPECT_GT(widest, rest * 1.1) << enumName(gesture) << ": the beads never grew";
    }

    // Set larger than the room between them, beads keep their size at rest.
    face.pose.clear();
    face.config.pupilScale = 0.4;
    EXPECT_GT(redIn(face.paint(BeadEyePart(true), BeadEyePart(false)), middle), 0);
}

// The custom pet's eyes come from its document as the editor stored it.
TEST(BeadEyeTest, ACustomPetWhoseStoredShapeAsksForAFlatPupilHasFlatEyes)
{
    const test::TempEnginePrefs prefs;
    ASSERT_TRUE(prefs.isReady());
    constexpr Argb green = 0xFF00FF00;
    constexpr Argb blue = 0xFF0000FF;
    const auto paintWith = [&prefs](std::optional<FlatPupil> pupil, bool custom) {
        // Lives until the lambda returns, so each call has its own store and no document carries
        // over to the next picture.
        const test::FreshCustomStore fresh;
        ShapeDoc doc = test::customDoc("flat");
        doc.flatPupil = pupil;
        doc.flatEyeColor = green;
        doc.flatPupilColor = blue;
        // Plain EXPECT is needed here, since the fatal ASSERT macros cannot be used in a lambda
        // that returns a value.
        EXPECT_TRUE(test::storeCustomDocs(prefs.store(), { doc }));
        // The stored document becomes available through the event loop, so painting must wait
        // until it is there.
        EXPECT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
        Face face;
        plainBead(face);
        face.spec.custom = custom;
        return face.paint(BeadEyePart(true));
    };

    const QImage flat = paintWith(FlatPupil::dot, true);
    EXPECT_EQ(at(flat, 80, 100), green);
    int blues = 0;
    for (int y = 80; y < 160; ++y) {
        for (int x = 40; x < 160; ++x)
            blues += at(flat, x, y) == blue ? 1 : 0;
    }
    EXPECT_GT(blues, 10);
    EXPECT_FALSE(isRed(at(flat, 80, 120)));
    // A document without a flat pupil, or another style, keeps the bead.
    EXPECT_TRUE(isRed(at(paintWith(std::nullopt, true), 80, 120)));
    EXPECT_TRUE(isRed(at(paintWith(FlatPupil::dot, false), 80, 120)));
}

TEST(FlatEyeTest, HeartMotifTurnsTheWholeEyePinkWithoutPupil)
{
    Face face;
    face.spec.eyeKind = EyeKind::flat;
    face.spec.flatPupil = FlatPupil::circle;
    face.config.scleraColor = white;
    face.config.pupilColor = red;
    QImage image = face.paint(FlatEyePart(true));
    // A flat eye is designed in units of which 82 make its size, here 30 px, so the pupil's 25
    // units inward come to about 9 px and the probe lands near x = 89.
    EXPECT_EQ(at(image, 80 + 25 * 30 / 82.0, 122), red);
    EXPECT_EQ(at(image, 60, 100), white);
    face.pose.show(Channel::eyeMotif, 1, 1.0);
    image = face.paint(FlatEyePart(true));
    EXPECT_EQ(face.depthAfter, 1);
    EXPECT_EQ(at(image, 80, 122), heartInk);
    // Every one of the 6400 pixels must differ from red, so no trace of the pupil is left under
    // the heart.
    EXPECT_EQ(countUnlike(image, red, QRect(40, 80, 80, 80)), 80 * 80);
}

TEST(SimpleEyeChannelsTest, BeadAndFlatReadTheLayeredSetLessWhatTheyIgnore)
{
    for (const bool left : { true, false }) {
        ChannelSet bead = BeadEyePart(left).channels();
        ChannelSet flat = FlatEyePart(left).channels();
        EXPECT_FALSE(bead.test(indexOf(Channel::eyeHood)));
        EXPECT_TRUE(flat.test(indexOf(Channel::eyeHood)));
        EXPECT_FALSE(flat.test(indexOf(Channel::irisScale)));
        EXPECT_FALSE(bead.test(indexOf(Channel::irisScale)));
        for (const Channel c : { Channel::eyeTilt, Channel::eyeSquash, Channel::eyeMotif, Channel::irisMotif,
                 Channel::pupilScale, Channel::gazeX, Channel::gazeY, Channel::gazeWeight, Channel::gazeCross,
                 left ? Channel::eyeCloseLeft : Channel::eyeCloseRight,
                 left ? Channel::eyeCaretLeft : Channel::eyeCaretRight }) {
            EXPECT_TRUE(bead.test(indexOf(c)));
            EXPECT_TRUE(flat.test(indexOf(c)));
        }
        // An eye reads the closing channel of its own side only.
        EXPECT_FALSE(bead.test(indexOf(left ? Channel::eyeCloseRight : Channel::eyeCloseLeft)));
    }
}

TEST(SimpleEyeRigTest, EveryBeadAndFlatStylePaintsItsEyesInEveryState)
{
    struct PoseCase {
        const char* name;
        Channel channel;
        double value;
        // A negative id leaves the channel's motif as it was.
        int motif;
    };
    const PoseCase cases[] = {
        { "rest", Channel::eyeTilt, 0, -1 },
        { "shut", Channel::eyeCloseLeft, 1, -1 },
        { "caret", Channel::eyeCaretLeft, 0.7, -1 },
        { "heart", Channel::eyeMotif, 0.6, 1 },
        { "star", Channel::eyeMotif, 1, 2 },
        { "slit", Channel::irisMotif, 1, 4 },
        { "crossed", Channel::gazeCross, 1, -1 },
        { "nan", Channel::gazeX, std::nan(""), -1 },
    };
    int styles = 0;
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeStyleSpec& spec = styleSpec(style);
        if (spec.eyeKind != EyeKind::bead && spec.eyeKind != EyeKind::flat)
            continue;
        ++styles;
        const Rig& rig = standardRigFor(spec);
        int eyes = 0;
        for (const Part& part : rig.parts())
            eyes += part.kind == PartKind::eyeLeft || part.kind == PartKind::eyeRight ? 1 : 0;
        EXPECT_EQ(eyes, 2) << styleId(style);
        for (const PoseCase& c : cases) {
            Face face;
            face.config = EyeConfig {}.withStyle(style);
            face.spec = spec;
            face.pose.set(Channel::gazeWeight, 1);
            face.pose.set(Channel::gazeX, 0.5);
            // Set after the common gaze, so the case that uses gazeX replaces the 0.5 instead of
            // being overwritten by it.
            face.pose.set(c.channel, c.value);
            if (c.motif >= 0)
                face.pose.setMotif(c.channel, c.motif);
            // Without a background, untouched pixels stay 0, and any paint can be counted against
            // that.
            face.paintBackground = false;
            const QImage image = spec.eyeKind == EyeKind::bead ? face.paint(BeadEyePart(true), BeadEyePart(false))
                                                               : face.paint(FlatEyePart(true), FlatEyePart(false));
            EXPECT_EQ(face.depthAfter, 1) << styleId(style) << " " << c.name;
            // Compared as text, since comparing two char pointers would compare addresses. A gaze
            // that is not a number only has to leave the depth balanced; no minimum of paint is
            // asked of it.
            if (std::string_view(c.name) != "nan") {
                // Both eyes are in the picture and the closing and caret cases act on the left one
                // only, so the open right eye counts toward this minimum too.
                EXPECT_GT(countUnlike(image, 0u), 20) << styleId(style) << " " << c.name;
            }
        }
    }
    // Keeps the test from passing with hardly any style examined, should the filter above skip too
    // many.
    EXPECT_GT(styles, 10);
}

}
}
