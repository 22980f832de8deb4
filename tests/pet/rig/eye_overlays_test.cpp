/*
 * Paints overlays on a plain eye and compares whole pictures or single pixels. One shared frame
 * gives the eye's box, the iris and the time, and a new painter is made for each picture, so equal
 * pictures mean the marks follow from the frame alone. The tests cover the empty overlay, the
 * canvas state left behind, which overlays move with time, and the geometry of the scanlines, the
 * HUD and the rivets.
 */
#include "pet/rig/eye_overlays.h"

#include "eye_test_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pemmo {
namespace {

using eyetest::at;
using eyetest::centre;
using eyetest::renderEye;
using eyetest::sclera;

// A strong green that neither the eye's ground nor the grey contains.
constexpr Argb highlight = 0xFF00FF00;
// Grey, so that white marks show as well as dark ones.
constexpr Argb grey = 0xFF808080;

// An eye of half-width 100 and half-height 80; the iris of radius 40 looks up and right.
OverlayFrame overlayFrame(double time = 0)
{
    // The eye's box runs from (20, 40) to (220, 200) and the iris sits at (140, 105). Keeping the
    // two centres apart lets a test tell marks laid out from the eye from those laid out from the
    // iris.
    return { .eyeCentre = centre,
        .irisCentre = centre + QPointF(20, -15),
        .halfWidth = 100,
        .halfHeight = 80,
        .irisRadius = 40,
        .time = time };
}

QImage renderOverlay(EyeOverlay overlay, const OverlayFrame& frame, Argb scleraColour = sclera)
{
    return renderEye(
        [&](Canvas& canvas) {
            EyeOverlayPainter painter;
            painter.paint(canvas, overlay, frame, highlight);
        },
        scleraColour);
}

TEST(EyeOverlaysTest, NoneTouchesNothing)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(sclera);
    // The copy keeps the old pixels, because QImage detaches from shared data when it is painted
    // on.
    const QImage before = image;
    QPainter painter(&image);
    Canvas canvas(painter);
    // Moves the canvas off its starting transform, so that an overlay resetting it instead of
    // leaving it alone would be noticed.
    canvas.translate(3, 4);
    const QTransform transform = canvas.transform();
    const QRect clip = canvas.deviceClipBounds();
    const int saves = canvas.saveCount();
    EyeOverlayPainter overlay;
    overlay.paint(canvas, EyeOverlay::none, overlayFrame(), highlight);
    EXPECT_EQ(canvas.saveCount(), saves);
    EXPECT_EQ(canvas.transform(), transform);
    EXPECT_EQ(canvas.deviceClipBounds(), clip);
    canvas.end();
    painter.end();
    EXPECT_EQ(image, before);
}

TEST(EyeOverlaysTest, EveryOverlayMarksTheEyeAndRestoresTheCanvas)
{
    const QImage blank = renderEye([](Canvas&) {}, grey);
    // Running up to eyeOverlayCount takes in an overlay added later without a change here.
    for (int k = 1; k < eyeOverlayCount; ++k) {
        const auto overlay = static_cast<EyeOverlay>(k);
        int before = 0;
        int after = 0;
        const QImage image = renderEye([&](Canvas& canvas) {
            EyeOverlayPainter painter;
            before = canvas.saveCount();
            painter.paint(canvas, overlay, overlayFrame(), highlight);
            after = canvas.saveCount();
        },
            grey);
        EXPECT_NE(image, blank) << k;
        EXPECT_EQ(after, before) << k;
    }
}

TEST(EyeOverlaysTest, MarksMoveOnlyWithTime)
{
    for (const EyeOverlay overlay : { EyeOverlay::starry, EyeOverlay::twinkle }) {
        // Two separate painters give the same picture at the same time, so the movement holds no
        // randomness from one run to the next.
        EXPECT_EQ(renderOverlay(overlay, overlayFrame(2), grey), renderOverlay(overlay, overlayFrame(2), grey));
        EXPECT_NE(renderOverlay(overlay, overlayFrame(2), grey), renderOverlay(overlay, overlayFrame(3), grey));
    }
    for (const EyeOverlay overlay : { EyeOverlay::crt, EyeOverlay::sketch, EyeOverlay::grain, EyeOverlay::glitch,
             EyeOverlay::rivets, EyeOverlay::hud, EyeOverlay::dust })
        EXPECT_EQ(renderOverlay(overlay, overlayFrame(2), grey), renderOverlay(overlay, overlayFrame(3), grey));
}

TEST(EyeOverlaysTest, CrtScanlinesCoverTheEyeBoxWhereverTheIrisIs)
{
    // Step max(2, 0.09 x 80) = 7.2; the first dark line runs from y = 40 to 43.
    for (const QPointF iris : { QPointF(120, 120), QPointF(60, 150) }) {
        // Only the iris moves between the two pictures; the eye's box, and with it the top line at
        // 120 - 80 = 40, stays. The next line starts at 47.2, so y = 45 falls in the gap.
        OverlayFrame frame = overlayFrame();
        frame.irisCentre = iris;
        const QImage image = renderOverlay(EyeOverlay::crt, frame);
        const Argb line = at(image, 120, 41);
        EXPECT_EQ(line, at(image, 100, 41));
        EXPECT_LT(redOf(line), 200);
        EXPECT_EQ(at(image, 120, 45), sclera); // between lines
    }
}

TEST(EyeOverlaysTest, HudOnAnEyeOfNoWidthDrawsOnlyItsBrackets)
{
    OverlayFrame frame = overlayFrame();
    // The brackets are placed from the iris and its radius, which stay as they were, so they
    // remain when the eye has no width.
    frame.halfWidth = 0;
    const QImage image = renderOverlay(EyeOverlay::hud, frame);
    // No lines across the eye's top ...
    EXPECT_EQ(at(image, 120, 40), sclera);
    // ... while the top-left bracket's corner, 50 up and left of the iris centre, is drawn.
    EXPECT_NE(at(image, 90, 55), sclera);

    // The same point at full width is marked, which shows that the check above looked where a line
    // would be.
    const QImage wide = renderOverlay(EyeOverlay::hud, overlayFrame());
    EXPECT_NE(at(wide, 120, 40), sclera);
}

TEST(EyeOverlaysTest, RivetsSitOnAnEllipseInsideTheOutline)
{
    const QImage image = renderOverlay(EyeOverlay::rivets, overlayFrame());
    // The rivet at angle 0: (120 + 92, 120), radius 7.
    EXPECT_EQ(at(image, 120 + 92 + 3, 121), 0xFF6B4A1Eu);
    // At angle 180 degrees: (120 - 92, 120).
    EXPECT_EQ(at(image, 120 - 92 + 3, 121), 0xFF6B4A1Eu);
    // At angle 72 degrees, 0.92 x 80 below the centre line scaled by the sine.
    const double a = 2 * std::acos(-1.0) / 5;
    // With cos 72° = 0.309 and sin 72° = 0.951 the rivet's middle is near (148.4, 190). The sample
    // sits 3 right and 1 below it, inside the radius of 7.
    EXPECT_EQ(at(image, 120 + 92 * std::cos(a) + 3, 120 + 73.6 * std::sin(a) + 1), 0xFF6B4A1Eu);
}

}
}
