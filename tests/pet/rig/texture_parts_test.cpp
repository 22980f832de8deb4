/*
 * Checks how a body picture and its movable pieces are placed, turned, bent and drawn. The first
 * tests work on plain numbers: a spec is fitted to a pair of eyes, and a piece derives its angle
 * and its bend from a pose. The painting tests share a fixture that loads the chick's pictures
 * before the test body runs, paints one renderer on a transparent square, and works out with the
 * same fit and bend calls where a chosen picture point should land. They then read the alpha at
 * that spot: 255 where the piece should be, 0 where it should not.
 */
#include "pet/core/eye_drive.h"
#include "pet/core/pose.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/rig.h"
#include "pet/rig/texture_parts.h"
#include "pet/rig/textures.h"
#include "pet/style/body_pictures.h"
#include "tests/build_paths.h"
#include "tests/support/event_loop.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pemmo {
namespace {

TEST(TextureSpecTest, FitsTheEyeAnchorsToTheFrame)
{
    // The eyes are 200 apart with their midpoint at (200, 200). The second argument of fitTo is
    // half the wanted eye distance, so 50 puts them 100 apart and the picture is drawn at half
    // size. Its corner is then (400 - 100, 300 - 100) = (300, 200), and a length of 80 becomes 40.
    const TextureSpec spec { .asset = "x.png", .width = 800, .height = 600, .eyeLeft = { 100, 200 }, .eyeRight = { 300, 200 } };
    const QRectF fitted = spec.fitTo(QPointF(400, 300), 50);
    EXPECT_EQ(fitted, QRectF(300, 200, 400, 300));
    EXPECT_EQ(spec.map(fitted, QPointF(100, 200)), QPointF(350, 300));
    EXPECT_EQ(spec.map(fitted, QPointF(300, 200)), QPointF(450, 300));
    EXPECT_DOUBLE_EQ(spec.mapLength(fitted, 80), 40);

    // The frame must arrive at the same rectangle by itself: centre 380 plus body offset 20 gives
    // the 400 used above. The feature offset is set to a large value to show that it does not move
    // the body picture.
    FaceFrame frame;
    frame.centre = { 380, 300 };
    frame.bodyOffset = { 20, 0 };
    frame.featureOffset = { 90, 90 };
    frame.eyeSpacing = 50;
    EXPECT_EQ(frame.fit(spec), fitted);

    // Eye anchors on top of each other cannot be fitted: an empty rectangle, no division by zero.
    const TextureSpec flat { .width = 10, .height = 10, .eyeLeft = { 5, 5 }, .eyeRight = { 5, 9 } };
    // Only the horizontal distance counts here: these anchors lie 4 apart vertically but share x =
    // 5, so there is no width to scale by.
    EXPECT_TRUE(flat.fitTo(QPointF(1, 1), 10).isEmpty());
}

TEST(TextureSpecTest, EqualityAndHashLeaveTheWhiskersOut)
{
    static constexpr Stroke whiskers[] = { { { 1, 2 }, { 3, 4 }, 1 } };
    TextureSpec a = chick::whole;
    TextureSpec b = chick::whole;
    b.whiskers = whiskers;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // The mouth, unlike the whiskers, is part of a spec's identity, so moving it must change both
    // the comparison and the hash.
    b.mouth = { 0, 0 };
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
    a.droplet = true;
    EXPECT_NE(a.hash(), TextureSpec(chick::whole).hash());
}

TEST(TexturePartTest, SwaysWithTimeAndExcitementAndTurnsWithItsChannel)
{
    Pose pose;
    // The sway is 0.2 x sin(2 pi x 0.5 x time), so it peaks at time 0.5 and is back at zero at
    // time 1.0. The later checks use time 1.0 to see the channel's share alone.
    const TexturePart piece { .pivot = { 7, 8 }, .sway = 0.2, .swayRate = 0.5, .gain = 2.0, .excitementGain = 1.0 };
    struct Case {
        double time;
        double phase;
        double excitement;
        bool mirrored;
        double expected;
    };
    const Case cases[] = {
        { 0.5, 0, 0, false, 0.2 }, // sin(pi/2) x sway
        { 0.5, 0, 0, true, -0.2 },
        { 0.5, 0, 1, false, 0.5 }, // widened by 1 + 1.5
        { 0.0, 1.0 / 3.0, 0, false, 0.2 }, // quickened: 1.5 x phase counts as time
        { 1.0, 0, 0, false, 0.0 },
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so that a mirrored case does not carry over into the
        // next.
        TexturePart p = piece;
        p.mirrored = c.mirrored;
        EXPECT_NEAR(p.ownAngle(pose, c.time, c.phase, c.excitement), c.expected, 1e-12) << c.time << " " << c.excitement;
    }
    // The channel's share is its value times the gain: 0.25 x 2.0 = 0.5. Placing the piece at time
    // 0.5 adds the sway's peak of 0.2, which gives 0.7 about the unchanged pivot.
    TexturePart moved = piece;
    moved.channel = channelNumber(Channel::armLeft);
    pose.set(Channel::armLeft, 0.25);
    EXPECT_NEAR(moved.ownAngle(pose, 1.0, 0, 0), 0.5, 1e-12);
    const TexturePart::Placement placed = moved.place(pose, 0.5, 0, 0);
    EXPECT_NEAR(placed.angle, 0.7, 1e-12);
    EXPECT_EQ(placed.hinge, QPointF(7, 8));
    // A channel number out of range moves nothing.
    moved.channel = 99;
    EXPECT_NEAR(moved.ownAngle(pose, 1.0, 0, 0), 0.0, 1e-12);
}

TEST(TexturePartTest, BendsNoTighterThanItsBoundsReachAcrossTheAxis)
{
    // A piece 100 long from its hinge, 10 up and 50 down across its axis.
    const TexturePart piece { .bounds = { 0, -10, 120, 60 }, .pivot = { 0, 0 }, .bendAxis = { 100, 0 } };
    // Turning down (positive) it bends toward the side 50 across; turning up, toward 10.
    EXPECT_EQ(piece.reachFor(2.0), (LimbBend::Reach { .inner = 50, .outer = 10 }));
    // The sign of the angle swaps the two sides: the inner reach is the one on the side the piece
    // bends toward.
    EXPECT_EQ(piece.reachFor(-4.0), (LimbBend::Reach { .inner = 10, .outer = 50 }));
    // One angle for each direction that is too large to bend fully, and one small enough to be all
    // bend.
    for (const double angle : { 2.0, -4.0, -0.1 }) {
        const LimbBend bend = piece.bend(angle);
        EXPECT_EQ(bend.bent(), LimbBend::bentOf(piece.bendAxis, angle, piece.reachFor(angle))) << angle;
        EXPECT_EQ(piece.bent(angle), bend.bent()) << angle;
        // Whatever the bend cannot take is made up by turning the whole piece at its hinge, so the
        // two parts must add up to the angle asked for.
        EXPECT_NEAR(bend.bent() + bend.turned(), angle, 1e-12) << angle;
    }
    EXPECT_LT(piece.bend(2.0).bent(), 2.0);
    // A small angle fits within the bend, so nothing is left over for the turn and the value is
    // exact.
    EXPECT_EQ(piece.bend(-0.1).bent(), -0.1);
    // Only the stretch from the hinge to the axis's end bends: bounds reaching further across
    // beyond it do not count.
    EXPECT_NEAR(TexturePart::reachAcross({ 0, 0, 200, 200 }, { 50, 50 }, -1), 50 * std::sqrt(2.0), 1e-9);
    // The axis is 50 x sqrt(2) long on the diagonal. Among points no further along than its end, x
    // + y is at most 100, so the furthest across is a corner such as (100, 0), at 100 / sqrt(2) =
    // 50 x sqrt(2). The far corners of the bounds would give twice that.
    EXPECT_NEAR(TexturePart::reachAcross({ 0, 0, 200, 200 }, { 50, 50 }, 1), 50 * std::sqrt(2.0), 1e-9);
    // A zero axis has no direction to measure across, so the reach is zero.
    EXPECT_EQ(TexturePart::reachAcross({ 0, 0, 200, 200 }, { 0, 0 }, 1), 0.0);
}

// Paints the chick's generated pictures through the texture renderers.
class TexturePaintTest : public testing::Test {
protected:
    // Static, so that a lambda without captures can use it as well.
    static constexpr int side = 600;

