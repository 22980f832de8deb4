/*
 * Checks the layered eye from its arithmetic up to whole faces. The easing, gaze and lid functions
 * are tested on bare numbers and paths first; then LayeredEyePart is painted on a Face reduced to
 * a plain white eye, so that single pixels show where lids, caret, iris and creases fall. The rig
 * tests paint the layered styles through their shared rig and fix the order of its parts. The last
 * test follows one EyeGlow through a series of paints and counts how often it redraws its kept
 * picture.
 */
#include "pet/rig/layered_eye.h"

#include "face_test_context.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_geometry.h"
#include "pet/rig/eye_glow.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/mouth_painter.h"
#include "pet/rig/standard_rigs.h"

#include <gtest/gtest.h>

#include <functional>

namespace pemmo {
namespace {

using facetest::at;
using facetest::backdrop;
using facetest::countUnlike;
using facetest::Face;

constexpr Argb red = 0xFFFF0000;
constexpr Argb white = 0xFFFFFFFF;

// A plain white round eye without outline, highlights or shade; the left eye sits at
// (80, 120) with radius 30.
void plainEye(Face& face, LidStyle lids)
{
    // Callers change single settings after this call, since it overwrites the spec and colours it
    // touches.
    face.spec.lidStyle = lids;
    face.spec.outlineWidth = 0;
    face.spec.scleraShade = 0;
    face.spec.highlights = 0;
    face.config.scleraColor = white;
    // Lids in the face's own colour make the covered part of the eye look like bare face; tests
    // that need to see a lid set another colour.
    face.config.lidColor = backdrop;
}

TEST(SmoothstepBetweenTest, RisesSmoothlyOrStepsWhenTheEdgesMeet)
{
    struct Case {
        double e0, e1, x, expected;
    };
    // Between the edges the curve is 3t^2 - 2t^3: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625.
    // Equal edges would divide by zero, so they make a step that is already 1 on the edge itself;
    // with the edges reversed, 1.5 lies below e0 = 2 and still gives 1.
    for (const Case c : { Case { 0, 1, -1, 0 }, { 0, 1, 0.5, 0.5 }, { 0, 1, 0.25, 0.15625 }, { 0, 1, 2, 1 },
             { 1, 1, 0.99, 0 }, { 1, 1, 1, 1 }, { 2, 1, 1.5, 1 } })
        EXPECT_DOUBLE_EQ(smoothstepBetween(c.e0, c.e1, c.x), c.expected) << c.e0 << " " << c.e1 << " " << c.x;
}

TEST(BlendGazeTest, WeightMovesTowardThePosesGaze)
{
    const QPointF base(0.2, 0.1);
    EXPECT_EQ(blendGaze(base, QPointF(1, 1), 0), base);
    // A negative weight counts as 0, so the gaze is not pushed away from the pose's.
    EXPECT_EQ(blendGaze(base, QPointF(1, 1), -1), base);
    EXPECT_EQ(blendGaze(base, QPointF(1, -1), 1), QPointF(1, -1));
    // Half way from 0.2 to 1.2 is 0.7, and the equal heights stay put. QPointF compares with a
    // tolerance, so rounding does not matter here.
    EXPECT_EQ(blendGaze(base, QPointF(1.2, 0.1), 0.5), QPointF(0.7, 0.1));
}

// An eye about the origin reaching from -10 to 10 both ways, y growing downward. The hood lowers
// the upper lid from the top by its share of the half height: 0.5 ends at y = -5 and 1.2 at y = 2,
// past the centre.
LidGeometry lidsAt(double close, double hood, double tilt = 0)
{
    return { .centre = QPointF(0, 0), .halfWidth = 10, .halfHeight = 10, .close = close, .tilt = tilt, .hood = hood,
        .overhang = 3 };
}

TEST(LidPathTest, WhichLidsExistAndHowFarTheyReach)
{
    struct Case {
        LidEdge edge;
        double close;
        double hood;
        bool aboveCentre; // covers a point just above the centre
        bool nearBottom; // covers a point just inside the bottom of the eye
        bool any;
    };
    for (const Case c : {
             Case { LidEdge::level, 0, 0, false, false, false },
             { LidEdge::level, 0, 0.5, false, false, true }, // upper lid down to y = -5
             { LidEdge::level, 0, 1.2, true, false, true }, // hood alone: only the upper lid
             { LidEdge::level, 0.6, 0, false, true, true },
             { LidEdge::level, 1.0, 0, true, true, true },
             { LidEdge::curved, 1.0, 0, true, true, true },
             { LidEdge::slanted, 1.0, 0, true, true, true },
         }) {
        QPainterPath path;
        // The result tells whether there is a lid at all, so the first case, fully open without a
        // hood, has to return false and cover neither point.
        EXPECT_EQ(lidPathInto(path, c.edge, LidStyle::cover, lidsAt(c.close, c.hood)), c.any);
        EXPECT_EQ(path.contains(QPointF(0, -0.5)), c.aboveCentre) << c.close << " " << c.hood;
        EXPECT_EQ(path.contains(QPointF(0, 9.5)), c.nearBottom) << c.close << " " << c.hood;
    }
    QPainterPath none;
    // The style decides first: even a shut, fully hooded eye gets no lids with LidStyle::none.
    EXPECT_FALSE(lidPathInto(none, LidEdge::curved, LidStyle::none, lidsAt(1, 1)));
}

TEST(LidPathTest, UpperLidStopsAtTwiceTheHalfHeightWhileTheLowerRises)
{
    QPainterPath path;
    // Upper reach 25 is held at 2b = 20 (to y = 10), inside the lower lid's overhang (to 13).
    ASSERT_TRUE(lidPathInto(path, LidEdge::level, LidStyle::cover, lidsAt(1.5, 1.0)));
    // The lids run 3 beyond the eye at both ends, to 10 + 3 and -10 - 3. Without the limit the
    // upper lid would reach -10 + 25 = 15 and push the bottom of the box past 13.
    EXPECT_NEAR(path.boundingRect().bottom(), 13, 1e-9);
    EXPECT_NEAR(path.boundingRect().top(), -13, 1e-9);
}

TEST(LidPathTest, PositiveTiltLowersTheRightEndAndTheCurvedEdgeFollowsIt)
{
    const LidGeometry lids = lidsAt(0, 0.5, 0.4);
    QPainterPath path;
    ASSERT_TRUE(lidPathInto(path, LidEdge::curved, LidStyle::cover, lids));
    // The edge is optional; the hood of 0.5 gives an upper lid, so there is a value to read. At x
    // = -13 and 13, half width plus overhang, the tilt moves the level of -5 to -7.2 and -2.8.
    const double leftEnd = *upperLidEdge(lids, -13);
    const double rightEnd = *upperLidEdge(lids, 13);
    EXPECT_NEAR(leftEnd, -10 + 5 - 2.2, 1e-9);
    EXPECT_NEAR(rightEnd, -10 + 5 + 2.2, 1e-9);
    // A point 0.3 above the lowered right end is covered only if the curved path follows the same
    // tilted edge that upperLidEdge reports.
    EXPECT_TRUE(path.contains(QPointF(12.5, rightEnd - 0.3)));
    EXPECT_FALSE(upperLidEdge(lidsAt(0, 0), 0).has_value());
}

TEST(LayeredEyeTest, TinyCaretDrawsThePlainEye)
{
    Face face;
        plainEye(face, LidStyle::cover);
    const QImage plain = face.paint(LayeredEyePart(true));
    face.pose.set(Channel::eyeCaretLeft, 0.01);
    // The pictures have to match pixel for pixel, so a caret of 0.01 may bring neither a faint
    // stroke nor a slight squash.
    EXPECT_EQ(face.paint(LayeredEyePart(true)), plain);
    EXPECT_EQ(face.depthAfter, 1);
}

TEST(LayeredEyeTest, ContourEyesNeverShowTheCaretStroke)
{
    for (const LidStyle style : { LidStyle::contour, LidStyle::cover }) {
        Face face;
        plainEye(face, style);
        // The marks' ink, readable on the face.
        face.config.rimColor = red;
        face.pose.set(Channel::eyeCaretLeft, 1.0);
        const QImage image = face.paint(LayeredEyePart(true));
        // The caret's point, at (80 + 0.34 x 30, 120); a squinting contour's crease runs
        // along the eye's top instead.
        int reds = 0;
        for (int y = 112; y < 128; ++y) {
            for (int x = 84; x < 96; ++x)
                reds += at(image, x, y) == red;
        }
        // One comparison serves both styles: red has to appear in the box for cover and has to be
        // missing for contour.
        EXPECT_EQ(reds > 0, style == LidStyle::cover) << static_cast<int>(style);
    }
}

TEST(LayeredEyeTest, FullCaretShowsOnlyTheStroke)
{
    Face face;
        plainEye(face, LidStyle::cover);
    // A lid drawn at full caret would now stand out in red and break the match with the stroke
    // alone.
    face.config.lidColor = red;
    face.pose.set(Channel::eyeCaretLeft, 1.0);
    const QImage eye = face.paint(LayeredEyePart(true));

    // The reference has the size, format, backdrop and antialiasing of the painted face, since the
    // two pictures are compared exactly.
    QImage stroke(240, 240, QImage::Format_ARGB32_Premultiplied);
    stroke.fill(backdrop);
    QPainter painter(&stroke);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The canvas has its own block so that it is gone before painter.end().
        Canvas canvas(painter);
        // The crease comes from the same config, spec and frame as the eye's, so both strokes
        // share one ink and width.
        const face_ink::Crease crease = face_ink::creaseOf(face.config, face.spec, face.frame, canvas);
        layered_eye::drawCaret(canvas, QPointF(80, 120), crease, true, 30, 1.0);
    }
    painter.end();
    EXPECT_EQ(eye, stroke);
}

TEST(LayeredEyeTest, CaretSquashesTheEyeBody)
{
    Face face;
    plainEye(face, LidStyle::cover);
    // A tiny iris and pupil leave white at the points sampled below.
    face.config.irisScale = 0.01;
    face.config.pupilScale = 0.01;
    face.pose.set(Channel::eyeCaretLeft, 0.5); // opaque, scaled by (0.8, 0.5)
    const QImage image = face.paint(LayeredEyePart(true));
    const auto sclera = [&image](double x, double y) { return redOf(at(image, x, y)) > 230; };
    // The radius of 30 shrinks to 15 upward and 24 sideways. So 12 px above the centre is white
    // and 20 is not; 22 px to the side is white and 26 is not.
    EXPECT_TRUE(sclera(80, 108));
    EXPECT_FALSE(sclera(80, 100));
    EXPECT_TRUE(sclera(80 + 22, 120));
    EXPECT_FALSE(sclera(80 + 26, 120));
}

TEST(LayeredEyeTest, SwappedEyeDrawsNothingOnceShut)
{
    // The eye already counts as shut just short of 1, and a close beyond 1 behaves the same.
    for (const double close : { 0.99, 1.2 }) {
        Face face;
        plainEye(face, LidStyle::cover);
        face.pose.show(Channel::eyeMotif, static_cast<int>(EyeSwap::heart), 1.0);
        face.pose.set(Channel::eyeCloseLeft, close);
        EXPECT_EQ(countUnlike(face.paint(LayeredEyePart(true)), backdrop), 0) << close;
    }
    // The counterpart to the loop above: an open swapped eye does draw, in the iris colour, so the
    // empty pictures come from the closing and not from the swap.
    Face open;
        plainEye(open, LidStyle::cover);
    open.pose.show(Channel::eyeMotif, static_cast<int>(EyeSwap::star), 1.0);
    open.config.irisColor = red;
    EXPECT_EQ(at(open.paint(LayeredEyePart(true)), 80, 125), red);
}

TEST(LayeredEyeTest, LidEdgesAreLinedAndTheUpperOneIsTheShutEyesCrease)
{
    struct Case {
        double close;
        // Where the middle of each edge crosses x = 80, or 0 where none shows.
        double upperEdge;
        double lowerEdge;
    };
    // The curved lids of an eye of radius 30 about (80, 120): the upper edge's middle is half
    // way between its ends and its control; a shut upper lid lies over the lower one's edge.
    for (const Case c : { Case { 0.5, 108.4, 137.3 }, { 1.0, 126.8, 0 } }) {
        Face face;
        plainEye(face, LidStyle::cover);
        face.config.rimColor = red;
        face.pose.set(Channel::eyeCloseLeft, c.close);
        const QImage image = face.paint(LayeredEyePart(true));
        // The edges fall between pixel rows, so the rows just above and below are accepted as
        // well.
        const auto inkedNear = [&image](double y) { return at(image, 80, y - 1) == red || at(image, 80, y) == red
                                                        || at(image, 80, y + 1) == red; };
        EXPECT_TRUE(inkedNear(c.upperEdge)) << c.close;
        // With the lid shut, the place to check for a stray lower line is 113.7. It lies above the
        // upper lid's edge at 126.8 and so under that lid, where no line may show.
        if (c.lowerEdge > 0)
            EXPECT_TRUE(inkedNear(c.lowerEdge)) << c.close;
        else
            EXPECT_FALSE(inkedNear(113.7)) << c.close;
    }
}

TEST(LayeredEyeTest, PixelCellsFillTheScleraInThePlainColour)
{
    Face face;
        plainEye(face, LidStyle::cover);
    face.spec.pixels = 6; // cells of 10 px on the canvas grid
    // A strong shade that has to stay out of the cells: they are expected in pure white all the
    // same.
    face.spec.scleraShade = 0.9;
    face.spec.irisSize = 0.01;
    face.config.pupilScale = 0.01;
    const QImage image = face.paint(LayeredEyePart(true));
    // A cell whose centre is inside the eye is solid, right up to its edge.
    EXPECT_EQ(at(image, 60.5, 110.5), white);
    EXPECT_EQ(at(image, 69.5, 119.5), white);
}

TEST(LayeredEyeTest, CrossedGazeTurnsOnlyTheLeftEye)
{
    Face face;
        plainEye(face, LidStyle::none);
    face.config.irisColor = red;
    face.spec.irisFill = IrisFill::flat;
    face.pose.set(Channel::gazeX, 1.0);
    face.pose.set(Channel::gazeWeight, 1.0);
    const QImage straight = face.paint(LayeredEyePart(true), LayeredEyePart(false));
    face.pose.set(Channel::gazeCross, 1.0);
    const QImage crossed = face.paint(LayeredEyePart(true), LayeredEyePart(false));
    // The picture is cut at x = 120, between the eyes: the right half has to stay identical and
    // the left half has to change.
    EXPECT_EQ(straight.copy(120, 0, 120, 240), crossed.copy(120, 0, 120, 240));
    EXPECT_NE(straight.copy(0, 0, 120, 240), crossed.copy(0, 0, 120, 240));
}

TEST(LayeredRigTest, EveryLayeredStylePaintsAWholeFace)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        const EyeStyleSpec& spec = styleSpec(style);
        if (spec.eyeKind != EyeKind::layered || spec.texture)
            continue;
        const EyeConfig config = EyeConfig {}.withStyle(style);
        EyeDrive drive;
        drive.reset(0.0);
        const EyeSceneParams params { .config = config, .drive = drive, .scale = 0.12, .showWish = false };
        QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
        // Starting fully transparent lets any painted pixel be counted, whatever colours the style
        // uses.
        image.fill(0u);
        QPainter painter(&image);
        {
            Canvas canvas(painter);
            standardRigFor(spec).paint(canvas, QSizeF(160, 160), params);
            // Back at 1, the saves and restores made while painting are balanced.
            EXPECT_EQ(canvas.saveCount(), 1);
        }
        painter.end();
        const double share = static_cast<double>(countUnlike(image, 0u, QRect(0, 0, 160, 160))) / (160 * 160);
        // Between 2560 and 23040 of the 25600 pixels have to be painted, which catches both a
        // nearly empty face and one that floods the picture.
        EXPECT_GT(share, 0.1) << styleId(style);
        EXPECT_LT(share, 0.9) << styleId(style);
    }
}

