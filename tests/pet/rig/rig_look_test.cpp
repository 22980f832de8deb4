/*
 * Checks that EyeScene::look finds the same RigLook through a canvas that only follows transforms
 * as through one that paints. Both canvases go through lookThrough, which lays the pet's square in
 * the window, takes the look and ends the canvas. differenceOf then compares the two results bit
 * for bit and names the first mismatch. The one test repeats this for the offered styles, poses
 * and placings, after waiting for texture loads to finish so that both looks see the same
 * pictures.
 */
#include "tests/pet/rig/style_pictures.h"

#include "pet/core/channel.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/textures.h"
#include "tests/support/event_loop.h"

#include <QImage>
#include <QPainter>

#include <bit>
#include <cstdint>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>

namespace pemmo {
namespace {

using look::StylePicturesTest;

// The side is used both as the size given to the look and for the point the square turns about, so
// the two stay in step.
constexpr double petSide = 240;

// A pose the gate reads a look of, as a change from rest.
struct Posed {
    const char* name;
    // Called on a freshly reset pose, so it has to set just the channels that differ from rest.
    std::function<void(Pose&)> apply;
};

const Posed poses[] = {
    { "rest", [](Pose&) {} },
    { "limbs up",
        [](Pose& pose) {
            for (const Channel limb : { Channel::armLeft, Channel::legLeft, Channel::legRight, Channel::tail,
                     Channel::earLeft, Channel::earRight, Channel::shoulder })
                pose.set(limb, 1.6);
            pose.set(Channel::armRight, -1.6);
        } },
    { "limbs down and squashed",
        [](Pose& pose) {
            for (const Channel limb : { Channel::armLeft, Channel::armRight, Channel::legLeft, Channel::tail })
                pose.set(limb, -0.7);
            pose.set(Channel::bodyStretch, -0.3);
            pose.set(Channel::bodyStretchAxis, 0.4);
        } },
    { "grown, stretched and tilted",
        [](Pose& pose) {
            pose.set(Channel::faceScale, 1.17);
            pose.set(Channel::bodyStretch, 0.21);
            pose.set(Channel::headTilt, 0.33);
            pose.set(Channel::armLeft, 0.9);
        } },
};

// Where the pet's square lies in the window, and how it is turned there, as the desk lays it.
struct Placing {
    // The window's corner as seen from the pet's square. It is negated when applied, so (-212.5,
    // -77.25) moves the pet right by 212.5 and down by 77.25.
    QPointF windowTopLeft;
    double tiltDeg = 0;
};

// One placing only moves the square and the other also turns it. The fractions keep the result off
// whole pixels, where rounding differences could stay hidden.
const Placing placings[] = { { QPointF(-212.5, -77.25), 0 }, { QPointF(-31.3, -400.7), 17.5 } };

template<typename Enter>
RigLook lookThrough(Canvas& canvas, const Placing& placing, const EyeSceneParams& params, Enter enter)
{
    // The canvas has to be begun before any transform, and how that is done is the only difference
    // between the two callers.
    enter(canvas);
    const double half = petSide / 2;
    canvas.translate(-placing.windowTopLeft);
    // Without a tilt the rotation is left out, so that placing tests a pure move.
    if (placing.tiltDeg != 0) {
        canvas.translate(half, half);
        canvas.rotate(placing.tiltDeg * std::numbers::pi / 180);
        // Moving to the middle, turning and moving back turns the square about (120, 120) instead
        // of its corner. The canvas takes radians, so 17.5 degrees go in as about 0.305.
        canvas.translate(-half, -half);
    }
    RigLook look;
    EyeScene::look(canvas, QSizeF(petSide, petSide), params, look);
    // The canvas is ended here, while the painter owned by the caller still exists.
    canvas.end();
    return look;
}

// A canvas on a painter of one pixel, whose transforms are the painter's own.
RigLook lookThroughAPainter(const Placing& placing, const EyeSceneParams& params)
{
    // The declaration order matters: locals are destroyed in reverse, so the canvas goes first,
    // then the painter, and the image it paints on last.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixel);
    Canvas canvas;
    return lookThrough(canvas, placing, params, [&](Canvas& on) { on.begin(painter); });
}

RigLook lookWithoutAPainter(const Placing& placing, const EyeSceneParams& params)
{
    Canvas canvas;
    return lookThrough(canvas, placing, params, [](Canvas& on) { on.beginTransformsOnly(); });
}

bool same(double a, double b)
{
    // Comparing bits is stricter than ==: 0.0 and -0.0 count as different, while a NaN equals a
    // NaN with the same bits.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same(QPointF a, QPointF b)
{
    // QPointF's own == allows a small tolerance, which would hide the rounding differences looked
    // for here.
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

bool same(const QRectF& a, const QRectF& b)
{
    return same(a.x(), b.x()) && same(a.y(), b.y()) && same(a.width(), b.width()) && same(a.height(), b.height());
}

// The first way two looks differ, bit for bit; empty when they do not.
std::string differenceOf(const RigLook& a, const RigLook& b)
{
    // The stream also serves as the flag: while tellp() is 0 no difference has been found, and
    // once something is written the later checks are skipped.
    std::ostringstream out;
    if (a.count != b.count)
        out << "sprites " << a.count << " against " << b.count;
    for (int i = 0; i < std::min(a.count, b.count) && out.tellp() == 0; ++i) {
        const RigLook::Sprite& x = a.sprites[static_cast<std::size_t>(i)];
        const RigLook::Sprite& y = b.sprites[static_cast<std::size_t>(i)];
        if (!same(x.first, y.first) || !same(x.last, y.last) || x.key != y.key || !same(x.area, y.area))
            out << "sprite " << i;
    }
    // These fields share one message, so a failure here does not tell which of them differs.
    if (out.tellp() == 0 && (a.drawn != b.drawn || a.face != b.face || !same(a.faceArea, b.faceArea)))
        out << "channels or the face's area";
    if (out.tellp() == 0 && (a.toldCount != b.toldCount || a.eyesTell != b.eyesTell))
        out << "parts telling their reach";
    for (int i = 0; i < std::min(a.toldCount, b.toldCount) && out.tellp() == 0; ++i) {
        const RigLook::Told& x = a.told[static_cast<std::size_t>(i)];
        const RigLook::Told& y = b.told[static_cast<std::size_t>(i)];
        if (x.read != y.read || x.eye != y.eye || !same(x.area, y.area))
            out << "told part " << i;
    }
    return out.str();
}

// The gate's look of a frame, found by a canvas that only follows the transforms, is the
// one a painter's canvas finds, to the bit, in every style, pose and placing.
TEST_F(StylePicturesTest, ALookWithoutAPainterIsTheLookThroughOne)
{
    for (const EyeStyle style : look::offered()) {
        // The style's pictures are loaded before any look is taken.
        look::loadPictures(style);
        const EyeConfig config = EyeConfig {}.withStyle(style);
        for (const Posed& posed : poses) {
            // A new drive for every pose keeps the channels set by one from leaking into the next.
            EyeDrive drive;
            drive.reset(0.0);
            // A fixed time gives both looks the same moment of any movement that depends on it.
            drive.time = 1.37;
            posed.apply(drive.pose);
            const EyeSceneParams params { .config = config,
                .drive = drive,
                .gazeLeft = QPointF(0.3, -0.2),
                .gazeRight = QPointF(0.3, -0.2),
                .scale = 0.22,
                .showWish = false };
            for (const Placing& placing : placings) {
                // Pictures asked for at this size arrive before the two looks are compared.
                (void)lookThroughAPainter(placing, params);
                // An assertion, not an expectation: with loads still in flight, a picture could
                // arrive between the two looks and make them differ for no fault of the canvas.
                ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));
                const RigLook painted = lookThroughAPainter(placing, params);
                const RigLook followed = lookWithoutAPainter(placing, params);
                EXPECT_EQ(differenceOf(followed, painted), "")
                    << styleId(style) << ", " << posed.name << ", tilted " << placing.tiltDeg;
                // Two empty looks would also be equal, so at least one sprite or told part is
                // required.
                EXPECT_GT(painted.toldCount + painted.count, 0) << styleId(style) << ", " << posed.name;
            }
        }
    }
}

}
}