    void SetUp() override
    {
        AssetBundle::overrideInstanceRoot(QStringLiteral(PEMMO_BINARY_DIR));
        Textures::resetInstance();
        // Counted up before each load is asked for, so the total is right whether an answer comes
        // at once or later from the event loop.
        int pending = 0;
        bool allLoaded = true;
        const auto load = [&](std::string_view asset) {
            ++pending;
            Textures::instance().load(asset, [&](bool ok) {
                allLoaded = allLoaded && ok;
                --pending;
            });
        };
        load(chick::whole.asset);
        for (const TexturePart& piece : chick::pieces)
            load(piece.asset);
        ASSERT_TRUE(test::waitUntil([&] { return pending == 0; }));
        // Pictures that were not built skip the test instead of failing it. The test body does not
        // run then, but TearDown still does.
        if (!allLoaded)
            GTEST_SKIP() << "the pictures are not built (target picture_assets)";
        m_config.style = EyeStyle::chick2;
        m_config.mouthEnabled = false;
        // Starts the drive at time zero in its resting pose. The tests compute their expected
        // angles for time zero, where the sway is nil, so painting has to happen at that time too.
        m_drive.reset(0.0);
    }

    void TearDown() override
    {
        Textures::resetInstance();
        AssetBundle::resetInstance();
    }