TEST(LayeredRigTest, StandardRigsAreSharedAndOrdered)
{
    const EyeStyleSpec& googly = styleSpec(EyeStyle::googly);
    // Addresses are compared, not contents: the style has to get the one shared rig, and the same
    // object on a second call.
    EXPECT_EQ(&standardRigFor(googly), &layeredRig());
    EXPECT_EQ(&standardRigFor(googly), &standardRigFor(googly));
    std::vector<PartKind> kinds;
    for (const Part& part : layeredRig().parts())
        kinds.push_back(part.kind);
    // The whole list is compared in order, so a part that is added, dropped or moved fails here,
    // even when the same kinds are present.
    EXPECT_EQ(kinds,
        (std::vector<PartKind> { PartKind::weatherBehind, PartKind::head, PartKind::brows, PartKind::blush,
            PartKind::whiskers, PartKind::eyeLeft, PartKind::eyeRight, PartKind::mouth, PartKind::props,
            PartKind::weatherFront, PartKind::emote, PartKind::wish, PartKind::flash }));
}

}
}

namespace pemmo {
namespace {

QImage glowImage(const std::function<void(Canvas&)>& draw)
{
    // On a transparent picture the alpha of a pixel is the strength of the glow there, which is
    // what the test below reads.
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(0u);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        Canvas canvas(painter);
        draw(canvas);
    }
    painter.end();
    return image;
}

TEST(EyeGlowTest, KeptPictureLooksLikeTheStrokesAndFollowsTheOutline)
{
    QPainterPath ring;
    ring.addEllipse(QPointF(60.3, 58.7), 30, 24);
    const Argb cyan = 0xFF22DDEE;
    const QImage direct = glowImage([&](Canvas& canvas) { EyeGlow::strokeGlow(canvas, ring, cyan, 6); });
    // One object is used for all the paints that follow, so their order matters: each is judged
    // against the picture left by those before it.
    EyeGlow glow;
    const QPointF eye(60.3, 58.7);
    const EyeGlow::Frame frame { eye, QSizeF(30, 24) };
    const QImage kept = glowImage([&](Canvas& canvas) { glow.paint(canvas, ring, cyan, 6, frame); });
    int worst = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x)
            worst = std::max(worst, std::abs(alphaOf(direct.pixel(x, y)) - alphaOf(kept.pixel(x, y))));
    }
    // No pixel's alpha may differ by more than 3 of 255 from the strokes drawn directly. The next
    // check, on the ring's right edge near x = 90.3, makes sure the two are not alike by being
    // empty.
    EXPECT_LE(worst, 3);
    EXPECT_GT(alphaOf(kept.pixel(90, 58)), 60);

    // A moved eye is drawn where it now is, from the picture it has.
    const QPainterPath moved = ring.translated(-20.4, 0.3);
    const QImage again = glowImage(
        [&](Canvas& canvas) { glow.paint(canvas, moved, cyan, 6, EyeGlow::Frame { eye + QPointF(-20.4, 0.3), frame.half }); });
    // The right edge has moved from 90.3 to 69.9, so pixel 70 glows and 100 is clear. The count of
    // 1 shows that the move cost no redraw.
    EXPECT_GT(alphaOf(again.pixel(70, 58)), 60);
    EXPECT_EQ(alphaOf(again.pixel(100, 58)), 0);
    EXPECT_EQ(glow.redraws(), 1);

    // A breathing eye a little larger stretches the picture; its glow follows the edge.
    QPainterPath larger;
    larger.addEllipse(eye, 31.5, 25.2);
    const QImage breathed = glowImage([&](Canvas& canvas) { glow.paint(canvas, larger, cyan, 6, EyeGlow::Frame { eye, QSizeF(31.5, 25.2) }); });
    EXPECT_EQ(glow.redraws(), 1);
    // Both pixels lie about 5 px outside their own ring's edge, at x = 96 and 95. Had the picture
    // not been stretched by the 5 %, the glow would trail behind the larger edge and be weaker
    // there.
    EXPECT_GT(alphaOf(breathed.pixel(int(eye.x() + 31.5 + 5), 58)), alphaOf(kept.pixel(int(eye.x() + 30 + 5), 58)) - 20);

    // Another shape (the eye narrows to a slit), another size or colour is drawn anew.
    QPainterPath slit;
    // The rectangle fills exactly the ring's bounds and keeps frame and colour, so only the
    // outline itself can cause this redraw.
    slit.addRect(QRectF(eye - QPointF(30, 24), QSizeF(60, 48)));
    glowImage([&](Canvas& canvas) { glow.paint(canvas, slit, cyan, 6, frame); });
    EXPECT_EQ(glow.redraws(), 2);
    glowImage([&](Canvas& canvas) { glow.paint(canvas, slit, 0xFFFF00FF, 6, frame); });
    EXPECT_EQ(glow.redraws(), 3);
    // Only the frame changes here, its half width from 30 to 40: a third more is too much to
    // stretch, unlike the 5 % above.
    glowImage([&](Canvas& canvas) { glow.paint(canvas, slit, 0xFFFF00FF, 6, EyeGlow::Frame { eye, QSizeF(40, 24) }); });
    EXPECT_EQ(glow.redraws(), 4);
}

}
}