    // Built anew on each call, so a pose changed by a test is seen by the next paint and by the
    // next fitted rectangle.
    EyeSceneParams params() const { return { .config = m_config, .drive = m_drive, .scale = 0.1 }; }

    QImage paint(std::shared_ptr<const PartRenderer> renderer) const
    {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        {
            // The canvas lives in its own scope so that it is gone before the painter it draws
            // with.
            Canvas canvas(painter);
            // The rig holds just this one renderer, so any ink in the picture comes from it. The
            // head renderer is passed under the same part kind.
            Rig({ { PartKind::pieces, std::move(renderer) } }).paint(canvas, QSizeF(side, side), params());
        }
        return image;
    }

    // The fitted rectangle of the body picture on the canvas.
    QRectF fitted() const
    {
        // Fitted for the pose as it is now, so set the pose before asking. The head test maps
        // points of the whole picture through this rectangle too, which holds as long as both
        // specs have the same size and eye anchors.
        const EyeSceneParams p = params();
        return FaceFrame::of(QSizeF(side, side), p, m_config, styleSpec(m_config.style), m_drive.pose).fit(chick::bare);
    }

    // Where a point of the body picture is drawn when its piece turns by `angle` about the
    // hinge, bending along `axis` (or rigidly for a zero axis).
    QPointF drawnAt(const TexturePart& piece, QPointF onBody, QPointF axis, double angle) const
    {
        const QRectF r = fitted();
        const QPointF relative = onBody - piece.pivot;
        // Only the axis is replaced on the copy. Bounds and pivot stay, so the reach, and with it
        // the tightest bend, is worked out as for the piece itself.
        TexturePart bending = piece;
        bending.bendAxis = axis;
        const QPointF turned = bending.bend(angle).map(relative);
        // The hinge is a position and goes through the full mapping. The turned vector is relative
        // to the hinge, so it is only scaled, by the piece's own scale and then by canvas pixels
        // per body pixel; mapping it as well would add the rectangle's corner twice.
        return chick::bare.map(r, piece.pivot) + (turned * piece.scale + piece.offset) * (r.width() / chick::bare.width);
    }

    // An opaque point well inside the piece's picture whose projection on the bend axis is
    // nearest `share` (0 at the hinge, 1 at the axis's end), in body-picture pixels.
    static QPointF opaquePointAt(const TexturePart& piece, double share)
    {
        // The picture must already be loaded, since the result is used without a check; SetUp sees
        // to that.
        const QImage& picture = *Textures::instance().get(piece.asset);
        // The squared length turns the dot product below into a share of the axis. For the axis
        // (-116, -20) it is 13856, and a point at (-58, -10) from the hinge gives 6928 / 13856 =
        // 0.5. The axis must not be zero.
        const double axis2 = QPointF::dotProduct(piece.bendAxis, piece.bendAxis);
        QPointF best;
        double bestGap = 1e9;
        // Wants the whole 7 x 7 block around the pixel opaque, so that smoothing at the edges and
        // rounding to a canvas pixel still leave the drawn point at full alpha.
        const auto solid = [&](int x, int y) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (qAlpha(picture.pixel(x + dx, y + dy)) < 255)
                        return false;
            return true;
        };
        // The margin of 3 keeps the block read by solid inside the picture.
        for (int y = 3; y < picture.height() - 3; ++y) {
            for (int x = 3; x < picture.width() - 3; ++x) {
                // Takes one picture pixel as one body pixel, counted from the corner of the
                // bounds; the half moves to the pixel's centre.
                const QPointF onBody = piece.bounds.topLeft() + QPointF(x + 0.5, y + 0.5);
                const double t = QPointF::dotProduct(onBody - piece.pivot, piece.bendAxis) / axis2;
                // The distance is compared first, so the block of 49 pixels is read only for a
                // point that would improve on the best so far.
                if (std::abs(t - share) < bestGap && solid(x, y)) {
                    bestGap = std::abs(t - share);
                    best = onBody;
                }
            }
        }
        return best;
    }

    // Rounds to the nearest pixel, so the point should lie a little inside an edge for the answer
    // to be certain.
    static int alphaAt(const QImage& image, QPointF at) { return qAlpha(image.pixel(at.toPoint())); }

    EyeConfig m_config;
    EyeDrive m_drive;
};

// The winged chick's left wing turns whole; bending along its reach and turned as far as a
// tucked wing, it shows how a bending piece is drawn.
TexturePart bendingWing()
{
    // Picks the wing by its place in the list, so reordering the chick's pieces changes what is
    // tested.
    TexturePart wing = chick::pieces[3];
    wing.bendAxis = { -116, -20 };
    wing.gain = 0.8;
    return wing;
}

TEST_F(TexturePaintTest, BendingPiecesBendWhereTheirBendSays)
{
    const TexturePart wing = bendingWing();
    ASSERT_FALSE(wing.bendAxis.isNull());
    const QPointF tip = opaquePointAt(wing, 0.85);
    const QPointF middle = opaquePointAt(wing, 0.5);
    const QPointF root = opaquePointAt(wing, 0.1);
    // The channel is fully on and the sway is nil at time zero, so the angle is the gain alone:
    // 1.0 x 0.8.
    m_drive.pose.set(Channel::armLeft, 1.0);
    const double angle = wing.ownAngle(m_drive.pose, 0, 0, 0);
    ASSERT_NEAR(angle, wing.gain, 1e-12);

    const QImage bent = paint(std::make_shared<TexturePartsPart>(chick::bare, std::vector { wing }));
    EXPECT_EQ(alphaAt(bent, drawnAt(wing, tip, wing.bendAxis, angle)), 255);
    EXPECT_EQ(alphaAt(bent, drawnAt(wing, middle, wing.bendAxis, angle)), 255);
    EXPECT_EQ(alphaAt(bent, drawnAt(wing, root, wing.bendAxis, angle)), 255);
    // Where the tip would lie unbent there is no wing.
    EXPECT_EQ(alphaAt(bent, drawnAt(wing, tip, wing.bendAxis, 0)), 0);

    // The same piece without a bend axis turns rigidly about its hinge, and is drawn apart
    // from the bent one.
    TexturePart stiff = wing;
    stiff.bendAxis = {};
    const QImage turned = paint(std::make_shared<TexturePartsPart>(chick::bare, std::vector { stiff }));
    EXPECT_EQ(alphaAt(turned, drawnAt(wing, middle, QPointF(), angle)), 255);
    EXPECT_EQ(alphaAt(turned, drawnAt(wing, tip, QPointF(), angle)), 255);
    EXPECT_EQ(alphaAt(turned, drawnAt(wing, tip, wing.bendAxis, 0)), 0);
    // Makes sure the wing really bends at this angle; with next to no bend the two pictures would
    // agree and the count below would prove nothing.
    ASSERT_GT(std::abs(wing.bend(angle).bent()), 0.1);
    // Counts the pixels that are more than half covered in one picture but not in the other, which
    // leaves out slight differences in edge smoothing.
    int apart = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            apart += (qAlpha(bent.pixel(x, y)) > 128) != (qAlpha(turned.pixel(x, y)) > 128) ? 1 : 0;
    }
    EXPECT_GT(apart, 100);
}

TEST_F(TexturePaintTest, ABendingPieceAtRestIsDrawnRigidly)
{
    const TexturePart wing = bendingWing();
    TexturePart stiff = wing;
    stiff.bendAxis = {};
    const QImage bendable = paint(std::make_shared<TexturePartsPart>(chick::bare, std::vector { wing }));
    const QImage rigid = paint(std::make_shared<TexturePartsPart>(chick::bare, std::vector { stiff }));
    // The pictures must match exactly, not just closely: at angle zero a bend axis may not change
    // a single pixel.
    EXPECT_EQ(bendable, rigid);
    const QPointF tip = opaquePointAt(wing, 0.85);
    // Two empty pictures would be equal as well, so this makes sure the wing was drawn.
    EXPECT_EQ(alphaAt(bendable, drawnAt(wing, tip, wing.bendAxis, 0)), 255);
}

TEST_F(TexturePaintTest, TheHeadFillsTheFittedRectangleAndADropletLosesItsTop)
{
    const QRectF r = fitted();
    const QImage head = paint(std::make_shared<TextureHeadPart>(chick::whole));
    // The body's middle, and the tuft above y = 220 of the picture.
    EXPECT_EQ(alphaAt(head, chick::whole.map(r, QPointF(256, 280))), 255);
    EXPECT_EQ(alphaAt(head, chick::whole.map(r, QPointF(258, 100))), 255);

    TextureSpec droplet = chick::whole;
    droplet.droplet = true;
    const QImage cut = paint(std::make_shared<TextureHeadPart>(droplet));
    // Rounded down, so that a row the cut passes through, which may be partly covered, is not
    // among those that must be empty. A cut at 212.6 checks rows 0 to 211.
    const int top = static_cast<int>(std::floor(droplet.map(r, QPointF(0, TextureHeadPart::dropletTop)).y()));
    for (int y = 0; y < top; ++y)
        for (int x = 0; x < side; ++x)
            ASSERT_EQ(qAlpha(cut.pixel(x, y)), 0) << x << "," << y;
    EXPECT_EQ(alphaAt(cut, chick::whole.map(r, QPointF(256, 280))), 255);
}

// Every painted style finds its pictures, at the sizes its rows place them at.
TEST_F(TexturePaintTest, EveryTexturedStyleHasItsPicturesAtTheirPlacedSizes)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const EyeStyleSpec& spec = styleSpec(static_cast<EyeStyle>(i));
        // A style without a body picture must have no pieces either, since these are placed in
        // that picture's pixels.
        if (!spec.texture) {
            EXPECT_TRUE(spec.pieces.empty()) << i;
            continue;
        }
        struct Wanted {
            std::string_view asset;
            QSize size;
        };
        std::vector<Wanted> wanted { { spec.texture->asset, QSize(spec.texture->width, spec.texture->height) } };
        for (const TexturePart& piece : spec.pieces)
            wanted.push_back({ piece.asset, piece.bounds.size().toSize() });
        for (const Wanted& w : wanted) {
            // Kept apart from the outcome, because a failed load answers too; waiting for success
            // alone would run into the timeout and hide which picture failed.
            bool done = false;
            bool loaded = false;
            Textures::instance().load(w.asset, [&](bool ok) {
                done = true;
                loaded = ok;
            });
            ASSERT_TRUE(test::waitUntil([&] { return done; }));
            ASSERT_TRUE(loaded) << w.asset;
            // An explicit load keeps a picture at its own size, so this compares the file's real
            // size with the one in the table. A mismatch would put the piece's pixels in the wrong
            // place on the body.
            EXPECT_EQ(Textures::instance().get(w.asset)->size(), w.size) << w.asset;
        }
    }
}

TEST_F(TexturePaintTest, AMissingPictureLeavesThePieceUndrawn)
{
    // A real piece with only its path changed, so the absent picture is the one reason for nothing
    // to be drawn.
    TexturePart lost = chick::pieces[2];
    lost.asset = "assets/textures/parts/nobody_tuft.png";
    const QImage image = paint(std::make_shared<TexturePartsPart>(chick::bare, std::vector { lost }));
    // The blank has the same size and format as the painted image, as images of different formats
    // do not compare equal.
    EXPECT_TRUE(image == [] {
        QImage empty(side, side, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
}

}
}
